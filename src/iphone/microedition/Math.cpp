#include "iphone/microedition/Math.h"

#include <cmath>

namespace midp {

// Interim: the fixed-point trigonometry replaces sin and cos.
float Math::sqrt(float x) { return std::sqrt(x); }
float Math::sin(float a) { return std::sin(a); }
float Math::cos(float a) { return std::cos(a); }

}  // namespace midp
