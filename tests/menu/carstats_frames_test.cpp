// The car statistic panels drawn headless: on the dealer's page the bars of
// two cars have the lengths their statistics give, and on the performance
// page the next level's preview shows past the fitted bar; the labels stand
// left of the bars.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "platform/image/Png.h"
#include "support/GLTestContext.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

constexpr int ONE = 1 << 16;
constexpr int BAR_WIDTH = 56;

// The bar colours of the demo overlay: stock blue, fitted orange, preview
// green, best grey.
enum Kind { OTHER, STOCK, FITTED, PREVIEW, BEST };

Kind kindOf(unsigned int p) {
  const int r = static_cast<int>(p >> 16 & 255), g = static_cast<int>(p >> 8 & 255), b = static_cast<int>(p & 255);
  if (b >= 150 && b > r + 60 && b > g + 40) return STOCK;
  if (r >= 200 && r > b + 100 && g > b + 40) return FITTED;
  if (g >= 140 && g > r + 60 && g > b + 50) return PREVIEW;
  if (r >= 55 && r <= 115 && g >= r && g <= r + 15 && b >= g + 5 && b <= g + 25) return BEST;
  return OTHER;
}

// Pixels of each kind along row y from x0 to x1.
struct Row {
  int count[5] = {0, 0, 0, 0, 0};
  int first[5] = {-1, -1, -1, -1, -1};
};
Row scan(const platform::gl::Frame& f, int y, int x0, int x1) {
  Row row;
  for (int x = x0; x < x1; ++x) {
    const Kind k = kindOf(f.pixel(x, y));
    if (row.first[k] < 0) row.first[k] = x;
    ++row.count[k];
  }
  return row;
}

class CarStatFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
  }
  void go(int s) {
    m->stateTransitionOut(static_cast<signed char>(s));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == s && h.phase() == 1; }, 400));
    h.frames(40);
  }
  // The pose of bar anim k of bar b on the shown panel, 16.16 of a bar.
  int pose(int b, int k) const {
    const int a = SceneMenu::CAR_STAT_BAR_ANIMS[m->carStatPanel * 20 + b * 5 + k];
    AnimPlayerQuad* p = a >= 0 ? e->quadAnim(a) : nullptr;
    if (!p) return 0;
    return p->current >= 1 ? ONE : p->time;
  }
  static int pixels(int fraction) { return (fraction * BAR_WIDTH + ONE / 2) / ONE; }
  // The centre row of bar b on the shown panel.
  int rowOf(int b) const {
    QuadEffectManager& quads = e->quadEffectManager;
    return quads.getMeshY(SceneMenu::CAR_STAT_ORIENTATION_MESH[m->carStatPanel]) + SceneMenu::CAR_STAT_BAR_Y[b];
  }
  int panelLeft() const {
    return e->quadEffectManager.getMeshLeft(SceneMenu::CAR_STAT_ORIENTATION_MESH[m->carStatPanel]);
  }
  // Where the bars of the shown panel start: they grow from there.
  int barLeft() const { return panelLeft() + SceneMenu::CAR_STAT_X_OFFSET[m->carStatPanel] - BAR_WIDTH / 2; }
  void dump(const platform::gl::Frame& f, const char* name) {
    if (const char* dir = std::getenv("CARSTATS_FRAMES_DIR"))
      platform::image::writePngFile(std::string(dir) + "/" + name + ".png", f.rgba.data(), f.width, f.height);
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(CarStatFrames, TwoDealerCarsShowBarsOfTheirOwnLengths) {
  go(21);
  ASSERT_FALSE(m->dealerEmpty);
  ASSERT_EQ(m->carStatPanel, 0);
  ASSERT_EQ(m->carStatPanelState, SceneMenu::CAR_STAT_OPEN);
  int lengths[2][3];
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 1) {
      // The carousel steps back to the dealer's last car.
      m->processMenuLeft();
      h.frames(4);
    }
    const int car = AppEngine::menuGetSelectedItem(m->dealerCarList);
    EXPECT_EQ(car, pass == 0 ? 0 : e->getNumCarsBuyable() - 1);
    const platform::gl::Frame f = h.game.lastFrame();
    ASSERT_EQ(f.width, 480);
    dump(f, pass == 0 ? "dealer_first" : "dealer_last");
    const int x0 = barLeft() - 2, x1 = barLeft() + BAR_WIDTH + 2;
    for (int b = 0; b < 4; ++b) {
      SCOPED_TRACE(b);
      const Row row = scan(f, rowOf(b), x0, x1);
      const int stock = pose(b, SceneMenu::CAR_STAT_STOCK), best = pose(b, SceneMenu::CAR_STAT_BEST);
      // A car for sale has nothing fitted: the stock bar and, past it, the
      // best its upgrades reach; no preview.
      EXPECT_NEAR(row.count[STOCK], pixels(stock), 2);
      EXPECT_NEAR(row.count[STOCK] + row.count[BEST], pixels(best), 2);
      EXPECT_EQ(row.count[FITTED], 0);
      EXPECT_EQ(row.count[PREVIEW], 0);
      // The bar starts where the panel says; its label stands left of it.
      if (b < 3) lengths[pass][b] = row.count[STOCK];
      EXPECT_NEAR(row.first[STOCK], barLeft(), 1);
      int label = 0;
      for (int y = rowOf(b) - 5; y <= rowOf(b) + 5; ++y)
        for (int x = panelLeft() + 4; x < barLeft() - 2; ++x) {
          const unsigned int p = f.pixel(x, y);
          label += (p >> 16 & 255) > 150 && (p >> 8 & 255) > 150 && (p & 255) > 150 ? 1 : 0;
        }
      EXPECT_GT(label, 6) << "the label of bar " << b;
    }
  }
  // The last car is faster, quicker and sharper than the first by a good
  // part of a bar.
  for (int b = 0; b < 3; ++b) EXPECT_GT(lengths[1][b], lengths[0][b] + 8) << b;
}

TEST_F(CarStatFrames, ThePerformancePagePreviewsTheNextLevelPastTheFittedBar) {
  constexpr int CAR = 3;
  e->career.money += e->getCarPrice(CAR);
  e->purchaseCareerCar(CAR);
  e->rmsSetActiveCarIndex(CAR);
  // One acceleration level fitted.
  const int g = tunershop::GROUP_ACCELERATION;
  e->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[g].levels[CAR] = 1;
  go(20);
  m->tunerType = tunershop::TYPE_PERFORMANCE;
  go(25);
  go(26);
  AppEngine::menuSetSelection(m->tunerTypeMenus[tunershop::TYPE_PERFORMANCE], static_cast<short>(g));
  go(27);
  ASSERT_EQ(m->carStatPanel, 1);
  ASSERT_EQ(m->carStatPanelState, SceneMenu::CAR_STAT_OPEN);
  const platform::gl::Frame f = h.game.lastFrame();
  dump(f, "performance");
  const int x0 = barLeft() - 2, x1 = barLeft() + BAR_WIDTH + 2;
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    const Row row = scan(f, rowOf(b), x0, x1);
    const int stock = pose(b, SceneMenu::CAR_STAT_STOCK), fitted = pose(b, SceneMenu::CAR_STAT_FITTED);
    EXPECT_NEAR(row.count[STOCK], pixels(stock), 2);
    if (b == g) {
      // Stock, then the fitted level, then the next one.
      const int preview = pose(b, SceneMenu::CAR_STAT_PREVIEW);
      ASSERT_GT(fitted, stock);
      ASSERT_GT(preview, fitted);
      EXPECT_NEAR(row.count[STOCK] + row.count[FITTED], pixels(fitted), 2);
      EXPECT_NEAR(row.count[STOCK] + row.count[FITTED] + row.count[PREVIEW], pixels(preview), 2);
      EXPECT_GT(row.count[PREVIEW], 2);
      EXPECT_LT(row.first[STOCK], row.first[FITTED]);
      EXPECT_LT(row.first[FITTED], row.first[PREVIEW]);
    } else {
      EXPECT_EQ(row.count[PREVIEW], 0) << "only the selected group previews";
    }
  }
}

}  // namespace
