/*
 * Builds block reads and skipping on the virtual single-byte read, which is all a concrete stream
 * has to supply.
 */
#include "iphone/microedition/InputStream.h"

#include "iphone/microedition/String.h"

namespace midp {

MIDP_CLASS_IMPL(InputStream, InputStreamClass, "java.io.InputStream", nullptr)

int InputStream::read(signed char* buffer, int length) {
  if (length <= 0) return 0;
  int stored = 0;
  while (stored < length) {
    int b = read();
    // The end yields -1 only when nothing was stored; after three bytes the result is 3.
    if (b == -1) return stored == 0 ? -1 : stored;
    buffer[stored++] = static_cast<signed char>(b);
  }
  return stored;
}

long InputStream::skip(long n) {
  long skipped = 0;
  while (skipped < n && read() != -1) ++skipped;
  return skipped;
}

}  // namespace midp
