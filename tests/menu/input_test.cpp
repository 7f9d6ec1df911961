// The menu's touch routing: what a press, drag and release do by state and
// phase: dropped while a page comes or goes, the second finger's free look,
// a drag that is no tap, open and closed sectors, event markers and paging.
#include <gtest/gtest.h>

#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

class MenuInput : public ::testing::Test {
 protected:
  void launch(int cleared) {
    ASSERT_TRUE(h.launchToMainMenu([cleared](AppEngine* engine) {
      for (int s = 0, n = cleared; s < engine->getNumSectorsInCareer() && n > 0; ++s)
        for (int k = 0; k < engine->getEventCount(s) && n > 0; ++k, --n) engine->career.clearedStatus[s][k] = 1;
    }));
    m = h.menu();
    e = h.engine();
  }
  void place(int s, int phase) {
    m->state = s;
    m->phase = phase;
    m->nextState = -1;
  }
  void tap(int x, int y, int id = 0) {
    m->pointerPressed(x, y, id, 1);
    m->pointerReleased(x, y, id);
  }
  int selectClicks() const { return h.played(SceneMenu::SOUND_GROUP, 4); }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(MenuInput, ASectorIsChosenOnlyWhenOpenAndOnlyWhileThePageIsActive) {
  launch(8);
  const Sector* s0 = e->getSector(0);
  const Sector* s1 = e->getSector(1);
  const Sector* s2 = e->getSector(2);
  struct Case {
    int phase;
    const Sector* sector;
    int x, y;
    int chosen;  // -1 none
  };
  const Case cases[] = {
      {0, s0, s0->mapX + 5, s0->mapY + 5, -1},
      {2, s0, s0->mapX + 5, s0->mapY + 5, -1},
      {1, s0, s0->mapX + 5, s0->mapY + 5, 0},
      // Edges count.
      {1, s1, s1->mapX + s1->mapWidth, s1->mapY + s1->mapHeight, 1},
      {1, s1, s1->mapX - 1, s1->mapY, -1},
      // Eight cleared events open sectors 0 and 1 only.
      {1, s2, s2->mapX + 5, s2->mapY + 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.phase << " " << c.x << "," << c.y);
    place(34, c.phase);
    e->setCurrentRaceSectorIndex(2);
    const int clicks = selectClicks();
    tap(c.x, c.y);
    if (c.chosen < 0) {
      EXPECT_EQ(m->nextState, -1);
      EXPECT_EQ(e->getCurrentRaceSectorIndex(), 2);
      EXPECT_EQ(selectClicks(), clicks);
    } else {
      EXPECT_EQ(m->nextState, 35);
      EXPECT_EQ(e->getCurrentRaceSectorIndex(), c.chosen);
      EXPECT_EQ(selectClicks(), clicks + 1);
    }
  }
}

TEST_F(MenuInput, ASecondFingerOpensFreeLookAndTheFirstIsForgottenWhenLifted) {
  launch(0);
  // The sell page: its presses reach only the carousel's swipe.
  place(22, 1);
  ASSERT_TRUE(m->isInFreeLookMenu());
  // The main menu's icon menu has gone.
  e->iconMenuState = AppEngine::ICON_MENU_CLOSED;
  // Above the top margin nothing is recorded.
  m->pointerPressed(200, 80, 0, 1);
  EXPECT_EQ(m->firstPointerId, -1);
  m->pointerReleased(200, 80, 0);
  m->pointerPressed(200, 150, 0, 1);
  EXPECT_EQ(m->firstPointerId, 0);
  EXPECT_EQ(m->nextState, -1);
  m->pointerReleased(200, 150, 0);
  EXPECT_EQ(m->firstPointerId, -1);
  m->pointerPressed(200, 150, 1, 1);
  m->pointerPressed(260, 160, 2, 1);
  EXPECT_EQ(m->nextState, 24);
  // Not while the icon menu moves, nor with a confirm open.
  place(22, 1);
  m->firstPointerId = -1;
  e->iconMenuState = AppEngine::ICON_MENU_OPENING;
  m->pointerPressed(200, 150, 0, 1);
  EXPECT_EQ(m->firstPointerId, -1);
  e->iconMenuState = AppEngine::ICON_MENU_CLOSED;
  place(22, 1);
  m->firstPointerId = -1;
  m->confirmId = 8;
  m->pointerPressed(200, 150, 0, 1);
  EXPECT_EQ(m->firstPointerId, -1);
  m->confirmId = -1;
}

TEST_F(MenuInput, ADragOnTheCarouselIsNotATap) {
  launch(0);
  for (bool dragged : {false, true}) {
    SCOPED_TRACE(dragged);
    place(22, 1);
    const int clicks = selectClicks();
    m->pointerPressed(240, 200, 0, 1);
    EXPECT_FALSE(m->carMenuDragged);
    if (dragged) m->pointerDragged(250, 200, 0);
    m->pointerReleased(250, 200, 0);
    EXPECT_EQ(m->carMenuDragged, dragged);
    EXPECT_EQ(selectClicks(), clicks + (dragged ? 0 : 1));
  }
}

TEST_F(MenuInput, EventMarkersMoveTheHighlightStartTheCurrentOneAndIgnoreLockedOnes) {
  launch(2);
  QuadEffectManager& q = e->quadEffectManager;
  e->setCurrentRaceSectorIndex(0);
  m->initEventSelect();
  place(35, 1);
  const Sector* s = e->getCurrentSector();
  auto layOut = [&] {
    for (int j = 0; j < s->events.length; ++j)
      q.setMeshPosition(s->events[j].eventQuads[2], (60 + 50 * j) << 16, 200 << 16, 18);
  };
  int locked = -1;
  for (int j = 0; j < s->events.length && locked < 0; ++j)
    if (!e->isEventUnlocked(0, j)) locked = j;
  ASSERT_GE(locked, 0);
  const int current = e->getCurrentRaceEventIndex();
  ASSERT_TRUE(e->isEventUnlocked(0, 0));
  ASSERT_NE(current, 0);
  // A locked marker: nothing.
  layOut();
  tap(60 + 50 * locked, 200);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), current);
  EXPECT_EQ(m->nextState, -1);
  // Another unlocked marker, 24 px off: the highlight moves, with sound 4
  // when the titles differ; 25 px off misses.
  layOut();
  tap(60 + 25, 200);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), current);
  const int clicks = selectClicks();
  layOut();
  tap(60 + 24, 200 - 24);
  EXPECT_EQ(e->getCurrentRaceEventIndex(), 0);
  EXPECT_EQ(m->eventPerSector[0], 0);
  EXPECT_EQ(m->nextState, -1);
  EXPECT_EQ(selectClicks(), clicks + (s->events[0].titleText != s->events[current].titleText ? 1 : 0));
  EXPECT_FALSE(q.getMeshVisible(s->events[current].eventQuads[3]));
  // The current marker again: the event starts.
  layOut();
  tap(60, 200);
  EXPECT_EQ(m->nextState, 36);
}

TEST_F(MenuInput, TheLeaderboardPagesRoundAndTouchesWhileLeavingAreDropped) {
  launch(0);
  QuadEffectManager& q = e->quadEffectManager;
  q.setMeshVisible(361, true);
  q.setGroupVisible(q.getMesh(361)->group, true);
  const int x = q.getMeshX(361), y = q.getMeshY(361);
  ASSERT_TRUE(q.isPointWithinMesh(361, x, y, 0, 0));
  place(43, 1);
  m->leaderboardPageCount = 3;
  m->leaderboardPage = 1;
  tap(x, y);
  EXPECT_EQ(m->leaderboardPage, 2);
  tap(x, y);
  EXPECT_EQ(m->leaderboardPage, 0);
  m->phase = 2;
  tap(x, y);
  EXPECT_EQ(m->leaderboardPage, 0);
}

TEST_F(MenuInput, TheGameCompletePageLeavesOnlyOnTheNextKey) {
  launch(0);
  place(44, 1);
  e->setSoftKeys(0, SceneMenu::KEY_NEXT);
  ASSERT_TRUE(h.runUntil([&] { return !e->isSoftKeysAnimating(); }, 100));
  QuadEffectManager& q = e->quadEffectManager;
  const int mesh = AppEngine::SOFT_KEY_MESHES[AppEngine::softKeyIndex(SceneMenu::KEY_NEXT)];
  place(44, 1);
  // Elsewhere: nothing.
  tap(240, 160);
  EXPECT_EQ(m->state, 44);
  tap(q.getMeshX(mesh), q.getMeshY(mesh));
  // Entered at once; its entry asks for the main menu.
  EXPECT_EQ(m->state, 11);
  EXPECT_EQ(m->prevState, 44);
}

}  // namespace
