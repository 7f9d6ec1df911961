#include "iphone/microedition/Math.h"

#include <cmath>

#include "iphone/microedition/MathExt.h"

namespace midp {

float Math::sqrt(float x) { return std::sqrt(x); }

// Through the 16.16 series: the angle is truncated to 16.16 first.
float Math::sin(float a) { return MathExt::fixed16ToFloat(MathExt::Fsin(MathExt::floatToFixed16(a))); }

float Math::cos(float a) { return MathExt::fixed16ToFloat(MathExt::Fcos(MathExt::floatToFixed16(a))); }

}  // namespace midp
