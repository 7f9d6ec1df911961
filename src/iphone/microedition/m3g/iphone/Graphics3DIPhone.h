// The phone's 3D context: binds every renderer to the 320x480 surface and
// hands the GL state back to the 2D layer on release.
#pragma once

#include "iphone/microedition/m3g/Graphics3D.h"

namespace m3g {

class Graphics3DIPhone : public Graphics3D {
 public:
  static constexpr int SURFACE_WIDTH = 320;
  static constexpr int SURFACE_HEIGHT = 480;

  // Then binds the target's renderer to the surface.
  void bindTarget(midp::Object* target, int hints) override;
  using Graphics3D::bindTarget;
  // Releases the renderer and marks the target's 2D state stale before the
  // target itself is let go.
  void releaseTarget() override;
};

}  // namespace m3g
