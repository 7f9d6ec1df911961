// Small movies encoded with FFmpeg's own MPEG-4 video and AAC encoders into
// an MP4 container (what a ".m4v" file holds), the same bytes every time:
// for tests and for generated data sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

struct MovieContent {
  int width = 480;
  int height = 320;
  int frames = 10;
  int fps = 10;
  // Picture i is filled with colours[i % size] (0xRRGGBB).
  std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF};
  // A 440 Hz tone as long as the pictures, in mono at 22,050 Hz.
  bool sound = false;
};

// False when the movie cannot be written.
bool writeMovie(const std::string& path, const MovieContent& movie);

}  // namespace platform::media
