// Big-endian reader over any input stream. A read that cannot get all its
// bytes sets m_error, which stays set for the life of the stream.
#pragma once

#include "iphone/microedition/InputStream.h"

namespace midp {

class DataInputStream : public InputStream {
 public:
  // Takes a reference on `in` (none when null); nothing else may then be called.
  explicit DataInputStream(InputStream* in);
  // Releases the wrapped stream without closing it.
  ~DataInputStream() override;

  MIDP_OBJECT_CLASS

  using InputStream::read;
  int available() const override { return m_in->available(); }
  // Closes the wrapped stream and keeps the reference.
  void close() override { m_in->close(); }
  void mark(int readLimit) override { m_in->mark(readLimit); }
  bool markSupported() const override { return m_in->markSupported(); }
  int read() override { return m_in->read(); }
  int read(signed char* buffer, int length) override { return m_in->read(buffer, length); }
  void reset() override { m_in->reset(); }
  long skip(long n) override { return m_in->skip(n); }

  // At the end these set the error flag and give -1, 255 and true.
  signed char readByte();
  int readUnsignedByte();
  bool readBoolean();
  // Most significant byte first; the value after a short read is not meaningful.
  short readShort();
  int readUnsignedShort();
  int readInt();
  float readFloat();
  void readFully(signed char* buffer, int length);
  void readFully(array<signed char>& a) { readFully(a.elements(), a.length); }

  InputStream* m_in;
  bool m_error;

 private:
  int readRaw();
  // Fills the whole range, continuing partial reads.
  void fill(signed char* buffer, int length);
};

MIDP_METACLASS(DataInputStreamClass)

}  // namespace midp
