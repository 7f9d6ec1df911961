// Diagnostic printing, the wall clock and bulk copies.
#pragma once

#include "iphone/microedition/String.h"

namespace midp {

class System {
 public:
  static void println(const char* s);
  static void println(const String& s);
  // Milliseconds since 1970-01-01 00:00 UTC, fraction discarded.
  static long long currentTimeMillis();

  // Byte copy from the last byte to the first; correct when the destination
  // overlaps the source and starts at or after it. No range checks.
  static void arraycopy(const void* src, int srcPos, const void* dst, int dstPos, int length, int elementSize);
  static void arraycopy(const array<int>& src, int srcPos, array<int>& dst, int dstPos, int length);
  static void arraycopy(const int* src, int srcPos, array<int>& dst, int dstPos, int length);
};

}  // namespace midp
