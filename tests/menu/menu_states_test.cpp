// The menu's state machine on the generated bundle: the state change and its
// edge cases, the soft keys and exit animations of each state, the delayed
// sound and the confirm's hold on the update, the drawings, and every state
// entered through the start parameter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// Drives a launched menu through its state changes and checks what each one leaves behind. SetUp
// brings the menu to state 13; a test then forces a state and phase with place(), asks for a
// change or runs frames, and reads the menu's and engine's fields directly. Phase 0 is a state
// just entered, 1 one that is running and 2 one that is leaving: a change requested in a running
// state sets phase 2 and nextState, and the next frame enters the new state. The last test builds
// its own harness and goes through whole scene changes instead.
class MenuStates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launch(13));
    // The launch leaves the state at 0 for a while, so frames run until a real state is entered;
    // 400 is the limit on the wait.
    ASSERT_TRUE(h.runUntil([&] { return h.state() != 0; }, 400));
    m = h.menu();
    e = h.engine();
    ASSERT_EQ(m->state, 13);
  }
  // Puts the menu in `s` without running its entry.
  void place(int s, int phase) {
    m->state = s;
    m->phase = phase;
    // Clears any change still pending, so an earlier request can't carry the menu out of the state
    // a test has just placed.
    m->nextState = -1;
  }
  // An overlay animation with two keyframes, resting on its last.
  AnimPlayerQuad* twoKeyframes(int anim) {
    AnimPlayerQuad* p = e->quadAnim(anim);
    if (!p) return nullptr;
    // Frame 1 must exist, as the tests tell a restart (back to frame 0) from an animation left
    // alone (still on frame 1).
    if (p->durations.length < 2) p->setNumKeyframes(2);
    p->snapToFrame(1);
    // Clears what an earlier change left behind; otherwise reversed() could report a reversal that
    // the change under test never made.
    p->reverse = false;
    return p;
  }
  bool reversed(int anim) {
    AnimPlayerQuad* p = e->quadAnim(anim);
    // The flag alone is not enough: an animation that is set to reverse but stands still doesn't
    // count, and a missing one counts as not reversed.
    return p && p->reverse && p->playing;
  }

  MenuHarness h;
  // Borrowed from the harness. A scene change replaces the menu, so after one the tests go through
  // h.menu() and no longer use this pointer.
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST_F(MenuStates, AChangeWithNoStateCurrentEntersAtOnceAndARepeatDoesNothing) {
  // State -1 means no state is current, so there is nothing to leave: the change skips phase 2 and
  // enters 24 within the call.
  place(-1, -1);
  m->stateTime = 500;
  m->stateTransitionOut(24);
  EXPECT_EQ(m->state, 24);
  EXPECT_EQ(m->prevState, -1);
  EXPECT_EQ(m->phase, 0);
  EXPECT_EQ(m->stateTime, 0);
  h.frame();
  EXPECT_EQ(m->phase, 1);
  // The same state again: not even the time restarts.
  m->stateTime = 700;
  m->stateTransitionOut(24);
  EXPECT_EQ(m->stateTime, 700);
  EXPECT_EQ(m->phase, 1);
  // nextState still holds 24 from the first change; the repeated request neither sets nor clears
  // it.
  EXPECT_EQ(m->nextState, 24);
  // Another state: 24 leaves first, then its update enters the new one.
  m->stateTransitionOut(36);
  EXPECT_EQ(m->state, 24);
  EXPECT_EQ(m->phase, 2);
  EXPECT_EQ(m->nextState, 36);
  // The time restarts when the leaving begins, here from 700, and not only when the new state is
  // entered.
  EXPECT_EQ(m->stateTime, 0);
  h.frame();
  EXPECT_EQ(m->state, 36);
  EXPECT_EQ(m->prevState, 24);
  EXPECT_EQ(m->phase, 0);
}

TEST_F(MenuStates, TheDimmedChangeFadesFromTheDimLevelAndKeepsTheTime) {
  place(43, 1);
  AnimPlayerQuad* out = twoKeyframes(SceneMenu::LEADERBOARD_OUT_ANIM);
  ASSERT_NE(out, nullptr);
  // Stopped by hand so that the later check means something: an ordinary change out of 43 would
  // set this animation playing, the dimmed one must not.
  out->playing = false;
  m->stateTime = 400;
  m->stateTransitionOutDim(24);
  EXPECT_EQ(m->nextState, 24);
  EXPECT_EQ(m->phase, 2);
  EXPECT_EQ(m->stateTime, 400);
  EXPECT_TRUE(e->fading);
  EXPECT_EQ(e->fadeDirection, -1);
  EXPECT_EQ(e->fadeLevel, AppEngine::FADE_DIM_START);
  // No clean-up of the state left.
  EXPECT_FALSE(out->playing);
  // The same state: nothing.
  e->stopFade();
  // No frame has run, so the menu is still in 43 although 24 is pending. The request is compared
  // with the current state, and the fade stopped just above must stay stopped.
  m->stateTransitionOutDim(43);
  EXPECT_FALSE(e->fading);
}

TEST_F(MenuStates, LeavingTheLeaderboardPlaysItsOutAnimationFromTheStart) {
  place(43, 1);
  AnimPlayerQuad* out = twoKeyframes(SceneMenu::LEADERBOARD_OUT_ANIM);
  ASSERT_NE(out, nullptr);
  out->playing = false;
  m->stateTransitionOut(24);
  EXPECT_TRUE(out->playing);
  EXPECT_FALSE(out->reverse);
  // twoKeyframes left it on frame 1, so frame 0 shows that the animation was restarted and not
  // merely resumed.
  EXPECT_EQ(out->current, 0);
}

TEST_F(MenuStates, TheMapEnteredAfterARaceReportsItselfAsTheMap) {
  for (int s : {37, 38}) {
    SCOPED_TRACE(s);
    place(-1, -1);
    m->stateTransitionOut(static_cast<signed char>(s));
    // 37 and 38 never become the current state when entered this way: the change swaps them for 34
    // within the call, before any frame runs.
    EXPECT_EQ(m->state, 34);
    EXPECT_EQ(h.softKeyLeft(), 0);
  }
  // Back from a race with 38.
  e->changeScene(AppEngine::SCENE_MENU, 38);
  h.frame();
  // The fixture's menu was launched with 13, so a start parameter of 38 marks the new one. The
  // menu is checked for null first because the wait spans the scene change.
  ASSERT_TRUE(h.runUntil([&] { return h.menu() && h.menu()->startParam == 38 && h.state() != 0; }, 400));
  EXPECT_EQ(h.state(), 34);
}

TEST_F(MenuStates, SoftKeysByStatePhaseConfirmMessageAndSector) {
  struct Row {
    int state, phase;
    bool confirm, message;
    int sector;
    // The expected keys, 0 meaning none. A right key of -1 stands for "depends on the upgrades
    // left" and is worked out in the loop.
    int left, right;
    // Matters to 21, 22 and 23: the rows with 1 expect the left key, those with 0, 2 or 3 expect
    // none. Other rows keep the default.
    int garageTransition = 1;
  };
  const Row rows[] = {
      {5, 1, false, false, 0, 0, 0},     {13, 1, false, false, 0, 0, 0},   {14, 1, false, false, 0, 1, 0},
      {14, 0, false, false, 0, 1, 0},    {14, 2, false, false, 0, 0, 0},   {15, 1, false, false, 0, 1, 0},
      {15, 1, true, false, 0, 0, 0},     {17, 1, false, false, 0, 1, 0},   {17, 1, false, true, 0, 0, 0},
      {18, 1, false, false, 0, 1, 0},    {20, 1, false, false, 0, 1, 0},   {24, 1, false, false, 0, 1, 0},
      {25, 1, false, false, 0, 1, 0},    {26, 1, false, false, 0, 1, 0},   {40, 1, false, false, 0, 1, 0},
      {21, 1, false, false, 0, 1, 0},    {22, 1, false, false, 0, 1, 0},   {23, 1, false, false, 0, 1, 0},
      {21, 1, false, false, 0, 0, 0, 2}, {22, 1, false, false, 0, 0, 0, 3}, {23, 1, false, false, 0, 0, 0, 0},
      {27, 1, false, false, 0, 1, -1},   {28, 1, false, false, 0, 1, 8},   {29, 0, false, false, 0, 1, 8},
      {33, 2, false, false, 0, 1, 8},    {34, 1, false, false, 0, 4, 16},  {34, 0, false, false, 0, 0, 0},
      {34, 2, false, false, 0, 0, 0},    {35, 1, false, false, 0, 1, 2},   {35, 1, false, false, 3, 4, 16},
      {35, 0, false, false, 3, 0, 0},    {41, 1, false, false, 0, 1, 2},   {44, 1, false, false, 0, 0, 2},
      {16, 1, false, false, 0, 0, 0},    {19, 1, false, false, 0, 0, 0},   {36, 1, false, false, 0, 0, 0},
      {43, 1, false, false, 0, 0, 0},    {41, 1, true, false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state << " phase " << r.phase << " confirm " << r.confirm
                                    << " message " << r.message << " sector " << r.sector);
    // Every input is written for every row, since the rows share one menu and a confirm or sector
    // from the row before would change the result. Sector 3, for example, turns 35's keys from 1
    // and 2 into 4 and 16.
    e->setCurrentRaceSectorIndex(r.sector);
    place(r.state, r.phase);
    m->confirmId = r.confirm ? 5 : -1;
    m->smsOpen = r.message;
    m->garage.transState = r.garageTransition;
    // No row expects -7, so a request that setupSoftkeys fails to write can't pass for an expected
    // 0.
    e->softKeyRequested1 = e->softKeyRequested2 = -7;
    m->setupSoftkeys();
    EXPECT_EQ(h.softKeyLeft(), r.left);
    // 27: buy while an upgrade is left to buy.
    EXPECT_EQ(h.softKeyRight(), r.right != -1 ? r.right : m->selectedUpgradesLeft() ? 8 : 0);
  }
  m->garage.transState = 1;
}

TEST_F(MenuStates, ExitAnimationsOfTheStateLeft) {
  enum { NONE = -1 };
  struct Row {
    int left, next;
    bool carPage, carousel;
    // Three outcomes: NONE leaves the icon menu idle, 0 closes it but keeps its backdrop, 1 closes
    // it and reverses the backdrop too. In these rows the backdrop stays when the next state is
    // 13, 14, 20 or 25, which close an icon menu of their own on leaving: 13 to 14 gives 0, 13 to
    // 34 gives 1.
    int iconBackdrop;  // NONE: the icon menu stays; else the flag
    bool title, volumes, window, statPanel, paintPage;
  };
  const Row rows[] = {
      {8, 20, true, true, NONE, true, false, false, true, false},
      {21, 20, true, true, NONE, true, false, false, true, false},
      {22, 20, true, true, NONE, true, false, false, true, false},
      {23, 13, true, true, NONE, true, false, false, true, false},
      {13, 20, false, false, 0, true, false, false, false, false},
      {13, 14, false, false, 0, true, false, false, false, false},
      {13, 34, false, false, 1, true, false, false, false, false},
      {14, 13, false, false, 0, true, false, false, false, false},
      {14, 15, false, false, 1, true, false, false, false, false},
      {15, 14, false, false, NONE, true, true, false, false, false},
      {17, 13, false, false, NONE, true, false, true, false, false},
      {18, 14, false, false, NONE, true, false, true, false, false},
      {20, 13, false, false, 0, true, false, false, false, false},
      {20, 25, false, false, 0, true, false, false, false, false},
      {20, 21, false, false, 1, true, false, false, false, false},
      {25, 13, false, false, 0, true, false, false, false, false},
      {26, 25, false, false, 0, true, false, false, false, false},
      {26, 27, false, false, 1, true, false, false, false, false},
      {27, 26, true, false, NONE, true, false, false, true, false},
      {28, 26, true, false, NONE, true, false, false, false, false},
      {29, 26, true, false, NONE, true, false, false, false, true},
      {33, 26, true, false, NONE, true, false, false, false, false},
      {34, 35, false, false, NONE, false, false, false, false, false},
      {7, 8, false, false, NONE, false, false, false, false, false},
      {16, 13, false, false, NONE, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.left << " to " << r.next);
    // Puts every animation checked below back on frame 1 and unreversed, so each row sees only
    // what its own change did.
    for (int a : {SceneMenu::CAR_PAGE_ANIM, SceneMenu::PADLOCK_ANIM, SceneMenu::PAINT_PAGE_ANIM,
                  AppEngine::ICON_MENU_BACKDROP_ANIM, int(Scene::VOLUME_SLIDE_ANIM), AppEngine::TITLE_SLIDE_ANIM,
                  SceneMenu::CAR_STAT_TRANS_ANIM[0]})
      ASSERT_NE(twoKeyframes(a), nullptr) << a;
    // Each menu, window and panel starts open or idle, whatever the state left, so the rows also
    // prove that a change leaves alone the ones it doesn't own.
    e->carMenuState = AppEngine::CAR_MENU_IDLE;
    e->iconMenuState = AppEngine::ICON_MENU_IDLE;
    e->iconMenuCount = 2;
    e->windowState = AppEngine::WINDOW_OPEN;
    m->carStatPanelState = SceneMenu::CAR_STAT_OPEN;
    m->carStatPanel = 0;
    place(r.left, 1);
    m->stateTransitionOut(static_cast<signed char>(r.next));
    EXPECT_EQ(m->phase, 2);
    EXPECT_EQ(reversed(SceneMenu::CAR_PAGE_ANIM), r.carPage);
    AnimPlayerQuad* padlock = e->quadAnim(SceneMenu::PADLOCK_ANIM);
    // The padlock is not reversed but put back to frame 0 and stopped, together with the car page.
    // In the other rows it must still be on frame 1.
    EXPECT_EQ(padlock->current == 0 && !padlock->playing, r.carPage);
    EXPECT_EQ(e->carMenuState == AppEngine::CAR_MENU_CLOSING, r.carousel);
    EXPECT_EQ(e->iconMenuState == AppEngine::ICON_MENU_CLOSING, r.iconBackdrop != NONE);
    EXPECT_EQ(reversed(AppEngine::ICON_MENU_BACKDROP_ANIM), r.iconBackdrop == 1);
    EXPECT_EQ(reversed(AppEngine::TITLE_SLIDE_ANIM), r.title);
    EXPECT_EQ(reversed(Scene::VOLUME_SLIDE_ANIM), r.volumes);
    EXPECT_EQ(e->windowState == AppEngine::WINDOW_CLOSING, r.window);
    EXPECT_EQ(m->carStatPanelState == SceneMenu::CAR_STAT_CLOSING, r.statPanel);
    EXPECT_EQ(reversed(SceneMenu::CAR_STAT_TRANS_ANIM[0]), r.statPanel);
    EXPECT_EQ(reversed(SceneMenu::PAINT_PAGE_ANIM), r.paintPage);
  }
  // No frames run in the loop, so the closings it starts never finish; the window and the icon
  // menu are set to closed by hand.
  e->windowState = AppEngine::WINDOW_CLOSED;
  e->iconMenuState = AppEngine::ICON_MENU_CLOSED;
}

TEST_F(MenuStates, AClosedOrClosingStatPanelIsLeftAlone) {
  for (int panel : {SceneMenu::CAR_STAT_CLOSED, SceneMenu::CAR_STAT_CLOSING}) {
    ASSERT_NE(twoKeyframes(SceneMenu::CAR_STAT_TRANS_ANIM[0]), nullptr);
    m->carStatPanelState = panel;
    // The same change, 27 to 26, closes an open panel in the table above; only the panel's own
    // state differs here.
    place(27, 1);
    m->stateTransitionOut(26);
    EXPECT_EQ(m->carStatPanelState, panel);
    EXPECT_FALSE(reversed(SceneMenu::CAR_STAT_TRANS_ANIM[0]));
  }
}

TEST_F(MenuStates, TheDelayedSoundWaitsUnderAConfirmOrAMessage) {
  place(24, 1);
  const int sound = 21;
  m->delayedSoundId = sound;
  m->delayedSoundTime = 100;
  m->confirmId = 5;
  // Ten frames are 330 ms, well past the 100 set above, so the sound would have played if the
  // confirm did not stop its countdown.
  h.frames(10);
  m->confirmId = -1;
  m->showSms(432, 6, 5);
  ASSERT_TRUE(m->smsOpen);
  h.frames(10);
  EXPECT_TRUE(m->smsOpen);
  EXPECT_EQ(m->delayedSoundTime, 100);
  EXPECT_EQ(h.played(SceneMenu::SOUND_GROUP, sound), 0);
  e->clearWindow(true);
  // The window is cleared first, and the menu's next frame is what drops smsOpen.
  h.frame();
  ASSERT_FALSE(m->smsOpen);
  // Set again because the frame that closed the message may already have taken its share of the
  // time.
  m->delayedSoundTime = 100;
  // 100 - 3 x 33 = 1 is not below 1: the fourth frame plays it, once.
  h.frames(3);
  EXPECT_EQ(h.played(SceneMenu::SOUND_GROUP, sound), 0);
  h.frame();
  EXPECT_EQ(h.played(SceneMenu::SOUND_GROUP, sound), 1);
  // -1 means no sound is waiting, which is what keeps the later frames from playing it again.
  EXPECT_EQ(m->delayedSoundId, -1);
  h.frames(3);
  EXPECT_EQ(h.played(SceneMenu::SOUND_GROUP, sound), 1);
}

TEST_F(MenuStates, AConfirmHoldsTheUpdateExceptInTheExitState) {
  // 39 starts the race once no fade runs; under a confirm it waits.
  place(39, 1);
  m->confirmId = 3;
  const int time = m->stateTime;
  h.frames(3);
  EXPECT_TRUE(h.raceStarts.empty());
  // The confirm holds back the state's update but not its clock: stateTime still grows by one DT a
  // frame.
  EXPECT_EQ(m->stateTime, time + 3 * MenuHarness::DT);
  m->confirmId = -1;
  h.frames(2);
  ASSERT_EQ(h.raceStarts.size(), 1u);
  EXPECT_EQ(h.raceStarts[0].startParam, -1);
  // The race has taken the menu's place, so m must not be used from here on.
  EXPECT_EQ(h.menu(), nullptr);
}

TEST_F(MenuStates, TheExitStateEndsTheGameUnderAConfirm) {
  place(19, 1);
  // The same confirm that holds back state 39 in the test above; here a single frame must still
  // end the game.
  m->confirmId = 3;
  ASSERT_TRUE(e->running.load());
  h.frame();
  EXPECT_FALSE(e->running.load());
}

TEST_F(MenuStates, DrawingsOfTheBlackPagesAndTheExit) {
  struct Row {
    int state;
    std::vector<std::string> calls;
  };
  // Pages 3 and 36 fill the engine's own width and height, while 1 and 9 fill a fixed 480 by 320,
  // so the two are written separately.
  const std::string whole = "fillRect 0 0 " + std::to_string(e->getWidth()) + " " + std::to_string(e->getHeight());
  const Row rows[] = {
      {19, {}},
      {3, {"setColor 0 0 0", whole}},
      {36, {"setColor 0 0 0", whole}},
      {1, {"setColor 0 0 0", "fillRect 0 0 480 320"}},
      {9, {"setColor 0 0 0", "fillRect 0 0 480 320"}},
      {37, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.state);
    place(r.state, 1);
    testsupport::RecordingGraphics g;
    // Rendered without an update, so the placed state can't move on. 37 therefore stays 37 and
    // draws nothing, where entering it would have given the map.
    m->render(&g);
    // (A colour set by value is recorded twice.)
    std::vector<std::string> calls;
    // Drops a call only when it equals the one just before it, so the order of the calls, and a
    // repeat further on, still count.
    for (const std::string& c : g.calls)
      if (calls.empty() || calls.back() != c) calls.push_back(c);
    EXPECT_EQ(calls, r.calls);
  }
}

TEST(MenuStartStates, EachStateEnteredByItsStartParameterRendersFrames) {
  MenuHarness h;
  // Leaves the states without a movie player. The factory is static and outlives this test's
  // harness, so it is reset at the end.
  AppEngine::setMoviePlayerFactory([](const char*) -> midp::Player* { return nullptr; });
  ASSERT_TRUE(h.launch(13));
  std::vector<int> states;
  for (int s = 0; s <= 41; ++s) states.push_back(s);
  states.push_back(43);
  states.push_back(44);
  for (int s : states) {
    // The exit state would stop the game and with it the rest of the loop.
    if (s == 19) continue;
    SCOPED_TRACE(s);
    h.engine()->changeScene(AppEngine::SCENE_MENU, s);
    h.frame();
    SceneMenu* m = h.menu();
    ASSERT_NE(m, nullptr);
    // The pointers are compared first: once a race has replaced the menu, m is no longer read.
    ASSERT_TRUE(h.runUntil([&] { return h.menu() != m || m->loadingProgress.load() == 100; }, 400));
    // The new-career page and the event movie start their races at once.
    if (s == 9 || s == 36) {
      ASSERT_TRUE(h.runUntil([&] { return !h.raceStarts.empty(); }, 100));
      continue;
    }
    const unsigned long presented = h.game.presentCount();
    h.frames(3);
    // One present for each frame, whichever state is shown.
    EXPECT_EQ(h.game.presentCount(), presented + 3);
    // 39 starts its race within the three frames above, so the checks on m below don't apply to
    // it.
    if (s == 39) {
      ASSERT_FALSE(h.raceStarts.empty());
      continue;
    }
    ASSERT_EQ(h.menu(), m);
    // 37 and 38 show the map; 11 and 12 asked for the main menu on entry
    // and show their message over it.
    const int shown = s == 37 || s == 38 ? 34 : s == 11 || s == 12 ? 13 : s;
    EXPECT_EQ(m->state, shown);
  }
  // The exit state last: it ends the game.
  h.engine()->changeScene(AppEngine::SCENE_MENU, 19);
  ASSERT_TRUE(h.runUntil([&] { return !h.engine()->running.load(); }, 400));
  AppEngine::setMoviePlayerFactory(nullptr);
}

}  // namespace
