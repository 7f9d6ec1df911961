// The 2D animation files the seed writers of the three anim2d targets share:
// every primitive type, sub-images of several slots and a palette.
#pragma once

#include "SeedSupport.h"
#include "iphone/generic/AnimationFileWriter.h"
#include "iphone/generic/AnimationManager.h"

namespace fuzzsupport {

inline midp::array<signed char> everyPrimitive() {
  AnimDataFileWriter w;
  w.addAnimation();
  w.addFrame(100);
  for (int type = 0; type <= AnimationManager::TRIANGLE; ++type) w.addPrimitive({type, 1, 2, 3, 4});
  w.addFrame(0);
  w.addPrimitive({AnimationManager::SUBIMAGE_MIRRORED, -5, 7, 1});
  w.addAnimation();
  w.addFrame(40);
  w.addPrimitive({AnimationManager::CLIP, 0, 0, 480, 320});
  w.addPrimitive({AnimationManager::PALETTE_COLOR, 2});
  return w.toByteArray();
}

inline midp::array<signed char> someSubimages() {
  SubimageFileWriter w;
  w.addSubimage(0, 0, 0, 16, 16);
  w.addSubimage(3, 8, 8, 4, 2);
  w.addSubimage(10, 0, 0, 1, 1);
  return w.toByteArray();
}

inline midp::array<signed char> somePalette() {
  ColorFileWriter w;
  for (int c : {0xFFFFFF, 0x000000, 0xE0A020, 0x123456}) w.addColor(c);
  return w.toByteArray();
}

}  // namespace fuzzsupport
