// The pause menu over the race: the race stands still, the options toggle
// their settings and icons, the volume page's back click, and the leave and
// restart confirmations with their fades.
#include <gtest/gtest.h>

#include "support/RaceHarness.h"

using testsupport::RaceHarness;

namespace {

struct PausedRace {
  PausedRace() {
    ok = h.launch() && h.runUntil(SceneGame::MAIN_STATE, 400);
    if (!ok) return;
    s = h.race();
    e = h.game.engine();
    for (int i = 0; i < 10; ++i) h.frame();
    s->menuStateTransition(1);
  }
  // Frames until the menu is in `state` (true) or `limit` frames ran.
  bool menuUntil(int state, int limit = 200) {
    for (int i = 0; i < limit && h.race() && s->pauseMenuState != state; ++i) h.frame();
    return h.race() && s->pauseMenuState == state;
  }
  RaceHarness h;
  bool ok = false;
  SceneGame* s = nullptr;
  AppEngine* e = nullptr;
};

}  // namespace

TEST(PauseMenu, TheRaceStandsStillWhileItIsOpen) {
  PausedRace p;
  ASSERT_TRUE(p.ok);
  const size_t from = p.h.trace.size();
  for (int i = 0; i < 30; ++i) p.h.frame();
  for (size_t i = from; i < p.h.trace.size(); ++i) {
    EXPECT_EQ(p.h.trace[i].distance, p.h.trace[from].distance);
    EXPECT_EQ(p.h.trace[i].state, SceneGame::MAIN_STATE);
  }
  EXPECT_EQ(p.s->pauseMenuState, 1);
  // Game sounds are off while it is open and back on once it closes.
  EXPECT_EQ(p.h.media->volumes.back().second, 0.0f);
  p.s->processMenuBack();
  ASSERT_TRUE(p.menuUntil(0));
  EXPECT_EQ(p.h.media->volumes.back().second, 1.0f);
  const int d = p.s->playerCar->getSplineDistance();
  for (int i = 0; i < 5; ++i) p.h.frame();
  EXPECT_NE(p.s->playerCar->getSplineDistance(), d);
}

TEST(PauseMenu, TheOptionsToggleTheirSettingAndIcon) {
  PausedRace p;
  ASSERT_TRUE(p.ok);
  AppEngine* e = p.e;
  e->setCarMarkersEnabled(true);
  e->setUnitsMiles(false);
  p.s->menuStateTransition(4);
  EXPECT_EQ(p.s->optionsMenuIcons[1], 180);
  EXPECT_EQ(p.s->optionsMenuIcons[2], 182);
  AppEngine::menuSetSelection(p.s->optionsMenuItems, 1);
  p.s->processMenuSelect(p.s->optionsMenuItems);
  EXPECT_FALSE(e->areCarMarkersEnabled());
  EXPECT_FALSE(AppEngine::menuItemIsToggled(p.s->optionsMenuItems, 1));
  AppEngine::menuSetSelection(p.s->optionsMenuItems, 2);
  p.s->processMenuSelect(p.s->optionsMenuItems);
  EXPECT_TRUE(e->areUnitsMiles());
  // Reopened, the icons show the settings now.
  p.s->menuStateTransition(4);
  EXPECT_EQ(p.s->optionsMenuIcons[1], 179);
  EXPECT_EQ(p.s->optionsMenuIcons[2], 181);
}

TEST(PauseMenu, BackFromTheVolumesClicksAndReturnsToTheOptions) {
  PausedRace p;
  ASSERT_TRUE(p.ok);
  p.s->menuStateTransition(5);
  for (int i = 0; i < 40; ++i) p.h.frame();
  ASSERT_EQ(p.s->pauseMenuState, 5);
  const int clicks = p.h.media->count(1, 5);
  ASSERT_TRUE(p.h.releaseOnSoftKey(1));
  // The back key's own click and the page's.
  EXPECT_EQ(p.h.media->count(1, 5) - clicks, 2);
  ASSERT_TRUE(p.menuUntil(4));
}

TEST(PauseMenu, NoInEitherConfirmationReturnsToTheMenuOnceTheDialogHasClosed) {
  for (int confirm : {6, 7}) {
    PausedRace p;
    ASSERT_TRUE(p.ok);
    p.s->menuStateTransition(confirm);
    for (int i = 0; i < 30; ++i) p.h.frame();
    p.e->windowAnswer = 2;
    p.e->clearWindow(false);
    p.h.frame();
    EXPECT_EQ(p.s->pauseMenuState, confirm);  // still closing
    ASSERT_TRUE(p.menuUntil(1));
    EXPECT_EQ(p.e->windowState, AppEngine::WINDOW_CLOSED);
    EXPECT_EQ(p.s->raceState, SceneGame::MAIN_STATE);
  }
}

TEST(PauseMenu, RestartYesRestartsOnlyOnceTheDialogHasClosedAndTheFadeEnded) {
  PausedRace p;
  ASSERT_TRUE(p.ok);
  p.s->menuStateTransition(7);
  for (int i = 0; i < 30; ++i) p.h.frame();
  // A release on the yes button.
  QuadEffectManager& q = p.e->quadEffectManager;
  const int m = AppEngine::WINDOW_YES_MESH;
  p.s->processPointer(2, q.getMeshLeft(m) + q.getMeshWidth(m) / 2, q.getMeshTop(m) + q.getMeshHeight(m) / 2, 0, 0);
  EXPECT_EQ(p.e->windowAnswer, 1);
  // The dialog closes and the screen fades out first: the race stays in
  // racing until both have happened.
  bool restarted = false, fadedOut = false;
  int frames = 0;
  for (; frames < 200 && !restarted; ++frames) {
    p.h.frame();
    if (p.s->raceState == SceneGame::MAIN_STATE) {
      fadedOut = p.e->isFadedOut();
      continue;
    }
    restarted = true;
    EXPECT_EQ(p.e->windowState, AppEngine::WINDOW_CLOSED);
  }
  ASSERT_TRUE(restarted);
  EXPECT_GT(frames, 3);
  EXPECT_FALSE(fadedOut);  // it restarted in the frame the fade ended
  EXPECT_EQ(p.s->pauseMenuState, 0);
  EXPECT_EQ(p.s->raceState, 3);  // the race start enters the fly-by
}

TEST(PauseMenu, LeaveYesReachesTheMenuBehindTheFade) {
  PausedRace p;
  ASSERT_TRUE(p.ok);
  p.s->menuStateTransition(6);
  for (int i = 0; i < 30; ++i) p.h.frame();
  p.e->windowAnswer = 1;
  p.e->clearWindow(false);
  for (int i = 0; i < 300 && p.h.race(); ++i) p.h.frame();
  EXPECT_EQ(p.h.race(), nullptr);
  std::vector<int> seen = p.h.states();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], 13);
}

TEST(PauseMenu, ATwoFingerSwipeDownOpensItAndOneFingerDoesNot) {
  struct Case {
    int fingers;
    int menuState;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}}) {
    RaceHarness h;
    ASSERT_TRUE(h.launch() && h.runUntil(SceneGame::MAIN_STATE, 400));
    SceneGame* s = h.race();
    for (int i = 0; i < 10; ++i) h.frame();
    for (int f = 0; f < c.fingers; ++f) h.game.touchDown(f, 180 + 120 * f, 100);
    h.frame();
    for (int f = 0; f < c.fingers; ++f) h.game.touchMove(f, 182 + 120 * f, 150);
    h.frame();
    h.frame();
    EXPECT_EQ(s->pauseMenuState, c.menuState) << c.fingers << " fingers";
    for (int f = 0; f < c.fingers; ++f) h.game.touchUp(f);
    h.frame();
    if (c.menuState == 1) {
      // The fingers' touches went with the change: no brake, no steering.
      EXPECT_FALSE(s->playerCar->isBraking());
      EXPECT_EQ(s->touchState, 0);
    }
  }
}

TEST(PauseMenu, AResumeWhileRacingOpensIt) {
  RaceHarness h;
  ASSERT_TRUE(h.launch() && h.runUntil(SceneGame::MAIN_STATE, 400));
  SceneGame* s = h.race();
  h.frame();
  h.game.resignActive();
  h.frame();
  h.game.becomeActive();
  for (int i = 0; i < 3; ++i) h.frame();
  EXPECT_EQ(s->pauseMenuState, 1);
  EXPECT_EQ(s->raceState, SceneGame::MAIN_STATE);
}
