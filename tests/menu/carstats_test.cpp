// The car statistic bars on a menu scene of the test's own: each bar's
// anims posed to the fractions of the stock, fitted, best and previewed
// values, the range's ends, nitro by level, the performance page's preview
// and the small queries of the car pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "garage_fixture.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/microedition/MathExt.h"

namespace {

using garagetest::Held;
using garagetest::ONE;

constexpr int BEST = 0, STOCK = 1, FITTED = 2, PREVIEW = 3;

class CarStatsTest : public garagetest::GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    launch();
    menu.reset(new SceneMenu(engine));
    // The bar anims made two keyframes a full bar (65536 ms) apart, so that
    // a pose reads back as its time.
    for (int a : SceneMenu::CAR_STAT_BAR_ANIMS) {
      if (a < 0) continue;
      AnimPlayerQuad* p = engine->quadAnim(a);
      ASSERT_NE(p, nullptr) << a;
      p->setNumKeyframes(2);
      p->durations[0] = ONE;
      p->durations[1] = 0;
    }
  }
  void TearDown() override {
    menu.reset();
    GarageTest::TearDown();
  }
  SceneMenu* m() const { return menu.get(); }
  // The pose of bar anim k of a bar on the current panel (0 where the
  // panel has none).
  int bar(int b, int k) const {
    const int a = SceneMenu::CAR_STAT_BAR_ANIMS[m()->carStatPanel * 20 + b * 5 + k];
    if (a < 0) return 0;
    AnimPlayerQuad* p = engine->quadAnim(a);
    return p->current >= 1 ? ONE : p->time;
  }
  // The car's statistic v of group g (0-2) and the range around it.
  int value(int car, int g) const {
    if (g == 0) return engine->getCarGearMaxSpeed(car, static_cast<signed char>(engine->getCarNumGears(car) - 1));
    if (g == 1) return engine->getCarGearAccel(car, 0);
    return engine->getCarParamSteeringInc(car);
  }
  void setRange(int g, int lo, int hi) {
    int* r[3][2] = {{&m()->topSpeedMin, &m()->topSpeedMax}, {&m()->accelMin, &m()->accelMax},
                    {&m()->handlingMin, &m()->handlingMax}};
    *r[g][0] = lo;
    *r[g][1] = hi;
  }
  void setLevel(int car, int g, int level) {
    engine->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[g].levels[car] = static_cast<signed char>(level);
  }
  int items(int g) const { return engine->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[g].items.length; }
  Held<SceneMenu> menu;
};

TEST_F(CarStatsTest, AStockCarsFittedBarIsItsStockBarAndTheBestIsCapped) {
  const int car = 0;
  for (int g = 0; g < 4; ++g) setLevel(car, g, 0);
  for (int g = 0; g < 3; ++g) {
    const int v = value(car, g);
    setRange(g, v / 2, v * 2);
  }
  m()->setCarStatsCar(car);
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const int v = value(car, g);
    const int stock = MathExt::linearstepF(v / 2, v * 2, v);
    EXPECT_NEAR(bar(g, STOCK), stock, 1);
    EXPECT_GT(bar(g, STOCK), 0);
    EXPECT_LT(bar(g, STOCK), ONE);
    EXPECT_EQ(bar(g, FITTED), bar(g, STOCK));
    const int top = engine->getMaxCareerAccessoryAdjustment(g);
    EXPECT_NEAR(bar(g, BEST), std::min(ONE, MathExt::linearstepF(v / 2, v * 2, MathExt::Fmul(v, top))), 1);
    EXPECT_GT(bar(g, BEST), bar(g, STOCK)) << "the upgrades raise the bar";
  }
  // A narrow range: the best reachable is a full bar, not more.
  for (int g = 0; g < 3; ++g) setRange(g, value(car, g) - 1, value(car, g) + 2);
  m()->setCarStatsCar(car);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(bar(g, BEST), ONE) << g;
}

TEST_F(CarStatsTest, ValuesOutsideTheRangeGiveEmptyAndFullBars) {
  const int car = 1;
  for (int g = 0; g < 3; ++g) {
    const int v = value(car, g);
    setRange(g, v + 10, v * 3);  // below the minimum
  }
  m()->setCarStatsCar(car);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(bar(g, STOCK), 0) << g;
  for (int g = 0; g < 3; ++g) {
    const int v = value(car, g);
    setRange(g, v / 4, v);  // at the maximum
  }
  m()->setCarStatsCar(car);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(bar(g, STOCK), ONE) << g;
}

TEST_F(CarStatsTest, NitroStepsByItsLevels) {
  const int car = 2, n = items(tunershop::GROUP_NITRO);
  ASSERT_GT(n, 1);
  setLevel(car, tunershop::GROUP_NITRO, 0);
  m()->setCarStatsCar(car);
  EXPECT_EQ(bar(3, STOCK), 32768 / n) << "half a step";
  EXPECT_EQ(bar(3, FITTED), 32768 / n);
  EXPECT_EQ(bar(3, BEST), ONE);
  setLevel(car, tunershop::GROUP_NITRO, 1);
  m()->setCarStatsCar(car);
  EXPECT_EQ(bar(3, FITTED), ONE / n);
  setLevel(car, tunershop::GROUP_NITRO, n);
  m()->setCarStatsCar(car);
  EXPECT_EQ(bar(3, FITTED), ONE);

  // No nitro items: empty bars, no division by zero.
  engine->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[tunershop::GROUP_NITRO].items =
      midp::array<UpgradeItem>();
  m()->setCarStatsCar(car);
  for (int k : {BEST, STOCK, FITTED, PREVIEW}) EXPECT_EQ(bar(3, k), 0) << k;
}

TEST_F(CarStatsTest, ThePerformancePagePreviewsTheNextLevel) {
  const int car = 3;
  for (int g = 0; g < 3; ++g) {
    const int v = value(car, g);
    setRange(g, v / 2, v * 2);
  }
  m()->state = SceneMenu::STATE_PERFORMANCE_UPGRADE;
  m()->carStatPanel = 1;
  const int g = tunershop::GROUP_ACCELERATION, n = items(g);
  m()->tunerTypeMenus[tunershop::TYPE_PERFORMANCE] = AppEngine::menuMake(4);
  for (int i = 0; i < 4; ++i) AppEngine::menuAppendItem(m()->tunerTypeMenus[0], 100 + i);
  AppEngine::menuSetSelection(m()->tunerTypeMenus[0], static_cast<short>(g));
  const int v = value(car, g);

  setLevel(car, g, 0);
  m()->setCarStatsCar(car);
  EXPECT_NEAR(bar(g, PREVIEW), MathExt::linearstepF(v / 2, v * 2, MathExt::Fmul(v, engine->getUpgradeAdjustment(g, 1))), 1);
  EXPECT_GT(bar(g, PREVIEW), bar(g, FITTED));
  EXPECT_EQ(bar(0, PREVIEW), 0) << "only the selected group previews";

  // Every level fitted: the preview shows the top level.
  setLevel(car, g, n);
  m()->setCarStatsCar(car);
  EXPECT_EQ(bar(g, PREVIEW), bar(g, BEST));
  EXPECT_EQ(bar(g, PREVIEW), bar(g, FITTED));

  // Nitro previews its next step.
  AppEngine::menuSetSelection(m()->tunerTypeMenus[0], tunershop::GROUP_NITRO);
  setLevel(car, tunershop::GROUP_NITRO, 1);
  m()->setCarStatsCar(car);
  EXPECT_EQ(bar(3, PREVIEW), 2 * ONE / items(tunershop::GROUP_NITRO));
}

TEST_F(CarStatsTest, ThePadlockShowsForALockedCarExceptInState40) {
  int locked = -1, unlocked = -1;
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c)
    (engine->isCarUnlocked(c) ? unlocked : locked) = c;
  ASSERT_GE(locked, 0);
  ASSERT_GE(unlocked, 0);
  m()->garage.loadCar(locked);
  m()->state = 8;
  EXPECT_EQ(m()->showPadlock(), 1);
  m()->state = 40;
  EXPECT_EQ(m()->showPadlock(), 0);
  m()->state = 21;
  m()->garage.loadCar(unlocked);
  EXPECT_EQ(m()->showPadlock(), 0);
  m()->currentCarOwned = true;
  EXPECT_TRUE(m()->isCurrentCarOwned());
}

TEST_F(CarStatsTest, UpgradesLeftInTheSelectedGroup) {
  const int car = engine->rmsGetActiveCarIndex() >= 0 ? engine->rmsGetActiveCarIndex() : 0;
  engine->rmsSetActiveCarIndex(static_cast<signed char>(car));
  for (int t = 0; t < 2; ++t) {
    m()->tunerTypeMenus[t] = AppEngine::menuMake(6);
    for (int i = 0; i < 6; ++i) AppEngine::menuAppendItem(m()->tunerTypeMenus[t], 100 + i);
  }
  m()->tunerType = tunershop::TYPE_VISUAL;
  AppEngine::menuSetSelection(m()->tunerTypeMenus[1], 2);
  EXPECT_TRUE(m()->selectedUpgradesLeft()) << "visual groups past the body kit";
  m()->tunerType = tunershop::TYPE_PERFORMANCE;
  AppEngine::menuSetSelection(m()->tunerTypeMenus[0], 1);
  setLevel(car, 1, 0);
  EXPECT_TRUE(m()->selectedUpgradesLeft());
  setLevel(car, 1, static_cast<signed char>(items(1)));
  EXPECT_FALSE(m()->selectedUpgradesLeft());
}

TEST_F(CarStatsTest, ThePerformancePanelOpensRidesItsSlideAndCloses) {
  QuadEffectManager& quads = engine->quadEffectManager;
  m()->initCarUpgradeStats(0);
  EXPECT_EQ(m()->carStatPanel, 1);
  EXPECT_EQ(m()->carStatPanelState, SceneMenu::CAR_STAT_OPENING);
  EXPECT_TRUE(quads.getGroupVisible(20));
  // The slide has stopped: open.
  for (int i = 0; i < 100 && m()->carStatPanelState == SceneMenu::CAR_STAT_OPENING; ++i) m()->updateCarStats(33);
  EXPECT_EQ(m()->carStatPanelState, SceneMenu::CAR_STAT_OPEN);
  // An entry while open only refreshes the bars.
  m()->carStatPanel = 1;
  for (int g = 0; g < 3; ++g) setRange(g, value(0, g) - 1, value(0, g) + 2);
  m()->initCarUpgradeStats(0);
  EXPECT_EQ(m()->carStatPanelState, SceneMenu::CAR_STAT_OPEN);
  EXPECT_EQ(bar(0, BEST), ONE);
  // Closing ends closed, both panels hidden.
  quads.setGroupVisible(19, true);
  m()->carStatPanelState = SceneMenu::CAR_STAT_CLOSING;
  m()->updateCarStats(33);
  EXPECT_EQ(m()->carStatPanelState, SceneMenu::CAR_STAT_CLOSED);
  EXPECT_FALSE(quads.getGroupVisible(19));
  EXPECT_FALSE(quads.getGroupVisible(20));
}

}  // namespace
