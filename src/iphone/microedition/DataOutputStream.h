// Big-endian writer over any output stream.
#pragma once

#include "iphone/microedition/OutputStream.h"

namespace midp {

class DataOutputStream : public OutputStream {
 public:
  // Takes a reference on `out` (none when null).
  explicit DataOutputStream(OutputStream* out);
  // Closes the wrapped stream when close() was not called.
  ~DataOutputStream() override;

  MIDP_OBJECT_CLASS

  void write(unsigned char b) override { m_out->write(b); }
  void write(array<signed char>& a) override { m_out->write(a); }
  void write(array<signed char>& a, int offset, int length) override { m_out->write(a, offset, length); }
  void write(const void* bytes, int n) override { m_out->write(bytes, n); }
  // Closes and releases the wrapped stream and returns its result; false
  // when none is held (never given, or already closed).
  bool close() override;

  void writeByte(unsigned char v) { write(v); }
  void writeBoolean(bool v) { write(static_cast<unsigned char>(v ? 1 : 0)); }
  // The low 16 bits, high byte first, in one two-byte block write.
  void writeShort(int v);
  // One four-byte block write.
  void writeInt(int v);
  // Four single-byte writes.
  void writeFloat(float v);

  OutputStream* m_out;
};

MIDP_METACLASS(DataOutputStreamClass)

}  // namespace midp
