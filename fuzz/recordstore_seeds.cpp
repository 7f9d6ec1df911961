// Seeds of recordstore_fuzz: stores saved by the record store itself, with
// no records, empty slots and records of several lengths.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "iphone/microedition/RecordStore.h"
#include "iphone/microedition/String.h"
#include "platform/fs/FileSystem.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "recordstore_seeds");
  platform::fs::setDocumentsFolder(dir);
  const std::vector<std::vector<int>> stores = {{}, {3}, {0, 5, 0}, {1, 200, 2, 0, 17}};
  bool ok = true;
  for (size_t s = 0; s < stores.size(); ++s) {
    std::string name = "store-" + std::to_string(s);
    midp::RecordStore* store = midp::RecordStore::openRecordStore(new midp::String(name.c_str()), true, 0, true);
    for (int length : stores[s]) {
      // Empty slots are made by emptying a record: an empty record's slot
      // is taken by the next one added.
      int n = length > 0 ? length : 1;
      midp::array<signed char> record(n);
      for (int i = 0; i < n; ++i) record[i] = static_cast<signed char>(i * 7 + length);
      store->addRecord(record, 0, n);
    }
    for (size_t k = 0; k < stores[s].size(); ++k)
      if (stores[s][k] == 0) {
        midp::array<signed char> none;
        store->setRecord(static_cast<int>(k) + 1, none, 0, 0);
      }
    ok = store->closeRecordStore() && ok;
    midp::DECREF(store);
  }
  return ok ? 0 : 1;
}
