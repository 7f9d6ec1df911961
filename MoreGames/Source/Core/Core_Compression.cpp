/*
 * Recognises and unpacks run-length data. The head check supplies the announced size, which bounds
 * every write of the unpacking loop. The allocating variant takes a pool block of that size and
 * runs the same loop on it, so both accept the same input.
 */
#include "MoreGames/Source/Core/Core_Compression.h"

#include <cstring>

#include "MoreGames/Source/Core/Core_Memory.h"

namespace moregames {

const uint8_t kCore_CompressionMagic[8] = {0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24};

// An announced size of 0 gives the same answer as data without the magic, so callers treat an
// empty block as not compressed.
uint32_t Core_IsDataCompressed(const void* data, size_t length) {
  if (!data || length < kCore_CompressedHeadSize) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  if (std::memcmp(p, kCore_CompressionMagic, sizeof kCore_CompressionMagic) != 0) return 0;
  // Put together byte by byte, which needs neither alignment nor a little-endian host: 00 02 00 00
  // gives 512.
  return static_cast<uint32_t>(p[8]) | static_cast<uint32_t>(p[9]) << 8 | static_cast<uint32_t>(p[10]) << 16 |
         static_cast<uint32_t>(p[11]) << 24;
}

// On failure `out` may already hold part of the data, but `outSize` stays 0.
bool Core_UncompressInto(const void* data, size_t length, void* out, size_t capacity, size_t* outSize) {
  if (outSize) *outSize = 0;
  if (!Core_IsDataCompressed(data, length)) return false;
  const size_t announced = Core_IsDataCompressed(data, length);
  if (announced > capacity) return false;
  const auto* in = static_cast<const uint8_t*>(data);
  auto* dst = static_cast<uint8_t*>(out);
  size_t pos = kCore_CompressedHeadSize, written = 0;
  while (pos < length) {
    if (length - pos < 2) return false;
    const uint8_t count = in[pos], value = in[pos + 1];
    pos += 2;
    if (count > 0) {
      // `written` never passes `announced`, so the subtraction cannot wrap, whereas a sum could
      // overflow.
      if (count > announced - written) return false;
      std::memset(dst + written, value, count);
      written += count;
    } else {
      // Here `value` is a length: the pair (0, 3) copies the three bytes after it, while (3, 0x41)
      // would write 0x41 three times.
      if (value > length - pos || value > announced - written) return false;
      std::memcpy(dst + written, in + pos, value);
      written += value;
      pos += value;
    }
  }
  if (outSize) *outSize = written;
  return true;
}

// On success the caller owns the block, which goes back through Core_MemFree.
bool Core_UncompressData(const void* data, size_t length, void** out, size_t* outSize, size_t limit) {
  if (out) *out = nullptr;
  if (outSize) *outSize = 0;
  const uint32_t announced = Core_IsDataCompressed(data, length);
  if (!announced || announced > limit || !out) return false;
  void* block = Core_MemTryAlloc(announced);
  if (!block) return false;
  size_t written = 0;
  if (!Core_UncompressInto(data, length, block, announced, &written)) {
    Core_MemFree(block);
    return false;
  }
  *out = block;
  if (outSize) *outSize = written;
  return true;
}

}  // namespace moregames
