/*
 * Keeps a store's records in memory as byte arrays, where record id n sits in slot n - 1 and a
 * zero-length slot is free. openRecordStore picks a file, checks and loads its slots, and returns
 * a store already holding one reference for the caller. Records are copied on the way in and out,
 * so later edits to a caller's array do not reach the store. Additions and replacements also
 * update the modification time and version through touch.
 */
#include "iphone/microedition/RecordStore.h"

#include <cstring>
#include <string>

#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/iphone/FileInputStreamIPhone.h"
#include "iphone/microedition/iphone/FileOutputStreamIPhone.h"
#include "iphone/microedition/iphone/RecordStoreIPhone.h"
#include "platform/fs/FileSystem.h"
#include "platform/log/Log.h"

namespace midp {

MIDP_CLASS_IMPL(RecordStore, RecordStoreClass, "javax.microedition.rms.RecordStore", nullptr)

namespace {

array<signed char> copyOf(const array<signed char>& data, int offset, int numBytes) {
  array<signed char> record(numBytes);
  if (numBytes > 0) std::memcpy(record.elements(), data.elements() + offset, static_cast<size_t>(numBytes));
  return record;
}

// Reads the slots; false for a damaged file. Every count and length is
// checked against the bytes left before anything is allocated for it.
bool readSlots(DataInputStream& in, array<array<signed char> >& slots) {
  int n = in.readInt();
  // Each slot takes at least its 4-byte length, so 20 bytes left allow no more than 5 slots.
  if (in.m_error || n < 0 || n > in.available() / 4) return false;
  array<array<signed char> > loaded(n);
  for (int i = 0; i < n; ++i) {
    int length = in.readInt();
    if (in.m_error) return false;
    // The slot is left as constructed but keeps its place, so later records retain their ids.
    if (length <= 0) continue;
    if (length > in.available()) return false;
    array<signed char> record(length);
    in.readFully(record);
    if (in.m_error) return false;
    loaded[i] = record;
  }
  // Assigned only after every slot has loaded, so a failure leaves the caller's array untouched.
  slots = loaded;
  return true;
}

}  // namespace

RecordStore::RecordStore(String* name) : m_name(nullptr), m_writable(true), m_lastModified(0), m_version(0) {
  // m_name has to be null before this, because setRef releases whatever the slot already holds.
  setRef(m_name, name);
}

RecordStore::RecordStore(String* name, array<array<signed char> >& records, bool writable)
    : m_name(nullptr), m_records(records), m_writable(writable), m_lastModified(0), m_version(0) {
  setRef(m_name, name);
}

RecordStore::~RecordStore() { releaseRef(m_name); }

RecordStore* RecordStore::openRecordStore(String* name, bool createIfNecessary, int authmode, bool writable) {
  // Keeps the name alive through the calls below. A string passed in at count 0 is deleted by the
  // DECREF at the end unless something else has taken a reference.
  if (name) name->_incRef();
  RecordStore* store = nullptr;
  // The player's copy in the documents folder; the bundle's, if any, only
  // until there is one.
  std::string path;
  if (String* document = FileOutputStreamIPhone::getPathToPersistantFile(name)) {
    path = document->c_str();
    delete document;
    // Runs before the isFile test, so that test sees the folder as this call leaves it.
    platform::fs::removeStaleReplacements(path);
  }
  if (path.empty() || !platform::fs::isFile(path)) {
    path.clear();
    if (String* asset = FileInputStreamIPhone::getPathToAssetFile(name)) {
      path = asset->c_str();
      delete asset;
    }
  }
  if (!path.empty()) {
    auto* in = new DataInputStream(new FileInputStreamIPhone(path.c_str()));
    in->_incRef();
    array<array<signed char> > slots;
    // Fewer than 4 bytes cannot hold the slot count, so a file that short is treated as damaged
    // too.
    if (in->available() >= 4 && readSlots(*in, slots))
      store = new RecordStoreIPhone(name, slots, writable);
    else
      platform::log("record store %s: damaged, opened as missing", path.c_str());
    in->close();
    DECREF(in);
  }
  // Also reached after a damaged file: the caller then gets a new store, or null when
  // createIfNecessary is false.
  if (!store && createIfNecessary) store = new RecordStoreIPhone(name);
  // The returned store already counts the caller as a holder, unlike factories that return count
  // 0, so the caller must release it.
  if (store) store->_incRef();
  if (name) DECREF(name);
  return store;
}

void RecordStore::touch() {
  m_lastModified = System::currentTimeMillis();
  ++m_version;
}

bool RecordStore::insideArray(const array<signed char>& data, int offset, int numBytes, const char* call) const {
  // Subtracting instead of adding offset and numBytes avoids overflow. With length 8 and offset 6,
  // 3 bytes fail because only 2 remain.
  if (offset >= 0 && numBytes >= 0 && offset <= data.length && numBytes <= data.length - offset) return true;
  platform::log("record store %s: %s of %d bytes from %d outside an array of %d refused", m_name ? m_name->c_str() : "",
                call, numBytes, offset, data.length);
  return false;
}

int RecordStore::addRecord(array<signed char>& data, int offset, int numBytes) {
  if (!m_writable) return -1;
  if (!insideArray(data, offset, numBytes, "addRecord")) return -1;
  touch();
  array<signed char> record = copyOf(data, offset, numBytes);
  for (int i = 0; i < m_records.length; ++i) {
    // Free slots are reused before the array grows: with record lengths 5, 0 and 7, the new record
    // gets id 2.
    if (m_records[i].length == 0) {
      m_records[i] = record;
      return i + 1;
    }
  }
  // No slot is free, so the array grows by one; existing records keep their ids and the new id
  // equals the new length.
  array<array<signed char> > longer(m_records.length + 1);
  for (int i = 0; i < m_records.length; ++i) longer[i] = m_records[i];
  longer[m_records.length] = record;
  m_records = longer;
  return m_records.length;
}

void RecordStore::setRecord(int id, array<signed char>& data, int offset, int numBytes) {
  if (id < 1 || id > m_records.length) return;
  if (!insideArray(data, offset, numBytes, "setRecord")) return;
  // Storing zero bytes frees the slot, and a later addRecord may hand out the same id again.
  m_records[id - 1] = copyOf(data, offset, numBytes);
  touch();
}

array<signed char> RecordStore::getRecord(int id) const {
  if (id < 1 || id > m_records.length) return array<signed char>();
  const array<signed char>& record = m_records[id - 1];
  // Returns a fresh copy, so changes made by the caller do not alter the stored record.
  return copyOf(record, 0, record.length);
}

}  // namespace midp
