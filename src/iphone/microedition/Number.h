// Boxed 64-bit integer and the numeric limits of Integer and Float.
#pragma once

#include "iphone/microedition/Object.h"

namespace midp {

class Long : public Object {
 public:
  explicit Long(long long v) : value(v) {}
  MIDP_OBJECT_CLASS
  long long value;
};

MIDP_METACLASS(LongClass)

struct Integer {
  static constexpr int MIN_VALUE = -2147483647 - 1;
  static constexpr int MAX_VALUE = 2147483647;
};

struct Float {
  static const float MAX_VALUE;  // bits 0x7F7FFFFF
  static const float MIN_VALUE;  // bits 0x00800000, smallest normal
  static const float NaN;        // bits 0x7FC00000
};

}  // namespace midp
