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
//
// The start-up pages:
//   0   the intro (a root, shown): 0 the flashes' area (hidden), 1 backdrop
//   16  under 0, shown once the intro has passed keyframe 2: 2 the title
//       (the race's loading picture too), 3 its glow, 4 and 5 the loading
//       bar's frame and fill
//   1   the flashes (a root, shown): 6-23, one per slot, clear at rest
//
// The career map (21 under the shared groups, 33 a root the menu loads):
//   21  163 map (textures 89-91 by progress), 164 name strip, 165 and 166
//       sectors 1 and 2 closed, 167 the next event's marker (animation 74)
//   34  under 21, the event select: 273 dim, 274 name strip, 275 rule, 276
//   35  under 21, shown: 282 and 283 flickers, 285 the small map, 284 and
//       286-288 spare
//   33  its lights 410-413; under it each career sector's map group, 37-39,
//       with the event start points 168-175, 176-183 and 184-191
//   40-43  under 34, each sector's select group: markers, selected markers,
//       track outlines, the window's backing (sector 0: 208-230 with 230 the
//       prize badge; 1: 231-253; 2: 254-272; the drift sector 277-281)
//   45, 46  the selected event's rings, incomplete and cleared (roots the
//       menu loads: 402-405 and 406-409)
//
// The shop's pages (MenuShop.h): 22 the suspension slider (289-291), 47's
// own 292 money backing and 293, 48 item and cost backing (294-298), 49
// the carousel pages' money and price line (299-302), 24 the paint sliders
// (303-309).
//
// Animations: 38 the padlock, 39-50 and 52-71 the bars (posed by time
// over 65536 ms, 16.16 fractions), 51 and 72 the panels sliding in,
// 77-80 and 91 the menu's loops, 34 the game-complete panel fading in;
// 0 the intro, 1 the loading bar (posed by the percentage over 100 ms),
// 2 the title's glow, 3-20 the flashes; 74 the next event's pulse, 81 the
// map sliding in, 82-90 the sectors' zoom, map and select animations, 75
// the drift sector's select, 76 the rings' pulse; 92-94 the shop's.
#pragma once

#include <array>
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

// A region of an image shown by a texture record.
struct Region {
  int texture, u, v, w, h;
};

// One image file (an index into QuadEffectManager::QUAD_TEXTURE) shown
// whole by one texture record, or by several records each showing a
// region of it.
struct Art {
  int table;
  int texture;
  Canvas image;
  int compositing = 0;  // 1: added
  std::vector<Region> regions = {};
};

// The menu's groups and their parents (-1: a root the menu loads).
std::vector<Group> groups();
std::vector<Quad> quads();
std::vector<Anim> animations();
std::vector<Art> art();
// Text ids and strings of the menu pages.
std::vector<std::pair<int, std::string>> texts();

// The quad ids of a sector (Sector::mapQuads) and of an event
// (Event::eventQuads) in "events.bin": sectors 0-2 the career's, 3 the
// drift sector's, others none (-1).
std::array<int, 9> sectorQuads(int sector);
std::array<int, 4> eventQuads(int sector, int event);

// The texture records of the art start here.
constexpr int kFirstTexture = 300;
constexpr int kTextureEnd = kFirstTexture + 28;
// The last quad of the menu's own groups.
constexpr int kLastQuad = 419;

}  // namespace demodata::menuart
