// The engine against its live frame thread: the main thread's lifecycle
// calls and the input queues, run under ThreadSanitizer by the tsan script.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "support/GameHarness.h"

namespace {

using enginetest::RecordingScene;
using enginetest::SceneLog;

// A recording scene that notes every lifecycle call made while its update
// or render runs.
class OverlapScene : public RecordingScene {
 public:
  using RecordingScene::RecordingScene;
  void pause() override { check(); }
  void resume() override { check(); }
  void end() override {
    check();
    ended.fetch_add(1);
  }
  void update(int dt) override {
    inFrame.store(true);
    RecordingScene::update(dt);
    updates.fetch_add(1);
    inFrame.store(false);
  }
  void render(midp::Graphics* g) override {
    inFrame.store(true);
    RecordingScene::render(g);
    inFrame.store(false);
  }
  void check() {
    calls.fetch_add(1);
    if (inFrame.load()) overlaps.fetch_add(1);
  }
  std::atomic<bool> inFrame{false};
  std::atomic<int> calls{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> updates{0};
  std::atomic<int> ended{0};
};

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(EngineThreads, LifecycleCallsNeverOverlapAFrame) {
  SceneLog log;
  std::atomic<OverlapScene*> scene{nullptr};
  AppEngine::setSceneFactory([&](AppEngine* e, int id) -> Scene* {
    auto* s = new OverlapScene(e, id, log);
    s->logFrames = false;
    s->slowUpdateMs = 8;
    scene.store(s);
    return s;
  });
  testsupport::GameHarness game(false);
  ASSERT_TRUE(game.launch());
  ASSERT_TRUE(waitFor([&] { return scene.load() && scene.load()->updates.load() > 2; }));
  OverlapScene* s = scene.load();
  s->_incRef();  // read after the engine has gone
  AppEngine* engine = game.engine();
  for (int i = 0; i < 10; ++i) {
    const int before = s->updates.load();
    // Into a slow update, then the pause.
    ASSERT_TRUE(waitFor([&] { return s->inFrame.load(); }));
    engine->pauseGame();
    const int paused = s->updates.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(s->updates.load(), paused);
    game.becomeActive();  // already active: nothing
    engine->resumeGame();
    engine->startThread();
    ASSERT_TRUE(waitFor([&] { return s->updates.load() > before + 1; }));
  }
  // The end arrives during a slow update as well.
  s->slowUpdateMs = 30;
  ASSERT_TRUE(waitFor([&] { return s->inFrame.load(); }));
  game.resignActive();
  game.becomeActive();
  ASSERT_TRUE(waitFor([&] { return s->inFrame.load(); }));
  game.terminate();
  EXPECT_EQ(s->ended.load(), 1);
  EXPECT_EQ(s->overlaps.load(), 0);
  EXPECT_GE(s->calls.load(), 24);
  midp::DECREF(s);
}

// Counts what reaches it, on the frame thread.
class CountingScene : public RecordingScene {
 public:
  using RecordingScene::RecordingScene;
  void pointerPressed(int, int, int, int) override { presses.fetch_add(1); }
  void pointerDragged(int, int, int) override { drags.fetch_add(1); }
  void pointerReleased(int, int, int) override { releases.fetch_add(1); }
  void processKeys(int held, int) override { keys.store(held); }
  std::atomic<int> presses{0}, drags{0}, releases{0}, keys{0};
};

TEST(EngineThreads, AnotherThreadQueuesInputWhileFramesReplayIt) {
  SceneLog log;
  std::atomic<CountingScene*> scene{nullptr};
  AppEngine::setSceneFactory([&](AppEngine* e, int id) -> Scene* {
    auto* s = new CountingScene(e, id, log);
    s->logFrames = false;
    scene.store(s);
    return s;
  });
  testsupport::GameHarness game(false);
  ASSERT_TRUE(game.launch());
  ASSERT_TRUE(waitFor([&] { return scene.load() != nullptr; }));
  CountingScene* s = scene.load();
  s->_incRef();
  AppEngine* engine = game.engine();
  constexpr int kTouches = 300;
  // Bursts of 30 events, each queued once the last burst has reached the
  // scene (while the frame thread may still be replaying it), so that no
  // buffer overflows however slow the frames are.
  std::thread producer([engine, s] {
    for (int i = 0; i < kTouches; ++i) {
      if (i % 10 == 0) waitFor([&] { return s->releases.load() == i; });
      engine->pointerPressed(i % 480, i % 320, i % 3, 1);
      engine->pointerDragged(i % 480, (i + 1) % 320, i % 3);
      engine->pointerReleased(i % 480, (i + 1) % 320, i % 3);
      engine->keyReleased('0' + i % 10);
    }
  });
  producer.join();
  EXPECT_TRUE(waitFor([&] { return s->releases.load() == kTouches; }));
  EXPECT_EQ(s->presses.load(), kTouches);
  EXPECT_EQ(s->drags.load(), kTouches);
  game.terminate();
  midp::DECREF(s);
}

}  // namespace
