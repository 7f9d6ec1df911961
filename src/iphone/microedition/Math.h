// Single-precision square root, sine and cosine.
#pragma once

namespace midp {

class Math {
 public:
  static constexpr float PI = 3.14159274f;  // bits 0x40490FDB
  // The true square root.
  static float sqrt(float x);
  // Computed in 16.16 fixed point (MathExt::Fsin / Fcos) on the truncated angle.
  static float sin(float a);
  static float cos(float a);
};

}  // namespace midp
