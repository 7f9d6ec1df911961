// What the engine reads at start-up: the version text. The 3D clip table
// is Anim3D.cpp's; the overlay and the 2D animations are Overlay.cpp's and
// Anim2D.cpp's.
#include "Areas.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/VersionFile.h"

namespace demodata {

const char* const kVersionText = "1.0.0 synthetic";

bool writeEngine(const Bundle& bundle) {
  return bundle.writeResource(AppEngine::VERSION_RESOURCE, versionfile::write(kVersionText));
}

}  // namespace demodata
