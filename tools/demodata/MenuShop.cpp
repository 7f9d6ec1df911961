/*
 * Builds the shop pages' groups, quads, animations, images and texts as tables returned by value,
 * keeping no state between calls, so they can be asked for in any order. The tables meet only
 * through ids: a quad names its group and texture record, a track names its quad, and an image
 * names the record that shows it. An id changed in one table must therefore change in the others
 * that use it.
 */
#include "MenuShop.h"

#include <tuple>

#include "iphone/generic/QuadRecords.h"

namespace demodata::menushop {

namespace {

using menuart::Anim;
using menuart::Art;
using menuart::Group;
using menuart::Quad;

constexpr int kOne = 1 << 16;
// Keyframe offsets are 16.16, while a quad's own x, y, w and h are whole pixels and must not go
// through this.
constexpr int px(int v) { return v * kOne; }
constexpr int kScopeScene = 1;

// The six records run from kFirstTexture up to, not including, kTextureEnd; a seventh needs
// kTextureEnd raised too.
constexpr int kTexSlot = kFirstTexture;
constexpr int kTexHandle = kFirstTexture + 1;
constexpr int kTexEndUp = kFirstTexture + 2;
constexpr int kTexEndDown = kFirstTexture + 3;
constexpr int kTexLabel = kFirstTexture + 4;
constexpr int kTexStrip = kFirstTexture + 5;

constexpr int kSuspensionGroup = 22, kPaintGroup = 24, kCostGroup = 48, kLineGroup = 49;
// -2: the pages' shared parent (MenuArt.h).
constexpr int kSharedParent = -2, kSharedGroup = 47;
constexpr int kSuspensionTrack = 289, kSuspensionTop = 290, kSuspensionBottom = 291;
constexpr int kMoneyBacking = 292;
constexpr int kSuspensionAnim = 92, kBackingAnim = 93, kPaintAnim = 94;
// Where the page places the slider's ends: x = 480 - 68, y 115 and 205.
constexpr int kSuspensionX = 412, kSuspensionTopY = 115, kSuspensionBottomY = 205;
constexpr int kPaintX[3] = {330, 385, 440};
constexpr int kPaintY = 150, kPaintTravel = 160;
constexpr int kStripY = 292, kLineY = 72;

// One image serves both kinds of slider: the quads stretch it to 12 x 90 and to 16 x 160.
Canvas slotArt() {
  Canvas c(16, 64);
  c.panel(0, 0, 16, 64, 6, rgba(10, 14, 28, 230), 2, rgba(240, 150, 40));
  return c;
}

Canvas handleArt() {
  Canvas c(32, 16);
  c.gradientPanel(0, 0, 32, 16, 5, rgba(255, 255, 255), rgba(170, 180, 200), 2, rgba(240, 150, 40));
  return c;
}

Canvas endArt(bool up) {
  Canvas c(32, 32);
  c.ellipse(16, 16, 15, 15, rgba(30, 46, 84, 240));
  c.ring(16, 16, 15, 2, rgba(240, 150, 40));
  if (up)
    c.triangle(16, 7, 6, 22, 26, 22, rgba(255, 255, 255));
  else
    c.triangle(16, 25, 6, 10, 26, 10, rgba(255, 255, 255));
  return c;
}

Canvas labelArt() {
  Canvas c(128, 32);
  c.gradientPanel(0, 2, 128, 28, 10, rgba(60, 90, 150, 235), rgba(22, 34, 64, 235), 2, rgba(120, 180, 240));
  return c;
}

Canvas stripArt() {
  Canvas c(256, 32);
  c.gradientPanel(0, 1, 256, 30, 12, rgba(22, 34, 64, 220), rgba(10, 14, 28, 220), 2, rgba(240, 150, 40));
  return c;
}

}  // namespace

// Only the two slider groups are listed, both hidden at first. The overlay writer swaps the -2 for
// group 47 and sets up 47 to 56 itself.
std::vector<Group> groups() {
  return {{kSuspensionGroup, kSharedParent, false}, {kPaintGroup, kSharedParent, false}};
}

std::vector<Quad> quads() {
  std::vector<Quad> out;
  // A hidden quad that keeps an unused id owned: the overlay writer fails on a quad without a
  // group, or on a group whose quads are not one run of ids.
  auto spare = [&](int m, int g) { out.push_back({m, g, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne}); };
  // Quads are placed by their centre, so y is (115 + 205) / 2 = 160 and the height 90, reaching
  // from one end's centre to the other's.
  out.push_back({kSuspensionTrack, kSuspensionGroup, kTexSlot, kScopeScene, 2, kSuspensionX,
                 (kSuspensionTopY + kSuspensionBottomY) / 2, 12, kSuspensionBottomY - kSuspensionTopY, true, kOne});
  out.push_back({kSuspensionTop, kSuspensionGroup, kTexEndUp, kScopeScene, 3, kSuspensionX, kSuspensionTopY, 28, 28,
                 true, kOne});
  out.push_back({kSuspensionBottom, kSuspensionGroup, kTexEndDown, kScopeScene, 3, kSuspensionX, kSuspensionBottomY,
                 28, 28, true, kOne});
  out.push_back({kMoneyBacking, kSharedGroup, kTexLabel, kScopeScene, 2, 120, kLineY, 220, 24, false, kOne});
  spare(293, kSharedGroup);
  // The item and cost line at the bottom, the money and price line under
  // the title bar: a strip with the two labels' backings on it.
  for (const auto& [first, group, y] : {std::tuple{294, kCostGroup, kStripY}, std::tuple{299, kLineGroup, kLineY}}) {
    out.push_back({first, group, kTexLabel, kScopeScene, 2, 140, y, 200, 22, true, kOne});
    out.push_back({first + 1, group, kTexStrip, kScopeScene, 1, 240, y, 464, 30, true, kOne});
    out.push_back({first + 2, group, kTexLabel, kScopeScene, 2, 360, y, 180, 22, true, kOne});
  }
  spare(297, kCostGroup);
  spare(298, kCostGroup);
  spare(302, kLineGroup);
  for (int i = 0; i < 3; ++i) {
    // Tracks and handles alternate: i = 0 gives 303 and 304, i = 2 gives 307 and 308.
    out.push_back({303 + 2 * i, kPaintGroup, kTexSlot, kScopeScene, 2, kPaintX[i], kPaintY, 16, kPaintTravel, true,
                   kOne});
    // The handle starts at the top of its track: the centre is 150 - 80 + 7 = 77, so with a height
    // of 14 its upper edge is at 70, level with the track's.
    out.push_back({304 + 2 * i, kPaintGroup, kTexHandle, kScopeScene, 4, kPaintX[i], kPaintY - kPaintTravel / 2 + 7, 32,
                   14, true, kOne});
  }
  spare(309, kPaintGroup);
  return out;
}

std::vector<Anim> animations() {
  std::vector<Anim> out;
  // The last keyframe repeats the first one's half alpha, so the 1000 ms loop restarts without a
  // jump.
  out.push_back({kSuspensionAnim,
                 {{kSuspensionTrack, QuadMesh::ALPHA}},
                 {{500, {kOne / 2}}, {500, {kOne}}, {0, {kOne / 2}}}});
  // The money line drops in from above, the cost line rises from below.
  std::vector<QuadFileWriter::Track> tracks;
  std::vector<int> away, home;
  for (int m : {292, 294, 295, 296, 299, 300, 301}) {
    tracks.push_back({m, QuadMesh::OFFSET_Y});
    // Positive offsets point down: the cost line starts at 292 + 60 = 352, the money line at 72 -
    // 100 = -28.
    away.push_back(px(m >= 294 && m <= 296 ? 60 : -100));
    home.push_back(0);
  }
  out.push_back({kBackingAnim, tracks, {{250, away}, {0, home}}});
  // The animation above holds its own copies, so the vectors can be emptied and reused; leftovers
  // would add the backings' tracks to the paint fade.
  tracks.clear();
  away.clear();
  home.clear();
  for (int m = 303; m <= 308; ++m) {
    tracks.push_back({m, QuadMesh::ALPHA});
    away.push_back(0);
    home.push_back(kOne);
  }
  out.push_back({kPaintAnim, tracks, {{250, away}, {0, home}}});
  return out;
}

std::vector<Art> art() {
  std::vector<Art> out;
  out.push_back({62, kTexSlot, slotArt()});
  out.push_back({63, kTexHandle, handleArt()});
  out.push_back({64, kTexEndUp, endArt(true)});
  out.push_back({66, kTexEndDown, endArt(false)});
  out.push_back({67, kTexLabel, labelArt()});
  out.push_back({68, kTexStrip, stripArt()});
  return out;
}

// The doubled backslash stores a backslash and a digit; a single one would be a null character and
// cut the string short there.
std::vector<std::pair<int, std::string>> texts() {
  return {
      // The career garage and its items.
      {30, "Garage"},
      {31, "Choose Car"},
      {32, "Tuner Shop"},
      {132, "Dealer"},
      {436, "Sell Car"},
      {129, "Your Cars"},
      // The money, price and cost lines.
      {124, "Money"},
      {130, "Price"},
      {472, "\\0Installed"},
      // The tuner shop's titles and items.
      {125, "Tuner Shop"},
      {430, "Upgrades"},
      {499, "Main Menu"},
      {377, "Fully upgraded"},
      {476, "Remove Body Kit"},
      {486, "Remove body kit"},
      // Under a locked car.
      {495, "\\0 more style points to unlock"},
      {496, "Win \\0 in \\1 to unlock"},
      // The paint sliders.
      {215, "Hue"},
      {216, "Sat"},
      {217, "Val"},
  };
}

}  // namespace demodata::menushop
