// Opens the input as a saved record store, reads every record, and adds,
// replaces and reads records in the store it gave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "platform/fs/FileSystem.h"

// Each run overwrites one file in a temporary Documents folder, set up on the first run, and opens
// it as a store; if none comes back, the run ends there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string f = fuzzsupport::newTempFolder("recordstore-fuzz");
    platform::fs::setBundleFolder(f + "/bundle");
    platform::fs::setDocumentsFolder(f + "/Documents");
    platform::fs::createFolders(f + "/Documents");
    return f;
  }();
  if (!fuzzsupport::writeFile(folder + "/Documents/store", data, size)) return 0;
  midp::RecordStore* store = midp::RecordStore::openRecordStore(new midp::String("store"), false, 0, true);
  if (!store) return 0;
  long long sum = 0;
  // Ids start at 1, so a store of three slots is asked for 0 to 4, one id outside at either end.
  for (int id = 0; id <= store->m_records.length + 1; ++id) sum += store->getRecord(id).length;
  midp::array<signed char> record = fuzzsupport::arrayOf(data, size < 64 ? size : 64);
  // An empty input gives a count of -1 here, a one-byte input a count of 0.
  int id = store->addRecord(record, 1, record.length - 1);
  store->setRecord(id, record, 0, record.length);
  // Asks for one byte starting at the end of the array, a range outside it.
  store->setRecord(1, record, record.length, 1);
  sum += store->getRecord(id).length;
  midp::DECREF(store);
  return sum < 0 ? 1 : 0;
}
