// What the engine reads at start-up: the version text, the 3D clip table,
// the three 2D animation tables and a small overlay file whose first groups
// (14 and 15 among them) exist and hold nothing yet.
#include "Areas.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/VersionFile.h"
#include "iphone/generic/Anim3DFileWriter.h"
#include "iphone/generic/AnimationFileWriter.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/AnimationManager3D.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/QuadFileWriter.h"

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

midp::array<signed char> animations() {
  AnimDataFileWriter w;
  w.addAnimation();
  w.addFrame(100);
  w.addPrimitive({AnimationManager::PALETTE_COLOR, 0});
  w.addPrimitive({AnimationManager::FILL_RECT, 0, 0, 16, 16});
  return w.toByteArray();
}

midp::array<signed char> subimages() {
  SubimageFileWriter w;
  w.addSubimage(0, 0, 0, 16, 16);
  return w.toByteArray();
}

midp::array<signed char> colours() {
  ColorFileWriter w;
  w.addColor(0xFFFFFF);
  w.addColor(0x000000);
  w.addColor(0xE0A020);
  return w.toByteArray();
}

midp::array<signed char> quads() {
  QuadFileWriter w;
  for (int g = 0; g <= AppEngine::STARTUP_QUAD_GROUP_B; ++g) w.addGroup(-1, true, 0, 0, 0, 0);
  return w.toByteArray();
}

}  // namespace

bool writeEngine(const Bundle& bundle) {
  return bundle.writeResource(AppEngine::VERSION_RESOURCE, versionfile::write(kVersionText)) &&
         bundle.writeResource(AnimationManager3D::RESOURCE_ID, clips()) &&
         bundle.writeResource(AnimationManager::ANIMDATA_RESOURCE, animations()) &&
         bundle.writeResource(AnimationManager::SUBIMAGE_RESOURCE, subimages()) &&
         bundle.writeResource(AnimationManager::COLOR_RESOURCE, colours()) &&
         bundle.writeResource(QuadEffectManager::QUADS_RESOURCE, quads());
}

}  // namespace demodata
