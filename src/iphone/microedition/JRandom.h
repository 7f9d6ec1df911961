// 48-bit linear congruential random-number generator.
#pragma once

#include <cstdint>

#include "iphone/microedition/Object.h"

namespace midp {

class JRandom : public Object {
 public:
  // Seeded from the wall clock: (currentTimeMillis() ^ 0x5DEECE66D) & (2^48 - 1).
  JRandom();
  MIDP_OBJECT_CLASS

  // Uniform in 0 .. n - 1 for n > 0; 0 for n = 0.
  int nextInt(int n);

 private:
  // One generator step; returns the top 31 of the 48 state bits.
  int next();

  uint64_t m_seed;  // 48 bits; the upper 16 are always 0

  friend struct JRandomTestAccess;  // lets tests set and read the state
};

MIDP_METACLASS(RandomClass)

}  // namespace midp
