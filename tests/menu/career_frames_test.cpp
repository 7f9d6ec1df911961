// Headless frames of the career map and the event select: the map with the
// open sector's district lit, its events' start points and the next event's
// ring, the closed sectors under their haze; the event select with the
// sector's window backing, its markers where the data puts them and the
// current event's icon.
#include <gtest/gtest.h>

#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/GLTestContext.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

struct Rgb {
  int r, g, b;
};
Rgb rgb(unsigned int p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }
// The markers' orange (240, 140, 30).
bool orange(unsigned int p) {
  const Rgb c = rgb(p);
  return c.r > 200 && c.g > 100 && c.g < 190 && c.b < 90;
}
bool dark(unsigned int p) {
  const Rgb c = rgb(p);
  return c.r < 50 && c.g < 50 && c.b < 60;
}

class CareerFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    ASSERT_TRUE(h.launchToMainMenu([](AppEngine* e) {
      // Event 3 is the next: no message waits on the map.
      for (int k = 0; k < 3; ++k) e->career.clearedStatus[0][k] = 1;
    }));
    m = h.menu();
    e = h.engine();
  }
  void go(int s) {
    m->stateTransitionOut(static_cast<signed char>(s));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == s && h.phase() == 1; }, 600));
    h.frames(20);
  }
  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(CareerFrames, TheMapLightsTheOpenSectorAndMarksItsEvents) {
  go(34);
  QuadEffectManager& q = e->quadEffectManager;
  const platform::gl::Frame f = h.game.lastFrame();
  ASSERT_EQ(f.width, 480);
  const Sector* s0 = e->getSector(0);
  // Event 3 is the next one: its start point is orange; event 0, cleared,
  // is green.
  const int next = s0->events[3].eventQuads[0], cleared = s0->events[0].eventQuads[0];
  EXPECT_TRUE(orange(f.pixel(q.getMeshX(next), q.getMeshY(next))));
  EXPECT_FALSE(orange(f.pixel(q.getMeshX(cleared), q.getMeshY(cleared))));
  const Rgb done = rgb(f.pixel(q.getMeshX(cleared), q.getMeshY(cleared)));
  EXPECT_GT(done.g, done.r + 40) << "green";
  // The next event's ring is shown at the sector's centre.
  EXPECT_TRUE(q.getMeshVisible(167));
  // Sector 1 lies under its haze: dark around the padlock.
  const Sector* s1 = e->getSector(1);
  EXPECT_TRUE(dark(f.pixel(s1->mapX + 8, s1->mapY + 8)));
  // The open sector is lit, the closed ones are not.
  auto litIn = [&](const Sector* s) {
    int lit = 0;
    for (int y = s->mapY + 4; y < s->mapY + s->mapHeight - 4; y += 3)
      for (int x = s->mapX + 4; x < s->mapX + s->mapWidth - 4; x += 3) lit += dark(f.pixel(x, y)) ? 0 : 1;
    return lit;
  };
  EXPECT_GT(litIn(s0), 3 * litIn(s1));
  EXPECT_GT(litIn(s0), ((s0->mapWidth - 8) / 3) * ((s0->mapHeight - 8) / 3) / 2);
}

TEST_F(CareerFrames, TheEventSelectShowsTheWindowTheMarkersAndTheCurrentIcon) {
  go(34);
  e->setCurrentRaceSectorIndex(0);
  m->processMenuSelect();
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 35 && h.phase() == 1; }, 600));
  h.frames(20);
  QuadEffectManager& q = e->quadEffectManager;
  const platform::gl::Frame f = h.game.lastFrame();
  const Sector* s0 = e->getSector(0);
  const int current = e->getCurrentRaceEventIndex();
  ASSERT_EQ(current, 3);
  // Sector 0's window backing on the left, blue under the text.
  const Rgb backing = rgb(f.pixel(8, 180));
  EXPECT_GT(backing.b, backing.r + 20);
  // An unlocked marker other than the current one: orange; the current
  // one shows its flag icon over an orange disc; a locked one grey.
  for (int j = 0; j < s0->events.length; ++j) {
    SCOPED_TRACE(j);
    const Event& ev = s0->events[j];
    EXPECT_EQ(q.getMeshVisible(ev.eventQuads[2]), j != current);
    EXPECT_EQ(q.getMeshVisible(ev.eventQuads[3]), j == current);
    const int marker = j == current ? ev.eventQuads[3] : ev.eventQuads[2];
    const int x = q.getMeshX(marker), y = q.getMeshY(marker);
    if (j == current) {
      // The flag icon on its orange disc, below the flag.
      EXPECT_TRUE(orange(f.pixel(x, y + 11)));
    } else if (!e->isEventUnlocked(0, j)) {
      // The padlock's grey disc, below the padlock.
      const Rgb c = rgb(f.pixel(x, y + 7));
      EXPECT_LT(std::abs(c.r - c.b), 30) << "grey";
    } else if (e->getEventClearedStatus(0, j)) {
      const Rgb c = rgb(f.pixel(x, y));
      EXPECT_GT(c.g, c.r + 40) << "green";
    } else {
      EXPECT_TRUE(orange(f.pixel(x, y)));
    }
  }
  // The ring around the current event.
  EXPECT_TRUE(q.getGroupVisible(s0->mapQuads[5]));
  EXPECT_EQ(q.getMeshX(402), q.getMeshX(s0->events[current].eventQuads[2]));
}

}  // namespace
