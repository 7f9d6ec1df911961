// Lamps on the race view headless: oncoming traffic with its headlamps lit
// and a police car with its light bar flashing, found on the frame's pixels
// where the lamps project to and gone where they are off.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "iphone/common/engine/EventData.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

constexpr int ONE = 1 << 16;
// The light bar's node under a police car's chassis.
constexpr int kLightBarId = 9;

struct Rgb {
  int r, g, b;
};

Rgb at(const platform::gl::Frame& f, int x, int y) {
  const uint32_t p = f.pixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Where node n's origin falls on the last frame (false: behind the camera
// or off the screen). The view is drawn into the portrait framebuffer (320
// by 480) and shown turned a quarter.
bool screenOf(SceneGame* r, m3g::Node* n, int* x, int* y) {
  m3g::Transform t;
  if (!n || !r->raceWorld || !r->camera || !r->cameraTransform || !n->getTransformTo(r->raceWorld, &t)) return false;
  float v[4] = {0, 0, 0, 1};
  t.transform(v, 4);
  m3g::Transform view(r->cameraTransform);
  view.invert();
  view.transform(v, 4);
  m3g::Transform projection;
  r->camera->getProjection(&projection);
  projection.transform(v, 4);
  if (v[3] <= 0.0f) return false;
  const float px = (v[0] / v[3] + 1.0f) * 160.0f, py = (1.0f - v[1] / v[3]) * 240.0f;
  *x = static_cast<int>(py);
  *y = static_cast<int>(320.0f - px);
  return *x >= 0 && *x < 480 && *y >= 0 && *y < 320;
}

// Pixels of a square (side 2 * half) around (cx, cy) that are strongly red,
// strongly blue or lamp white.
enum Kind { RED, BLUE, LAMP };
int pixels(const platform::gl::Frame& f, int cx, int cy, int half, Kind kind) {
  int n = 0;
  for (int y = std::max(0, cy - half); y < std::min(f.height, cy + half); ++y)
    for (int x = std::max(0, cx - half); x < std::min(f.width, cx + half); ++x) {
      const Rgb c = at(f, x, y);
      if (kind == RED) n += c.r > 170 && c.g < 90 && c.b < 90;
      if (kind == BLUE) n += c.b > 170 && c.r < 90 && c.g < 130;
      if (kind == LAMP) n += c.r > 215 && c.g > 200 && c.b > 150;
    }
  return n;
}

m3g::Node* lightBar(TrackObject* o) {
  CarModel* m = o->getCarModel();
  m3g::Node* chassis = m ? m->getSlot(CarModel::SLOT_CHASSIS) : nullptr;
  return chassis ? dynamic_cast<m3g::Node*>(chassis->find(kLightBarId)) : nullptr;
}

struct Lamps {
  TrackObject* oncoming = nullptr;
  TrackObject* cop = nullptr;
};

// An oncoming car 0.5 to 1.5 ahead with both lamps lit and on screen, and
// the nearest police car within 1.5 whose bar is on screen (none: null
// members).
Lamps findLamps(SceneGame* r) {
  Lamps l;
  int x = 0, y = 0, copD = 0;
  for (int k = 0; k < r->trackObjects.length; ++k) {
    TrackObject* o = r->trackObjects[k];
    if (o == r->playerCar || !o->isInitialised() || !o->getCarModel()) continue;
    const int d = r->playerCar->getSplineDistanceTo(o);
    CarModel* m = o->getCarModel();
    m3g::Node* a = m->getSlot(CarModel::SLOT_HEAD_A);
    m3g::Node* b = m->getSlot(CarModel::SLOT_HEAD_B);
    if (o->getDirection() != 0 && d > ONE / 2 && d < 3 * ONE / 2 && a && b && a->isRenderingEnabled() &&
        b->isRenderingEnabled() && screenOf(r, a, &x, &y) && screenOf(r, b, &x, &y))
      l.oncoming = o;
    if (o->getObjectType() == TrackObject::TYPE_COP && std::abs(d) < 3 * ONE / 2 && (!l.cop || std::abs(d) < copD) &&
        screenOf(r, lightBar(o), &x, &y))
      l.cop = o, copD = std::abs(d);
  }
  return l;
}

}  // namespace

TEST(LightsFrames, OncomingHeadlampsAndAFlashingLightBar) {
  // The device held level, whatever tilt earlier tests left in the filter.
  if (midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer())
    for (int i = 0; i < 50; ++i) a->addReading(-1.0, 0.0, 0.0);
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) {
    ASSERT_TRUE(testsupport::pickEventOfType(e, eventdata::TYPE_COP_TAKEOUT));
    const Event* ev = e->getCurrentEvent();
    e->setNextRaceNumLaps(ev->laps);
    e->setCarNowRacingParameters();
    e->loadTrack(ev->track);
  }));
  const char* dir = std::getenv("RACE_FRAMES_DIR");
  const std::string folder = dir ? dir : h.game.documentsFolder();
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
  // Racing on until an oncoming car and a police car are close in view.
  // Traffic going the player's way shows no headlamps.
  Lamps l;
  bool sameWayLit = false;
  for (int i = 0; i < 1500 && !(l.oncoming && l.cop); ++i) {
    h.frame();
    ASSERT_NE(h.race(), nullptr);
    ASSERT_EQ(h.race()->raceState, SceneGame::MAIN_STATE);
    l = findLamps(h.race());
    for (int k = 0; k < h.race()->trackObjects.length; ++k) {
      TrackObject* o = h.race()->trackObjects[k];
      m3g::Node* lamp = o->isInitialised() && o->getCarModel() ? o->getCarModel()->getSlot(CarModel::SLOT_HEAD_A) : nullptr;
      if (lamp && o->getObjectType() == TrackObject::TYPE_CIVILIAN && o->getDirection() == 0)
        sameWayLit = sameWayLit || lamp->isRenderingEnabled();
    }
  }
  ASSERT_TRUE(l.oncoming && l.cop) << "no oncoming car beside a police car in view";
  EXPECT_FALSE(sameWayLit);
  SceneGame* r = h.race();
  EXPECT_TRUE(h.writePng(folder + "/race_lamps.png"));

  // The headlamps: lamp white where each projects, gone when they are off.
  CarModel* m = l.oncoming->getCarModel();
  int ax = 0, ay = 0, bx = 0, by = 0;
  ASSERT_TRUE(screenOf(r, m->getSlot(CarModel::SLOT_HEAD_A), &ax, &ay));
  ASSERT_TRUE(screenOf(r, m->getSlot(CarModel::SLOT_HEAD_B), &bx, &by));
  const platform::gl::Frame lit = h.game.lastFrame();
  m->setVisibilityHeadlights(false);
  h.game.frame(0);  // the same moment drawn again
  const platform::gl::Frame dark = h.game.lastFrame();
  EXPECT_TRUE(h.writePng(folder + "/race_lamps_off.png"));
  const int litA = pixels(lit, ax, ay, 4, LAMP), litB = pixels(lit, bx, by, 4, LAMP);
  const int darkA = pixels(dark, ax, ay, 4, LAMP), darkB = pixels(dark, bx, by, 4, LAMP);
  EXPECT_GT(litA, darkA);
  EXPECT_GT(litB, darkB);
  EXPECT_GE(litA + litB, 12);
  EXPECT_LE(2 * (darkA + darkB), litA + litB);
  m->setVisibilityHeadlights(true);

  // The bar: red and blue in turn where it projects, each gone while the
  // other half shows.
  int redOnly = 0, blueOnly = 0;
  for (int i = 0; i < 30; ++i) {
    h.frame();
    int x = 0, y = 0;
    if (!screenOf(h.race(), lightBar(l.cop), &x, &y)) continue;
    const platform::gl::Frame f = h.game.lastFrame();
    const int red = pixels(f, x, y, 10, RED), blue = pixels(f, x, y, 10, BLUE);
    redOnly += red >= 4 && blue == 0;
    blueOnly += blue >= 4 && red == 0;
  }
  EXPECT_GT(redOnly, 0);
  EXPECT_GT(blueOnly, 0);
}
