// A headless tutorial frame read back as pixels: 2000 ms into racing the
// first message's black panel rises at the bottom of the screen with its
// text. TUTORIAL_FRAMES_DIR=FOLDER keeps the frame as a PNG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
