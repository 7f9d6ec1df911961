// The race HUD's part of "quads.bin": its groups, quads, animations and
// drawn textures, which the overlay writer (Overlay.cpp) adds to the tree.
//
//   2  race (shown): 24 message heading, 25 message box / panel header
//   3  common HUD: 26 speedometer, 27 rev bar, 28 and 29 the nitro fills
//      (scopes 8 and 16), 30 nitro-ready cue, 31 and 32 nitro frames,
//      33 nitro meter (textures 24-28), 34 counter backing, 35 and 36
//      speedbreaker frame and fill (scope 512), 37-39 the tutorial's tilt
//      illustration (the device, its left and right arrows), 40 spare
//   4  bounty: 41 target box, 42 total box, 43 progress bar, 44-46 spare
//   5  hot car: 47 health fill (scope 512), 48 health frame, 49 progress
//      track, 50 the car on it
//   6  highway battle: 68 backing, 69 and 70 the two gap gauges
//   7  lap knock-out: 51-59 standings rows, 60 the player's marker
//   8  cop takeout and chasedown: 61 target reached, 62 counter (textures
//      37-40), 63 time box
//   9  drift: 64 panel
//  10  busted meter (cop takeout, hot car): 65 frame, 66 fill and 67 its
//      flash (both scope 512)
//
// Animations: 21 the message box in and out, 23 the rev bar, 25 bounty
// progress, 26 hot-car progress, 27 the health bar's warning pulse, 28 and
// 29 the highway gauges, 30 the busted meter in and out, 31 its flash, 24
// the tilt illustration's loop (the device rocking, the arrows lit in turn);
// the gauges run over 65536 ms, posed by time with 16.16 fractions.
#pragma once

#include <vector>

#include "OverlayArt.h"
#include "iphone/generic/QuadFileWriter.h"

namespace demodata::racehud {

struct Group {
  int id;
  bool visible;
};

struct Quad {
  int mesh, group, texture, scope, layer, x, y, w, h;
  bool visible;
  int alpha;  // 16.16
};

struct Anim {
  int id;
  std::vector<QuadFileWriter::Track> tracks;
  std::vector<QuadFileWriter::Keyframe> keyframes;
};

// One image file (an index into QuadEffectManager::QUAD_TEXTURE) and the
// texture records showing it: the whole image, or a region of it.
struct Region {
  int texture;
  int u = 0, v = 0, w = 0, h = 0;  // w 0: the whole image
};
struct Art {
  int table;
  Canvas image;
  std::vector<Region> regions;
};

// The groups 2-10; their parent is the overlay writer's.
std::vector<Group> groups();
// Quads 24-70.
std::vector<Quad> quads();
std::vector<Anim> animations();
std::vector<Art> art();

constexpr int kFirstQuad = 24;
constexpr int kLastQuad = 70;

}  // namespace demodata::racehud
