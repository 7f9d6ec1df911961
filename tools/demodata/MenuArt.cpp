// The menu's quads, animations, art and texts (MenuArt.h).
#include "MenuArt.h"

#include "iphone/generic/QuadRecords.h"

namespace demodata::menuart {

namespace {

using Track = QuadFileWriter::Track;
using Keyframe = QuadFileWriter::Keyframe;

constexpr int kOne = 1 << 16;
constexpr int px(int v) { return v * kOne; }
constexpr int kScopeScene = 1;

// Texture records.
constexpr int kTexPanel = kFirstTexture;
constexpr int kTexBar[5] = {kFirstTexture + 1, kFirstTexture + 2, kFirstTexture + 3, kFirstTexture + 4,
                            kFirstTexture + 5};
constexpr int kTexPadlock = kFirstTexture + 6;
constexpr int kTexLight = kFirstTexture + 7;
// The icon menu's highlight ring (Overlay.cpp).
constexpr int kTexRing = 213;

// The statistic panels: backing quad, centre, size, the bars' x offset
// from the backing's left edge and the bars' groups.
struct Panel {
  int group, backing, x, y, w, h, barOffset, firstBarGroup, firstBarQuad, kinds;
  int slideFrom;
};
constexpr Panel kPanels[2] = {{19, 92, 100, 128, 184, 72, 102, 25, 96, 3, -240},
                              {20, 125, 368, 128, 204, 72, 124, 29, 129, 5, 260}};
constexpr int kBarWidth = 56, kBarHeight = 8;
constexpr int kBarY[4] = {-20, -6, 8, 22};
// Bar animations by panel x 20 + bar x 5 + kind (-1: none).
constexpr int kBarAnims[40] = {39, 40, 41, -1, -1, 42, 43, 44, -1, -1, 45, 46, 47, -1, -1, 48, 49, 50, -1, -1,
                               52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71};
constexpr int kPanelSlides[2] = {51, 72};
// The bars' time scale: a fraction f in 16.16 is posed at f milliseconds.
constexpr int kGaugeMs = 65536;

constexpr int kPadlockQuad = 87, kPadlockAnim = 38;
constexpr int kGameCompleteGroup = 12, kGameCompletePanel = 80, kGameCompleteAnim = 34;
constexpr int kTapMarkerGroup = 56, kTapMarkerQuad = 418, kTapMarkerAnim = 124;
constexpr int kLeaderboardPanel = 361, kLeaderboardIn = 120, kLeaderboardOut = 121;

// Groups loaded a few quads at a time, their first quad and count.
struct Smooth {
  int group, first, count;
};
constexpr Smooth kSmooth[5] = {{44, 390, 12}, {45, 402, 4}, {46, 406, 4}, {33, 410, 4}, {36, 414, 4}};

Canvas panelArt() {
  Canvas c(128, 64);
  c.gradientPanel(1, 1, 126, 62, 10, rgba(34, 52, 96, 225), rgba(12, 20, 40, 225), 2, rgba(120, 180, 240));
  return c;
}

Canvas barArt(Rgba top, Rgba bottom) {
  Canvas c(64, 8);
  c.gradientPanel(0, 0, 64, 8, 2, top, bottom);
  return c;
}

Canvas padlockArt() {
  Canvas c(64, 64);
  c.panel(0, 0, 64, 64, 14, rgba(20, 20, 30, 200), 3, rgba(230, 190, 70));
  c.symbol(Symbol::Padlock, 8, 8, 48, rgba(230, 190, 70));
  return c;
}

Canvas lightArt() {
  Canvas c(64, 64);
  c.glow(32, 32, 30, 30, rgba(120, 180, 255, 160));
  return c;
}

// An alpha pulse of one quad, looped by the player: low, high, low.
Anim pulse(int id, int quad, int low, int high, int ms) {
  return {id, {{quad, QuadMesh::ALPHA}}, {{ms / 2, {low}}, {ms / 2, {high}}, {0, {low}}}};
}

}  // namespace

std::vector<Group> groups() {
  std::vector<Group> out;
  out.push_back({19, -2, false});  // -2: the overlay writer's parent
  out.push_back({20, -2, false});
  for (int b = 0; b < 4; ++b) out.push_back({25 + b, 19, true});
  for (int b = 0; b < 4; ++b) out.push_back({29 + b, 20, true});
  for (const Smooth& s : kSmooth) out.push_back({s.group, -1, false});
  out.push_back({kGameCompleteGroup, -1, false});
  out.push_back({kTapMarkerGroup, 14, true});
  return out;
}

std::vector<Quad> quads() {
  std::vector<Quad> out;
  out.push_back({kPadlockQuad, 17, kTexPadlock, kScopeScene, 4, 240, 150, 56, 56, true, 0});
  for (const Panel& p : kPanels) {
    out.push_back({p.backing, p.group, kTexPanel, kScopeScene, 1, p.x, p.y, p.w, p.h, true, kOne});
    for (int m = p.backing + 1; m <= p.backing + 3; ++m) out.push_back({m, p.group, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});
    const int barX = p.x - p.w / 2 + p.barOffset;
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < p.kinds; ++k) {
        // The highlight is a little larger than the bars, over them.
        const bool glow = k == 4;
        // Back to front: best, preview, fitted, stock, highlight.
        constexpr int kLayers[5] = {2, 5, 4, 3, 6};
        out.push_back({p.firstBarQuad + b * p.kinds + k, p.firstBarGroup + b, kTexBar[k], kScopeScene, kLayers[k],
                       barX, p.y + kBarY[b], glow ? kBarWidth + 8 : 0, glow ? kBarHeight + 6 : kBarHeight, true,
                       glow ? 0 : kOne});
      }
  }
  // The game-complete panel: wide enough for its picture and the wrapped
  // text right of it; the menu places it.
  out.push_back({kGameCompletePanel, kGameCompleteGroup, kTexPanel, kScopeScene, 1, 320, 60, 640, 100, true, 0});
  out.push_back({kGameCompletePanel + 1, kGameCompleteGroup, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});
  // The tap marker: clear at rest; the menu moves its group to the touch.
  out.push_back({kTapMarkerQuad, kTapMarkerGroup, kTexRing, 2, 7, 240, 160, 40, 40, true, 0});
  out.push_back({kTapMarkerQuad + 1, kTapMarkerGroup, kTexLight, 2, 6, 240, 160, 48, 48, true, 0});
  // The smoothly loaded groups: soft lights along the screen's edges.
  for (const Smooth& s : kSmooth)
    for (int i = 0; i < s.count; ++i) {
      const int x = 20 + (i * 440) / (s.count > 1 ? s.count - 1 : 1), y = i % 2 ? 300 : 20;
      out.push_back({s.first + i, s.group, kTexLight, kScopeScene, 0, x, y, 48, 48, true, kOne / 2});
    }
  return out;
}

std::vector<Anim> animations() {
  std::vector<Anim> out;
  out.push_back({kPadlockAnim, {{kPadlockQuad, QuadMesh::ALPHA}}, {{150, {0}}, {0, {kOne}}}});
  for (int pi = 0; pi < 2; ++pi) {
    const Panel& p = kPanels[pi];
    for (int b = 0; b < 4; ++b)
      for (int k = 0; k < 5; ++k) {
        const int id = kBarAnims[pi * 20 + b * 5 + k];
        if (id < 0) continue;
        const int quad = p.firstBarQuad + b * p.kinds + k;
        if (k == 4) {
          out.push_back(pulse(id, quad, 0, kOne * 3 / 4, 800));
          continue;
        }
        // The bar grows from its left end: the width from 0 and the
        // centre from half a bar left.
        out.push_back({id,
                       {{quad, QuadMesh::WIDTH}, {quad, QuadMesh::OFFSET_X}},
                       {{kGaugeMs, {0, px(-kBarWidth / 2)}}, {0, {px(kBarWidth), 0}}}});
      }
    std::vector<Track> tracks;
    std::vector<int> from, to;
    for (int m = p.backing; m <= p.backing + 3; ++m) {
      tracks.push_back({m, QuadMesh::OFFSET_X});
      from.push_back(px(p.slideFrom));
      to.push_back(0);
    }
    out.push_back({kPanelSlides[pi], tracks, {{250, from}, {0, to}}});
  }
  // The menu's loops: the backdrop lights breathe (77, 78), the event
  // window glints (79, 80) and the event's track mesh pulses (91).
  out.push_back({kGameCompleteAnim,
                 {{kGameCompletePanel, QuadMesh::ALPHA}},
                 {{400, {0}}, {0, {kOne}}}});
  // The tap marker grows and fades.
  out.push_back({kTapMarkerAnim,
                 {{kTapMarkerQuad, QuadMesh::ALPHA},
                  {kTapMarkerQuad, QuadMesh::WIDTH},
                  {kTapMarkerQuad, QuadMesh::HEIGHT},
                  {kTapMarkerQuad + 1, QuadMesh::ALPHA}},
                 {{300, {kOne, px(16), px(16), kOne}}, {0, {0, px(56), px(56), 0}}}});
  // The leaderboard's panel slides in from the left and out to the right.
  out.push_back({kLeaderboardIn, {{kLeaderboardPanel, QuadMesh::OFFSET_X}}, {{250, {px(-480)}}, {0, {0}}}});
  out.push_back({kLeaderboardOut, {{kLeaderboardPanel, QuadMesh::OFFSET_X}}, {{250, {0}}, {0, {px(480)}}}});
  out.push_back(pulse(77, 390, kOne / 4, kOne, 1600));
  out.push_back(pulse(78, 395, kOne / 4, kOne, 2200));
  out.push_back(pulse(79, 410, 0, kOne, 900));
  out.push_back(pulse(80, 412, 0, kOne, 1300));
  out.push_back({91, {{414, QuadMesh::ALPHA}, {414, QuadMesh::OFFSET_Y}},
                 {{500, {kOne / 2, 0}}, {500, {kOne, px(-3)}}, {0, {kOne / 2, 0}}}});
  return out;
}

std::vector<Art> art() {
  std::vector<Art> out;
  out.push_back({100, kTexPanel, panelArt()});
  out.push_back({101, kTexBar[0], barArt(rgba(110, 120, 140), rgba(60, 66, 80))});
  out.push_back({102, kTexBar[1], barArt(rgba(110, 170, 255), rgba(40, 80, 170))});
  out.push_back({103, kTexBar[2], barArt(rgba(255, 190, 80), rgba(220, 110, 20))});
  out.push_back({104, kTexBar[3], barArt(rgba(120, 240, 130), rgba(40, 150, 60))});
  out.push_back({105, kTexBar[4], barArt(rgba(255, 255, 255, 200), rgba(255, 255, 255, 120))});
  out.push_back({106, kTexPadlock, padlockArt()});
  out.push_back({107, kTexLight, lightArt()});
  return out;
}

std::vector<std::pair<int, std::string>> texts() {
  return {
      // The statistic panels' labels, top down 300, 301, 303, 302.
      {300, "Speed"},
      {301, "Accel"},
      {302, "Nitro"},
      {303, "Handling"},
      // The main menu, options and their pages.
      {26, "About"},
      {27, "Help"},
      {30, "Garage"},
      {33, "Career"},
      {34, "Street Racer demo|Made by the team with its own tools.|Touch the text to turn the page."},
      {89, "Car markers"},
      {90, "Prologue"},
      {233, "New career"},
      {422, "HOW TO PLAY|Tilt the device to steer; the car accelerates by itself.|Touch the brake before a corner "
            "and nitro on a straight.|Win races for money and style points, and spend them at the dealer and the "
            "tuner shop."},
      {465, "Units"},
      {477, "Bonus events"},
      {478, "A new car waits for you at the dealer."},
      {479, "Your garage has room for one more car."},
      // The leaderboard.
      {490, "Leaderboard"},
      {491, "Event"},
      {492, "Type"},
      {493, "Record"},
      {500, "Style"},
      {497, "You have beaten every crew in the city. The streets are yours.|Thanks for playing."},
  };
}

}  // namespace demodata::menuart
