// The pointer queue, the key bits and the swipe detector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordedGame.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "support/GameHarness.h"

namespace {

using enginetest::RecordingScene;
using enginetest::SceneLog;
using Lines = std::vector<std::string>;

// Each test starts with a running scene, an empty log and the lines for each frame turned off, so
// the log holds pointer events alone.
struct Input : enginetest::RecordedGame {
  void SetUp() override {
    RecordedGame::SetUp();
    if (HasFatalFailure()) return;
    scene->logFrames = false;
    log.take();
  }
};

TEST_F(Input, TouchesReachTheSceneInOrderAtTheNextFrame) {
  game.touchDown(0, 120.0, 160.0, 2);
  game.touchMove(0, 150.0, 170.0);
  game.touchDown(1, 300.0, 80.0);
  game.touchUp(0);
  // Nothing until the frame.
  EXPECT_TRUE(log.take().empty());
  game.frame();
  // A lift carries no position of its own, so the release repeats the last one of its pointer,
  // 150,170, although another touch came down in between. The last number of a press is its tap
  // count.
  EXPECT_EQ(log.take(), (Lines{"0 press 120,160 0 2", "0 drag 150,170 0", "0 press 300,80 1 1", "0 release 150,170 0"}));
  game.frame();
  EXPECT_TRUE(log.take().empty());
}

TEST_F(Input, ABufferHoldsFiftyEventsAndDropsTheRest) {
  // The event type runs through 0, 1 and 2 in the order of `kinds` below. Position and pointer
  // also follow from i, so a lost, doubled or swapped event shows up. The first fifty are kept,
  // and those from 50 to 59 are lost.
  for (int i = 0; i < 60; ++i) engine->addPointerEvent(i % 3, i, 2 * i, i % 3, i % 3 == 0 ? 1 : 0);
  game.frame();
  const Lines got = log.take();
  ASSERT_EQ(got.size(), 50u);
  const char* kinds[3] = {"press", "drag", "release"};
  for (int i = 0; i < 50; ++i) {
    std::string want = std::string("0 ") + kinds[i % 3] + " " + std::to_string(i) + "," + std::to_string(2 * i) + " " +
                       std::to_string(i % 3);
    // Only a press is logged with a tap count.
    if (i % 3 == 0) want += " 1";
    EXPECT_EQ(got[static_cast<size_t>(i)], want);
  }
  // The buffer was emptied: the next frame brings only what came since.
  engine->addPointerEvent(AppEngine::POINTER_RELEASED, 7, 8, 1, 0);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 release 7,8 1"}));
}

TEST_F(Input, AnEventQueuedDuringTheReplayComesNextFrame) {
  bool once = false;
  scene->onPointer = [&](const std::string&) {
    // The hook runs for each event, and again for the drag it queued itself. Without this guard
    // the release would queue a second drag, and each replayed drag would queue another one for
    // the frame after it.
    if (once) return;
    once = true;
    // As if the main thread queued it now.
    engine->pointerDragged(1, 2, 0);
  };
  engine->pointerPressed(5, 6, 0, 1);
  engine->pointerReleased(5, 6, 0);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 press 5,6 0 1", "0 release 5,6 0"}));
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 drag 1,2 0"}));
}

// The replay has to notice that the buffer was emptied under it. After the first drag clears it,
// the second drag and the release are dropped for good: they come neither in this frame nor in the
// next.
TEST_F(Input, ClearingFromAHandlerEndsTheReplay) {
  scene->onPointer = [&](const std::string& e) {
    if (e.rfind("drag", 0) == 0) engine->clearPointerEvents();
  };
  engine->pointerPressed(1, 1, 0, 1);
  engine->pointerDragged(2, 2, 0);
  engine->pointerDragged(3, 3, 0);
  engine->pointerReleased(3, 3, 0);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 press 1,1 0 1", "0 drag 2,2 0"}));
  game.frame();
  EXPECT_TRUE(log.take().empty());
}

// The notice swallows the press and the drag and is closed by the first release, which does not
// reach the scene either. This is decided event by event during the replay and not when an event
// is queued: the second press was queued while the notice was still up, yet it gets through.
TEST_F(Input, WhileTheNoticeIsUpTouchesOnlyCloseIt) {
  engine->noticeUp.store(true);
  engine->pointerPressed(10, 10, 0, 1);
  engine->pointerDragged(20, 20, 0);
  game.frame();
  EXPECT_TRUE(log.take().empty());
  EXPECT_TRUE(engine->noticeUp.load());
  engine->pointerReleased(20, 20, 0);
  engine->pointerPressed(30, 30, 1, 1);
  game.frame();
  // The release took the notice down; the events after it reach the scene.
  EXPECT_FALSE(engine->noticeUp.load());
  EXPECT_EQ(log.take(), (Lines{"0 press 30,30 1 1"}));
}

// Touches made before there is a scene stay in the buffer. The first frame makes and starts the
// scene, gives it the keys, then the waiting events, and only then the update.
TEST(InputBeforeTheScene, EventsWaitForTheFirstScene) {
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  game.touchDown(0, 40.0, 50.0);
  game.touchUp(0);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"factory 0", "0 make", "0 start -1", "0 keys 0 0", "0 press 40,50 0 1",
                               "0 release 40,50 0", "0 update 33", "0 render"}));
}

// The digits take bits 0 to 9 in order, so '2' is 1 << 2 = 0x4, and '#' and '*' take the next two.
// A press puts nothing in the queue; only the release of a mapped key does. updateKeyBuffer()
// returns the released bits and empties the queue, which is why each case can expect a count of 0
// or 1.
TEST_F(Input, KeyCodesGiveTheirBits) {
  struct Case {
    int code;
    int bit;
  };
  const Case cases[] = {
      {'0', 0x1},         {'2', 0x4},           {'9', 0x200},       {'#', 0x400},       {'*', 0x800},
      {8, 0x1000},        {1, 0x2000},          {6, 0x4000},        {2, 0x8000},        {5, 0x10000},
      {-9, 0x20000},      {-10, 0x40000},       {-6, 0x80000},      {-7, 0x100000},     {-8, 0x200000},
      // Game actions A to D give no bit; nor does anything unmapped.
      {9, 0},             {10, 0},              {11, 0},            {12, 0},            {-1, 0},
      {0, 0},             {'A', 0},             {-11, 0},           {1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(engine->keyBit(c.code), c.bit);
    engine->keyPressed(c.code);
    EXPECT_EQ(engine->keyQueueCount, 0);
    engine->keyReleased(c.code);
    EXPECT_EQ(engine->keyQueueCount, c.bit ? 1 : 0);
    EXPECT_EQ(engine->updateKeyBuffer(), c.bit);
  }
}

TEST_F(Input, TheKeyQueueHoldsEightReleases) {
  engine->keysHeld = 0x7FF;
  engine->keyCommands = 3;
  for (int d = 0; d < 9; ++d) engine->keyReleased('0' + d);
  EXPECT_EQ(engine->keyQueueCount, 8);
  // The ninth ('8', 0x100) was dropped; no soft key, so the commands stay.
  EXPECT_EQ(engine->updateKeyBuffer(), 0xFF);
  // 0x7FF without 0xFF is 0x700. Bit 0x100 belongs to '8', whose release found the queue full, so
  // that key still counts as held.
  EXPECT_EQ(engine->keysHeld, 0x700);
  EXPECT_EQ(engine->keyCommands, 3);
  EXPECT_EQ(engine->keyQueueCount, 0);
  engine->keyReleased(-6);
  EXPECT_EQ(engine->updateKeyBuffer(), 0x80000);
  EXPECT_EQ(engine->keyCommands, 0);
}

TEST_F(Input, SwipesByDirectionSlopeAndDistance) {
  struct Case {
    int x, y;
    int maxSlope, minDx, minDy;
    int direction;
  };
  // From (100, 100).
  const Case cases[] = {
      {150, 110, 32768, 20, 20, 2},  // slope 0.2: right
      {150, 140, 32768, 20, 20, 0},  // slope 0.8
      {50, 90, 32768, 20, 20, 1},    // left
      {95, 40, 32768, 20, 20, 3},    // up
      {110, 170, 32768, 20, 20, 4},  // down (y grows downwards)
      {115, 100, 32768, 20, 20, 0},  // too short
      {120, 100, 32768, 20, 20, 0},  // exactly the minimum is not past it
      {121, 100, 32768, 20, 20, 2},
      {100, 121, 32768, 20, 20, 4},
      {150, 150, 65536, 20, 20, 0},  // diagonal
      {150, 125, 32768, 20, 20, 0},  // slope exactly 0.5 is not under it
      {100, 100, 32768, 0, 0, 0},    // no movement
      // Far coordinates do not overflow the slope.
      {2000000000, 100, 32768, 20, 20, 2},
      {-2000000000, 100 + 1000, 32768, 20, 20, 1},
  };
  engine->swipePress(100, 100, 1);
  ASSERT_TRUE(engine->isCheckingSwipe());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // A drag does not use up the swipe: the starting point stays at (100, 100), so all cases can
    // be measured from one press.
    EXPECT_EQ(engine->swipeDrag(c.x, c.y, 1, c.maxSlope, c.minDx, c.minDy), c.direction);
  }
  // Another pointer is not tracked, and its press changes nothing.
  EXPECT_EQ(engine->swipeDrag(150, 110, 2, 32768, 20, 20), 0);
  engine->swipePress(300, 300, 2);
  // This gives "right" only from the first press at (100, 100). Had the second press moved the
  // start to (300, 300), the slope would be 150 / 190, about 0.79, and the result 0.
  EXPECT_EQ(engine->swipeDrag(150, 110, 1, 32768, 20, 20), 2);
  EXPECT_EQ(engine->swipeDrag(350, 300, 2, 32768, 20, 20), 0);
  // Only the tracked pointer's release stops the tracking.
  engine->swipeRelease(0, 0, 2);
  EXPECT_TRUE(engine->isCheckingSwipe());
  engine->swipeRelease(0, 0, 1);
  EXPECT_FALSE(engine->isCheckingSwipe());
  EXPECT_EQ(engine->swipeDrag(150, 110, 1, 32768, 20, 20), 0);
  engine->swipePress(0, 0, 3);
  // The reset drops the tracking without a release and without naming the pointer.
  engine->swipeReset();
  EXPECT_FALSE(engine->isCheckingSwipe());
}

}  // namespace
