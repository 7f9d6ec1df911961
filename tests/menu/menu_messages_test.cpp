// Text messages over the menu: the career's pending messages, the window's
// hold on the scene while the garage goes on, a turned page, and the
// first-car message of state 7.
#include <gtest/gtest.h>

#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

class MenuMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launch(13));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == 13; }, 400));
    m = h.menu();
    e = h.engine();
    h.frame();
    ASSERT_EQ(m->phase, 1);
  }
  // Cut-scene 5 of the career's next event.
  Cutscene* pending() {
    const int sector = e->getCurrentIncompleteSectorIndex();
    return e->getEventCutscene(sector, e->getEventClearedCount(sector), 5);
  }
  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(MenuMessages, OnlyAnUnreadTextStepOpensThePendingMessage) {
  struct Step {
    int kind, text;
    bool shown;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    bool opens;
  };
  const Row rows[] = {
      {"unread text", {{6, 432, false}}, true},
      {"a movie, then unread text", {{CutsceneStep::KIND_MOVIE, 539, false}, {4, 310, false}}, true},
      {"movies only", {{CutsceneStep::KIND_MOVIE, 539, false}}, false},
      {"no text", {{6, -1, false}}, false},
      {"shown", {{6, 432, true}}, false},
      {"nothing", {}, false},
  };
  Cutscene* c = pending();
  ASSERT_NE(c, nullptr);
  const midp::array<CutsceneStep> saved = c->steps;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    c->steps = midp::array<CutsceneStep>(static_cast<int>(r.steps.size()));
    for (size_t i = 0; i < r.steps.size(); ++i) {
      c->steps[int(i)].kind = r.steps[i].kind;
      c->steps[int(i)].text = r.steps[i].text;
      c->steps[int(i)].shown = r.steps[i].shown;
    }
    m->checkSmsMessage(5);
    EXPECT_EQ(m->smsOpen, r.opens);
    EXPECT_EQ(e->windowState != AppEngine::WINDOW_CLOSED, r.opens);
    e->clearWindow(true);
    h.frame();
    EXPECT_FALSE(m->smsOpen);
  }
  c->steps = saved;
}

TEST_F(MenuMessages, AnOpenMessageHoldsTheStateWhileTheGarageGoesOn) {
  m->showSms(310, 6, 5);
  ASSERT_TRUE(m->smsOpen);
  // The main menu's own update waits: its icon menu does not move.
  const int iconState = e->iconMenuState;
  m->garage.transState = 3;  // driving in
  m->garage.transTime = 0;
  h.frames(5);
  EXPECT_TRUE(m->smsOpen);
  EXPECT_EQ(e->iconMenuState, iconState);
  EXPECT_TRUE(m->garage.transTime > 0 || m->garage.transState != 3);
  // Closed: the soft keys of the state come back and the state runs again.
  e->clearWindow(true);
  h.frame();
  EXPECT_FALSE(m->smsOpen);
  EXPECT_EQ(h.softKeyLeft(), 0);
}

TEST_F(MenuMessages, ATurnedPageEndsWithItsAnimation) {
  m->showSms(310, 6, 5);
  ASSERT_TRUE(m->smsOpen);
  ASSERT_TRUE(h.runUntil([&] { return e->windowState == AppEngine::WINDOW_MESSAGE_SHOWN; }, 200));
  m->smsPageTurned = true;
  if (AnimPlayerQuad* page = e->quadAnim(SceneMenu::SMS_PAGE_ANIM)) page->playing = false;
  h.frame();
  EXPECT_FALSE(m->smsPageTurned);
}

TEST(MenuFirstCar, TheFirstCarMessageLeadsToTheDealer) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(7));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 7; }, 400));
  SceneMenu* m = h.menu();
  EXPECT_FALSE(m->currentCarOwned);
  EXPECT_TRUE(m->smsOpen);
  ASSERT_TRUE(h.runUntil([&] { return m->phase == 1; }, 200));
  h.frames(10);
  EXPECT_EQ(m->state, 7);
  h.engine()->clearWindow(true);
  ASSERT_TRUE(h.runUntil([&] { return m->state == 8; }, 50));
  EXPECT_EQ(m->prevState, 7);
}

}  // namespace
