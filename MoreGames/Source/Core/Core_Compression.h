// The module's run-length compression: an 8-byte magic, the unpacked size
// (u32, little-endian) and pairs of bytes (count, value): a count above 0
// repeats the value, a count of 0 copies the next `value` bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace moregames {

constexpr size_t kCore_CompressedHeadSize = 12;
extern const uint8_t kCore_CompressionMagic[8];

// The announced unpacked size when the data starts with the magic (and holds
// the whole head), else 0.
uint32_t Core_IsDataCompressed(const void* data, size_t length);

// Unpacks a compressed block into `out`. False when the data is not
// compressed, announces more than `capacity`, ends inside a pair or a
// literal run, or would write past the announced size. `outSize` gets the
// bytes written.
bool Core_UncompressInto(const void* data, size_t length, void* out, size_t capacity, size_t* outSize);

// The same into a new pool block of the announced size, which must not pass
// `limit`; on false nothing is allocated.
bool Core_UncompressData(const void* data, size_t length, void** out, size_t* outSize, size_t limit);

}  // namespace moregames
