// The race HUD's quads, animations and artwork (see RaceHud.h), laid out
// for the 480 x 320 landscape screen around the texts the race draws: the
// speed digits at (w - 77, 96), the lap counter at y 152-156, the message
// box at y 100 and the minimap in (9, 9, 90, 90).
#include "RaceHud.h"

#include <cmath>

#include "iphone/generic/QuadRecords.h"

namespace demodata::racehud {

namespace {

constexpr int kOne = 1 << 16;
constexpr int px(int v) { return v * kOne; }
// The gauges' animations run over this many ms.
constexpr int kGaugeSpan = 65536;

constexpr int kScene = 1, kNitroLow = 8, kNitroHigh = 16, kFill = 512;

constexpr Rgba kInk = rgba(14, 20, 36, 200);
constexpr Rgba kEdge = rgba(120, 180, 240);
constexpr Rgba kWhite = rgba(255, 255, 255);
constexpr Rgba kOrange = rgba(240, 150, 40);
constexpr Rgba kBlue = rgba(60, 150, 255);
constexpr Rgba kRed = rgba(220, 50, 40);
constexpr Rgba kGreen = rgba(60, 200, 90);
constexpr Rgba kGold = rgba(230, 190, 70);

// The rotation (degrees) that leans the tilt lesson's device to the left:
// its left end down.
constexpr int kTiltLeftDegrees = 20;

// Texture records: the ones the race names (24-28 nitro meter levels, 37-40
// the cop events' counters) and the HUD's own from 41 on.
enum Tex : int {
  kTexNitroLevel0 = 24,
  kTexChasedownReached = 37,
  kTexChasedownCounter = 38,
  kTexTakeoutReached = 39,
  kTexTakeoutCounter = 40,
  kTexSpeedo = 41,
  kTexRevBar,
  kTexNitroFillLow,
  kTexNitroFillHigh,
  kTexNitroCue,
  kTexNitroFrameLow,
  kTexNitroFrameHigh,
  kTexCounterBacking,
  kTexSpeedbreakerFrame,
  kTexSpeedbreakerFill,
  kTexHeading,
  kTexBountyTarget,
  kTexBountyTotal,
  kTexBountyBar,
  kTexHealthFill,
  kTexHealthFrame,
  kTexProgressTrack,
  kTexProgressCar,
  kTexRowIn,
  kTexRowOut,
  kTexRowMarker,
  kTexTimeBox,
  kTexDriftPanel,
  kTexBustedFrame,
  kTexBustedFill,
  kTexBustedFlash,
  kTexGapBacking,
  kTexGapLead,
  kTexGapLag,
  kTexTiltDevice,
  kTexTiltLeft,
  kTexTiltRight,
};

Canvas box(int w, int h, Rgba fill, Rgba edge, int radius = 6) {
  Canvas c(w, h);
  c.panel(1, 1, w - 2, h - 2, radius, fill, 2, edge);
  return c;
}

Canvas bar(int w, int h, Rgba top, Rgba bottom) {
  Canvas c(w, h);
  c.gradientPanel(0, 0, w, h, 0, top, bottom);
  return c;
}

Canvas frame(int w, int h, Rgba edge) {
  Canvas c(w, h);
  c.panel(0, 0, w, h, 3, edge);
  c.set(3, 3, w - 6, h - 6, kClear);
  return c;
}

Canvas speedo() {
  Canvas c(128, 64);
  c.gradientPanel(2, 2, 124, 60, 14, rgba(30, 46, 84, 210), rgba(10, 16, 30, 210), 2, kEdge);
  // The rev bar's track.
  c.rect(12, 50, 104, 8, rgba(0, 0, 0, 160));
  return c;
}

Canvas nitroLevel(int level) {
  Canvas c(32, 32);
  c.panel(1, 1, 30, 30, 6, kInk, 2, kEdge);
  for (int i = 0; i <= level; ++i) c.rect(6 + 4 * i, 22 - 3 * i, 3, 4 + 3 * i, kBlue);
  return c;
}

Canvas copIcon(bool chasedown, bool reached) {
  Canvas c(128, 32);
  c.panel(1, 1, 126, 30, 8, kInk, 2, reached ? kGreen : kEdge);
  c.symbol(Symbol::Car, 6, 3, 26, chasedown ? kGold : kRed);
  if (reached) c.symbol(Symbol::Tick, 90, 3, 26, kGreen);
  return c;
}

Canvas speedbreakerFrame() {
  // A label end of 61 px, the gauge's track, a right end of 44 px.
  Canvas c(256, 32);
  c.panel(1, 1, 254, 30, 10, kInk, 2, kEdge);
  c.symbol(Symbol::Gear, 16, 4, 24, kWhite);
  c.rect(76, 10, 120, 14, rgba(0, 0, 0, 180));
  return c;
}

Canvas progressCar() {
  Canvas c(32, 32);
  c.symbol(Symbol::Car, 2, 2, 28, kGold);
  return c;
}

Canvas rowArt(bool out) {
  Canvas c(128, 32);
  c.panel(1, 1, 126, 30, 6, out ? rgba(90, 20, 20, 200) : kInk, 2, out ? kRed : kEdge);
  c.symbol(Symbol::Car, 60, 4, 24, out ? rgba(160, 60, 60) : kWhite);
  if (out) c.symbol(Symbol::Cross, 92, 4, 24, kRed);
  return c;
}

Canvas marker() {
  Canvas c(32, 32);
  c.triangle(2, 16, 28, 3, 28, 29, kOrange);
  return c;
}

// The tilt lesson's device: a landscape handset with a car on its screen.
Canvas tiltDevice() {
  Canvas c(128, 64);
  c.panel(2, 4, 124, 56, 12, rgba(38, 42, 54), 3, kWhite);
  c.gradientPanel(20, 12, 88, 40, 3, rgba(90, 170, 255), rgba(30, 70, 150));
  c.symbol(Symbol::Car, 48, 16, 32, kGold);
  c.ring(115, 32, 5, 2, rgba(200, 200, 210));
  return c;
}

// A curved arrow turning down to the left (the left half) and its mirror
// image turning down to the right (the right half).
Canvas tiltArrows() {
  Canvas left(32, 32);
  left.arc(24, 24, 16, 95, 165, 5, kOrange);
  const double a = 165 * 3.14159265358979 / 180;
  const double px0 = 24 + 16 * std::cos(a), py0 = 24 - 16 * std::sin(a);
  const double dx = -std::sin(a), dy = -std::cos(a);  // on, in screen terms
  left.triangle(px0 + 8 * dx, py0 + 8 * dy, px0 - 6 * dy, py0 + 6 * dx, px0 + 6 * dy, py0 - 6 * dx, kOrange);
  Canvas both(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      both.set(x, y, 1, 1, left.at(x, y));
      both.set(63 - x, y, 1, 1, left.at(x, y));
    }
  return both;
}

}  // namespace

std::vector<Group> groups() {
  std::vector<Group> g;
  g.push_back({2, true});
  for (int id = 3; id <= 10; ++id) g.push_back({id, false});
  return g;
}

std::vector<Quad> quads() {
  // {mesh, group, texture, scope, layer, x, y, w, h, visible, alpha}
  std::vector<Quad> q = {
      // Message heading: a tab above the box, faded in and out with it.
      {24, 2, kTexHeading, kScene, 3, 0, 77, 160, 18, true, 0},
      // Common HUD.
      {26, 3, kTexSpeedo, kScene, 0, 403, 84, 120, 56, true, kOne},
      {27, 3, kTexRevBar, kScene, 1, 353, 104, 0, 6, true, kOne},
      {28, 3, kTexNitroFillLow, kNitroLow, 1, 462, 40, 10, 52, true, kOne},
      {29, 3, kTexNitroFillHigh, kNitroHigh, 1, 462, 40, 10, 52, true, kOne},
      {30, 3, kTexNitroCue, kScene, 2, 462, 78, 40, 16, false, kOne},
      {31, 3, kTexNitroFrameLow, kScene, 2, 462, 40, 16, 58, true, kOne},
      {32, 3, kTexNitroFrameHigh, kScene, 2, 462, 40, 16, 58, false, kOne},
      {33, 3, kTexNitroLevel0, kScene, 2, 436, 26, 24, 24, true, kOne},
      {34, 3, kTexCounterBacking, kScene, 0, 45, 148, 76, 26, false, kOne},
      {35, 3, kTexSpeedbreakerFrame, kScene, 1, 240, 300, 200, 30, false, kOne},
      {36, 3, kTexSpeedbreakerFill, kFill, 2, 240, 300, 200, 30, false, kOne},
      // Bounty.
      {41, 4, kTexBountyTarget, kScene, 0, 240, 22, 220, 26, true, kOne},
      {42, 4, kTexBountyTotal, kScene, 0, 240, 56, 130, 30, true, kOne},
      {43, 4, kTexBountyBar, kScene, 1, 140, 38, 0, 6, true, kOne},
      // Hot car: the health bar at the top, the progress track under it.
      {47, 5, kTexHealthFill, kFill, 1, 240, 18, 160, 10, true, kOne},
      {48, 5, kTexHealthFrame, kScene, 0, 240, 18, 168, 18, true, kOne},
      {49, 5, kTexProgressTrack, kScene, 0, 240, 38, 200, 6, true, kOne},
      {50, 5, kTexProgressCar, kScene, 1, 140, 38, 20, 20, true, kOne},
      // Lap knock-out rows below the minimap; 60 marks the player's.
      {51, 7, kTexRowIn, kScene, 0, 50, 118, 82, 20, false, kOne},
      {52, 7, kTexRowIn, kScene, 0, 50, 140, 82, 20, false, kOne},
      {53, 7, kTexRowIn, kScene, 0, 50, 162, 82, 20, false, kOne},
      {54, 7, kTexRowIn, kScene, 0, 50, 184, 82, 20, false, kOne},
      {55, 7, kTexRowIn, kScene, 0, 50, 206, 82, 20, false, kOne},
      {56, 7, kTexRowOut, kScene, 0, 50, 140, 82, 20, false, kOne},
      {57, 7, kTexRowOut, kScene, 0, 50, 162, 82, 20, false, kOne},
      {58, 7, kTexRowOut, kScene, 0, 50, 184, 82, 20, false, kOne},
      {59, 7, kTexRowOut, kScene, 0, 50, 206, 82, 20, false, kOne},
      {60, 7, kTexRowMarker, kScene, 1, 58, -20, 14, 14, true, kOne},
      // Cop takeout and chasedown.
      {61, 8, kTexTakeoutReached, kScene, 0, 240, 22, 110, 28, false, kOne},
      {62, 8, kTexTakeoutCounter, kScene, 0, 240, 22, 110, 28, true, kOne},
      {63, 8, kTexTimeBox, kScene, 0, 240, 54, 110, 26, true, kOne},
      // Drift.
      {64, 9, kTexDriftPanel, kScene, 0, 80, 140, 140, 58, true, kOne},
      // Busted meter, right of the speedometer's column: its frame, its fill
      // and the fill's flash (shown by animation 31).
      {65, 10, kTexBustedFrame, kScene, 0, 410, 140, 104, 18, true, kOne},
      {66, 10, kTexBustedFill, kFill, 1, 410, 140, 100, 12, true, kOne},
      {67, 10, kTexBustedFlash, kFill, 2, 410, 140, 100, 12, true, 0},
      // Highway battle.
      {68, 6, kTexGapBacking, kScene, 0, 240, 22, 208, 22, true, kOne},
      {69, 6, kTexGapLead, kScene, 1, 240, 22, 0, 12, true, kOne},
      {70, 6, kTexGapLag, kScene, 1, 240, 22, 0, 12, true, kOne},
      // The tilt lesson's illustration above the player's car: the device
      // between its two arrows (shown and animated by the lesson).
      {37, 3, kTexTiltDevice, kScene, 2, 240, 128, 112, 56, false, kOne},
      {38, 3, kTexTiltLeft, kScene, 2, 150, 118, 48, 48, false, kOne},
      {39, 3, kTexTiltRight, kScene, 2, 330, 118, 48, 48, false, kOne},
  };
  // Spare quads of the groups, hidden.
  q.push_back({40, 3, 0, kScene, 0, 0, 0, 8, 8, false, kOne});
  for (int m : {44, 45, 46}) q.push_back({m, 4, 0, kScene, 0, 0, 0, 8, 8, false, kOne});
  return q;
}

std::vector<Anim> animations() {
  using Q = QuadMesh;
  std::vector<Anim> a;
  // The message box slides in from the left, stays 1.6 s and slides out to
  // the right; its heading fades in and out with it.
  a.push_back({21,
               {{25, Q::OFFSET_X}, {24, Q::OFFSET_X}, {24, Q::ALPHA}},
               {{250, {px(-200), px(-200), 0}},
                {1600, {px(240), px(240), kOne}},
                {250, {px(240), px(240), kOne}},
                {0, {px(720), px(720), 0}}}});
  // The rev bar grows to the right from x 353 over the gear.
  a.push_back({23, {{27, Q::WIDTH}, {27, Q::OFFSET_X}}, {{kGaugeSpan, {0, 0}}, {0, {px(100), px(50)}}}});
  // Bounty progress: a bar under the target box, 200 px at the goal.
  a.push_back({25, {{43, Q::WIDTH}, {43, Q::OFFSET_X}}, {{kGaugeSpan, {0, 0}}, {0, {px(200), px(100)}}}});
  // Hot car: the car moves along its 200 px track.
  a.push_back({26, {{50, Q::OFFSET_X}}, {{kGaugeSpan, {0}}, {0, {px(200)}}}});
  // The health frame's warning pulse.
  a.push_back({27, {{48, Q::ALPHA}}, {{150, {kOne}}, {150, {kOne / 4}}, {0, {kOne}}}});
  // Highway battle: the lead gauge grows left from the middle, the lag
  // gauge right; each is 100 px at the end of its range.
  a.push_back({28, {{69, Q::WIDTH}, {69, Q::OFFSET_X}}, {{kGaugeSpan, {0, 0}}, {0, {px(100), px(-50)}}}});
  a.push_back({29, {{70, Q::WIDTH}, {70, Q::OFFSET_X}}, {{kGaugeSpan, {0, 0}}, {0, {px(100), px(50)}}}});
  // The busted meter slides in from the right edge (keyframe 1) and back
  // out (keyframe 0); its fill flashes with animation 31.
  a.push_back({30,
               {{65, Q::OFFSET_X}, {66, Q::OFFSET_X}, {67, Q::OFFSET_X}},
               {{300, {px(140), px(140), px(140)}}, {0, {0, 0, 0}}}});
  a.push_back({31, {{66, Q::ALPHA}, {67, Q::ALPHA}}, {{150, {kOne, 0}}, {150, {kOne / 4, kOne}}, {0, {kOne, 0}}}});
  // The tilt lesson: the device rocks to the left and back, then to the
  // right and back, the arrow of each side lit while it leans that way.
  {
    const int dim = kOne / 4;
    a.push_back({24,
                 {{37, Q::ROTATION}, {38, Q::ALPHA}, {39, Q::ALPHA}},
                 {{400, {0, dim, dim}},
                  {600, {px(kTiltLeftDegrees), kOne, dim}},
                  {400, {px(kTiltLeftDegrees), kOne, dim}},
                  {400, {0, dim, dim}},
                  {600, {px(-kTiltLeftDegrees), dim, kOne}},
                  {400, {px(-kTiltLeftDegrees), dim, kOne}},
                  {0, {0, dim, dim}}}});
  }
  return a;
}

std::vector<Art> art() {
  std::vector<Art> a;
  auto add = [&](int table, int texture, Canvas c) { a.push_back({table, std::move(c), {{texture}}}); };
  {
    // The nitro meter's five levels side by side.
    Canvas levels(256, 32);
    for (int level = 0; level < 5; ++level) levels.paste(nitroLevel(level), 32 * level, 0);
    std::vector<Region> r;
    for (int level = 0; level < 5; ++level) r.push_back({kTexNitroLevel0 + level, 32 * level, 0, 32, 32});
    a.push_back({21, std::move(levels), r});
  }
  {
    // The nitro bar's two colours side by side.
    Canvas fills(16, 64);
    fills.paste(bar(8, 64, rgba(120, 200, 255), kBlue), 0, 0);
    fills.paste(bar(8, 64, rgba(255, 200, 90), rgba(230, 90, 20)), 8, 0);
    a.push_back({46, std::move(fills), {{kTexNitroFillLow, 0, 0, 8, 64}, {kTexNitroFillHigh, 8, 0, 8, 64}}});
  }
  add(16, kTexSpeedo, speedo());
  add(17, kTexRevBar, bar(64, 8, rgba(255, 220, 80), kOrange));
  add(18, kTexNitroFrameLow, frame(16, 64, kEdge));
  add(19, kTexNitroFrameHigh, frame(16, 64, rgba(120, 200, 255)));
  {
    Canvas cue(64, 16);
    cue.glow(32, 8, 30, 7, rgba(120, 200, 255, 230));
    add(20, kTexNitroCue, std::move(cue));
  }
  add(22, kTexCounterBacking, box(128, 32, kInk, kEdge));
  add(23, kTexSpeedbreakerFrame, speedbreakerFrame());
  add(24, kTexSpeedbreakerFill, bar(64, 16, rgba(140, 255, 160), kGreen));
  add(27, kTexBountyBar, bar(64, 8, rgba(255, 230, 120), kGold));
  add(28, kTexBountyTarget, box(256, 32, kInk, kGold));
  add(29, kTexHeading, box(128, 16, rgba(150, 80, 20, 240), kWhite, 4));
  add(30, kTexChasedownReached, copIcon(true, true));
  add(31, kTexChasedownCounter, copIcon(true, false));
  add(32, kTexTakeoutReached, copIcon(false, true));
  add(33, kTexTakeoutCounter, copIcon(false, false));
  add(34, kTexTimeBox, box(128, 32, kInk, kEdge));
  add(35, kTexBustedFrame, frame(128, 16, kRed));
  {
    // The busted meter's fill and its flash, one above the other.
    Canvas fills(64, 16);
    fills.paste(bar(64, 8, rgba(255, 120, 100), kRed), 0, 0);
    fills.paste(bar(64, 8, rgba(255, 250, 220), rgba(255, 200, 120)), 0, 8);
    a.push_back({36, std::move(fills), {{kTexBustedFill, 0, 0, 64, 8}, {kTexBustedFlash, 0, 8, 64, 8}}});
  }
  add(37, kTexBountyTotal, box(128, 32, rgba(40, 30, 10, 220), kGold));
  add(38, kTexGapBacking, box(256, 32, kInk, kEdge));
  add(39, kTexGapLag, bar(64, 8, rgba(255, 140, 120), kRed));
  add(40, kTexGapLead, bar(64, 8, rgba(140, 255, 160), kGreen));
  add(41, kTexProgressTrack, bar(64, 8, rgba(0, 0, 0, 170), rgba(40, 40, 40, 170)));
  add(42, kTexProgressCar, progressCar());
  add(43, kTexHealthFrame, frame(128, 16, kWhite));
  add(44, kTexHealthFill, bar(64, 8, rgba(120, 255, 140), kGreen));
  add(45, kTexDriftPanel, box(128, 64, kInk, kOrange));
  add(47, kTexRowOut, rowArt(true));
  add(48, kTexRowIn, rowArt(false));
  add(49, kTexRowMarker, marker());
  add(25, kTexTiltDevice, tiltDevice());
  a.push_back({26, tiltArrows(), {{kTexTiltLeft, 0, 0, 32, 32}, {kTexTiltRight, 32, 0, 32, 32}}});
  return a;
}

}  // namespace demodata::racehud
