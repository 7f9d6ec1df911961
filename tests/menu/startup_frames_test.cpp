// Headless frames of a cold start: the logo page shows image 328 in the
// middle of black, the intro its backdrop, then the title once its
// animation has passed keyframe 2, flashes over the title while they play,
// and the loading bar filling after them.
#include <gtest/gtest.h>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/FlashingEffects.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/GLTestContext.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

struct Rgb {
  int r, g, b;
};
Rgb rgb(unsigned int p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }
bool black(unsigned int p) {
  const Rgb c = rgb(p);
  return c.r < 12 && c.g < 12 && c.b < 12;
}
// The title's letters: a warm near-white.
bool ink(unsigned int p) {
  const Rgb c = rgb(p);
  return c.r > 200 && c.g > 190 && c.b > 150 && c.r >= c.b;
}
int count(const platform::gl::Frame& f, int x0, int y0, int x1, int y1, bool (*pred)(unsigned int)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(f.pixel(x, y)) ? 1 : 0;
  return n;
}

class StartupFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    SceneMenu::m_startupStatesDone = 4;
    ASSERT_TRUE(h.launch(-1, [](AppEngine* e) {
      e->rmsSetGameExists(true);
      e->career.firstRunCounter = 1;
      e->career.activeCar = 2;
    }));
  }
  void TearDown() override { SceneMenu::m_startupStatesDone = 0; }
  MenuHarness h;
};

TEST_F(StartupFrames, TheLogoPageShowsItsImageInTheMiddleOfBlack) {
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 1 && h.phase() == 1; }, 200));
  const platform::gl::Frame f = h.game.lastFrame();
  ASSERT_EQ(f.width, 480);
  // The picture (256 x 96) is centred; around it black.
  const int drawn = 256 * 96 - count(f, 112, 112, 368, 208, black);
  EXPECT_GT(drawn, 256 * 96 / 4);
  EXPECT_EQ(count(f, 0, 0, 480, 100, black), 480 * 100);
  EXPECT_EQ(count(f, 0, 220, 480, 320, black), 480 * 100);
}

TEST_F(StartupFrames, TheIntroShowsTheTitleAfterKeyframeTwoWithFlashesAndTheLoadingBar) {
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 2; }, 200));
  AppEngine* e = h.engine();
  SceneMenu* m = h.menu();
  QuadEffectManager& q = e->quadEffectManager;
  // Early: the backdrop alone, no title.
  ASSERT_TRUE(h.runUntil([&] { return e->quadAnimKeyframe(0) == 1; }, 100));
  h.frame();
  ASSERT_FALSE(q.getGroupVisible(16));
  platform::gl::Frame f = h.game.lastFrame();
  // (A flash may already cross the area.)
  EXPECT_LT(count(f, 60, 60, 420, 180, ink), 100);
  EXPECT_GT(480 * 40 - count(f, 0, 280, 480, 320, black), 480 * 40 / 2) << "the skyline";

  // Past keyframe 2 with the title in, a flash at its brightest: the title's
  // letters show and the flash is white where it was put.
  bool flashSeen = false;
  for (int i = 0; i < 200 && !flashSeen && m->flashingEffects && m->flashingEffects->active; ++i) {
    h.frame();
    if (e->quadAnimKeyframe(0) < 3) continue;
    for (int slot = 0; slot < FlashingEffects::SLOTS; ++slot) {
      const int mesh = FlashingEffects::MESH_IDS[slot];
      if (!e->isQuadAnimPlaying(FlashingEffects::ANIMATION_IDS[slot]) || q.getMesh(mesh)->alpha < 3 << 14) continue;
      f = h.game.lastFrame();
      const Rgb c = rgb(f.pixel(q.getMeshX(mesh), q.getMeshY(mesh)));
      EXPECT_GT(c.r + c.g + c.b, 3 * 200) << q.getMeshX(mesh) << " " << q.getMeshY(mesh);
      // Inside the title's area.
      EXPECT_GE(q.getMeshX(mesh), q.getMeshLeft(0));
      EXPECT_LE(q.getMeshX(mesh), q.getMeshRight(0));
      EXPECT_GE(q.getMeshY(mesh), q.getMeshTop(0));
      EXPECT_LE(q.getMeshY(mesh), q.getMeshBottom(0));
      flashSeen = true;
      break;
    }
  }
  EXPECT_TRUE(flashSeen);
  ASSERT_TRUE(q.getGroupVisible(16));
  EXPECT_GT(count(f, 60, 60, 420, 180, ink), 500);

  // The loading bar: empty while the flashes run, then filling from the
  // left as the menu loads.
  const int barY = q.getMeshY(5), barLeft = q.getMeshLeft(4);
  auto orange = [&](const platform::gl::Frame& frame, int x) {
    const Rgb c = rgb(frame.pixel(x, barY));
    return c.r > 200 && c.g > 90 && c.g < 230 && c.b < 140;
  };
  ASSERT_TRUE(h.runUntil([&] { return m->loadingProgress.load() >= 50; }, 400));
  h.frame();
  f = h.game.lastFrame();
  EXPECT_TRUE(orange(f, barLeft + 20));
  ASSERT_TRUE(h.runUntil([&] { return m->loadingProgress.load() >= 100 || h.state() != 2; }, 400));
  if (h.state() == 2) {
    h.frame();
    EXPECT_TRUE(orange(h.game.lastFrame(), barLeft + 200));
  }
}

}  // namespace
