// Named lists of byte records, held in memory while open and saved whole.
//
// File format, all integers 32-bit big-endian: the number of record slots N,
// then for each slot in id order its length L (0 for an empty slot) and its
// L bytes. Nothing else.
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class String;

class RecordStore : public Object {
 public:
  // No slots, writable.
  explicit RecordStore(String* name);
  // Shares the given slots.
  RecordStore(String* name, array<array<signed char> >& records, bool writable);
  // Releases the name and the records; does not save.
  ~RecordStore() override;

  MIDP_OBJECT_CLASS

  // The store read from the file of that name in the documents folder, or
  // while there is none from the bundle's (its initial content), with one
  // reference taken for the caller. A missing, short or damaged file gives
  // an empty writable store when `createIfNecessary`, else null (damage is
  // logged). Temporaries that interrupted saves of the store left are
  // removed. `authmode` is ignored; the name is referenced for the call.
  static RecordStore* openRecordStore(String* name, bool createIfNecessary, int authmode, bool writable);

  // Stores a copy of numBytes bytes of data from offset in the first empty
  // slot, or a new one at the end; returns its id (from 1), or -1 when the
  // store is read-only or the bytes do not lie inside data (logged).
  int addRecord(array<signed char>& data, int offset, int numBytes);
  // Replaces record id with a copy (0 bytes empties it). Ids outside 1..N
  // and bytes outside data (logged) change nothing. The writable flag is
  // not consulted.
  void setRecord(int id, array<signed char>& data, int offset, int numBytes);
  // A copy of record id; empty for an empty slot or an id outside 1..N.
  array<signed char> getRecord(int id) const;

  // Saves the whole store to the documents folder; true when it reached the
  // disk. On false the previous file is kept. The store stays open.
  virtual bool closeRecordStore() = 0;

  String* m_name;
  // Record id k is element k - 1; an empty slot is an empty array.
  array<array<signed char> > m_records;
  bool m_writable;
  long long m_lastModified;
  int m_version;

 private:
  void touch();
  bool insideArray(const array<signed char>& data, int offset, int numBytes, const char* call) const;
};

MIDP_METACLASS(RecordStoreClass)

}  // namespace midp
