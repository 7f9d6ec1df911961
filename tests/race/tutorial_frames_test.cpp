// Headless tutorial frames read back as pixels: 2000 ms into racing the
// first message's black panel rises at the bottom of the screen with its
// text; in the tilt lesson the device rocks between its two arrows above
// the panel. TUTORIAL_FRAMES_DIR=FOLDER keeps the frames as PNG files.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "iphone/generic/QuadRecords.h"
#include "race/style_driver.h"
#include "support/RaceHarness.h"

namespace {

using testsupport::RaceHarness;

bool dark(unsigned c) { return ((c >> 16) & 0xFF) < 0x20 && ((c >> 8) & 0xFF) < 0x20 && (c & 0xFF) < 0x20; }
bool bright(unsigned c) { return ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0; }

TEST(TutorialFrame, TheFirstMessageRisesOnABlackPanelWithItsText) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, 9)); }));
  ASSERT_TRUE(h.load());
  SceneGame* s = h.race();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->eventType, 9);
  h.runUntil(SceneGame::MAIN_STATE, 300);
  // The fly-by's text window waits for a touch: racing is entered here.
  if (s->raceState != SceneGame::MAIN_STATE) s->stateTransition(SceneGame::MAIN_STATE);
  s->pauseMenuState = 0;
  ASSERT_EQ(s->tutorialState, 1);
  int frames = 0;
  while (!(s->tutorialMessage == 409 && s->tutorialPanelPhase == 1) && frames < 400) {
    if (s->raceState != SceneGame::MAIN_STATE) break;
    h.frame();
    ++frames;
  }
  ASSERT_EQ(s->tutorialMessage, 409);
  ASSERT_EQ(s->tutorialPanelPhase, 1);
  h.frame();
  if (const char* dir = std::getenv("TUTORIAL_FRAMES_DIR")) h.writePng(std::string(dir) + "/tutorial_panel.png");
  const platform::gl::Frame f = h.game.lastFrame();
  ASSERT_EQ(f.width, 480);
  const int height = s->tutorialPanelHeight();
  const int top = (s->tutorialPanelY >> 16);
  EXPECT_EQ(top, 320 - height);
  int black = 0, text = 0, total = 0;
  for (int y = top + 1; y < 320; ++y)
    for (int x = 0; x < 480; ++x) {
      const unsigned c = f.pixel(x, y) & 0xFFFFFF;
      black += dark(c);
      text += bright(c);
      ++total;
    }
  EXPECT_GT(black, total * 7 / 10);
  EXPECT_GT(text, 40);
  // Above the panel the race shows through.
  int above = 0;
  for (int x = 0; x < 480; ++x) above += dark(f.pixel(x, top - 20) & 0xFFFFFF);
  EXPECT_LT(above, 400);
}

bool blue(unsigned c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return b > 100 && b > r + 50 && b > g + 20;
}
// The arrows' full orange (240, 150, 40); dimmed, they blend into the scene.
bool orange(unsigned c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 210 && g > 120 && g < 180 && b < 70;
}

// The pixels of a frame region that pass a test, and their mean height.
struct Count {
  int n = 0;
  double meanY = 0;
};
Count count(const platform::gl::Frame& f, int x0, int y0, int x1, int y1, bool (*test)(unsigned)) {
  Count c;
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(f.pixel(x, y) & 0xFFFFFF)) {
        ++c.n;
        sum += y;
      }
  c.meanY = c.n ? sum / c.n : 0;
  return c;
}

TEST(TutorialFrame, TheTiltLessonRocksTheDeviceBetweenItsArrowsAboveThePanel) {
  RaceHarness h;
  ASSERT_TRUE(h.launch([](AppEngine* e) { ASSERT_TRUE(testsupport::pickEventOfType(e, 9)); }));
  // The device level from the start: the accelerometer outlives a launch.
  styledrive::level();
  ASSERT_TRUE(h.load());
  SceneGame* s = h.race();
  ASSERT_NE(s, nullptr);
  h.runUntil(SceneGame::MAIN_STATE, 300);
  if (s->raceState != SceneGame::MAIN_STATE) s->stateTransition(SceneGame::MAIN_STATE);
  s->pauseMenuState = 0;
  // The braking lesson passed with the brake held once its panel is up,
  // then the tilt lesson's panel up.
  bool finger = false;
  h.paint = false;
  for (int i = 0; i < 900 && !(s->tutorialState == 4 && s->tutorialPanelPhase == 1); ++i) {
    if (s->raceState != SceneGame::MAIN_STATE) break;
    if (s->tutorialState == 3 && s->tutorialPanelPhase == 1 && !finger) {
      h.game.touchDown(0, 240, 200);
      finger = true;
    } else if (s->tutorialState != 3 && finger) {
      h.game.touchUp(0);
      finger = false;
    }
    styledrive::steerToCentre(*s);
    h.frame();
  }
  ASSERT_EQ(s->tutorialState, 4);
  ASSERT_EQ(s->tutorialPanelPhase, 1);
  h.paint = true;
  QuadEffectManager& q = h.game.engine()->quadEffectManager;
  // Frames at the two leans of the loop (the rotation of the device's quad
  // at its extremes), held level so the lesson goes on.
  platform::gl::Frame leanLeft, leanRight;
  bool left = false, right = false;
  for (int i = 0; i < 200 && !(left && right); ++i) {
    styledrive::steerToCentre(*s);
    h.frame();
    ASSERT_EQ(s->tutorialState, 4);
    ASSERT_TRUE(q.getMeshVisible(37) && q.getMeshVisible(38) && q.getMeshVisible(39));
    const int rotation = q.getMesh(37)->rotation >> 16;
    if (!left && rotation >= 19) {
      leanLeft = h.game.lastFrame();
      left = true;
      if (const char* dir = std::getenv("TUTORIAL_FRAMES_DIR")) h.writePng(std::string(dir) + "/tutorial_tilt_left.png");
    }
    if (!right && rotation <= -19) {
      leanRight = h.game.lastFrame();
      right = true;
      if (const char* dir = std::getenv("TUTORIAL_FRAMES_DIR")) h.writePng(std::string(dir) + "/tutorial_tilt_right.png");
    }
  }
  ASSERT_TRUE(left && right);
  const int panelTop = s->tutorialPanelY >> 16;
  // The regions of the three quads, with room for the device's lean.
  auto box = [&](int mesh, int margin) {
    return std::array<int, 4>{q.getMeshLeft(mesh) - margin, q.getMeshTop(mesh) - margin,
                              q.getMeshRight(mesh) + margin, q.getMeshBottom(mesh) + margin};
  };
  const std::array<int, 4> device = box(37, 20), leftArrow = box(38, 0), rightArrow = box(39, 0);
  ASSERT_LT(device[3], panelTop);
  const int middle = (device[0] + device[2]) / 2;
  for (const platform::gl::Frame* f : {&leanLeft, &leanRight}) {
    // The device's screen is drawn there, and nothing of it on the panel.
    EXPECT_GT(count(*f, device[0], device[1], device[2], device[3], blue).n, 1500);
    EXPECT_EQ(count(*f, 0, panelTop + 1, 480, 320, blue).n, 0);
  }
  // Leaning left, the screen's left half sits lower than its right half;
  // leaning right, the other way round.
  auto drop = [&](const platform::gl::Frame& f) {
    return count(f, device[0], device[1], middle, device[3], blue).meanY -
           count(f, middle, device[1], device[2], device[3], blue).meanY;
  };
  EXPECT_GT(drop(leanLeft), 5.0);
  EXPECT_LT(drop(leanRight), -5.0);
  // The arrow on the side the device leans to is lit, the other dimmed.
  auto arrow = [&](const platform::gl::Frame& f, const std::array<int, 4>& b) {
    return count(f, b[0], b[1], b[2], b[3], orange).n;
  };
  const int leftLit = arrow(leanLeft, leftArrow), rightDim = arrow(leanLeft, rightArrow);
  const int leftDim = arrow(leanRight, leftArrow), rightLit = arrow(leanRight, rightArrow);
  EXPECT_GT(leftLit, 80);
  EXPECT_GT(rightLit, 80);
  EXPECT_LT(rightDim, leftLit / 3);
  EXPECT_LT(leftDim, rightLit / 3);
}

}  // namespace
