// What the engine reads at start-up: the version text and the 3D clip
// table. The overlay and the 2D animations are Overlay.cpp's and
// Anim2D.cpp's.
#include "Areas.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/VersionFile.h"
#include "iphone/generic/Anim3DFileWriter.h"
#include "iphone/generic/AnimationManager3D.h"

namespace demodata {

const char* const kVersionText = "1.0.0 synthetic";

namespace {

midp::array<signed char> clips() {
  Anim3DFileWriter w;
  // The shared time line: an idle loop, then a longer clip with one window.
  w.addClip(0, 10);
  w.addClip(11, 40);
  w.addWindow(20, 30, 1);
  return w.toByteArray();
}

}  // namespace

bool writeEngine(const Bundle& bundle) {
  return bundle.writeResource(AppEngine::VERSION_RESOURCE, versionfile::write(kVersionText)) &&
         bundle.writeResource(AnimationManager3D::RESOURCE_ID, clips());
}

}  // namespace demodata
