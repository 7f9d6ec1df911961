// One run of an anim2d target: the input fed to one table's reader over fresh
// tables, then every frame of every animation measured.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "iphone/generic/AnimationManager.h"

namespace fuzzsupport {

inline int fuzzAnimTable(const uint8_t* data, size_t size,
                         bool (*read)(AnimationManagerData&, midp::InputStream*)) {
  AnimationManagerData tables;
  AnimationManager::constructAnimationManager(tables);
  if (!read(tables, streamOf(data, size))) return 0;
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

}  // namespace fuzzsupport
