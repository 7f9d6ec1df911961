// The leaderboard's pages and the game-complete page's slide and waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "support/MenuHarness.h"
#include "support/TextRecorder.h"

namespace {

using testsupport::MenuHarness;
using testsupport::RecordingGraphics;
using testsupport::TextRecorder;
using testsupport::containsRun;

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

// The leaderboard entered from the career map with 24 cleared events:
// 29 listed events, four pages, the last the bonus sector's five.
class LeaderboardPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launch(13, [](AppEngine* e) { clearEvents(e, 24); }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == 13; }, 400));
    m = h.menu();
    e = h.engine();
    m->state = 34;
    m->nextState = 43;
    m->stateTransitionIn();
    ASSERT_TRUE(h.runUntil([&] { return m->phase == 1 && !e->isSoftKeysAnimating(); }, 200));
    ASSERT_EQ(m->leaderboardPageCount, 4);
    recorder = std::make_unique<TextRecorder>();
  }
  void TearDown() override { recorder.reset(); }
  // What one drawString of the table blits.
  std::vector<std::string> text(int id, int font, int x, int y, int anchor) {
    e->drawString(nullptr, id, font, x, y, anchor);
    return recorder->take();
  }
  std::vector<std::string> text(SDKStringZel& s, int font, int x, int y, int anchor) {
    e->drawString(nullptr, s, font, x, y, anchor);
    return recorder->take();
  }
  // The table's glyphs as the page draws them.
  std::vector<std::string> page(int p) {
    m->leaderboardPage = p;
    // The overlay draws into g; it may hold it for a while.
    auto* g = new RecordingGraphics();
    g->_incRef();
    recorder->take();
    m->renderLeaderboard(g);
    midp::DECREF(g);
    return recorder->take();
  }

  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
  std::unique_ptr<TextRecorder> recorder;
};

TEST_F(LeaderboardPages, TheBonusPageHasNoTypeOrStyleColumnsAndItsNamesStartFurtherRight) {
  QuadEffectManager& q = e->quadEffectManager;
  const int left = q.getMeshLeft(SceneMenu::LEADERBOARD_PANEL_MESH);
  const int y0 = q.getMeshTop(SceneMenu::LEADERBOARD_PANEL_MESH) + 5;
  const int header = y0 + e->getLineHeightAllCaps(10) + 5;
  const int lh = e->getLineHeight(1);
  const int w = e->getWidth();
  ASSERT_GT(lh, 0);
  // Page 4 (index 3): the title bar's text, the sector's name, two headers,
  // the bonus sector's five events with their records, the footer.
  std::vector<std::string> want;
  auto add = [&](const std::vector<std::string>& calls) {
    EXPECT_FALSE(calls.empty());
    want.insert(want.end(), calls.begin(), calls.end());
  };
  e->renderTitle(nullptr);
  add(recorder->take());
  const Sector* bonus = e->getSector(3);
  add(text(bonus->nameText, 10, w / 2, y0, 10));
  add(text(491, 1, left + 200, header, 12));
  add(text(493, 1, left + 280, header, 9));
  SDKStringZel* s = AppEngine::getStringBuffer();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(bonus->events.length, 5);
  for (int k = 0; k < bonus->events.length; ++k) {
    const int y = header + lh + lh / 2 + k * lh;
    add(text(bonus->events[k].titleText, 1, left + 200, y, 12));
    e->setRecordForEventToString(*s, 3, k);
    add(text(*s, 1, left + 280, y, 9));
  }
  s->data->setLength(0);
  e->appendString(*s, AppEngine::TEXT_PAGE);
  e->appendString(*s, " 4");
  e->appendString(*s, AppEngine::TEXT_PAGE_OF);
  e->appendInt(*s, 4);
  add(text(*s, 1, w / 2, header + 9 * lh + 2 * (lh / 2), 10));
  AppEngine::releaseStringBuffer(*s);
  EXPECT_EQ(page(3), want);

  // The other pages have both columns, names at left + 160.
  const std::vector<std::string> first = page(0);
  EXPECT_TRUE(containsRun(first, text(491, 1, left + 160, header, 12)));
  EXPECT_TRUE(containsRun(first, text(492, 1, left + 170, header, 9)));
  EXPECT_TRUE(containsRun(first, text(500, 1, left + 360, header, 9)));
  const Event* firstEvent = e->getEvent(0, 0);
  EXPECT_TRUE(containsRun(first, text(AppEngine::getEventName(firstEvent->type), 1, left + 170, header + lh + lh / 2, 9)));
}

TEST_F(LeaderboardPages, TouchesOnTheTableTurnThePagesAndWrapAfterTheLast) {
  std::vector<int> pages;
  for (int i = 0; i < 5; ++i) {
    h.tapMesh(SceneMenu::LEADERBOARD_PANEL_MESH);
    pages.push_back(m->leaderboardPage);
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 0, 1}));
  EXPECT_EQ(m->state, 43);
  // A touch away from the table turns nothing.
  h.tap(4, 4);
  EXPECT_EQ(m->leaderboardPage, 1);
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
