#include "platform/window/Tilt.h"

#include <cmath>

namespace platform {

Acceleration landscapeTilt(double degrees) {
  // Held level in landscape, gravity runs along the device's -x axis; turning
  // the device counter-clockwise turns gravity clockwise in its own axes.
  const double a = degrees * M_PI / 180.0;
  return {-std::cos(a), std::sin(a), 0.0};
}

}  // namespace platform
