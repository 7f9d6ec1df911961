// "quads.bin" and its images: the overlay tree of OverlayLayout.h with
// every quad, texture and animation the engine's widgets use (soft keys,
// title bar, window, icon menu, car carousel, volume sliders, loading
// screen), hidden empty fillers at every other index, and the artwork as
// one-image .m3g files drawn here.
#include <vector>

#include "Areas.h"
#include "MenuArt.h"
#include "OverlayArt.h"
#include "OverlayLayout.h"
#include "PauseArt.h"
#include "RaceHud.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/QuadFileWriter.h"

namespace demodata {

namespace {

using namespace overlay;
using Mesh = QuadFileWriter::Mesh;
using Track = QuadFileWriter::Track;
using Keyframe = QuadFileWriter::Keyframe;

constexpr int kOne = 1 << 16;
constexpr int px(int v) { return v * kOne; }

// Colours of the artwork.
constexpr Rgba kNavy = rgba(22, 34, 64, 235);
constexpr Rgba kNavyLight = rgba(44, 66, 112, 240);
constexpr Rgba kEdge = rgba(120, 180, 240);
constexpr Rgba kOrange = rgba(240, 150, 40);
constexpr Rgba kWhite = rgba(255, 255, 255);
constexpr Rgba kGold = rgba(230, 190, 70);
constexpr Rgba kGreen = rgba(50, 170, 80);
constexpr Rgba kRed = rgba(200, 60, 50);

// ---- Images ---------------------------------------------------------------

// One image file: its index in QuadEffectManager::QUAD_TEXTURE and its art.
struct Picture {
  int table;
  Canvas art;
};

Canvas blank() { return Canvas(8, 8); }

Canvas softKeyBacking() {
  Canvas c(128, 64);
  c.gradientPanel(2, 2, 124, 60, 16, kNavyLight, kNavy, 4, kEdge);
  return c;
}

Canvas glowArt() {
  Canvas c(128, 64);
  c.glow(64, 32, 62, 30, rgba(255, 255, 255, 200));
  return c;
}

Canvas shadowArt() {
  Canvas c(128, 64);
  c.panel(4, 6, 120, 56, 18, rgba(0, 0, 0, 110));
  return c;
}

// 16 white symbols on a 4 x 4 grid of 64-pixel cells.
Canvas iconAtlas() {
  Canvas c(256, 256);
  for (int s = 0; s < kSymbolCount; ++s) c.symbol(Symbol(s), (s % 4) * 64 + 6, (s / 4) * 64 + 6, 52, kWhite);
  return c;
}

Canvas titleBar(int height, bool twoLines) {
  Canvas c(256, height);
  c.gradientPanel(0, -16, 256, height + 16, 16, kNavyLight, kNavy, 3, kEdge);
  c.rect(12, height - 7, 232, 3, kOrange);
  if (twoLines) c.rect(100, height / 2 - 2, 144, 1, rgba(120, 180, 240, 160));
  return c;
}

Canvas windowBacking() {
  Canvas c(128, 128);
  c.gradientPanel(1, 1, 126, 126, 14, rgba(30, 46, 84, 240), rgba(14, 22, 44, 240), 3, kEdge);
  return c;
}

Canvas dim() { return Canvas(8, 8, rgba(0, 0, 0, 150)); }

Canvas strip(Rgba fill, Rgba edge) {
  Canvas c(256, 32);
  c.gradientPanel(1, 1, 254, 30, 12, fill, kNavy, 2, edge);
  return c;
}

Canvas buttonArt(Rgba fill) {
  Canvas c(128, 64);
  c.gradientPanel(2, 2, 124, 60, 18, fill, rgba(20, 30, 50), 4, kWhite);
  return c;
}

Canvas iconStrip() {
  Canvas c(256, 64);
  c.rect(0, 0, 256, 64, rgba(30, 50, 90, 220));
  c.rect(0, 0, 256, 3, kEdge);
  c.rect(0, 61, 256, 3, kEdge);
  return c;
}

Canvas ringArt(Rgba colour) {
  Canvas c(128, 128);
  c.ring(64, 64, 60, 10, colour);
  c.ring(64, 64, 48, 3, rgba(255, 255, 255, 160));
  return c;
}

// The bubbles' tails: style 1 on the left half, style 2 on the right.
Canvas tails() {
  Canvas c(64, 16);
  c.triangle(4, 1, 28, 1, 16, 14, kWhite);
  c.triangle(36, 1, 60, 1, 48, 14, kGold);
  return c;
}

// A bubble: left end (0-15), middle (24-39), right end (48-63).
Canvas bubble(Rgba fill) {
  Canvas c(64, 32);
  c.panel(0, 2, 40, 28, 12, fill);
  c.panel(24, 2, 40, 28, 12, fill);
  c.set(16, 2, 32, 28, kClear);
  c.rect(20, 2, 24, 28, fill);
  return c;
}

Canvas iconButton(Rgba top, Rgba edge) {
  Canvas c(64, 64);
  c.gradientPanel(2, 2, 60, 60, 14, top, rgba(16, 24, 44), 3, edge);
  return c;
}

Canvas carArea() {
  Canvas c(256, 64);
  c.rect(0, 4, 256, 56, rgba(30, 50, 90, 210));
  c.rect(0, 4, 256, 2, kEdge);
  c.rect(0, 58, 256, 2, kEdge);
  return c;
}

// Brackets around the middle car's name; the inside stays clear.
Canvas centreFrame() {
  Canvas c(256, 64);
  for (int side = 0; side < 2; ++side) {
    const int x = side == 0 ? 2 : 238;
    c.rect(x, 2, 16, 4, kOrange);
    c.rect(x, 58, 16, 4, kOrange);
    c.rect(side == 0 ? 2 : 250, 2, 4, 60, kOrange);
  }
  return c;
}

Canvas volumePanel() {
  Canvas c(128, 64);
  c.panel(1, 1, 126, 62, 10, rgba(12, 20, 40, 210), 2, kEdge);
  return c;
}

Canvas sliderRow() {
  Canvas c(256, 32);
  c.panel(1, 1, 254, 30, 12, kNavyLight, 2, kEdge);
  c.rect(96, 12, 120, 8, rgba(8, 12, 24));  // the track, x 203-343 on screen
  return c;
}

Canvas sliderBar() {
  Canvas c(128, 16);
  for (int x = 0; x < 128; ++x) c.rect(x, 0, 1, 16, x % 6 == 5 ? rgba(120, 60, 10) : kOrange);
  return c;
}

// The bar's frame: solid end caps over the bar's 15-pixel margins, an
// outline between them, a clear inside.
Canvas loadingFrame() {
  Canvas c(256, 32);
  c.panel(0, 0, 256, 32, 10, kEdge);
  c.set(20, 4, 216, 24, kClear);
  return c;
}

Canvas loadingFill() {
  Canvas c(256, 16);
  c.gradientPanel(0, 0, 256, 16, 4, rgba(255, 200, 90), rgba(220, 110, 20));
  return c;
}

// A tip picture: a road running into the distance and a car on it, with
// the sky, the road and the car changing from tip to tip.
Canvas tipPicture(int tip) {
  Canvas c(128, 64);
  ArtRandom random(uint32_t(1000 + tip));
  const Rgba sky = rgba(60 + tip * 12, 110 + tip * 6, 190 - tip * 8);
  c.gradientPanel(0, 0, 128, 40, 0, sky, rgba(230, 200, 160));
  c.rect(0, 36, 128, 28, rgba(60, 120, 60));
  const int vanish = 40 + (tip * 13) % 48;
  c.triangle(vanish, 34, 10, 64, 118, 64, rgba(70, 70, 80));
  for (int i = 0; i < 4; ++i) {
    const double t0 = 0.2 + i * 0.2, t1 = t0 + 0.1;
    c.line(vanish + (64 - vanish) * t0, 34 + 30 * t0, vanish + (64 - vanish) * t1, 34 + 30 * t1, 1 + i, kWhite);
  }
  for (int b = 0; b < 5; ++b) {
    const int h = random.range(6, 16), x = random.range(0, 120);
    c.rect(x, 36 - h, 8, h, rgba(90, 90, 110));
  }
  const int carX = 30 + (tip * 29) % 60;
  c.symbol(Symbol::Car, carX, 36, 28, tip % 2 ? kRed : rgba(40, 90, 200));
  c.panel(0, 0, 128, 64, 4, kClear, 2, kEdge);
  return c;
}

// ---- The tree --------------------------------------------------------------

struct GroupDef {
  int parent = -1;
  bool visible = false;
};

class Layout {
 public:
  Layout() : m_groups(kGroupCount), m_meshes(kMeshCount), m_owner(kMeshCount, -1), m_anims(kAnimationCount) {
    for (int a = 0; a < kAnimationCount; ++a) m_anims[size_t(a)].keyframes = {{0, {}}};
  }

  void group(int g, int parent, bool visible) { m_groups[size_t(g)] = {parent, visible}; }

  // A quad at centre (x, y) (anchor bits of the file) of w x h pixels.
  Mesh& mesh(int m, int g, int texture, int scope, int layer, int x, int y, int w, int h, int anchor = 0,
             bool visible = true, int alpha = kOne) {
    Mesh& q = m_meshes[size_t(m)];
    q.group = g;
    q.texture = texture;
    q.scope = scope;
    q.layer = layer;
    q.x = x;
    q.y = y;
    q.width = w;
    q.height = h;
    q.anchor = anchor;
    q.visible = visible;
    q.alpha = alpha;
    m_owner[size_t(m)] = g;
    return q;
  }

  void filler(int m, int g) { mesh(m, g, 0, kScopeScene, 0, 0, 0, 8, 8, 0, false); }

  // An animation of tracks over keyframes: per keyframe its duration and
  // one value per track.
  void animation(int a, std::vector<Track> tracks, std::vector<Keyframe> keyframes) {
    m_anims[size_t(a)] = {std::move(tracks), std::move(keyframes)};
  }

  // Writes the groups, quads and animations; false when a group's children
  // or quads do not form one run of indices.
  bool write(QuadFileWriter& w) const {
    for (int g = 0; g < kGroupCount; ++g) {
      int firstChild = 0, childCount = 0, firstMesh = 0, meshCount = 0;
      if (!run(
              g, kGroupCount, [&](int i) { return m_groups[size_t(i)].parent; }, firstChild, childCount))
        return fail("overlay group %d: its child groups are not consecutive", g);
      if (!run(
              g, kMeshCount, [&](int i) { return m_owner[size_t(i)]; }, firstMesh, meshCount))
        return fail("overlay group %d: its quads are not consecutive", g);
      w.addGroup(m_groups[size_t(g)].parent, m_groups[size_t(g)].visible, firstChild, childCount, firstMesh, meshCount);
    }
    for (int m = 0; m < kMeshCount; ++m) {
      if (m_owner[size_t(m)] < 0) return fail("overlay quad %d has no group", m);
      w.addMesh(m_meshes[size_t(m)]);
    }
    for (int a = 0; a < kAnimationCount; ++a)
      w.addAnimation(a, m_anims[size_t(a)].tracks, m_anims[size_t(a)].keyframes);
    return true;
  }

 private:
  struct Anim {
    std::vector<Track> tracks;
    std::vector<Keyframe> keyframes;
  };

  template <class Owner>
  static bool run(int g, int count, Owner owner, int& first, int& n) {
    first = 0;
    n = 0;
    for (int i = 0; i < count; ++i) {
      if (owner(i) != g) continue;
      if (n == 0)
        first = i;
      else if (i != first + n)
        return false;
      ++n;
    }
    return true;
  }

  std::vector<GroupDef> m_groups;
  std::vector<Mesh> m_meshes;
  std::vector<int> m_owner;
  std::vector<Anim> m_anims;
};

// A two-keyframe animation of one attribute over several quads: `from` to
// `to` (pixels, or 16.16 for alpha when `fixed`), in `ms` milliseconds.
void move(Layout& l, int anim, const std::vector<int>& quads, int attribute, int from, int to, int ms,
          bool fixed = false) {
  std::vector<Track> tracks;
  std::vector<int> a, b;
  for (int q : quads) {
    tracks.push_back({q, attribute});
    a.push_back(fixed ? from : px(from));
    b.push_back(fixed ? to : px(to));
  }
  l.animation(anim, tracks, {{ms, a}, {0, b}});
}

std::vector<int> span(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// ---- Texture records --------------------------------------------------------

// Texture records of the widgets' art (above the icons the scenes name).
enum Tex : int {
  kTexBlank = 0,
  kTexKey = 200,
  kTexGlow,
  kTexShadow,
  kTexTitleOne,
  kTexTitleTwo,
  kTexTitleEmpty,
  kTexWindow,
  kTexDim,
  kTexWindowTitle,
  kTexHeader,
  kTexYes,
  kTexNo,
  kTexStrip,
  kTexRing1,
  kTexRing2,
  kTexTail1,
  kTexTail2,
  kTexBubble1Left,
  kTexBubble1Middle,
  kTexBubble1Right,
  kTexBubble2Left,
  kTexBubble2Middle,
  kTexBubble2Right,
  kTexSelect,
  kTexCarArea,
  kTexCentreFrame,
  kTexVolumePanel,
  kTexSliderRow,
  kTexSliderBar,
  kTexLoadingFill,
  kTexLoadingFrame,
  kTexTip0,
  kTexSymbol0 = kTexTip0 + 11,  // one per symbol of the atlas
  kTexEnd = kTexSymbol0 + kSymbolCount,
};

int symbolTexture(Symbol s) { return kTexSymbol0 + int(s); }

// The symbol of each icon texture the scenes name, from 170 on.
constexpr Symbol kIconSymbols[30] = {
    Symbol::Star,     Symbol::Flag,    Symbol::House,     Symbol::Car,      Symbol::Flag,    Symbol::Gear,
    Symbol::Question, Symbol::Trophy,  Symbol::ArrowLeft, Symbol::Car,      Symbol::Car,     Symbol::Wheel,
    Symbol::Coin,     Symbol::Speaker, Symbol::Flag,      Symbol::Question, Symbol::Car,     Symbol::Coin,
    Symbol::Coin,     Symbol::Spanner, Symbol::Gear,      Symbol::Star,     Symbol::Wheel,   Symbol::Spanner,
    Symbol::Star,     Symbol::Gear,    Symbol::Spanner,   Symbol::Car,      Symbol::Padlock, Symbol::Tick,
};

// The image files in record order, each with its art.
using Images = std::vector<Picture>;

// The image records and the texture records.
void buildTextures(QuadFileWriter& w, Images& images) {
  auto image = [&](int table, Canvas art) {
    images.push_back({table, std::move(art)});
    return w.addImage(table);
  };
  const int blankImage = image(65, blank());
  const int key = image(125, softKeyBacking());
  const int glowImage = image(55, glowArt());
  const int shadow = image(126, shadowArt());
  const int atlas = image(132, iconAtlas());
  const int titleOne = image(173, titleBar(64, false));
  const int titleTwo = image(171, titleBar(64, true));
  const int titleEmpty = image(117, titleBar(32, false));
  const int window = image(165, windowBacking());
  const int dimImage = image(52, dim());
  const int windowTitle = image(4, strip(rgba(60, 90, 150, 240), kOrange));
  const int header = image(15, strip(rgba(150, 80, 20, 240), kWhite));
  const int yes = image(166, buttonArt(kGreen));
  const int no = image(167, buttonArt(kRed));
  const int iconStripImage = image(57, iconStrip());
  const int ring1 = image(2, ringArt(rgba(110, 200, 255)));
  const int ring2 = image(3, ringArt(kGold));
  const int tailImage = image(119, tails());
  const int bubble1 = image(116, bubble(kWhite));
  const int bubble2 = image(118, bubble(kGold));
  const int button = image(51, iconButton(rgba(60, 100, 170), kEdge));
  const int buttonAlt = image(122, iconButton(rgba(170, 130, 40), kGold));
  const int select = image(53, buttonArt(rgba(60, 100, 170)));
  const int area = image(56, carArea());
  const int frame = image(54, centreFrame());
  const int panel = image(0, volumePanel());
  const int row = image(170, sliderRow());
  const int bar = image(169, sliderBar());
  const int loadingFrameImage = image(176, loadingFrame());
  const int loadingFillImage = image(177, loadingFill());
  std::vector<int> tips;
  for (int t = 0; t < 11; ++t) tips.push_back(image(178 + t, tipPicture(t)));

  // Texture records in index order; unnamed ones show the blank image.
  struct Region {
    int image, compositing, u, v, uSpan, vSpan;
  };
  std::vector<Region> regions(menuart::kTextureEnd, Region{blankImage, 0, 0, 0, 0, 0});
  auto whole = [&](int t, int i, int compositing = 0) { regions[size_t(t)] = {i, compositing, 0, 0, 0, 0}; };
  auto part = [&](int t, int i, int u, int v, int w, int h) { regions[size_t(t)] = {i, 0, u, v, w, h}; };
  auto icon = [&](int t, Symbol s) { part(t, atlas, (int(s) % 4) * 64, (int(s) / 4) * 64, 64, 64); };

  whole(kTexKey, key);
  whole(kTexGlow, glowImage, 1);
  whole(kTexShadow, shadow);
  whole(kTexTitleOne, titleOne);
  whole(kTexTitleTwo, titleTwo);
  whole(kTexTitleEmpty, titleEmpty);
  whole(kTexWindow, window);
  whole(kTexDim, dimImage);
  whole(kTexWindowTitle, windowTitle);
  whole(kTexHeader, header);
  whole(kTexYes, yes);
  whole(kTexNo, no);
  whole(kTexStrip, iconStripImage);
  whole(kTexRing1, ring1);
  whole(kTexRing2, ring2);
  part(kTexTail1, tailImage, 0, 0, 32, 16);
  part(kTexTail2, tailImage, 32, 0, 32, 16);
  part(kTexBubble1Left, bubble1, 0, 0, 16, 32);
  part(kTexBubble1Middle, bubble1, 26, 0, 12, 32);
  part(kTexBubble1Right, bubble1, 48, 0, 16, 32);
  part(kTexBubble2Left, bubble2, 0, 0, 16, 32);
  part(kTexBubble2Middle, bubble2, 26, 0, 12, 32);
  part(kTexBubble2Right, bubble2, 48, 0, 16, 32);
  whole(kIconButtonTexture, button);
  whole(kIconButtonTextureAlt, buttonAlt);
  whole(kTexSelect, select);
  whole(kTexCarArea, area);
  whole(kTexCentreFrame, frame);
  whole(kTexVolumePanel, panel);
  whole(kTexSliderRow, row);
  whole(kTexSliderBar, bar);
  whole(kTexLoadingFill, loadingFillImage);
  whole(kTexLoadingFrame, loadingFrameImage);
  for (int t = 0; t < 11; ++t) whole(kTexTip0 + t, tips[size_t(t)]);
  for (int s = 0; s < kSymbolCount; ++s) icon(kTexSymbol0 + s, Symbol(s));
  icon(kIconTextureExtra, Symbol::Trophy);
  for (int t = kIconTextureFirst; t <= kIconTextureLast; ++t) icon(t, kIconSymbols[t - kIconTextureFirst]);
  // The pause menu's and options' icons have their own images.
  for (pauseart::Art& a : pauseart::art()) whole(a.texture, image(a.table, std::move(a.image)));
  for (racehud::Art& a : racehud::art()) {
    const int i = image(a.table, std::move(a.image));
    for (const racehud::Region& r : a.regions) regions[size_t(r.texture)] = {i, 0, r.u, r.v, r.w, r.h};
  }
  for (menuart::Art& a : menuart::art()) {
    const int i = image(a.table, std::move(a.image));
    if (a.regions.empty()) whole(a.texture, i, a.compositing);
    for (const menuart::Region& r : a.regions) part(r.texture, i, r.u, r.v, r.w, r.h);
  }

  for (const Region& r : regions) w.addTexture(r.image, r.compositing, r.u, r.v, r.uSpan, r.vSpan);
}

// ---- The widgets ------------------------------------------------------------

void softKeys(Layout& l) {
  const Symbol symbols[kSoftKeyCommands] = {Symbol::ArrowLeft, Symbol::ArrowRight, Symbol::Question, Symbol::Tick,
                                            Symbol::Cross};
  for (int c = 0; c < kSoftKeyCommands; ++c) {
    // Commands 1 and 4 sit in the top-left corner, 2, 8 and 16 in the
    // top-right one; at rest they wait above the screen.
    const bool left = c == 0 || c == 2;
    const int x = left ? 48 : -48, anchor = left ? 0 : 4, y = -30;
    const int base = kSoftKeyTouchMeshes[c];
    l.mesh(base, 15, kTexKey, kScopeTop, 1, x, y, 88, 40, anchor);
    l.mesh(base + 1, 15, symbolTexture(symbols[c]), kScopeTop, 2, x, y, 28, 28, anchor);
    l.mesh(base + 2, 15, kTexGlow, kScopeTop, 3, x, y, 96, 48, anchor, true, 0);
    const int last = c + 1 < kSoftKeyCommands ? base + 3 : base + 2;
    if (last == base + 3) l.mesh(base + 3, 15, kTexShadow, kScopeTop, 0, x, y + 3, 96, 48, anchor);
    move(l, kSoftKeySlides[c], span(base, last), QuadMesh::OFFSET_Y, 0, 54, 180);
    if (c < 4) {
      // Pressed at keyframe 0, at rest at 1.
      l.animation(kSoftKeyPresses[c],
                  {{base + 2, QuadMesh::ALPHA}, {base + 1, QuadMesh::WIDTH}, {base + 1, QuadMesh::HEIGHT}},
                  {{160, {kOne, px(24), px(24)}}, {0, {0, px(28), px(28)}}});
    }
  }
}

void titleBar(Layout& l) {
  l.mesh(kTitleTwoLineMesh, kTitleGroup, kTexTitleTwo, kScopeScene, 1, 240, 26, 280, 52);
  l.mesh(kTitleEmptyMesh, kTitleEmptyGroup, kTexTitleEmpty, kScopeScene, 1, 240, 12, 280, 24);
  l.mesh(kTitleOnlyMesh, kTitleOnlyGroup, kTexTitleOne, kScopeScene, 1, 240, 20, 280, 40);
  // The title-only bar's text anchor: the text's baseline is 10 below it.
  l.mesh(kTitleAnchorMesh, kTitleOnlyGroup, kTexBlank, kScopeScene, 2, 240, 14, 264, 8);
  move(l, kTitleSlide, span(kTitleTwoLineMesh, kTitleAnchorMesh), QuadMesh::OFFSET_Y, -60, 0, 220);
}

void window(Layout& l) {
  // Closed at alpha 0; the opener stretches the backing and places the
  // buttons and the title strip.
  l.mesh(kWindowExtraMesh, kWindowGroup, kTexDim, kScopeWindow, 0, 0, 0, -1, -1, 2 | 16, true, 0);
  l.mesh(kWindowBackingMesh, kWindowGroup, kTexWindow, kScopeWindow, 1, 240, 160, 320, 200, 0, true, 0);
  l.mesh(kWindowTitleMesh, kWindowGroup, kTexWindowTitle, kScopeWindow, 2, 240, 80, 240, 28, 0, true, 0);
  const struct {
    int group, mesh, texture, x;
    Symbol symbol;
    int press;
  } buttons[2] = {{kWindowYesGroup, kWindowYesMesh, kTexYes, 355, Symbol::Tick, kWindowYesPress},
                  {kWindowNoGroup, kWindowNoMesh, kTexNo, 125, Symbol::Cross, kWindowNoPress}};
  for (const auto& b : buttons) {
    l.mesh(b.mesh, b.group, b.texture, kScopeWindow, 3, b.x, 220, 120, 40, 0, true, 0);
    l.mesh(b.mesh + 1, b.group, symbolTexture(b.symbol), kScopeWindow, 4, b.x, 220, 28, 28, 0, true, 0);
    l.mesh(b.mesh + 2, b.group, kTexGlow, kScopeWindow, 5, b.x, 220, 128, 48, 0, true, 0);
    l.animation(b.press, {{b.mesh + 2, QuadMesh::ALPHA}, {b.mesh + 1, QuadMesh::WIDTH}, {b.mesh + 1, QuadMesh::HEIGHT}},
                {{160, {kOne, px(24), px(24)}}, {0, {0, px(28), px(28)}}});
  }
  move(l, kWindowOpen,
       {kWindowExtraMesh, kWindowBackingMesh, kWindowTitleMesh, kWindowYesMesh, kWindowYesMesh + 1, kWindowNoMesh,
        kWindowNoMesh + 1},
       QuadMesh::ALPHA, 0, kOne, 200, true);
  // The panels' header strip, shown by the scenes: it slides in from the
  // left to the middle and out to the right.
  l.mesh(kPanelHeaderMesh, kRaceGroup, kTexHeader, kScopeWindow, 2, 0, 60, 300, 28, 0, false);
  // The race's heading box (RaceHud.h) slides with it: the pages centre
  // their heading on it; it stays clear.
  constexpr int kRaceHeadingMesh = 24;
  l.animation(kPanelHeaderSlide, {{kPanelHeaderMesh, QuadMesh::OFFSET_X}, {kRaceHeadingMesh, QuadMesh::OFFSET_X}},
              {{250, {px(-200), px(-200)}}, {250, {px(240), px(240)}}, {0, {px(720), px(720)}}});
}

void iconMenu(Layout& l) {
  const int y = kScreenHeight - 40;
  l.mesh(kIconStripMesh, kIconMenuGroup, kTexStrip, kScopeScene, 0, 0, -40, -1, 76, 2 | 32);
  l.mesh(kIconRingMeshes[0], kIconMenuGroup, kTexRing1, kScopeScene, 3, 240, y, 88, 88, 0, false);
  l.mesh(kIconRingMeshes[1], kIconMenuGroup, kTexRing2, kScopeScene, 3, 240, y, 88, 88, 0, false);
  l.mesh(kIconTailMeshes[0], kIconHighlightGroup, kTexTail1, kScopeScene, 4, 240, y - 50, 16, 12);
  l.mesh(kIconTailMeshes[1], kIconHighlightGroup, kTexTail2, kScopeScene, 4, 240, y - 50, 16, 12);
  const int ends[2][3] = {{kTexBubble1Left, kTexBubble1Middle, kTexBubble1Right},
                          {kTexBubble2Left, kTexBubble2Middle, kTexBubble2Right}};
  for (int s = 0; s < 2; ++s) {
    const int first = kIconBubbleLeft + 3 * s;
    l.mesh(first, kIconBubbleGroups[s], ends[s][0], kScopeScene, 5, 233, y - 74, 14, 28);
    l.mesh(first + 1, kIconBubbleGroups[s], ends[s][1], kScopeScene, 5, 240, y - 74, 0, 28);
    l.mesh(first + 2, kIconBubbleGroups[s], ends[s][2], kScopeScene, 5, 247, y - 74, 14, 28);
  }
  // The bubble's middle is as wide as the animation's time in ms; the
  // ends move out with it (over 512 ms, so the steps are exact).
  const int widest = 512;
  l.animation(
      kIconBubbleWidth,
      {{kIconBubbleMiddle, QuadMesh::WIDTH},
       {kIconBubbleLeft, QuadMesh::OFFSET_X},
       {kIconBubbleRight, QuadMesh::OFFSET_X},
       {kIconBubbleMiddle + 3, QuadMesh::WIDTH},
       {kIconBubbleLeft + 3, QuadMesh::OFFSET_X},
       {kIconBubbleRight + 3, QuadMesh::OFFSET_X}},
      {{widest, {0, px(-7), px(7), 0, px(-7), px(7)}},
       {0,
        {px(widest), px(-widest / 2 - 7), px(widest / 2 + 7), px(widest), px(-widest / 2 - 7), px(widest / 2 + 7)}}});
  // The strip opens from nothing to its height.
  move(l, kIconBackdrop, {kIconStripMesh}, QuadMesh::HEIGHT, 0, 76, 200);
  for (int i = 0; i < 6; ++i) {
    // The opener puts each button at x 0; the slides move it to its slot.
    l.mesh(kIconButtonMeshes[i], kIconButtonGroups[i], kIconButtonTexture, kScopeScene, 1, 0, y, 64, 64);
    l.mesh(kIconIconMeshes[i], kIconButtonGroups[i], kIconTextureFirst + i, kScopeScene, 2, 0, y, 40, 40);
  }
  for (int n = 2; n <= 6; ++n) {
    std::vector<Track> tracks;
    std::vector<int> on0, on1, off1;
    for (int i = 0; i < n; ++i)
      for (int m : {kIconButtonMeshes[i], kIconIconMeshes[i]}) {
        tracks.push_back({m, QuadMesh::OFFSET_X});
        on0.push_back(px(iconSlotX(n, i) + kScreenWidth));
        on1.push_back(px(iconSlotX(n, i)));
        off1.push_back(px(iconSlotX(n, i) - kScreenWidth));
      }
    l.animation(kIconSlideOn[n - 1], tracks, {{300, on0}, {0, on1}});
    l.animation(kIconSlideOff[n - 1], tracks, {{300, on1}, {0, off1}});
  }
}

void carousel(Layout& l) {
  l.mesh(kCarouselSelectMesh, kCarouselGroup, kTexSelect, kScopeScene, 1, 0, -20, 140, 32, 2 | 32);
  l.mesh(kCarouselSelectMesh + 1, kCarouselGroup, symbolTexture(Symbol::Tick), kScopeScene, 2, 0, -20, 24, 24, 2 | 32);
  l.mesh(kCarouselAreaMesh, kCarouselGroup, kTexCarArea, kScopeScene, 0, 0, -70, -1, 56, 2 | 32);
  l.mesh(kCarouselAreaMesh + 1, kCarouselGroup, kTexCentreFrame, kScopeCarouselTop, 1, 0, -70, 180, 52, 2 | 32);
  l.mesh(kCarouselAreaMesh + 2, kCarouselGroup, kTexGlow, kScopeScene, 3, 0, -20, 150, 40, 2 | 32, true, 0);
  move(l, kCarouselSlide, span(kCarouselSelectMesh, kCarouselAreaMesh + 2), QuadMesh::OFFSET_Y, 140, 0, 300);
  // The select button: shown at keyframe 0, hidden at 1.
  move(l, kCarouselSelect, {kCarouselSelectMesh, kCarouselSelectMesh + 1}, QuadMesh::ALPHA, kOne, 0, 150, true);
  l.animation(kCarouselFlash, {{kCarouselAreaMesh + 2, QuadMesh::ALPHA}}, {{60, {0}}, {240, {kOne}}, {0, {0}}});
}

void volume(Layout& l) {
  const int music = 243, sound = 281;
  l.mesh(361, kVolumeGroup, kTexVolumePanel, kScopeScene, 0, 240, 262, 320, 100);
  for (int row : {0, 1}) {
    const int first = row == 0 ? kVolumeMusicRow : kVolumeSoundRow, y = row == 0 ? music : sound;
    l.mesh(first, kVolumeGroup, kTexSliderRow, kScopeScene, 1, 240, y, 300, 34);
    l.mesh(first + 1, kVolumeGroup, symbolTexture(Symbol::Speaker), kScopeScene, 2, 372, y, 24, 24);
    // The bar's left edge is the track's start, x 203.
    l.mesh(first + 2, kVolumeGroup, kTexSliderBar, kScopeVolumeBar, 2, 273, y, 140, 22, 0, false);
  }
  move(l, kVolumeSlide, span(361, kVolumeSoundBar), QuadMesh::OFFSET_X, -kScreenWidth, 0, 250);
}

void loading(Layout& l) {
  l.mesh(kLoadingBarMesh, kLoadingGroup, kTexLoadingFill, kScopeLoadingBar, 0, 240, 290, 230, 16);
  l.mesh(kLoadingFrameMesh, kLoadingGroup, kTexLoadingFrame, kScopeLoadingFrame, 1, 240, 290, 240, 28);
  // The tip pictures, left of the tip text; the loading screen fades them.
  for (int m = kLoadingTipFirst; m <= kLoadingTipLast; ++m)
    l.mesh(m, kLoadingGroup, kTexTip0 + (m - kLoadingTipFirst), kScopeScene, 1, 120, 150, 192, 96, 0, true, 0);
}

// The menu's own quads and their animations.
void menuArt(Layout& l) {
  for (const menuart::Quad& q : menuart::quads())
    l.mesh(q.mesh, q.group, q.texture, q.scope, q.layer, q.x, q.y, q.w, q.h, 0, q.visible, q.alpha);
  for (menuart::Anim& a : menuart::animations()) l.animation(a.id, std::move(a.tracks), std::move(a.keyframes));
}

// The race's HUD quads and their animations.
void raceHud(Layout& l) {
  for (const racehud::Quad& q : racehud::quads())
    l.mesh(q.mesh, q.group, q.texture, q.scope, q.layer, q.x, q.y, q.w, q.h, 0, q.visible, q.alpha);
  for (racehud::Anim& a : racehud::animations()) l.animation(a.id, std::move(a.tracks), std::move(a.keyframes));
}

bool quads(QuadFileWriter& w, Images& images) {
  w.setCompositingModes(2);
  buildTextures(w, images);
  Layout l;
  l.group(14, -1, true);
  l.group(15, -1, true);
  // The scenes' groups 0-13 are roots the scenes load themselves; 14
  // holds the widgets (47-56), and 47 the groups the pages share (16-24).
  for (int g = 0; g <= 13; ++g) l.group(g, -1, false);
  for (const racehud::Group& g : racehud::groups()) l.group(g.id, -1, g.visible);
  for (int g = 16; g <= 24; ++g) l.group(g, kSharedGroupsParent, false);
  for (int g = kSharedGroupsParent; g <= 56; ++g) l.group(g, 14, false);
  l.group(kSharedGroupsParent, 14, true);
  for (const menuart::Group& g : menuart::groups())
    l.group(g.id, g.parent == -2 ? kSharedGroupsParent : g.parent, g.visible);
  for (int g = 57; g <= 64; ++g) l.group(g, kIconMenuGroup, g >= 58 && g <= 63);
  l.group(65, kIconHighlightGroup, false);
  l.group(66, kIconHighlightGroup, false);
  l.group(kWindowYesGroup, kWindowGroup, false);
  l.group(kWindowNoGroup, kWindowGroup, false);
  l.group(kTitleEmptyGroup, kTitleGroup, false);
  l.group(kTitleOnlyGroup, kTitleGroup, false);
  l.group(kLoadingGroup, 15, false);
  l.group(kWindowGroup, 14, true);

  for (int m = racehud::kLastQuad + 1; m <= 79; ++m) l.filler(m, 13);
  for (int m = 88; m <= 91; ++m) l.filler(m, 18);
  for (int m = 108; m <= 124; ++m) l.filler(m, 23);
  for (int m = 149; m <= 162; ++m) l.filler(m, 52);
  for (int m = 192; m <= 207; ++m) l.filler(m, 11);
  for (int m = 372; m <= 376; ++m) l.filler(m, 53);
  softKeys(l);
  titleBar(l);
  window(l);
  iconMenu(l);
  carousel(l);
  volume(l);
  loading(l);
  menuArt(l);
  raceHud(l);
  return l.write(w);
}

}  // namespace

bool writeOverlay(const Bundle& bundle) {
  QuadFileWriter w;
  Images images;
  if (!quads(w, images)) return false;
  for (const Picture& p : images)
    if (!bundle.writeResource(QuadEffectManager::QUAD_TEXTURE[p.table], p.art.m3gImage())) return false;
  return bundle.writeResource(QuadEffectManager::QUADS_RESOURCE, w.toByteArray());
}

}  // namespace demodata
