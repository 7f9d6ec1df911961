// Tilt as the device's accelerometer reports it while the player holds it
// in landscape (home button on the right), in units of gravity.
#pragma once

#include "platform/sensors/Accelerometer.h"

namespace platform {

// The reading of a device held upright in landscape and turned `degrees`
// counter-clockwise (its left side down) like a steering wheel; negative
// turns clockwise. 0 is the level hold.
Acceleration landscapeTilt(double degrees);

}  // namespace platform
