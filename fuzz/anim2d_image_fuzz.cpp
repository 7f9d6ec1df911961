// Feeds "image.bin" (the sub-image table) to its reader over fresh tables, then measures
// every frame of every animation.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "iphone/generic/AnimationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimationManagerData tables;
  AnimationManager::constructAnimationManager(tables);
  if (!AnimationManager::readSubimageFile(tables, fuzzsupport::streamOf(data, size))) return 0;
  for (int a = 0; a < AnimationManagerData::ANIM_COUNT; ++a) {
    int frames = AnimationManager::animGetNumFrames(a);
    for (int f = 0; f < frames; ++f) {
      AnimationManager::animFrameGetDuration(a, f);
      AnimationManager::getAnimFrameWidth(a, f);
      AnimationManager::getAnimFrameHeight(a, f);
    }
  }
  return 0;
}
