// Float, 16.16 and wrapping-int conversions shared by the scene-graph classes.
#pragma once

#include <cstdint>

namespace m3g {

// Exactly 2^-16.
inline constexpr float FIXED_TO_FLOAT = 1.5258789e-5f;

inline float fixedToFloat(int v) { return static_cast<float>(v) * FIXED_TO_FLOAT; }

// Truncation toward zero. Values beyond the int range saturate and NaN gives
// 0, so samples and arguments read from files never reach an undefined
// conversion; every value in range converts as a plain cast would.
inline int truncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v < -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

inline long long truncToLong(float v) {
  if (!(v == v)) return 0;
  if (v >= 9223372036854775808.0f) return 9223372036854775807LL;
  if (v < -9223372036854775808.0f) return -9223372036854775807LL - 1;
  return static_cast<long long>(v);
}

// int(v * 65536 + 0.5): a float to 16.16, the 0.5 added before truncation
// whatever the sign.
inline int roundToFixed(float v) { return truncToInt(v * 65536.0f + 0.5f); }

// 32-bit two's-complement arithmetic that wraps instead of overflowing.
inline int wrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int wrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int wrapMul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

}  // namespace m3g
