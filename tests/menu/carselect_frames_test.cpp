// Headless frames of the car pages: the car window shows the alley on the
// dealer's pages and the garage elsewhere, with the car in the middle; and
// after painting the car body takes the bought colour's hue.
#include <gtest/gtest.h>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/GLTestContext.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// Pixels of the frame's middle third whose channel `c` (0 r, 1 g, 2 b)
// leads the other two by 40 or more.
int leading(const platform::gl::Frame& f, int c) {
  int n = 0;
  for (int y = f.height / 3; y < 2 * f.height / 3; ++y)
    for (int x = f.width / 3; x < 2 * f.width / 3; ++x) {
      const unsigned int p = f.pixel(x, y);
      const int ch[3] = {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
      if (ch[c] >= ch[(c + 1) % 3] + 40 && ch[c] >= ch[(c + 2) % 3] + 40) ++n;
    }
  return n;
}

class CarFrames : public ::testing::Test {
 protected:
  static constexpr int CAR = 1;

  void SetUp() override {
    REQUIRE_GL();
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
    e->career.money += e->getCarPrice(CAR);
    e->purchaseCareerCar(CAR);
    e->rmsSetActiveCarIndex(CAR);
  }
  // Goes to state s through the state machine and lets it settle.
  void go(int s) {
    m->stateTransitionOut(static_cast<signed char>(s));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == s && h.phase() == 1; }, 400));
    h.frames(40);
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(CarFrames, TheDealerShowsTheAlleyAndTheGarageItsOwnSet) {
  go(20);
  ASSERT_EQ(m->garage.currentEnvironment, SceneMenuGarage::GARAGE);
  go(21);
  ASSERT_EQ(m->garage.currentEnvironment, SceneMenuGarage::ALLEY);
  ASSERT_TRUE(e->quadEffectManager.getGroupVisible(AppEngine::CAR_MENU_GROUP));
  const platform::gl::Frame alley = h.game.lastFrame();
  // The same page over the garage's set instead: the 3D set differs over
  // much of the screen.
  m->garage.setEnvironment(SceneMenuGarage::GARAGE);
  h.frames(2);
  const platform::gl::Frame garage = h.game.lastFrame();
  ASSERT_EQ(garage.width, 480);
  ASSERT_EQ(alley.width, 480);
  int differ = 0;
  for (int y = 0; y < 320; y += 4)
    for (int x = 0; x < 480; x += 4) {
      differ += testsupport::sameColour(garage.pixel(x, y) & 0xFFFFFF, alley.pixel(x, y) & 0xFFFFFF, 12) ? 0 : 1;
    }
  EXPECT_GT(differ, 480 * 320 / 16 / 5);
}

TEST_F(CarFrames, APaintedCarTakesTheBoughtHue) {
  go(20);
  auto painted = [&](unsigned int colour, int channel) {
    e->career.carColor[CAR] = static_cast<int>(colour);
    m->garage.carModel->setCarColor(static_cast<int>(colour));
    if (m->garage.reflectionModel) m->garage.reflectionModel->setCarColor(static_cast<int>(colour));
    h.frames(2);
    return leading(h.game.lastFrame(), channel);
  };
  ASSERT_NE(m->garage.carModel, nullptr);
  const int redWhenGreen = painted(0xFF20C020u, 0);
  const int redWhenRed = painted(0xFFE01010u, 0);
  const int greenWhenRed = leading(h.game.lastFrame(), 1);
  const int greenWhenGreen = painted(0xFF20C020u, 1);
  EXPECT_GT(redWhenRed, redWhenGreen + 200);
  EXPECT_GT(greenWhenGreen, greenWhenRed + 200);
}

}  // namespace
