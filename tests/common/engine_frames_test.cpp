// The frame thread's schedule on a fake clock, and scene switching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/race/SceneGame.h"
#include "support/GameHarness.h"

namespace {

using enginetest::RecordingScene;
using enginetest::SceneLog;
using Lines = std::vector<std::string>;

// Time moves only when the test or a sleep moves it.
class FakeClock : public FrameClock {
 public:
  long long currentTimeMillis() override { return now; }
  // Sleeping moves the clock by the time asked for and returns at once, so a pass sees its wait as
  // over and the test can check the exact length.
  void sleep(long ms) override {
    sleeps.push_back(static_cast<int>(ms));
    now += ms;
  }
  // Far enough above zero that a case can set the clock back by 250 and still have a positive
  // time.
  long long now = 1000000;
  std::vector<int> sleeps;
};

// Installs the clock for one scope and takes it out again even when an ASSERT leaves the test
// early. Declare it after the clock and before the harness: destruction runs backwards, so the
// game goes first, then the installation, then the clock itself.
struct ClockInstalled {
  explicit ClockInstalled(FrameClock* c) { AppEngineThread::setClock(c); }
  ~ClockInstalled() { AppEngineThread::setClock(nullptr); }
};

// With less than 33 ms gone, a pass sleeps for the rest and moves the scheduled start by exactly
// 33, so small delays do not add up. From 33 ms on it does not sleep, and the schedule restarts
// from the current time. The scene is given the real time, at least 33 and at most 135. An elapsed
// time of zero or less counts as 1 ms, hence the sleep of 32.
TEST(EngineFrames, TheScheduleKeepsA33MillisecondCadence) {
  struct Case {
    long long elapsed;  // since the scheduled start of the frame
    std::vector<int> sleeps;
    long long nextStart;  // relative to the frame's scheduled start
    std::string update;   // what the scene's update is given
  };
  const Case cases[] = {
      {10, {23}, 33, "0 update 33"},
      {1, {32}, 33, "0 update 33"},
      {32, {1}, 33, "0 update 33"},
      // Late: the schedule restarts from now.
      {33, {}, 33, "0 update 33"},
      {40, {}, 40, "0 update 40"},
      {135, {}, 135, "0 update 135"},
      {500, {}, 500, "0 update 135"},
      // A clock that stands still or goes back.
      {0, {32}, 33, "0 update 33"},
      {-250, {32}, 33, "0 update 33"},
  };
  FakeClock clock;
  ClockInstalled installed(&clock);
  SceneLog log;
  RecordingScene* scene = nullptr;
  enginetest::recordScenes(log, &scene);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngineThread* thread = game.engine()->thread;
  ASSERT_NE(thread, nullptr);
  // The harness runs frames by hand here, so the thread object exists without being started and
  // pass() can be called directly.
  EXPECT_FALSE(thread->isAlive());
  EXPECT_EQ(thread->lastFrameTime, clock.now);
  game.frame();  // makes the scene
  ASSERT_NE(scene, nullptr);
  scene->logFrames = false;
  log.take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    const long long start = thread->lastFrameTime;
    // Each case starts from the schedule the last one left, not from the clock. After the case of
    // -250 the two are apart, and this line brings them together again.
    clock.now = start + c.elapsed;
    clock.sleeps.clear();
    scene->logFrames = true;
    thread->pass();
    scene->logFrames = false;
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_EQ(thread->lastFrameTime, start + c.nextStart);
    EXPECT_EQ(log.take(), (Lines{"0 keys 0 0", c.update, "0 render"}));
  }
}

// A paused pass still sleeps and still moves the schedule on, but neither calls the scene nor
// presents. The time spent in a pause therefore does not come back as one long frame after the
// resume.
TEST(EngineFrames, PausedPassesKeepTheCadenceWithoutFrames) {
  FakeClock clock;
  ClockInstalled installed(&clock);
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  engine->pauseGame();
  log.take();
  const unsigned long presents = game.presentCount();
  AppEngineThread* thread = engine->thread;
  for (int i = 0; i < 3; ++i) {
    clock.now += 10;
    clock.sleeps.clear();
    const long long start = thread->lastFrameTime;
    clock.now = start + 10;
    thread->pass();
    EXPECT_EQ(clock.sleeps, (std::vector<int>{23}));
    EXPECT_EQ(thread->lastFrameTime, start + 33);
  }
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(game.presentCount(), presents);
  engine->resumeGame();
  // The scene hears of the resume inside resumeGame() itself, before another pass has run.
  EXPECT_EQ(log.take(), (Lines{"0 resume"}));
  // The last paused pass left the clock right at the scheduled start, so this one is on time and
  // gives the three lines of a normal frame: keys, update and render.
  thread->pass();
  EXPECT_EQ(log.take().size(), 3u);
  EXPECT_EQ(game.presentCount(), presents + 1);
}

TEST(EngineFrames, ReleasedKeysLeaveTheHeldMaskAfterTheUpdate) {
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  log.take();
  engine->keysHeld = 0x4 | 0x800 | 0x1000;
  engine->keyCommands = 8;
  // The release is only queued here; the next frame takes its bit out of the mask: 0x1804 becomes
  // 0x1800, and the commands stay at 8.
  engine->keyReleased('2');  // 0x4
  game.frame();
  // The scene sees the mask without the released key; afterwards it is gone.
  EXPECT_EQ(log.take()[0], "0 keys " + std::to_string(0x800 | 0x1000) + " 8");
  EXPECT_EQ(engine->keysHeld, 0x800 | 0x1000);
  // A soft key's release clears the commands.
  engine->keyReleased(-7);
  game.frame();
  EXPECT_EQ(log.take()[0], "0 keys " + std::to_string(0x800 | 0x1000) + " 0");
}

// Launches the game with recording scenes and runs one frame, so each test starts with scene 0
// current and an empty log. The log and the `last` pointer are declared before the game because
// members are destroyed in reverse order: scenes can still write to them while the game shuts
// down.
struct Switching : ::testing::Test {
  void SetUp() override {
    enginetest::recordScenes(log, &last);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    game.frame();
    log.take();
  }
  SceneLog log;
  RecordingScene* last = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

// changeScene() only notes the request, and the next frame carries it out before anything else.
// The second call overwrites both the id and the parameter, so scene 1 is not even made. Asking
// for the id that is already current still ends that scene and makes a fresh one.
TEST_F(Switching, TheLastRequestOfAFrameWins) {
  last->onUpdate = [this](int) {
    engine->changeScene(1, 7);
    engine->changeScene(0, 3);
  };
  game.frame();
  log.take();
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 end", "factory 0", "0 make", "0 start 3", "0 keys 0 0", "0 update 33", "0 render"}));
  EXPECT_EQ(engine->currentSceneId, 0);
}

TEST_F(Switching, TheOldSceneEndsBeforeTheNewOneIsMadeAndStarted) {
  RecordingScene* menu = last;
  menu->onUpdate = [this](int) { engine->changeScene(1); };
  game.frame();
  log.take();
  // Held keys and a fade under way at the switch.
  engine->keysHeld = 0x2000;
  engine->keyCommands = 4;
  engine->setFadeStep(0x060606);
  engine->startFadeOut();
  // 66 ms are 8 steps of 6, which takes each byte from 255 to 207. The check below makes sure the
  // fade has really moved; otherwise finding the full level after the switch would prove nothing.
  engine->advanceFade(66);
  ASSERT_LT(engine->fadeLevel, 0xFFFFFF);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 end", "factory 1", "1 make", "1 start -1", "1 keys 0 0", "1 update 33", "1 render"}));
  EXPECT_EQ(engine->currentSceneId, 1);
  EXPECT_NE(engine->currentScene, nullptr);
  // `last` follows the newest scene that was made, so by now it points at scene 1.
  EXPECT_EQ(engine->currentScene, static_cast<Scene*>(last));
  EXPECT_EQ(engine->getSceneMenu(), nullptr);
  EXPECT_EQ(engine->keysHeld, 0);
  EXPECT_EQ(engine->keyCommands, 0);
  // No fade overlay: the new scene's colour as it draws it.
  EXPECT_EQ(engine->fadeLevel, 0xFFFFFF);
  EXPECT_TRUE(engine->fadeColourReached());
  EXPECT_TRUE(engine->isFadedIn());
  const platform::gl::Frame f = game.lastFrame();
  ASSERT_EQ(f.width, 480);
  // The colour is compared without any allowance, apart from the bits RGB565 does not store, so
  // even a faint overlay left from the old fade would fail.
  for (int y : {0, 160, 319})
    for (int x : {0, 240, 479}) EXPECT_EQ(f.pixel(x, y) & 0xF8FCF8, 0xC06030u & 0xF8FCF8) << x << "," << y;
}

TEST(SwitchingStandIns, TheMenuSceneIsFoundOnlyWhileCurrent) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  testing::internal::CaptureStdout();
  EXPECT_EQ(engine->getSceneMenu(), nullptr);
  game.frame();
  SceneMenu* menu = engine->getSceneMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(static_cast<Scene*>(menu), engine->currentScene);
  engine->changeScene(1, 4);
  game.frame();
  EXPECT_EQ(engine->getSceneMenu(), nullptr);
  EXPECT_NE(dynamic_cast<SceneGame*>(engine->currentScene), nullptr);
  // A menu-numbered scene that is not the menu is not taken for it.
  engine->currentSceneId = 0;
  EXPECT_EQ(engine->getSceneMenu(), nullptr);
  engine->currentSceneId = 1;
  testing::internal::GetCapturedStdout();
}

// The old scene is ended before the factory is asked, so when the factory makes nothing for an id
// there is no scene to fall back to. The unknown id is still stored as the current one.
TEST_F(Switching, AnUnknownIdEndsTheSceneAndLeavesNone) {
  // (-1 is "no request".)
  for (int id : {2, 5, -7, 99}) {
    SCOPED_TRACE(id);
    // Each round leaves the engine without a scene, so from the second one on a menu scene is made
    // first; without it there would be no "0 end" to check.
    if (!engine->currentScene) {
      engine->changeScene(0);
      game.frame();
      log.take();
    }
    engine->changeScene(id);
    game.frame();
    EXPECT_EQ(log.take(), (Lines{"0 end", "factory " + std::to_string(id)}));
    EXPECT_EQ(engine->currentScene, nullptr);
    EXPECT_EQ(engine->currentSceneId, id);
    // Frames go on without a scene.
    game.frame();
    EXPECT_TRUE(log.take().empty());
  }
}

}  // namespace
