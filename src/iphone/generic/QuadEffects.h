// Lays out a mesh made by game code as a screen-space rectangle.
#pragma once

#include "iphone/microedition/m3g/Mesh.h"

class QuadEffects {
 public:
  QuadEffects() = delete;

  // All values 16.16. The anchor places (x, y): bit 4 on the right edge,
  // else bit 2 on the centre, else on the left edge; bit 32 on the bottom
  // edge, else bit 16 on the centre, else on the top edge. The mesh is
  // turned a quarter to the right, moved to (-centre y, -centre x) and
  // scaled to (w * scaleX, h * scaleY, 0).
  static void setupQuadRegion(m3g::Mesh* mesh, int x, int y, int w, int h, int scaleX, int scaleY, int anchor);
};
