// The clip table of "anim3d.bin": the shared animation time line of the
// M3G files cut into numbered clips of frames, each with optional windows
// (sub-ranges carrying flag bits).
#pragma once

#include "iphone/microedition/InputStream.h"
#include "iphone/microedition/array.h"

class ResourceManager;

class AnimationManager3D {
 public:
  static constexpr int RESOURCE_ID = 1;

  // No clips.
  AnimationManager3D() = default;

  // Reads resource 1. False, with the table unchanged, when the file is
  // missing or damaged.
  bool loadAnimFile(ResourceManager& resources);
  // Reads the file format from a stream (referenced for the call): int16
  // clip count, then per clip int16 first frame, int16 last frame, int16
  // window count W and W windows of int16 first, int16 last, int8 flags.
  // False, with the table unchanged, on a negative count or a short read.
  bool readAnimFile(midp::InputStream* in);

  int getClipCount() const { return clipStarts.length; }

  midp::array<short> clipStarts;
  midp::array<short> clipEnds;
  midp::array<midp::array<short> > windowStarts;
  midp::array<midp::array<short> > windowEnds;
  midp::array<midp::array<signed char> > windowFlags;
};
