// A track section's bounds on the ground plane, 16.16 world units.
#pragma once

class BoundingRectangle {
 public:
  BoundingRectangle() : minX(0), minZ(0), maxX(0), maxZ(0) {}

  int minX;
  int minZ;
  int maxX;
  int maxZ;
};
