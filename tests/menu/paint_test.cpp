// The paint job: the integer colour conversions, the colour the three
// handles give, the drag with its clamps and sounds, the bars, and the
// bought colour on the saved career and on the car.
#include <gtest/gtest.h>

#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// Each result channel is cut down, not rounded: saturation 50 at full value leaves 127.5, expected
// as 127, and hue 30 puts green halfway between 127.5 and 255, at 191.25, expected as 191. Hue 360
// must convert like hue 0, because the hue handle can reach that end.
TEST(PaintColours, HsvToRgbTruncates) {
  struct Case {
    int h, s, v, r, g, b;
  };
  const Case cases[] = {
      {0, 100, 100, 255, 0, 0},     {30, 50, 100, 255, 191, 127}, {360, 100, 100, 255, 0, 0},
      {120, 100, 100, 0, 255, 0},   {240, 100, 100, 0, 0, 255},   {200, 0, 50, 127, 127, 127},
      {77, 40, 0, 0, 0, 0},         {300, 100, 100, 255, 0, 255}, {0, 0, 100, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
    int out[3];
    SceneMenu::convertHSVtoRGB(out, c.h, c.s, c.v);
    EXPECT_EQ(out[0], c.r);
    EXPECT_EQ(out[1], c.g);
    EXPECT_EQ(out[2], c.b);
  }
}

// Greys have no hue and are expected as hue 0, black with saturation 0 as well. A hue just below
// red must wrap to the top of the range: 255, 0, 1 lies about 0.24 degrees under 360 and is cut to
// 359, not to a negative number or 360.
TEST(PaintColours, RgbToHsvTruncatesIntoTheHuesSector) {
  struct Case {
    int r, g, b, h, s, v;
  };
  const Case cases[] = {
      {255, 0, 0, 0, 100, 100},   {255, 128, 0, 30, 100, 100}, {0, 0, 0, 0, 0, 0},
      {255, 0, 1, 359, 100, 100}, {0, 255, 0, 120, 100, 100},  {0, 0, 255, 240, 100, 100},
      {128, 128, 128, 0, 0, 50},  {255, 255, 255, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    int out[3];
    SceneMenu::convertRGBtoHSV(out, c.r, c.g, c.b);
    EXPECT_EQ(out[0], c.h);
    EXPECT_EQ(out[1], c.s);
    EXPECT_EQ(out[2], c.v);
  }
}

// Both conversions drop fractions, so a colour taken to HSV and back may shift. The test allows 6
// levels per channel over a grid that starts at saturation and value 10, so pure greys and black
// are left to the tables above.
TEST(PaintColours, ARoundTripStaysWithinTheTruncationsReach) {
  for (int h = 0; h < 360; h += 15)
    for (int s = 10; s <= 100; s += 15)
      for (int v = 10; v <= 100; v += 15) {
        int rgb[3], hsv[3], back[3];
        SceneMenu::convertHSVtoRGB(rgb, h, s, v);
        SceneMenu::convertRGBtoHSV(hsv, rgb[0], rgb[1], rgb[2]);
        SceneMenu::convertHSVtoRGB(back, hsv[0], hsv[1], hsv[2]);
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(back[k] - rgb[k]), 6) << h << " " << s << " " << v << " " << k;
      }
}

class Paint : public ::testing::Test {
 protected:
  static constexpr int CAR = 2;
  // The hue track from y 100 to 260, handles 20 high: travel 140 from 110.
  static constexpr int TOP = 110, BOTTOM = 250;

  // The price is added to the career's money first so that the purchase can go through whatever a
  // new career holds. The car is then made active and loaded into the garage, since the tests read
  // the colour from its model.
  void SetUp() override {
    ASSERT_TRUE(h.launchToMainMenu());
    m = h.menu();
    e = h.engine();
    e->career.money += e->getCarPrice(CAR);
    e->purchaseCareerCar(CAR);
    e->rmsSetActiveCarIndex(CAR);
    m->garage.loadCar(CAR);
    QuadEffectManager& q = e->quadEffectManager;
    for (int i = 0; i < 3; ++i) {
      // Bounds are 16.16 fixed point, hence the shifts. Meshes 303, 305 and 307 are the tracks,
      // placed by their middle: 180 with height 160 spans 100 to 260.
      q.setMeshBounds(303 + 2 * i, (300 + 40 * i) << 16, 180 << 16, 12 << 16, 160 << 16, 18);
      q.setMeshBounds(SceneMenu::PAINT_JOB_SLIDER_IDS[i], (300 + 40 * i) << 16, TOP << 16, 20 << 16, 20 << 16, 18);
    }
  }
  // Enters the page directly instead of walking the menus to it. Phase and nextState are reset
  // too, so a test can call this again after leaving and not see the earlier exit's values.
  void enterPaint(int from = 26) {
    m->tunerType = tunershop::TYPE_VISUAL;
    AppEngine::menuSetSelection(m->tunerTypeMenus[1], 1);
    m->prevState = from;
    m->state = 29;
    m->phase = 0;
    m->nextState = -1;
    m->enterState();
  }
  int handleY(int i) { return e->quadEffectManager.getMeshY(SceneMenu::PAINT_JOB_SLIDER_IDS[i]); }
  // Picks the slider by hand, as no press comes first. The x of 300 serves all three, although the
  // other tracks stand at 340 and 380.
  void drag(int slider, int y) {
    m->paintJobSlider = slider;
    m->processPointerDragPaintJob(300, y);
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(Paint, TheHandlesComeFromTheSavedColourAndGiveTheColourBack) {
  e->career.carColor[CAR] = static_cast<int>(0xFFFF0000u);
  enterPaint();
  // Red: hue 0 and value 100 at the top, saturation 100 at the bottom.
  EXPECT_EQ(handleY(0), TOP);
  EXPECT_EQ(handleY(1), BOTTOM);
  EXPECT_EQ(handleY(2), TOP);
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFFFF0000u));
  ASSERT_EQ(m->paintJobBars.length, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m->paintJobBars[i]->isRenderingEnabled());
  // The bars are made once.
  m3g::Mesh* hue = m->paintJobBars[0];
  enterPaint();
  EXPECT_EQ(m->paintJobBars[0], hue);
}

// White starts all three handles at the top. The steps depend on their order, since each one
// starts where the last left its handle.
TEST_F(Paint, DragsClampAtTheTrackEndsAndSoundOnlyWhenTheHandleMoves) {
  e->career.carColor[CAR] = static_cast<int>(0xFFFFFFFFu);
  enterPaint();
  struct Step {
    int slider, y, at, up, down;
  };
  const Step steps[] = {
      {2, 180, 180, 0, 1},          // value down
      {2, 120, 120, 1, 0},          // value up
      {2, 120, 120, 0, 0},          // no move
      {2, 900, BOTTOM, 0, 1},       // below the end: the end
      {2, 901, BOTTOM, 0, 0},       // still the end: silent
      {0, -50, TOP, 0, 0},          // hue already at the top
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    // The harness counts plays since launch, so each step compares the difference.
    const int up = h.played(1, 30), down = h.played(1, 29);
    drag(s.slider, s.y);
    EXPECT_EQ(handleY(s.slider), s.at);
    EXPECT_EQ(h.played(1, 30) - up, s.up);
    EXPECT_EQ(h.played(1, 29) - down, s.down);
  }
  // The value handle at the bottom: black whatever the others say.
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFF000000u));
  drag(1, BOTTOM);
  drag(0, 150);
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFF000000u));
  // All at the top: white; the hue at the bottom end converts like red.
  drag(0, TOP);
  drag(1, TOP);
  drag(2, TOP);
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFFFFFFFFu));
  drag(1, BOTTOM);
  drag(0, BOTTOM);
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFFFF0000u));
  ASSERT_NE(m->garage.carModel, nullptr);
  // The car on show takes the mixed colour during the drag, before anything is bought.
  EXPECT_EQ(m->garage.carModel->getCarColor(), m->tunerValue);
}

// A track 15 high is shorter than its 20 high handle, which leaves no travel to divide by. Only
// mesh 303 is shortened, yet the result is white, not the saved green: all three handles then read
// as top, giving hue 0, saturation 0 and value 100.
TEST_F(Paint, AShortTrackReadsAsHandlesAtTheTop) {
  QuadEffectManager& q = e->quadEffectManager;
  q.setMeshBounds(303, 300 << 16, 180 << 16, 12 << 16, 15 << 16, 18);
  e->career.carColor[CAR] = static_cast<int>(0xFF00FF00u);
  enterPaint();
  drag(0, 300);
  EXPECT_EQ(m->tunerValue, static_cast<int>(0xFFFFFFFFu));
}

TEST_F(Paint, BuyingSavesTheColourAndBackRestoresTheSavedOne) {
  const int saved = static_cast<int>(0xFF2040A0u);
  e->career.carColor[CAR] = saved;
  enterPaint();
  drag(0, 150);
  const int mixed = m->tunerValue;
  // If the drag had left the colour as it was, the check after going back would pass without any
  // restoring.
  ASSERT_NE(mixed, saved);
  m->phase = 1;
  m->processMenuBack();
  EXPECT_EQ(m->garage.carModel->getCarColor(), saved);
  // The page is entered and mixed again because going back dropped the first colour.
  enterPaint();
  drag(0, 150);
  e->career.money = 1 << 20;
  m->phase = 1;
  m->processMenuSelect();
  ASSERT_EQ(m->confirmId, 4);
  m->processActionConfirm(true, true);
  EXPECT_EQ(e->career.carColor[CAR], m->tunerValue);
  // The balance is read after the confirm, so the cost must have been taken exactly once.
  EXPECT_EQ(e->rmsGetCareerMoney(), (1 << 20) - e->getCarAccessoryCost(CAR, 1, 1, 0));
  EXPECT_EQ(m->nextState, 26);
}

}  // namespace
