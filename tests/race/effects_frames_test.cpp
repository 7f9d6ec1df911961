// The race's effect models on screen: the helicopter and the rain in the
// tutorial's fly-by, the helicopter's pass in a pursuit, the boost's jets
// and big flame and the slipstream's streaks and burst. Each frame is drawn
// again, without updating, with the model hidden: the model must be hung
// where the race draws it and must draw something of its own look.
// EFFECT_FRAMES_DIR=FOLDER keeps the frames as PNG files.
#include <cstdlib>
#include <string>

#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Node.h"
#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb at(const platform::gl::Frame& f, int x, int y) {
  const uint32_t p = f.pixel(x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// What showing a model changed: pixels that differ by more than a little,
// those that got lighter, and those of a look the caller tells.
struct Change {
  int changed = 0, lighter = 0, look = 0;
};

template <class Look>
Change compare(const platform::gl::Frame& on, const platform::gl::Frame& off, Look look) {
  Change c;
  for (int y = 0; y < on.height; ++y)
    for (int x = 0; x < on.width; ++x) {
      const Rgb p = at(on, x, y), q = at(off, x, y);
      const int d = (p.r - q.r) + (p.g - q.g) + (p.b - q.b);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 40) continue;
      ++c.changed;
      c.lighter += d > 0;
      c.look += look(p, q);
    }
  return c;
}

// The frame drawn again as it stands, without an update.
platform::gl::Frame redraw(RaceHarness& h) {
  AppEngine* e = h.game.engine();
  e->repaint();
  e->serviceRepaints();
  return h.game.lastFrame();
}

// The current frame with `node` shown, and again with it hidden; its shown
// state is put back.
template <class Look>
Change showing(RaceHarness& h, m3g::Node* node, const char* name, Look look) {
  const bool was = node->isRenderingEnabled();
  node->setRenderingEnable(true);
  const platform::gl::Frame on = redraw(h);
  if (const char* dir = std::getenv("EFFECT_FRAMES_DIR")) h.writePng(std::string(dir) + "/" + name + ".png");
  node->setRenderingEnable(false);
  const platform::gl::Frame off = redraw(h);
  node->setRenderingEnable(was);
  return compare(on, off, look);
}

bool anything(const Rgb&, const Rgb&) { return true; }

// The helicopter's police blue.
bool policeBlue(const Rgb& p, const Rgb&) { return p.b > p.r + 40 && p.b > p.g + 20 && p.r < 90; }

// Additive effects of a hue: warm where a flame burns, the gain bluish
// where the slipstream blows.
bool warm(const Rgb& p, const Rgb&) { return p.r > p.b + 40; }
bool blueGain(const Rgb& p, const Rgb& q) { return p.b - q.b >= p.r - q.r; }

// The pool's first car other than the player's.
TrackObject* otherCar(SceneGame* s) {
  for (int i = 0; i < s->trackObjects.length; ++i) {
    TrackObject* o = s->trackObjects[i];
    if (o && o != s->playerCar && o->isInitialised() && o->getFlags(1)) return o;
  }
  return nullptr;
}

}  // namespace

TEST(EffectFrames, TheTutorialFlyByShowsTheHelicopterAndTheRain) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, 9)); }));
  ASSERT_TRUE(h.runUntil(3, 400));
  SceneGame* s = h.race();
  ASSERT_EQ(s->cameraAnimClip, 40);
  ASSERT_NE(s->chopperNode, nullptr);
  ASSERT_NE(s->rainNode, nullptr);
  for (int i = 0; i < 6; ++i) h.frame();
  ASSERT_EQ(s->raceState, 3);
  // The shot shows both, their clips running.
  EXPECT_TRUE(s->chopperNode->isRenderingEnabled());
  EXPECT_TRUE(s->rainNode->isRenderingEnabled());
  EXPECT_TRUE(s->chopperAnim.isAnimating());
  EXPECT_TRUE(s->rainAnim.isAnimating());

  // Pale streaks all over the view, lighter than what they cover.
  const Change rain = showing(h, s->rainNode, "flyby_rain", anything);
  EXPECT_GT(rain.changed, 480 * 320 / 100);
  EXPECT_GT(rain.lighter, rain.changed * 3 / 4);
  const Change chopper = showing(h, s->chopperNode, "flyby_chopper", policeBlue);
  EXPECT_GT(chopper.changed, 300);
  EXPECT_GT(chopper.look, 100);

  // Racing hides both; the rain's clip has ended.
  ASSERT_TRUE(h.runUntil(4, 200));
  h.frame();
  EXPECT_FALSE(s->chopperNode->isRenderingEnabled());
  EXPECT_FALSE(s->rainNode->isRenderingEnabled());
}

TEST(EffectFrames, APursuitsHelicopterHoversAheadOfTheChaseCamera) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, 3)); }));
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
  SceneGame* s = h.race();
  ASSERT_NE(s->chopperNode, nullptr);
  EXPECT_FALSE(s->chopperNode->isRenderingEnabled());
  // The player nearly busted: the helicopter's cycle begins where the road
  // ahead is open.
  int frames = 0;
  while (!s->chopperAnimating && frames++ < 300) {
    s->bustedTimer = 3000;
    h.frame();
  }
  ASSERT_TRUE(s->chopperAnimating);
  EXPECT_TRUE(s->chopperNode->isRenderingEnabled());
  s->bustedTimer = 0;
  // Half way through its four-second pass it hovers ahead, over the road.
  while (s->chopperAnim.getAnimTime() < 2000 && s->chopperAnimating) h.frame();
  ASSERT_TRUE(s->chopperAnimating);
  const Change c = showing(h, s->chopperNode, "pursuit_chopper", policeBlue);
  EXPECT_GT(c.changed, 300);
  EXPECT_GT(c.look, 100);
  // At the end of its clip it goes.
  for (int i = 0; i < 80 && s->chopperAnimating; ++i) h.frame();
  EXPECT_FALSE(s->chopperAnimating);
  EXPECT_FALSE(s->chopperNode->isRenderingEnabled());
}

TEST(EffectFrames, TheBoostAndTheSlipstreamShowBehindAndAroundTheCar) {
  RaceHarness h;
  ASSERT_TRUE(h.launch());
  ASSERT_TRUE(h.runUntil(SceneGame::MAIN_STATE, 600));
  SceneGame* s = h.race();
  for (int i = 0; i < 20; ++i) h.frame();
  TrackObject* p = s->playerCar;
  ASSERT_NE(p, nullptr);

  // Boosting near top speed: both boost nodes are shown.
  s->nitroGauge = s->nitroCap();
  p->setBoosting(true);
  for (int i = 0; i < 60 && p->getSpeedFactor() <= 0xE666; ++i) {
    p->setSpeedF(p->getSpeedF() + (1 << 16));
    h.frame();
  }
  ASSERT_GT(p->getSpeedFactor(), 0xE666);
  h.frame();
  ASSERT_TRUE(p->isBoosting());
  ASSERT_TRUE(s->boostNodes[0]->isRenderingEnabled());
  ASSERT_TRUE(s->boostNodes[1]->isRenderingEnabled());
  for (int i = 0; i < 2; ++i) {
    const Change c = showing(h, s->boostNodes[i], i == 0 ? "boost_jets" : "boost_flame", warm);
    EXPECT_GT(c.changed, 150) << i;
    EXPECT_GT(c.lighter, c.changed * 9 / 10) << i;
    EXPECT_GT(c.look, c.changed / 2) << i;
  }
  p->setBoosting(false);
  h.frame();
  EXPECT_FALSE(s->boostNodes[0]->isRenderingEnabled());

  // Following a car: the streaks, then the slipstream boost's burst.
  TrackObject* ahead = otherCar(s);
  ASSERT_NE(ahead, nullptr);
  s->startSlipstreaming(ahead);
  ASSERT_TRUE(s->slipstreamNodes[0]->isRenderingEnabled());
  const Change streaks = showing(h, s->slipstreamNodes[0], "slipstream_streaks", blueGain);
  EXPECT_GT(streaks.changed, 100);
  EXPECT_GT(streaks.lighter, streaks.changed * 9 / 10);
  EXPECT_GT(streaks.look, streaks.changed / 2);
  s->slipstreamNodes[1]->setRenderingEnable(true);
  s->slipstreamAnims[1].startAnim(12, true, false);
  s->slipstreamAnims[1].updateAnim(400);
  const Change burst = showing(h, s->slipstreamNodes[1], "slipstream_burst", blueGain);
  EXPECT_GT(burst.changed, 150);
  EXPECT_GT(burst.look, burst.changed / 2);
  s->stopSlipstreaming();
  EXPECT_FALSE(s->slipstreamNodes[1]->isRenderingEnabled());
}
