// Shared pieces of the game's data-file readers: a checked big-endian reader
// over a resource stream and the lookups of stored indices through the
// resource manager's constant tables.
#pragma once

#include <cstddef>

#include "iphone/microedition/DataInputStream.h"
#include "iphone/microedition/InputStream.h"

namespace datafile {

// The entry of a lookup table at a stored index; -1 ("none") outside it.
template <size_t N>
int entry(const short (&table)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : -1;
}
// The same entry taken as an unsigned 16-bit value.
template <size_t N>
int unsignedEntry(const short (&table)[N], int index) {
  return entry(table, index) & 0xFFFF;
}
// The first index whose entry is value; -1 when no entry is (writers store
// indices found this way).
template <size_t N>
int indexOf(const short (&table)[N], int value) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<int>(i);
  return -1;
}

// Reads one data file from a stream it references for its own lifetime. Once
// a read comes up short, ok() is false for good and every later read gives 0.
class Reader {
 public:
  explicit Reader(midp::InputStream* stream) : m_in(stream ? new midp::DataInputStream(stream) : nullptr) {
    if (m_in) m_in->_incRef();
    m_ok = m_in != nullptr;
  }
  ~Reader() { midp::DECREF(m_in); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ok() const { return m_ok; }
  // Marks the file damaged (a bad count or index found by the caller).
  void fail() { m_ok = false; }
  // Closes the underlying stream.
  void close() {
    if (m_in) m_in->close();
  }

  int s8() { return check(m_ok ? m_in->readByte() : 0); }
  int u8() { return check(m_ok ? m_in->readUnsignedByte() : 0); }
  int s16() { return check(m_ok ? m_in->readShort() : 0); }
  int u16() { return check(m_ok ? m_in->readUnsignedShort() : 0); }
  int s32() { return check(m_ok ? m_in->readInt() : 0); }
  // A count stored in a signed byte; a negative one damages the file.
  int count8() {
    int n = s8();
    if (n < 0) fail();
    return m_ok ? n : 0;
  }

 private:
  int check(int v) {
    if (m_ok && m_in->m_error) m_ok = false;
    return m_ok ? v : 0;
  }

  midp::DataInputStream* m_in;
  bool m_ok;
};

}  // namespace datafile
