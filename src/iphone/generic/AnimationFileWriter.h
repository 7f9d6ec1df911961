// Writers of the three 2D animation files in the formats AnimationManager
// reads: "animdata.bin", "image.bin" and "color.bin".
#pragma once

#include <vector>

#include "iphone/microedition/array.h"

class AnimDataFileWriter {
 public:
  // Starts the next animation; frames added next belong to it.
  void addAnimation();
  // Starts a frame of the last animation (starting the first animation when
  // none was started).
  void addFrame(int duration);
  // Adds a primitive to the last frame (starting one of 0 ms when none was
  // started), given as it is kept in memory: the type, then its values:
  //   0 and 11: x, y, sub-image index;   1 to 6: x, y, width, height;
  //   7: x, y;   8 and 12: x1, y1, x2, y2;   10: palette index;
  //   9 and any other type: none.
  // Missing values are written as 0, extra ones are dropped.
  void addPrimitive(const std::vector<int>& words);
  // The whole file: the animations added, then empty ones up to 24.
  // Values are stored in their low 16 bits (counts, types and palette
  // indices in their low 8).
  midp::array<signed char> toByteArray() const;

 private:
  struct Frame {
    int duration;
    std::vector<std::vector<int>> primitives;
  };
  std::vector<std::vector<Frame>> m_anims;
};

class SubimageFileWriter {
 public:
  // The next sub-image: the rectangle (x, y, width, height) of the image in
  // slot `slot`.
  void addSubimage(int slot, int x, int y, int width, int height);
  // The whole file: the sub-images added, then zeroed ones up to 56.
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<int> m_values;
};

class ColorFileWriter {
 public:
  // The next palette colour, 0xRRGGBB.
  void addColor(int rgb);
  midp::array<signed char> toByteArray() const;

 private:
  std::vector<int> m_colors;
};
