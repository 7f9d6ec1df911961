/*
 * Builds the Float limits from their bit patterns, so no decimal conversion can alter them.
 */
#include "iphone/microedition/Number.h"

#include <bit>
#include <cstdint>

namespace midp {

const float Float::MAX_VALUE = std::bit_cast<float>(uint32_t{0x7F7FFFFF});
const float Float::MIN_VALUE = std::bit_cast<float>(uint32_t{0x00800000});
const float Float::NaN = std::bit_cast<float>(uint32_t{0x7FC00000});

}  // namespace midp
