// Points and rectangles of the screen, in points (one point is one pixel).
#pragma once

namespace platform {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  bool contains(const Point& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

// The screen held upright (portrait): 320 x 480 points, origin top-left, y down.
Rect mainScreenBounds();

}  // namespace platform
