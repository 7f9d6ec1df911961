// The menu's quads, animations, art and texts (MenuArt.h).
#include "MenuArt.h"

#include "MenuShop.h"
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

// ---- The intro -------------------------------------------------------------

constexpr int kTexIntroBackdrop = kFirstTexture + 8;
constexpr int kTexIntroTitle = kFirstTexture + 9;
constexpr int kTexFlash = kFirstTexture + 10;
constexpr int kTexLoadingFrame = kFirstTexture + 11;
constexpr int kTexLoadingFill = kFirstTexture + 12;

constexpr int kIntroGroup = 0, kFlashGroup = 1, kLogoGroup = 16;
constexpr int kFlashAreaQuad = 0, kBackdropQuad = 1, kTitleQuad = 2, kTitleGlowQuad = 3;
constexpr int kLoadingFrameQuad = 4, kLoadingFillQuad = 5;
constexpr int kFirstFlashQuad = 6, kFlashes = 18, kFirstFlashAnim = 3;
constexpr int kIntroAnim = 0, kLoadingAnim = 1, kTitleGlowAnim = 2;
// The title and the flashes' area over it.
constexpr int kTitleX = 240, kTitleY = 120, kTitleW = 360, kTitleH = 120;
constexpr int kLoadingY = 272, kLoadingW = 240, kLoadingFillW = 224;

// A night skyline under a violet sky.
Canvas introBackdrop() {
  Canvas c(256, 128);
  c.gradientPanel(0, 0, 256, 128, 0, rgba(20, 10, 50), rgba(120, 40, 90));
  ArtRandom random(77);
  for (int x = 0; x < 256;) {
    const int w = random.range(8, 22), h = random.range(18, 64);
    c.rect(x, 128 - h, w, h, rgba(14, 10, 30));
    for (int wy = 128 - h + 4; wy < 124; wy += 6)
      for (int wx = x + 2; wx < x + w - 2; wx += 4)
        if (random.range(0, 3) == 0) c.rect(wx, wy, 2, 2, rgba(250, 210, 120));
    x += w + random.range(0, 3);
  }
  // The street: the image's last rows, which also edge its top when drawn.
  c.rect(0, 125, 256, 3, rgba(14, 10, 30));
  return c;
}

// Block letters of 5 x 7 cells, a row a string, '#' set.
const char* const* glyph(char c) {
  static const char* const kS[7] = {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "};
  static const char* const kT[7] = {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "};
  static const char* const kR[7] = {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"};
  static const char* const kE[7] = {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"};
  static const char* const kA[7] = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
  static const char* const kC[7] = {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"};
  switch (c) {
    case 'S': return kS;
    case 'T': return kT;
    case 'R': return kR;
    case 'E': return kE;
    case 'A': return kA;
    default: return kC;
  }
}

// A word in block letters of `cell` pixels, centred on x.
void word(Canvas& c, const char* text, int x, int y, int cell, Rgba ink) {
  int n = 0;
  while (text[n]) ++n;
  const int advance = 6 * cell;
  int left = x - (n * advance - cell) / 2;
  for (int i = 0; i < n; ++i, left += advance) {
    const char* const* rows = glyph(text[i]);
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 5; ++k)
        if (rows[r][k] == '#') c.rect(left + k * cell, y + r * cell, cell, cell, ink);
  }
}

// The game's name in block letters with an orange underline.
Canvas introTitle() {
  Canvas c(256, 96);
  c.panel(4, 4, 248, 74, 14, rgba(10, 14, 30, 210), 3, rgba(250, 170, 50));
  word(c, "STREET", 128, 10, 5, rgba(255, 240, 210));
  word(c, "RACER", 128, 50, 3, rgba(250, 170, 50));
  c.rect(16, 84, 224, 6, rgba(250, 150, 30));
  return c;
}

Canvas flashArt() {
  Canvas c(64, 64);
  c.glow(32, 32, 31, 31, rgba(255, 255, 255, 255));
  c.glow(32, 32, 31, 4, rgba(255, 230, 180, 255));
  c.glow(32, 32, 4, 31, rgba(255, 230, 180, 255));
  return c;
}

Canvas loadingFrameArt() {
  Canvas c(128, 16);
  c.panel(0, 0, 128, 16, 6, rgba(20, 24, 40, 220), 2, rgba(250, 170, 50));
  return c;
}

Canvas loadingFillArt() {
  Canvas c(64, 8);
  c.gradientPanel(0, 0, 64, 8, 2, rgba(255, 220, 120), rgba(230, 120, 20));
  return c;
}

// ---- The career map --------------------------------------------------------

// The map's art: textures 89-91 (the map as the sectors open), 104-116 (the
// event markers and icons) and the page's own.
constexpr int kTexMapFirst = 89;
constexpr int kTexMarkerFirst = 104, kTexMarkerLast = 116;
constexpr int kTexFog = kFirstTexture + 13;
constexpr int kTexRingOrange = kFirstTexture + 14;
constexpr int kTexRingGreen = kFirstTexture + 15;
constexpr int kTexTrackOutline = kFirstTexture + 16;
constexpr int kTexDim = kFirstTexture + 17;
constexpr int kTexStrip = kFirstTexture + 18;
constexpr int kTexGlint = kFirstTexture + 19;
// An icon of the overlay's (a coin).
constexpr int kTexCoin = 187;

constexpr int kMapGroupA = 21, kMapGroupB = 33, kSelectPage = 34, kMapExtras = 35;
constexpr int kSectorMapGroups[3] = {37, 38, 39};
constexpr int kSectorSelectGroups[4] = {40, 41, 42, 43};
constexpr int kRingGroups[2] = {45, 46};  // incomplete, cleared

// The sectors' rectangles on the map, as "events.bin" gives them.
struct Rect {
  int x, y, w, h;
};
constexpr Rect kSectorRects[4] = {{20, 40, 120, 90}, {170, 100, 120, 90}, {320, 160, 120, 90}, {180, 200, 120, 90}};
constexpr int kCareerEvents = 8, kDriftEvents = 5;

// Per career sector: the first start point, marker, selected marker, track
// outline and window backing, the number of track outlines.
struct SectorQuads {
  int start, marker, selected, track, tracks, backing, last;
};
constexpr SectorQuads kSectorQuads[3] = {
    {168, 208, 216, 224, 3, 227, 230}, {176, 231, 239, 247, 3, 250, 253}, {184, 254, 262, 270, 2, 272, 272}};
constexpr int kDriftMarkers = 277;
constexpr int kPrizeBadge = 230;

// Where the markers sit on the event select, clear of the sector's window.
constexpr int kMarkerAt[3][kCareerEvents][2] = {
    {{290, 90}, {350, 110}, {410, 90}, {450, 150}, {400, 200}, {340, 180}, {290, 230}, {360, 250}},
    {{190, 90}, {130, 110}, {70, 90}, {30, 150}, {80, 200}, {140, 180}, {190, 230}, {120, 250}},
    {{40, 80}, {100, 100}, {160, 80}, {200, 140}, {150, 190}, {90, 170}, {40, 220}, {110, 250}}};
constexpr int kDriftMarkerAt[kDriftEvents][2] = {{90, 215}, {170, 245}, {240, 205}, {310, 245}, {390, 215}};
// The windows' backings: sector 0 on the left, 1 and 2 on the right.
constexpr Rect kWindowAt[3] = {{127, 158, 246, 148}, {378, 158, 196, 148}, {378, 158, 196, 148}};

// Animations of the sectors: zoom, map, select (the drift sector only
// selects), and the rings' pulse.
constexpr int kSectorAnims[3][3] = {{84, 83, 82}, {87, 86, 85}, {90, 89, 88}};
constexpr int kDriftSelectAnim = 75;
constexpr int kRingPulseAnim = 76;
constexpr int kNextEventQuad = 167, kNextEventAnim = 74;
constexpr int kMapSlideAnim = 81;

// The map: sea, land, roads and each sector's district, lit once open.
Canvas mapArt(int open) {
  Canvas c(256, 160);
  c.fill(rgba(20, 60, 110));
  c.panel(4, 8, 248, 148, 20, rgba(70, 88, 80));
  const Rgba lit[4] = {rgba(240, 150, 40), rgba(80, 170, 240), rgba(200, 90, 200), rgba(90, 220, 160)};
  for (int s = 0; s < 4; ++s) {
    const Rect& r = kSectorRects[s];
    // Screen to canvas: x / 1.875, y / 2.
    const int x = r.x * 8 / 15, y = r.y / 2, w = r.w * 8 / 15, h = r.h / 2;
    const bool on = s < 3 ? s <= open : open >= 2;
    c.panel(x, y, w, h, 6, on ? rgba(110, 116, 130) : rgba(50, 56, 60), 2, on ? lit[s] : rgba(90, 90, 90));
    for (int k = 1; k < 4; ++k) c.rect(x + k * w / 4, y + 2, 1, h - 4, on ? rgba(150, 150, 165) : rgba(70, 70, 76));
  }
  c.line(40, 70, 120, 90, 2, rgba(200, 200, 190));
  c.line(120, 90, 200, 120, 2, rgba(200, 200, 190));
  c.line(120, 90, 140, 130, 2, rgba(200, 200, 190));
  return c;
}

// 16 cells of 32 x 32: textures 104-116 and spares.
Canvas markerAtlas() {
  Canvas c(128, 128);
  auto cell = [&](int i, auto draw) { draw((i % 4) * 32, (i / 4) * 32); };
  auto dot = [&](int i, Rgba fill, Rgba edge) {
    cell(i, [&](int x, int y) {
      c.ellipse(x + 16, y + 16, 13, 13, fill);
      c.ring(x + 16, y + 16, 14, 3, edge);
    });
  };
  auto icon = [&](int i, Rgba disc, Symbol s) {
    cell(i, [&](int x, int y) {
      c.ellipse(x + 16, y + 16, 15, 15, disc);
      c.symbol(s, x + 6, y + 6, 20, rgba(255, 255, 255));
    });
  };
  const Rgba white = rgba(255, 255, 255);
  dot(0, rgba(240, 140, 30), white);             // 104 start point, incomplete
  cell(1, [&](int x, int y) { c.glow(x + 16, y + 16, 15, 15, rgba(255, 190, 80, 220)); });  // 105 its glow
  dot(2, rgba(60, 60, 70), rgba(240, 140, 30));  // 106 end point
  dot(3, rgba(60, 200, 230), white);             // 107 drift start point, incomplete
  cell(4, [&](int x, int y) { c.glow(x + 16, y + 16, 15, 15, rgba(120, 230, 255, 220)); });  // 108 its glow
  icon(5, rgba(240, 140, 30), Symbol::Flag);     // 109 incomplete icon
  dot(6, rgba(60, 180, 80), white);              // 110 start point, cleared
  dot(7, rgba(60, 180, 80), rgba(240, 140, 30)); // 111 cleared end point
  dot(8, rgba(40, 160, 150), white);             // 112 drift start point, cleared
  dot(9, rgba(40, 160, 150), rgba(60, 200, 230));// 113 drift end point
  cell(10, [&](int x, int y) { c.glow(x + 16, y + 16, 15, 15, rgba(120, 255, 140, 220)); });  // 114 cleared glow
  icon(11, rgba(60, 180, 80), Symbol::Tick);     // 115 cleared icon
  icon(12, rgba(80, 80, 90), Symbol::Padlock);   // 116 locked
  cell(13, [&](int x, int y) { c.ring(x + 16, y + 16, 15, 4, rgba(250, 160, 40)); });  // orange ring
  cell(14, [&](int x, int y) { c.ring(x + 16, y + 16, 15, 4, rgba(80, 220, 110)); });  // green ring
  cell(15, [&](int x, int y) { c.glow(x + 16, y + 16, 15, 15, rgba(255, 255, 255, 255)); });  // glint
  return c;
}

// A closed sector: dark haze with a padlock.
Canvas fogArt() {
  Canvas c(64, 64);
  c.panel(0, 0, 64, 64, 10, rgba(10, 12, 20, 200), 2, rgba(90, 90, 100));
  c.symbol(Symbol::Padlock, 20, 20, 24, rgba(200, 200, 210));
  return c;
}

// A circuit's outline.
Canvas trackOutlineArt() {
  Canvas c(64, 48);
  c.arc(20, 24, 16, 90, 270, 4, rgba(255, 220, 90));
  c.arc(44, 24, 16, -90, 90, 4, rgba(255, 220, 90));
  c.line(20, 8, 44, 8, 4, rgba(255, 220, 90));
  c.line(20, 40, 44, 40, 4, rgba(255, 220, 90));
  return c;
}

Canvas stripArt() {
  Canvas c(128, 32);
  c.gradientPanel(0, 2, 128, 28, 8, rgba(40, 60, 110, 230), rgba(16, 24, 48, 230), 2, rgba(240, 150, 40));
  return c;
}

// The markers' quads: a start point on the map, a marker and a selected
// marker on the event select, perhaps a track outline.
struct EventQuads {
  int start, track, marker, selected;
};

EventQuads careerEventQuads(int s, int e) {
  const SectorQuads& q = kSectorQuads[s];
  return {q.start + e, e < q.tracks ? q.track + e : -1, q.marker + e, q.selected + e};
}

// A pulse of one or more quads' alpha and size, looped by the menu.
Anim grow(int id, const std::vector<int>& quads, int from, int to, int ms) {
  std::vector<Track> tracks;
  std::vector<int> a, b;
  for (int q : quads) {
    tracks.push_back({q, QuadMesh::WIDTH});
    tracks.push_back({q, QuadMesh::HEIGHT});
    a.insert(a.end(), {px(from), px(from)});
    b.insert(b.end(), {px(to), px(to)});
  }
  return {id, tracks, {{ms, a}, {0, b}}};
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
  // The intro.
  out.push_back({kIntroGroup, -1, true});
  out.push_back({kFlashGroup, -1, true});
  out.push_back({kLogoGroup, kIntroGroup, false});
  // The map: its own groups under 21 and 33, the select groups under 34.
  out.push_back({kMapGroupA, -2, false});
  out.push_back({kSelectPage, kMapGroupA, false});
  out.push_back({kMapExtras, kMapGroupA, true});
  for (int g : kSectorMapGroups) out.push_back({g, kMapGroupB, false});
  for (int g : kSectorSelectGroups) out.push_back({g, kSelectPage, false});
  for (const Group& g : menushop::groups()) out.push_back(g);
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
      if (s.group == kRingGroups[0] || s.group == kRingGroups[1]) {
        // The selected event's rings, which the menu moves to the marker.
        const bool ring = i == 0, glow = i == 1;
        const int texture = ring ? (s.group == kRingGroups[0] ? kTexRingOrange : kTexRingGreen) : kTexLight;
        out.push_back({s.first + i, s.group, texture, kScopeScene, ring ? 7 : 4, 240, 160, ring ? 40 : 52,
                       ring ? 40 : 52,
                       ring || glow, ring ? kOne : kOne / 2});
        continue;
      }
      out.push_back({s.first + i, s.group, kTexLight, kScopeScene, 0, x, y, 48, 48, true, kOne / 2});
    }

  // The intro: the backdrop, the title with its glow over it, the loading
  // bar below; the flashes clear until their animations play.
  out.push_back({kFlashAreaQuad, kIntroGroup, 0, kScopeScene, 0, kTitleX, kTitleY, kTitleW, kTitleH, false, kOne});
  out.push_back({kBackdropQuad, kIntroGroup, kTexIntroBackdrop, kScopeScene, 0, 240, 160, 480, 320, true, 0});
  out.push_back({kTitleQuad, kLogoGroup, kTexIntroTitle, kScopeScene, 2, kTitleX, kTitleY, kTitleW, kTitleH, true, 0});
  out.push_back({kTitleGlowQuad, kLogoGroup, kTexLight, kScopeScene, 1, kTitleX, kTitleY, kTitleW + 60, kTitleH + 40,
                 true, kOne / 2});
  out.push_back({kLoadingFrameQuad, kLogoGroup, kTexLoadingFrame, kScopeScene, 2, 240, kLoadingY, kLoadingW, 18, true,
                 kOne});
  out.push_back({kLoadingFillQuad, kLogoGroup, kTexLoadingFill, kScopeScene, 3, 240, kLoadingY, 0, 10, true, kOne});
  for (int i = 0; i < kFlashes; ++i)
    out.push_back({kFirstFlashQuad + i, kFlashGroup, kTexFlash, kScopeScene, 3, kTitleX, kTitleY, 8, 8, true, 0});

  // The map.
  out.push_back({163, kMapGroupA, kTexMapFirst, kScopeScene, 0, 240, 160, 480, 320, true, kOne});
  out.push_back({164, kMapGroupA, kTexStrip, kScopeScene, 1, 120, 292, 240, 30, true, kOne});
  for (int s = 1; s <= 2; ++s) {
    const Rect& r = kSectorRects[s];
    out.push_back({164 + s, kMapGroupA, kTexFog, kScopeScene, 1, r.x + r.w / 2, r.y + r.h / 2, r.w, r.h, true, kOne});
  }
  // Under the event select's dimming, which hides it there.
  out.push_back({kNextEventQuad, kMapGroupA, kTexRingOrange, kScopeScene, 2, 0, 0, 36, 36, false, kOne});
  for (int s = 0; s < 3; ++s) {
    const Rect& r = kSectorRects[s];
    const SectorQuads& q = kSectorQuads[s];
    for (int e = 0; e < kCareerEvents; ++e) {
      const EventQuads eq = careerEventQuads(s, e);
      out.push_back({eq.start, kSectorMapGroups[s], kTexMarkerFirst, kScopeScene, 3, r.x + 15 + 30 * (e % 4),
                     r.y + 25 + 40 * (e / 4), 14, 14, true, kOne});
      const int x = kMarkerAt[s][e][0], y = kMarkerAt[s][e][1];
      out.push_back({eq.marker, kSectorSelectGroups[s], kTexMarkerFirst, kScopeScene, 5, x, y, 20, 20, true, kOne});
      out.push_back({eq.selected, kSectorSelectGroups[s], kTexMarkerFirst + 5, kScopeScene, 6, x, y, 28, 28, false,
                     kOne});
      if (eq.track >= 0)
        out.push_back({eq.track, kSectorSelectGroups[s], kTexTrackOutline, kScopeScene, 4, x, y, 80, 60, false, kOne});
    }
    const Rect& w = kWindowAt[s];
    out.push_back({q.backing, kSectorSelectGroups[s], kTexPanel, kScopeScene, 3, w.x, w.y, w.w, w.h, true, kOne});
    for (int m = q.backing + 1; m <= q.last; ++m) {
      // Sector 0's prize badge, beside the prize row.
      if (m == kPrizeBadge)
        out.push_back({m, kSectorSelectGroups[s], kTexCoin, kScopeScene, 5, 236, 216, 20, 20, true, kOne});
      else
        out.push_back({m, kSectorSelectGroups[s], 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});
    }
  }
  for (int e = 0; e < kDriftEvents; ++e)
    out.push_back({kDriftMarkers + e, kSectorSelectGroups[3], kTexMarkerFirst + 3, kScopeScene, 5,
                   kDriftMarkerAt[e][0], kDriftMarkerAt[e][1], 24, 24, true, kOne});
  // The event select's page: the map dimmed, the sector's name strip and a
  // rule over it.
  out.push_back({273, kSelectPage, kTexDim, kScopeScene, 2, 240, 160, 480, 320, true, kOne / 2});
  out.push_back({274, kSelectPage, kTexStrip, kScopeScene, 3, 120, 292, 240, 30, true, kOne});
  out.push_back({275, kSelectPage, kTexStrip, kScopeScene, 3, 240, 80, 480, 3, false, kOne});
  out.push_back({276, kSelectPage, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});
  // Flickering lights over the map and the small map in a corner.
  out.push_back({282, kMapExtras, kTexGlint, kScopeScene, 1, 96, 140, 40, 40, true, kOne / 8});
  out.push_back({283, kMapExtras, kTexGlint, kScopeScene, 1, 300, 60, 56, 56, true, kOne / 16});
  out.push_back({284, kMapExtras, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});
  out.push_back({285, kMapExtras, kTexMapFirst, kScopeScene, 1, 424, 292, 96, 48, true, kOne * 3 / 4});
  for (int m = 286; m <= 288; ++m) out.push_back({m, kMapExtras, 0, kScopeScene, 0, 0, 0, 8, 8, false, kOne});

  for (const Quad& q : menushop::quads()) out.push_back(q);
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

  // The intro: the backdrop fades in (keyframe 1), the title waits hidden
  // until keyframe 2 and then grows in; the flashes play meanwhile.
  out.push_back({kIntroAnim,
                 {{kBackdropQuad, QuadMesh::ALPHA},
                  {kTitleQuad, QuadMesh::ALPHA},
                  {kTitleQuad, QuadMesh::WIDTH},
                  {kTitleQuad, QuadMesh::HEIGHT}},
                 {{500, {0, 0, px(kTitleW / 2), px(kTitleH / 2)}},
                  {400, {kOne, 0, px(kTitleW / 2), px(kTitleH / 2)}},
                  {500, {kOne, 0, px(kTitleW / 2), px(kTitleH / 2)}},
                  {1000, {kOne, kOne, px(kTitleW), px(kTitleH)}},
                  {0, {kOne, kOne, px(kTitleW), px(kTitleH)}}}});
  // The loading bar, posed at the percentage: the fill grows from the
  // frame's left end.
  out.push_back({kLoadingAnim,
                 {{kLoadingFillQuad, QuadMesh::WIDTH}, {kLoadingFillQuad, QuadMesh::OFFSET_X}},
                 {{100, {0, px(-kLoadingFillW / 2)}}, {0, {px(kLoadingFillW), 0}}}});
  out.push_back(pulse(kTitleGlowAnim, kTitleGlowQuad, kOne / 4, kOne * 3 / 4, 1400));
  // A flash: a spark that flares up and fades, a little longer each slot.
  for (int i = 0; i < kFlashes; ++i) {
    const int q = kFirstFlashQuad + i, size = 40 + (i % 4) * 8;
    out.push_back({kFirstFlashAnim + i,
                   {{q, QuadMesh::ALPHA}, {q, QuadMesh::WIDTH}, {q, QuadMesh::HEIGHT}},
                   {{120 + 10 * (i % 3), {0, px(8), px(8)}},
                    {220 + 20 * (i % 5), {kOne, px(size), px(size)}},
                    {0, {0, px(size / 4), px(size / 4)}}}});
  }

  // The map's page comes in (81): the name strip slides in from the left,
  // the closed sectors' haze, the flickers and the small map fade in. The
  // map itself stays, for the event select entered from the main menu.
  std::vector<Track> slide = {{164, QuadMesh::OFFSET_X}};
  std::vector<int> away = {px(-240)}, home = {0};
  for (int m : {165, 166, 282, 283, 285}) {
    slide.push_back({m, QuadMesh::ALPHA});
    away.push_back(0);
    home.push_back(m == 285 ? kOne * 3 / 4 : m >= 282 ? kOne / 8 : kOne);
  }
  out.push_back({kMapSlideAnim, slide, {{300, away}, {0, home}}});
  out.push_back({kNextEventAnim,
                 {{kNextEventQuad, QuadMesh::WIDTH}, {kNextEventQuad, QuadMesh::HEIGHT}, {kNextEventQuad, QuadMesh::ALPHA}},
                 {{700, {px(24), px(24), kOne}}, {0, {px(56), px(56), 0}}}});
  // Each career sector: the zoom flashes its start points, the map fades
  // them out (reversed on the way back), the select slides the window in.
  for (int s = 0; s < 3; ++s) {
    const SectorQuads& q = kSectorQuads[s];
    std::vector<int> starts;
    for (int e = 0; e < kCareerEvents; ++e) starts.push_back(q.start + e);
    out.push_back(grow(kSectorAnims[s][0], starts, 14, 24, 250));
    std::vector<Track> fade;
    std::vector<int> on, off;
    for (int m : starts) {
      fade.push_back({m, QuadMesh::ALPHA});
      on.push_back(kOne);
      off.push_back(0);
    }
    out.push_back({kSectorAnims[s][1], fade, {{200, on}, {0, off}}});
    const int from = s == 0 ? -260 : 220;
    out.push_back({kSectorAnims[s][2], {{q.backing, QuadMesh::OFFSET_X}}, {{250, {px(from)}}, {0, {0}}}});
  }
  std::vector<Track> drift;
  std::vector<int> hidden, shown;
  for (int e = 0; e < kDriftEvents; ++e) {
    drift.push_back({kDriftMarkers + e, QuadMesh::ALPHA});
    hidden.push_back(0);
    shown.push_back(kOne);
  }
  out.push_back({kDriftSelectAnim, drift, {{250, hidden}, {0, shown}}});
  // The rings around the selected event breathe; the menu restarts the
  // pulse when it ends.
  out.push_back({kRingPulseAnim,
                 {{402, QuadMesh::WIDTH}, {402, QuadMesh::HEIGHT}, {406, QuadMesh::WIDTH}, {406, QuadMesh::HEIGHT},
                  {403, QuadMesh::ALPHA}, {407, QuadMesh::ALPHA}},
                 {{600, {px(36), px(36), px(36), px(36), kOne / 4, kOne / 4}},
                  {600, {px(46), px(46), px(46), px(46), kOne * 3 / 4, kOne * 3 / 4}},
                  {0, {px(36), px(36), px(36), px(36), kOne / 4, kOne / 4}}}});

  for (Anim& a : menushop::animations()) out.push_back(std::move(a));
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
  // The intro's.
  out.push_back({5, kTexIntroTitle, introTitle()});
  out.push_back({6, kTexIntroBackdrop, introBackdrop()});
  out.push_back({7, kTexFlash, flashArt(), 1});
  out.push_back({8, kTexLoadingFrame, loadingFrameArt()});
  out.push_back({9, kTexLoadingFill, loadingFillArt()});
  // The map's.
  for (int k = 0; k < 3; ++k) out.push_back({10 + k, kTexMapFirst + k, mapArt(k)});
  std::vector<Region> cells;
  for (int t = kTexMarkerFirst; t <= kTexMarkerLast; ++t) {
    const int i = t - kTexMarkerFirst;
    cells.push_back({t, (i % 4) * 32, (i / 4) * 32, 32, 32});
  }
  cells.push_back({kTexRingOrange, 32, 96, 32, 32});
  cells.push_back({kTexRingGreen, 64, 96, 32, 32});
  out.push_back({13, -1, markerAtlas(), 0, cells});
  out.push_back({14, kTexFog, fogArt()});
  out.push_back({58, kTexTrackOutline, trackOutlineArt()});
  out.push_back({59, kTexDim, Canvas(8, 8, rgba(0, 0, 0, 255))});
  out.push_back({60, kTexStrip, stripArt()});
  Canvas glint(32, 32);
  glint.glow(16, 16, 15, 15, rgba(255, 255, 230, 255));
  out.push_back({61, kTexGlint, std::move(glint), 1});
  for (Art& a : menushop::art()) out.push_back(std::move(a));
  return out;
}

std::array<int, 9> sectorQuads(int sector) {
  if (sector >= 0 && sector < 3)
    return {kSectorMapGroups[sector], kSectorSelectGroups[sector], kSectorAnims[sector][0], kSectorAnims[sector][1],
            kSectorAnims[sector][2], kRingGroups[0], kRingGroups[1], kRingPulseAnim, -1};
  if (sector == 3)
    return {-1, kSectorSelectGroups[3], -1, -1, kDriftSelectAnim, kRingGroups[0], kRingGroups[1], kRingPulseAnim, -1};
  return {-1, -1, -1, -1, -1, -1, -1, -1, -1};
}

std::array<int, 4> eventQuads(int sector, int event) {
  if (sector >= 0 && sector < 3 && event >= 0 && event < kCareerEvents) {
    const EventQuads q = careerEventQuads(sector, event);
    return {q.start, q.track, q.marker, q.selected};
  }
  // A drift event's marker is its selected marker too: it shows the icon.
  if (sector == 3 && event >= 0 && event < kDriftEvents) return {-1, -1, kDriftMarkers + event, kDriftMarkers + event};
  return {-1, -1, -1, -1};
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
      // The career map's caption and the event select's window.
      {37, "City map"},
      {19, "Distance"},
      {36, "Laps"},
      {100, "Best race"},
      {103, "Record"},
      {104, "Best time"},
      {108, "."},
      {128, "Event"},
      {467, "mi"},
      {468, "km"},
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
