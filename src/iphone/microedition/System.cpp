/*
 * Prints lines to standard output, reads the wall clock and copies ranges. The copies differ in
 * direction, which matters when source and destination overlap.
 */
#include "iphone/microedition/System.h"

#include <sys/time.h>

#include <cstdio>

namespace midp {

void System::println(const char* s) { std::puts(s ? s : ""); }

void System::println(const String& s) { std::puts(s.c_str()); }

long long System::currentTimeMillis() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // 5 s and 250999 us give 5250.999, which the cast cuts to 5250.
  double ms = static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
  return static_cast<long long>(ms);
}

void System::arraycopy(const void* src, int srcPos, const void* dst, int dstPos, int length, int elementSize) {
  // Widened before multiplying, so a large length does not overflow int; zero or negative sizes
  // copy nothing.
  long long n = static_cast<long long>(length) * elementSize;
  if (n <= 0) return;
  const unsigned char* s = static_cast<const unsigned char*>(src) + static_cast<long long>(srcPos) * elementSize;
  unsigned char* d = static_cast<unsigned char*>(const_cast<void*>(dst)) + static_cast<long long>(dstPos) * elementSize;
  for (long long i = n - 1; i >= 0; --i) d[i] = s[i];
}

void System::arraycopy(const array<int>& src, int srcPos, array<int>& dst, int dstPos, int length) {
  // Runs forwards, so overlapping ranges need the destination to start at or before the source.
  for (int i = 0; i < length; ++i) dst[dstPos + i] = src[srcPos + i];
}

void System::arraycopy(const int* src, int srcPos, array<int>& dst, int dstPos, int length) {
  for (int i = 0; i < length; ++i) dst[dstPos + i] = src[srcPos + i];
}

}  // namespace midp
