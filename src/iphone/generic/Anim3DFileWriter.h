// Writes "anim3d.bin" in the format AnimationManager3D reads.
#pragma once

#include <vector>

#include "iphone/microedition/array.h"

class Anim3DFileWriter {
 public:
  // Starts a clip of frames first to last; windows added next belong to it.
  void addClip(int firstFrame, int lastFrame);
  // A window of the last clip added (ignored before the first clip).
  void addWindow(int firstFrame, int lastFrame, int flags);
  // The whole file. Values are stored in their low 16 (frames, counts) and
  // 8 (flags) bits.
  midp::array<signed char> toByteArray() const;

 private:
  struct Window {
    int first, last, flags;
  };
  struct Clip {
    int first, last;
    std::vector<Window> windows;
  };
  std::vector<Clip> m_clips;
};
