// Byte input: every operation has a default built on the single-byte read.
#pragma once

#include "iphone/microedition/array.h"

namespace midp {

class InputStream : public Object {
 public:
  ~InputStream() override = default;

  MIDP_OBJECT_CLASS

  virtual int available() const { return 0; }
  virtual void close() {}
  virtual void mark(int readLimit) {}
  virtual bool markSupported() const { return false; }
  // The next byte as 0..255, or -1 at the end.
  virtual int read() = 0;
  // Up to `length` bytes: the count stored, or -1 when the end came first.
  virtual int read(signed char* buffer, int length);
  virtual void reset() {}
  // Skips up to n bytes by reading them; returns how many were skipped.
  virtual long skip(long n);

  int read(array<signed char>& a) { return read(a.elements(), a.length); }
};

MIDP_METACLASS(InputStreamClass)

}  // namespace midp
