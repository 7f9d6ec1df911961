// The leaderboard's pages and the game-complete page's slide and waits.
#include <gtest/gtest.h>

#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

void clearEvents(AppEngine* e, int n) {
  // A career with cleared events exists: the loading keeps it.
  e->rmsSetGameExists(true);
  for (int s = 0; s < e->getNumSectorsInCareer() && n > 0; ++s)
    for (int k = 0; k < e->getEventCount(s) && n > 0; ++k, --n) e->career.clearedStatus[s][k] = 1;
}

TEST(MenuLeaderboard, PagesOfEightOverTheListedEventsWithAShortLastPage) {
  for (int cleared : {0, 24}) {
    SCOPED_TRACE(cleared);
    MenuHarness h;
    ASSERT_TRUE(h.launch(13, [cleared](AppEngine* e) { clearEvents(e, cleared); }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == 13; }, 400));
    SceneMenu* m = h.menu();
    AppEngine* e = h.engine();
    m->state = 34;
    m->nextState = 43;
    m->stateTransitionIn();
    const int n = cleared > 23 ? e->getTotalEventsAndDrift() : e->getTotalEvents();
    ASSERT_GT(n, 0);
    EXPECT_EQ(m->leaderboardEventCount(), n);
    EXPECT_EQ(m->leaderboardPageCount, (n + 7) / 8);
    EXPECT_EQ(m->leaderboardPage, 0);
    EXPECT_EQ(e->titleText, 490);
    // The rows run through the sectors in order; the last page holds the rest.
    int s = -1, k = -1;
    ASSERT_TRUE(m->leaderboardEvent(0, &s, &k));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(k, 0);
    ASSERT_TRUE(m->leaderboardEvent(e->getEventCount(0), &s, &k));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(k, 0);
    EXPECT_TRUE(m->leaderboardEvent(n - 1, &s, &k));
    EXPECT_FALSE(m->leaderboardEvent(n, &s, &k));
    int lastPageRows = 0;
    for (int row = 0; row < 8; ++row) lastPageRows += m->leaderboardEvent((m->leaderboardPageCount - 1) * 8 + row, &s, &k);
    EXPECT_EQ(lastPageRows, n - 8 * (m->leaderboardPageCount - 1));
    // The table's panel comes in; the back key shows once it has.
    ASSERT_TRUE(h.runUntil([&] { return m->phase == 1; }, 200));
    EXPECT_EQ(h.softKeyLeft(), SceneMenu::KEY_BACK);
    h.frames(2);
    // Leaving goes back to the map once the panel's out animation is over.
    m->stateTransitionOut(34);
    ASSERT_TRUE(h.runUntil([&] { return m->state == 34; }, 200));
    EXPECT_FALSE(e->quadEffectManager.getMeshVisible(SceneMenu::LEADERBOARD_PANEL_MESH));
  }
}

TEST(MenuGameComplete, ThePanelStopsAtZeroAndTheNextKeyComes1700MsAfterTheSecondAnimation) {
  MenuHarness h;
  // The panel's animation lasts 300 ms.
  ASSERT_TRUE(h.launch(44, [](AppEngine* e) {
    if (AnimPlayerQuad* a = e->quadAnim(SceneMenu::GAME_COMPLETE_ANIM)) {
      a->setNumKeyframes(2);
      a->durations[0] = 300;
    }
  }));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 44; }, 400));
  SceneMenu* m = h.menu();
  AppEngine* e = h.engine();
  QuadEffectManager& q = e->quadEffectManager;
  EXPECT_EQ(m->phase, 1);
  EXPECT_EQ(q.getMeshLeft(SceneMenu::GAME_COMPLETE_PANEL_MESH), e->getWidth());
  int secondStopped = -1, keys = -1;
  for (int frame = 0; frame < 400 && keys < 0; ++frame) {
    const int step = m->gameCompleteStep;
    h.frame();
    EXPECT_GE(q.getMeshLeft(SceneMenu::GAME_COMPLETE_PANEL_MESH), 0);
    if (step == 1 && m->gameCompleteTime == SceneMenu::GAME_COMPLETE_WAIT_MS && secondStopped < 0)
      secondStopped = frame;
    if (h.softKeyRight() == SceneMenu::KEY_NEXT) keys = frame;
  }
  EXPECT_EQ(q.getMeshLeft(SceneMenu::GAME_COMPLETE_PANEL_MESH), 0);
  ASSERT_GE(secondStopped, 0);
  ASSERT_GE(keys, 0);
  // 1000 then 700 ms in frames of 33 ms.
  const int waited = (keys - secondStopped) * MenuHarness::DT;
  EXPECT_GE(waited, 1700);
  EXPECT_LT(waited, 1700 + 2 * MenuHarness::DT);
  // Leaving restores the garage.
  m->stateTransitionOut(11);
  EXPECT_FALSE(q.getGroupVisible(SceneMenu::GAME_COMPLETE_GROUP));
}

}  // namespace
