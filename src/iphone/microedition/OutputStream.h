// Byte output: the block forms default to one single-byte write per byte.
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class OutputStream : public Object {
 public:
  ~OutputStream() override = default;

  MIDP_OBJECT_CLASS

  virtual void write(unsigned char b) = 0;
  virtual void write(array<signed char>& a);
  // Offsets and lengths are the caller's to keep inside the array.
  virtual void write(array<signed char>& a, int offset, int length);
  virtual void write(const void* bytes, int n);
  virtual bool close() { return true; }
};

MIDP_METACLASS(OutputStreamClass)

}  // namespace midp
