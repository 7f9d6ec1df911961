// Text messages over the menu: the career's pending messages, the window's
// hold on the scene while the garage goes on, a turned page, and the
// first-car message of state 7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTables.h"
#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimationManager.h"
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

TEST_F(MenuMessages, OnlySoftKeyTwoTurnsTheMessagePage) {
  // The long message takes more than one page.
  m->showSms(demodata::DEMO_LONG_MESSAGE_TEXT, 6, 5);
  ASSERT_TRUE(h.runUntil(
      [&] { return e->windowState == AppEngine::WINDOW_MESSAGE_SHOWN && !e->isSoftKeysAnimating(); }, 200));
  ASSERT_GT(e->windowPageCount, 1);
  // A touch elsewhere, even on the message, turns nothing.
  h.tap(e->getWidth() / 2, e->getHeight() / 2);
  EXPECT_FALSE(m->smsPageTurned);
  EXPECT_EQ(e->windowPage, 0);
  h.tapSoftKey(SceneMenu::KEY_NEXT);
  EXPECT_EQ(e->windowPage, 1);
  // The turn ends with the page animation; the message is still shown.
  ASSERT_TRUE(h.runUntil([&] { return !m->smsPageTurned; }, 100));
  EXPECT_TRUE(m->smsOpen);
  EXPECT_EQ(e->windowState, AppEngine::WINDOW_MESSAGE_SHOWN);
  // Past the last page the message closes.
  for (int i = 0; i < 10 && m->smsOpen; ++i) {
    h.runUntil([&] { return !m->smsPageTurned && !e->isSoftKeysAnimating(); }, 100);
    h.tapSoftKey(SceneMenu::KEY_NEXT);
    h.runUntil([&] { return !m->smsOpen || e->windowState == AppEngine::WINDOW_MESSAGE_SHOWN; }, 200);
  }
  EXPECT_FALSE(m->smsOpen);
}

// The generated career's second event has a message for the map: once the
// first is cleared, the career map opens it as it becomes active, with a
// sender that talks and then stills; read, it does not open again.
TEST(MenuNextEventMessages, TheMapOpensTheNextEventsUnreadMessageOnce) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13, [](AppEngine* e) {
    e->rmsSetGameExists(true);
    e->career.clearedStatus[0][0] = 1;
  }));
  ASSERT_TRUE(h.runUntil([&] { return h.state() == 13 && h.phase() == 1; }, 400));
  SceneMenu* m = h.menu();
  AppEngine* e = h.engine();
  const Cutscene* c = e->getEventCutscene(0, 1, 5);
  ASSERT_NE(c, nullptr);
  ASSERT_GT(c->steps.length, 0);
  m->stateTransitionOut(34);
  ASSERT_TRUE(h.runUntil([&] { return m->state == 34 && m->smsOpen; }, 400));
  ASSERT_GT(e->windowSteps.length, 0);
  EXPECT_EQ(e->windowSteps[0].kind, 6);
  EXPECT_EQ(e->windowSteps[0].nextPortrait, 5);
  EXPECT_EQ(e->windowSteps[0].text, c->steps[0].text);
  // Read to the end: every step is marked shown, and the map's next
  // activation opens nothing.
  for (int i = 0; i < 40 && m->smsOpen; ++i) {
    h.runUntil([&] { return !m->smsOpen || (e->windowState == AppEngine::WINDOW_MESSAGE_SHOWN && !m->smsPageTurned &&
                                            !e->isSoftKeysAnimating()); },
               200);
    if (m->smsOpen) h.tapSoftKey(SceneMenu::KEY_NEXT);
  }
  ASSERT_FALSE(m->smsOpen);
  for (int i = 0; i < c->steps.length; ++i) EXPECT_TRUE(c->steps[i].shown) << i;
  m->checkSmsMessage(5);
  EXPECT_FALSE(m->smsOpen);
}

// The portraits of the menu's one-step messages: each talks and then stills
// with the same face (6 then 5, 4 then 3), and the two pairs are two people.
TEST(MenuMessagePortraits, EachMessageKeepsItsSenderWhenThePortraitStills) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13));
  // The face is the first image a portrait frame draws.
  auto face = [](int anim) {
    testsupport::RecordingGraphics g;
    AnimationManager::drawAnimFrame(&g, anim, 0, 0, 0);
    for (const std::string& c : g.calls)
      if (c.rfind("drawRegion", 0) == 0) return c;
    return std::string();
  };
  for (int anim : {3, 4, 5, 6}) EXPECT_FALSE(face(anim).empty()) << anim;
  EXPECT_EQ(face(6), face(5));
  EXPECT_EQ(face(4), face(3));
  EXPECT_NE(face(6), face(4));
  // The talking one opens its mouth; the still one does not.
  EXPECT_GT(AnimationManager::animGetNumFrames(6), AnimationManager::animGetNumFrames(5));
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
