// A finger on the screen as the views see it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/Geometry.h"

namespace platform {

struct Touch {
  // Names the finger from its first contact to its end.
  uint64_t id = 0;
  // Where it is and where it was at the previous event, in the view's
  // coordinates (portrait points); a new touch's previous location is its location.
  Point location;
  Point previousLocation;
  // Taps in quick succession at one place, the first being 1.
  int tapCount = 1;
};

// The touches of one event, in the order the platform lists them.
using TouchSet = std::vector<Touch>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

}  // namespace platform
