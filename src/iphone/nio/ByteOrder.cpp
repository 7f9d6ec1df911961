/*
 * Defines the shared order objects and the one copy routine that all their reads and writes go
 * through.
 */
#include "iphone/nio/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace nio {

const LittleEndianByteOrder s_LittleEndianByteOrder{};
const BigEndianByteOrder s_BigEndianByteOrder{};
const NativeByteOrder s_NativeByteOrder{};

const ByteOrder* const ByteOrder::NATIVE = &s_NativeByteOrder;
const ByteOrder* const ByteOrder::BIG_ENDIAN = &s_BigEndianByteOrder;

void copyInOrder(const void* from, void* to, size_t n, bool bigEndian) {
  // Working in a local copy lets from and to be the same or unaligned addresses.
  unsigned char bytes[sizeof(long long)];
  if (n > sizeof bytes) return;
  std::memcpy(bytes, from, n);
  if ((std::endian::native == std::endian::big) != bigEndian) std::reverse(bytes, bytes + n);
  std::memcpy(to, bytes, n);
}

}  // namespace nio
