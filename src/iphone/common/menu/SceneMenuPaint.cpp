// The paint job (state 29): three vertical sliders (hue, saturation, value)
// over colour bars mix the car's new colour, shown on the garage car at once.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/QuadEffects.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace {

// Mixes the colour from the handles' screen positions, which are the only store of hue, saturation
// and value while the page is open. A drag moves one handle, then all three are read back,
// converted to RGB, put in tunerValue and given to the car and its reflection. On entry the path
// runs the other way, from the career's colour to the handles. The bars are raw meshes, built once
// and hidden between visits, and are placed while the page animates in or out. Tracks, handles,
// labels and bars go together by index.
constexpr int kTracks[3] = {303, 305, 307};
constexpr int kPaintGroup = 24;
constexpr int kTunerMoneyMesh = 292;
constexpr int kTunerCostGroup = 48;
constexpr int kTitleGroup = 55;
constexpr int kBarLayer = 3;
constexpr int kBarScope = 1;
constexpr int kBarWidth = 10;
constexpr int kAnchorCentre = 18;
constexpr int kSoundUp = 30;
constexpr int kSoundDown = 29;
constexpr int kLabels[3] = {215, 216, 217};
constexpr int kLabelAnchor = 10;
constexpr int kFont = 1;
constexpr int kMinus90 = -90 << 16;
constexpr int kOne = 1 << 16;

// Seven vertex pairs from x = -3 to 3; the scale of 1/6 in makeBar's call brings them to -0.5 to
// 0.5, the width of one unit.
const short kHuePositions[14 * 3] = {-3, 3, 0, -3, -3, 0, -2, 3, 0, -2, -3, 0, -1, 3, 0, -1, -3, 0, 0,  3, 0,
                                     0,  -3, 0, 1, 3, 0, 1, -3, 0, 2,  3, 0, 2,  -3, 0, 3, 3, 0, 3, -3, 0};
// Red, yellow, green, cyan, blue, magenta, red; each pair of vertices alike.
const unsigned char kHueColours[7][3] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},  {0, 255, 255},
                                         {0, 0, 255},   {255, 0, 255}, {255, 0, 0}};
// Vertices 0 and 2 are the white end; 1 and 3 are the end that applyCarColorToSaturationBar
// recolours.
const unsigned char kSatColours[4][4] = {{255, 255, 255, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}};
const unsigned char kValColours[4][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};

m3g::VertexArray* colours(const unsigned char* rgba, int count) {
  // Room for 14 RGBA vertices, so count must not exceed 14. The casts keep the bits: 255 is stored
  // as -1, and M3G reads colour bytes as unsigned.
  signed char bytes[14 * 4];
  for (int i = 0; i < count * 4; ++i) bytes[i] = static_cast<signed char>(rgba[i]);
  m3g::VertexArray* a = new m3g::VertexArray(count, 4, m3g::VertexArray::BYTE);
  a->set(0, count, bytes);
  return a;
}

}  // namespace

// ---- Colour conversions ----

void SceneMenu::convertHSVtoRGB(int out[3], int h, int s, int v) {
  // Without saturation the hue has no effect: v = 50 gives 127 in all three channels.
  if (s == 0) {
    out[0] = out[1] = out[2] = (v * 255) / 100;
    return;
  }
  // The hue handle at the bottom reads 360, which must be red like 0. Without this, i would be 6,
  // clamped to 5, and full colour would come out magenta.
  if (h >= 360) h = 0;
  // i is the sixth of the colour circle and f the degrees into it. For h = 30, s = 100, v = 100: i
  // = 0, f = 30, p = 0, t = 127, w = 255, so the result is (255, 127, 0).
  const int i = h / 60, f = h - 60 * i;
  const int p = (v * (100 - s) * 255) / 10000;
  const int q = (v * (6000 - f * s) * 255) / 600000;
  const int t = (v * (6000 - (60 - f) * s) * 255) / 600000;
  const int w = (v * 255) / 100;
  const int table[6][3] = {{w, t, p}, {q, w, p}, {p, w, t}, {p, q, w}, {t, p, w}, {w, p, q}};
  // Keeps the table index within 0 to 5 for a hue out of range.
  const int k = i < 0 ? 0 : i > 5 ? 5 : i;
  out[0] = table[k][0];
  out[1] = table[k][1];
  out[2] = table[k][2];
}

void SceneMenu::convertRGBtoHSV(int out[3], int r, int g, int b) {
  const int mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b)), d = mx - mn;
  // Grey has no hue, and this branch also keeps d = 0 out of the division below.
  if (d == 0) {
    out[0] = 0;
    out[1] = 0;
  } else {
    // The hue times d. The offsets are multiples of d that keep it positive and vanish in the %
    // 360: 92160 leaves 0, 30720 leaves 120 and 61440 leaves 240. Pure blue gives 61440 * 255 /
    // 255, so hue 240.
    int a;
    if (mx == r)
      a = 60 * (g - b) + (g < b ? 92160 * d : 0);
    else if (mx == g)
      a = 60 * (b - r) + 30720 * d;
    else
      a = 60 * (r - g) + 61440 * d;
    out[0] = (a / d) % 360;
    // mx is above zero here, since the channels are not negative and differ. For (200, 50, 50)
    // this gives 100 - 25 = 75.
    out[1] = 100 - (mn * 100) / mx;
  }
  out[2] = (mx * 100) / 255;
}

// ---- Sliders ----

void SceneMenu::paintJobSliderRange(int* top, int* bottom) {
  QuadEffectManager& quads = engine->quadEffectManager;
  // The handle's centre stops half a handle short of each end. A track from 100 to 300 with a
  // handle of 40 gives 120 to 280. The first track and handle stand for all three, so the three
  // must match in height and place.
  const int half = quads.getMeshHeight(PAINT_JOB_SLIDER_IDS[0]) / 2;
  *top = quads.getMeshTop(kTracks[0]) + half;
  *bottom = quads.getMeshBottom(kTracks[0]) - half;
}

void SceneMenu::paintJobSlidersHSV(int hsv[3]) {
  int top, bottom;
  paintJobSliderRange(&top, &bottom);
  const int travel = bottom - top;
  int p[3];
  for (int i = 0; i < 3; ++i) {
    // A track no longer than its handle reads as handles at the top.
    p[i] = travel > 0 ? engine->quadEffectManager.getMeshY(PAINT_JOB_SLIDER_IDS[i]) - top : 0;
    // Clamped to the travel, so that hue stays within 0 to 360 and the other two within 0 to 100.
    if (p[i] < 0) p[i] = 0;
    if (travel > 0 && p[i] > travel) p[i] = travel;
  }
  // Avoids a division by zero; with no travel the result is 0, 0, 100, which is white.
  const int l = travel > 0 ? travel : 1;
  hsv[0] = (p[0] * 360) / l;
  hsv[1] = (p[1] * 100) / l;
  // Value runs upside down, full at the top. With a travel of 160 and each handle 40 down, the
  // three read 90, 25 and 75.
  hsv[2] = 100 - (p[2] * 100) / l;
}

void SceneMenu::applyCarColorToLastTunershopValue() {
  int hsv[3], rgb[3];
  paintJobSlidersHSV(hsv);
  convertHSVtoRGB(rgb, hsv[0], hsv[1], hsv[2]);
  // Packed as opaque ARGB: (255, 127, 0) becomes 0xFFFF7F00.
  tunerValue = static_cast<int>(0xFF000000u | static_cast<unsigned>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
}

void SceneMenu::applyCarColorToSaturationBar() {
  if (paintJobBars.length < 2 || !paintJobBars[1]) return;
  int hsv[3], rgb[3];
  paintJobSlidersHSV(hsv);
  // Full saturation and value, so the bar's far end shows the pure hue wherever the other two
  // handles are.
  convertHSVtoRGB(rgb, hsv[0], 100, 100);
  m3g::VertexArray* c = paintJobBars[1]->getVertexBuffer()->getColors();
  if (!c) return;
  const signed char rgba[4] = {static_cast<signed char>(rgb[0]), static_cast<signed char>(rgb[1]),
                               static_cast<signed char>(rgb[2]), static_cast<signed char>(255)};
  c->set(1, 1, rgba);
  c->set(3, 1, rgba);
}

void SceneMenu::applyPaintJobSlidersToCarColor() {
  // Must come first: the models below take their colour from tunerValue.
  applyCarColorToLastTunershopValue();
  for (CarModel* model : {garage.carModel, garage.reflectionModel})
    if (model) model->setCarColor(tunerValue);
  applyCarColorToSaturationBar();
}

void SceneMenu::applyCarColorToPaintJobSliders() {
  const int active = engine->rmsGetActiveCarIndex();
  // With no valid active car the colour is 0, black, which puts the value handle at the bottom and
  // the other two at the top.
  const int c = active >= 0 && active < engine->career.carColor.length ? engine->career.carColor[active] : 0;
  int hsv[3];
  convertRGBtoHSV(hsv, (c >> 16) & 255, (c >> 8) & 255, c & 255);
  applyCarColorToSaturationBar();
  int top, bottom;
  paintJobSliderRange(&top, &bottom);
  const int travel = bottom - top > 0 ? bottom - top : 0;
  // The inverse of paintJobSlidersHSV, but both round down: with a travel of 160, hue 240 lands at
  // 106 and reads back as 238.
  const int p[3] = {(travel * hsv[0]) / 360, (travel * hsv[1]) / 100, ((100 - hsv[2]) * travel) / 100};
  QuadEffectManager& quads = engine->quadEffectManager;
  for (int i = 0; i < 3; ++i)
    quads.setMeshPosition(PAINT_JOB_SLIDER_IDS[i], quads.getMeshX(PAINT_JOB_SLIDER_IDS[i]) << 16, (top + p[i]) << 16,
                          kAnchorCentre);
  // The bar takes its hue from the handles, so it is coloured once they are in place.
  applyCarColorToSaturationBar();
}

// ---- The page ----

static m3g::Mesh* makeBar(m3g::VertexArray* positions, float scale, m3g::VertexArray* colours,
                          m3g::IndexBuffer* indices, m3g::Appearance* appearance) {
  m3g::VertexBuffer* vb = new m3g::VertexBuffer();
  vb->setPositions(positions, scale, static_cast<const float*>(nullptr));
  vb->setColors(colours);
  m3g::Mesh* mesh = new m3g::Mesh(vb, indices, appearance);
  mesh->setScope(kBarScope);
  return mesh;
}

void SceneMenu::initCareerTunerShopPaintJob() {
  initCareerTunerShopUpgradeCommon();
  cameraRotate(false, 16384, 6553, 65536);
  QuadEffectManager& quads = engine->quadEffectManager;
  // If the shared quad data is not there, the array stays empty, the loops over the bars do
  // nothing, and the next visit tries again.
  if (paintJobBars.length == 0 && quads.quadPositions && quads.quadIndices) {
    m3g::Appearance* appearance = new m3g::Appearance();
    appearance->setLayer(kBarLayer);
    if (quads.compositingModes.length > 0) appearance->setCompositingMode(quads.compositingModes[0]);
    if (quads.polygonMode) appearance->setPolygonMode(quads.polygonMode);
    m3g::VertexArray* huePositions = new m3g::VertexArray(14, 3, m3g::VertexArray::SHORT);
    huePositions->set(0, 14, kHuePositions);
    unsigned char hue[14 * 4];
    for (int i = 0; i < 14; ++i) {
      // i / 2 gives both vertices of a pair one colour: 2 and 3 are both yellow.
      for (int k = 0; k < 3; ++k) hue[i * 4 + k] = kHueColours[i / 2][k];
      hue[i * 4 + 3] = 255;
    }
    midp::array<int> strip(1);
    // One strip of 14 vertices, which makes the six colour steps.
    strip[0] = 14;
    m3g::IndexBuffer* hueStrip = new m3g::TriangleStripArray(0, strip);
    paintJobBars = midp::array<m3g::Mesh*>(3);
    m3g::Mesh* bars[3] = {
        makeBar(huePositions, 1.0f / 6.0f, colours(hue, 14), hueStrip, appearance),
        makeBar(quads.quadPositions, 0.5f, colours(&kSatColours[0][0], 4), quads.quadIndices, appearance),
        makeBar(quads.quadPositions, 0.5f, colours(&kValColours[0][0], 4), quads.quadIndices, appearance)};
    for (int i = 0; i < 3; ++i) {
      midp::setRef(paintJobBars[i], bars[i]);
      quads.addRawChild(bars[i]);
    }
  }
  for (int i = 0; i < paintJobBars.length; ++i) {
    if (!paintJobBars[i]) continue;
    // Needed on every visit, because leaving the page turns the bars off.
    paintJobBars[i]->setRenderingEnable(true);
    QuadEffects::setupQuadRegion(paintJobBars[i], -5 << 16, -5 << 16, kOne, kOne, kOne, kOne, kAnchorCentre);
  }
  // Coming from state 24 keeps the handles and tunerValue as they were; any other entry starts
  // from the career's colour. The handles must be set first, since tunerValue is read from them.
  if (prevState != 24) {
    applyCarColorToPaintJobSliders();
    applyCarColorToLastTunershopValue();
  }
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  quads.setGroupVisible(kPaintGroup, true);
  quads.playAnim(PAINT_PAGE_ANIM, 2);
}

void SceneMenu::updateTunerShopPaintJob(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(CAR_PAGE_ANIM, dt);
  if (phase == 0 || phase == 2) {
    quads.updateAnim(PAINT_PAGE_ANIM, dt);
    // The bars are not part of the page animation, so they are moved after it by hand. This runs
    // before the phase test below, so the call that ends phase 0 still puts them at their resting
    // place.
    const int ty = quads.getMeshY(kTracks[0]);
    // Track less handle, the distance a handle's centre can travel, so each colour lines up with
    // the handle position that picks it.
    const int length = quads.getMeshHeight(kTracks[0]) - quads.getMeshHeight(PAINT_JOB_SLIDER_IDS[0]);
    for (int i = 0; i < paintJobBars.length && i < 3; ++i) {
      if (!paintJobBars[i]) continue;
      // Turned a quarter so that the bar's x axis runs down the screen, its first vertices at the
      // top.
      paintJobBars[i]->setOrientationx(kMinus90, 0, 0, kOne);
      // Screen y grows downwards and scene y upwards, hence the minus sign.
      paintJobBars[i]->setTranslationx(quads.getMeshX(PAINT_JOB_SLIDER_IDS[i]) << 16, -ty << 16, 0);
      paintJobBars[i]->setScalex(length << 16, kBarWidth << 16, 0);
    }
  }
  if (phase == 0) {
    if (!engine->isQuadAnimPlaying(PAINT_PAGE_ANIM)) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 2 && !engine->isQuadAnimPlaying(CAR_PAGE_ANIM) && !engine->isQuadAnimPlaying(PAINT_PAGE_ANIM) &&
             !quads.getGroupVisible(kTitleGroup)) {
    quads.setMeshVisible(kTunerMoneyMesh, false);
    quads.setGroupVisible(kTunerCostGroup, false);
    quads.setGroupVisible(kPaintGroup, false);
    for (int i = 0; i < paintJobBars.length; ++i)
      if (paintJobBars[i]) paintJobBars[i]->setRenderingEnable(false);
    stateTransitionIn();
    // Leaves at once, so the car is not updated after the state change.
    return;
  }
  if (garage.loaded) updateCarSelect(dt);
}

void SceneMenu::processPointerDragPaintJob(int, int y) {
  // Any other index means no handle is held.
  if (paintJobSlider < 0 || paintJobSlider > 2) return;
  QuadEffectManager& quads = engine->quadEffectManager;
  const int handle = PAINT_JOB_SLIDER_IDS[paintJobSlider];
  int top, bottom;
  paintJobSliderRange(&top, &bottom);
  int next = y;
  if (next > bottom) next = bottom;
  if (next < top) next = top;
  // Read before the move: it tells the sound whether the handle went up or down, and a handle that
  // stays put makes none.
  const int before = quads.getMeshY(handle);
  quads.setMeshPosition(handle, quads.getMeshX(handle) << 16, next << 16, kAnchorCentre);
  if (next != before && engine->mediaManager)
    engine->mediaManager->playMedia(SOUND_GROUP, next < before ? kSoundUp : kSoundDown, 100);
  applyPaintJobSlidersToCarColor();
}

void SceneMenu::renderCareerTunerShopPaintJob(midp::Graphics* g) {
  renderCarWindow(g);
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.render(g);
  renderCareerTunerShopVisualsCommon(g, 1, 0);
  // All three labels share the first track's bottom edge.
  const int y = quads.getMeshBottom(kTracks[0]);
  for (int i = 0; i < 3; ++i) engine->drawString(g, kLabels[i], kFont, quads.getMeshX(kTracks[i]), y, kLabelAnchor);
}
