// Single-precision square root, sine and cosine.
#pragma once

namespace midp {

class Math {
 public:
  static constexpr float PI = 3.14159274f;  // bits 0x40490FDB
  static float sqrt(float x);
  static float sin(float a);
  static float cos(float a);
};

}  // namespace midp
