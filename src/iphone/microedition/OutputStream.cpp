/*
 * Reduces each block write to single-byte virtual writes, so a concrete stream may supply just
 * that one.
 */
#include "iphone/microedition/OutputStream.h"

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(OutputStream, OutputStreamClass, "java.io.OutputStream", nullptr)

void OutputStream::write(array<signed char>& a) { write(a, 0, a.length); }

void OutputStream::write(array<signed char>& a, int offset, int length) {
  // The cast picks the single-byte overload and maps -1 to 255.
  for (int i = offset; i < offset + length; ++i) write(static_cast<unsigned char>(a[i]));
}

void OutputStream::write(const void* bytes, int n) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (int i = 0; i < n; ++i) write(p[i]);
}

}  // namespace midp
