/*
 * Turns an anchored rectangle into a mesh transform by way of its centre.
 */
#include "iphone/generic/QuadEffects.h"

#include "iphone/microedition/MathExt.h"

void QuadEffects::setupQuadRegion(m3g::Mesh* mesh, int x, int y, int w, int h, int scaleX, int scaleY, int anchor) {
  if (!mesh) return;
  int cx = (anchor & 4) ? x - (w >> 1) : (anchor & 2) ? x : x + (w >> 1);
  int cy = (anchor & 32) ? y - (h >> 1) : (anchor & 16) ? y : y + (h >> 1);
  mesh->setOrientationx(-90 << 16, 0, 0, 1 << 16);
  mesh->setTranslationx(-cy, -cx, 0);
  // Scaling applies before the quarter turn, which lays the mesh's own x axis, and so w, along
  // screen x.
  mesh->setScalex(MathExt::Fmul(w, scaleX), MathExt::Fmul(h, scaleY), 0);
}
