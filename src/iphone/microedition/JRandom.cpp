/*
 * Advances a 48-bit congruential state and turns its top 31 bits into bounded integers. The clock
 * seeds it once, and after that each nextInt takes one or more steps.
 */
#include "iphone/microedition/JRandom.h"

#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

namespace midp {

namespace {
constexpr uint64_t MULTIPLIER = 0x5DEECE66Dull;
constexpr uint64_t ADDEND = 0xBull;
constexpr uint64_t MASK = (uint64_t{1} << 48) - 1;
}  // namespace

MIDP_CLASS_IMPL(JRandom, RandomClass, "java.util.Random", new JRandom())

JRandom::JRandom() : m_seed((static_cast<uint64_t>(System::currentTimeMillis()) ^ MULTIPLIER) & MASK) {}

int JRandom::next() {
  m_seed = (m_seed * MULTIPLIER + ADDEND) & MASK;
  return static_cast<int>(m_seed >> 17);
}

int JRandom::nextInt(int n) {
  uint32_t un = static_cast<uint32_t>(n);
  // True for powers of two, where scaling uses the high bits: n = 8 keeps the top 3 of the 31.
  if ((un & (0u - un)) == un) return static_cast<int>((int64_t{n} * next()) >> 31);
  int bits;
  int val;
  do {
    bits = next();
    val = bits % n;
  } while (static_cast<int>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) + (un - 1u)) < 0);
  return val;
}

}  // namespace midp
