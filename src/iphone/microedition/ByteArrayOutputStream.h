// Collects written bytes in a growing array (its length is the capacity).
#pragma once

#include "iphone/microedition/OutputStream.h"

namespace midp {

class ByteArrayOutputStream : public OutputStream {
 public:
  ByteArrayOutputStream();

  MIDP_OBJECT_CLASS

  using OutputStream::write;
  // Doubles the capacity when full.
  void write(unsigned char b) override;
  // Grows to exactly the size needed when the bytes do not fit.
  void write(const void* bytes, int n) override;

  // A copy of the bytes written so far (empty when none were).
  array<signed char> toByteArray() const;

  array<signed char> m_buf;
  int m_count;

 private:
  void grow(int capacity);
};

MIDP_METACLASS(ByteArrayOutputStreamClass)

}  // namespace midp
