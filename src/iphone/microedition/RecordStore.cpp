#include "iphone/microedition/RecordStore.h"

#include <cstring>

#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/iphone/RecordStoreIPhone.h"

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
  if (in.m_error || n < 0 || n > in.available() / 4) return false;
  array<array<signed char> > loaded(n);
  for (int i = 0; i < n; ++i) {
    int length = in.readInt();
    if (in.m_error) return false;
    if (length <= 0) continue;
    if (length > in.available()) return false;
    array<signed char> record(length);
    in.readFully(record);
    if (in.m_error) return false;
    loaded[i] = record;
  }
  slots = loaded;
  return true;
}

}  // namespace

RecordStore::RecordStore(String* name) : m_name(nullptr), m_writable(true), m_lastModified(0), m_version(0) {
  setRef(m_name, name);
}

RecordStore::RecordStore(String* name, array<array<signed char> >& records, bool writable)
    : m_name(nullptr), m_records(records), m_writable(writable), m_lastModified(0), m_version(0) {
  setRef(m_name, name);
}

RecordStore::~RecordStore() { releaseRef(m_name); }

RecordStore* RecordStore::openRecordStore(String* name, bool createIfNecessary, int authmode, bool writable) {
  if (name) name->_incRef();
  RecordStore* store = nullptr;
  if (InputStream* file = Class::getResourceAsStream(name)) {
    auto* in = new DataInputStream(file);
    in->_incRef();
    if (file->available() >= 4) {
      array<array<signed char> > slots;
      if (readSlots(*in, slots)) store = new RecordStoreIPhone(name, slots, writable);
    }
    in->close();
    DECREF(in);
  }
  if (!store && createIfNecessary) store = new RecordStoreIPhone(name);
  if (store) store->_incRef();
  if (name) DECREF(name);
  return store;
}

void RecordStore::touch() {
  m_lastModified = System::currentTimeMillis();
  ++m_version;
}

int RecordStore::addRecord(array<signed char>& data, int offset, int numBytes) {
  if (!m_writable) return -1;
  touch();
  array<signed char> record = copyOf(data, offset, numBytes);
  for (int i = 0; i < m_records.length; ++i) {
    if (m_records[i].length == 0) {
      m_records[i] = record;
      return i + 1;
    }
  }
  array<array<signed char> > longer(m_records.length + 1);
  for (int i = 0; i < m_records.length; ++i) longer[i] = m_records[i];
  longer[m_records.length] = record;
  m_records = longer;
  return m_records.length;
}

void RecordStore::setRecord(int id, array<signed char>& data, int offset, int numBytes) {
  if (id < 1 || id > m_records.length) return;
  m_records[id - 1] = copyOf(data, offset, numBytes);
  touch();
}

array<signed char> RecordStore::getRecord(int id) const {
  if (id < 1 || id > m_records.length) return array<signed char>();
  const array<signed char>& record = m_records[id - 1];
  return copyOf(record, 0, record.length);
}

}  // namespace midp
