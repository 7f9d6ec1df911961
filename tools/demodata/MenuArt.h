// The menu scene's part of "quads.bin": the groups the menu loads itself,
// the garage's statistic panels, the padlock, the menu's looping
// animations and their drawn art, which the overlay writer (Overlay.cpp)
// adds to the tree; and the texts the menu pages name.
//
//   17  car carousel: 87 padlock (animation 38, keyframe 1 shows it)
//   19  car statistics, panel 0 (left): 92 backing, 93-95 spare;
//       its bars 25-28 hold 96-107, per bar best, stock, fitted
//   20  car statistics, panel 1 (right): 125 backing, 126-128 spare;
//       its bars 29-32 hold 129-148, per bar best, stock, fitted,
//       preview and highlight
//   12  game complete (a root the menu loads): 80 the text panel, 81 spare
//   56  the tap marker, shown: 418 ring, 419 glow (animation 124)
//   54  the volume panel 361 is also the leaderboard's (animations 120
//       in, 121 out)
//   33, 36, 44-46  loaded by the menu a few quads at a time (roots):
//       44 the menu's backdrop lights (390-401), 45 402-405, 46 406-409,
//       33 the event window's glints 410-413, 36 414-417
//
// Animations: 38 the padlock, 39-50 and 52-71 the bars (posed by time
// over 65536 ms, 16.16 fractions), 51 and 72 the panels sliding in,
// 77-80 and 91 the menu's loops, 34 the game-complete panel fading in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "OverlayArt.h"
#include "iphone/generic/QuadFileWriter.h"

namespace demodata::menuart {

struct Group {
  int id, parent;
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

// One image file (an index into QuadEffectManager::QUAD_TEXTURE) shown
// whole by one texture record.
struct Art {
  int table;
  int texture;
  Canvas image;
};

// The menu's groups and their parents (-1: a root the menu loads).
std::vector<Group> groups();
std::vector<Quad> quads();
std::vector<Anim> animations();
std::vector<Art> art();
// Text ids and strings of the menu pages.
std::vector<std::pair<int, std::string>> texts();

// The texture records of the art start here.
constexpr int kFirstTexture = 300;
constexpr int kTextureEnd = kFirstTexture + 8;
// The last quad of the menu's own groups.
constexpr int kLastQuad = 419;

}  // namespace demodata::menuart
