// A headless frame of the paint job with the generated overlay: the three
// colour bars run along their tracks (every hue on the hue bar, light to
// dark on the value bar), the handles sit on them, and the money and cost
// backings show above and below the car.
#include <gtest/gtest.h>

#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/GLTestContext.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

struct Rgb {
  int r, g, b;
};
Rgb rgb(unsigned int p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }

TEST(PaintFrames, TheBarsHandlesAndBackingsShowOnThePaintPage) {
  REQUIRE_GL();
  constexpr int CAR = 1;
  MenuHarness h;
  ASSERT_TRUE(h.launchToMainMenu());
  SceneMenu* m = h.menu();
  AppEngine* e = h.engine();
  e->career.money += e->getCarPrice(CAR);
  e->purchaseCareerCar(CAR);
  e->rmsSetActiveCarIndex(CAR);
  e->career.carColor[CAR] = static_cast<int>(0xFF2060E0u);
  auto go = [&](int s) {
    m->stateTransitionOut(static_cast<signed char>(s));
    return h.runUntil([&] { return h.state() == s && h.phase() == 1; }, 400);
  };
  ASSERT_TRUE(go(20));
  m->tunerType = tunershop::TYPE_VISUAL;
  AppEngine::menuSetSelection(m->tunerTypeMenus[1], tunershop::GROUP_PAINT);
  ASSERT_TRUE(go(29));
  h.frames(30);
  QuadEffectManager& q = e->quadEffectManager;
  const platform::gl::Frame f = h.game.lastFrame();
  ASSERT_EQ(f.width, 480);

  // The hue bar: red, green and blue each lead somewhere along it.
  const int hueX = q.getMeshX(SceneMenu::PAINT_JOB_SLIDER_IDS[0]);
  const int top = q.getMeshTop(303), bottom = q.getMeshBottom(303);
  ASSERT_LT(top + 40, bottom);
  bool leads[3] = {false, false, false};
  for (int y = top; y < bottom; ++y) {
    const Rgb c = rgb(f.pixel(hueX + 3, y));
    const int ch[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k)
      if (ch[k] > ch[(k + 1) % 3] + 80 && ch[k] > ch[(k + 2) % 3] + 80) leads[k] = true;
  }
  EXPECT_TRUE(leads[0] && leads[1] && leads[2]);
  // The value bar: from light to dark.
  const int valueX = q.getMeshX(SceneMenu::PAINT_JOB_SLIDER_IDS[2]);
  int lightest = 0, darkest = 255 * 3;
  for (int y = top + 8; y < bottom - 8; ++y) {
    const Rgb c = rgb(f.pixel(valueX + 3, y));
    lightest = std::max(lightest, c.r + c.g + c.b);
    darkest = std::min(darkest, c.r + c.g + c.b);
  }
  EXPECT_GT(lightest - darkest, 3 * 150);
  // Each handle: light, on its track.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int handle = SceneMenu::PAINT_JOB_SLIDER_IDS[i];
    EXPECT_EQ(q.getMeshX(handle), q.getMeshX(303 + 2 * i));
    const Rgb c = rgb(f.pixel(q.getMeshX(handle), q.getMeshY(handle)));
    EXPECT_GT(c.r + c.g + c.b, 3 * 160);
  }
  // The money backing under the title and the cost strip at the bottom.
  ASSERT_TRUE(q.getMeshVisible(292));
  const Rgb money = rgb(f.pixel(q.getMeshLeft(292) + 3, q.getMeshY(292) - 6));
  EXPECT_GT(money.b, money.r + 30);
  ASSERT_TRUE(q.getGroupVisible(48));
  const Rgb strip = rgb(f.pixel(q.getMeshX(295), q.getMeshY(295) - 12));
  EXPECT_GT(strip.b, strip.r + 30);
}

}  // namespace
