// The game's MIDlet and engine launched through the runtime: start-up,
// the lifecycle calls, the version text and the end.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Areas.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/engine/VersionFile.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "support/GameHarness.h"

namespace {

using enginetest::SceneLog;
using Lines = std::vector<std::string>;

// A string without data gives "". Each character is cut down to one byte, which is enough for the
// plain ASCII texts used here.
std::string text(const SDKStringZel& s) {
  std::string out;
  if (!s.data) return out;
  for (int i = 0; i < s.data->length(); ++i) out += static_cast<char>(s.data->charAt(i));
  return out;
}

testsupport::Bytes bytes(const midp::array<signed char>& a) {
  return testsupport::Bytes(reinterpret_cast<const unsigned char*>(a.elements()),
                            reinterpret_cast<const unsigned char*>(a.elements()) + a.length);
}

// The order of start-up must not depend on the resource files, so the same checks run with an
// empty bundle and with the generated one. launch() only leaves a request for scene 0 with
// parameter -1; the first frame carries it out through the normal scene switch.
TEST(EngineLifecycle, FirstUpdateMakesTheMenuSceneBeforeItsFirstKeys) {
  for (bool bundle : {false, true}) {
    SCOPED_TRACE(bundle ? "generated bundle" : "empty bundle");
    SceneLog log;
    enginetest::recordScenes(log);
    testsupport::GameHarness game;
    if (bundle) game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    AppEngine* engine = game.engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine, AppEngine::getCanvas());
    EXPECT_EQ(engine->midlet, game.midlet());
    EXPECT_TRUE(game.midlet()->started);
    // Started: not paused, running, the thread made, nothing switched yet.
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->running.load());
    EXPECT_NE(engine->thread, nullptr);
    EXPECT_NE(engine->mediaManager, nullptr);
    EXPECT_NE(engine->jukebox, nullptr);
    EXPECT_EQ(engine->currentScene, nullptr);
    EXPECT_EQ(engine->pendingSceneId, 0);
    EXPECT_EQ(engine->pendingSceneParam, -1);
    EXPECT_TRUE(log.take().empty());
    // Cache limits: groups 1 and 2 at 12, the others at 100.
    const int limits[7] = {12, 12, 100, 100, 100, 100, 100};
    for (int g = 0; g < 7; ++g) EXPECT_EQ(engine->resourceManager.groupLimits[g], limits[g]) << g;

    game.frame();
    EXPECT_EQ(log.take(), (Lines{"factory 0", "0 make", "0 start -1", "0 keys 0 0", "0 update 33", "0 render"}));
    EXPECT_EQ(engine->currentSceneId, 0);
    // The request is used up, and -1 marks that none is waiting; otherwise the next frame would
    // make the scene again.
    EXPECT_EQ(engine->pendingSceneId, -1);
    EXPECT_EQ(game.presentCount(), 1u);
  }
}

TEST(EngineLifecycle, TheGeneratedBundleLoadsTheStartUpFiles) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  // The capture has to start before launch(), because the files are loaded in there and any
  // complaint would be printed then.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  const std::string out = testing::internal::GetCapturedStdout();
  AppEngine* engine = game.engine();
  EXPECT_EQ(text(engine->versionText), demodata::kVersionText);
  EXPECT_TRUE(engine->startupLoadingDone);
  EXPECT_GT(engine->animationManager3D.getClipCount(), 0);
  EXPECT_GT(engine->animationData.palette.length, 0);
  // Groups 14 and 15 of the overlay exist and are loaded.
  EXPECT_TRUE(engine->quadEffectManager.getGroupVisible(AppEngine::STARTUP_QUAD_GROUP_A));
  EXPECT_TRUE(engine->quadEffectManager.getGroupVisible(AppEngine::STARTUP_QUAD_GROUP_B));
  // Nothing complained.
  EXPECT_EQ(out, "") << out;
}

// One launched game serves for all cases: the text and the done flag are reset so that the loading
// runs again on a new file. The length byte is an upper limit and not a promise: {6, 'x', 'y'}
// gives "xy", and {3, 'a', 'b', 'c', 'd'} stops after "abc".
TEST(EngineLifecycle, VersionTextIsALengthByteAndThatManyCharacters) {
  struct Case {
    const char* name;
    bool present;
    testsupport::Bytes file;
    std::string expected;
  };
  const Case cases[] = {
      {"missing", false, {}, ""},
      {"empty file", true, {}, ""},
      {"length 0", true, {0}, ""},
      {"whole", true, bytes(versionfile::write("v2.5")), "v2.5"},
      // No terminator: what follows the length's characters is not read.
      {"trailing bytes", true, {3, 'a', 'b', 'c', 'd'}, "abc"},
      {"short", true, {6, 'x', 'y'}, "xy"},
  };
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  const std::string file = game.bundleFolder() + "/version.bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round ends by leaving a file with "other" in it, so the old file is removed before the
    // next case.
    std::remove(file.c_str());
    if (c.present) {
      ASSERT_TRUE(testsupport::writeFile(file, c.file));
    }
    engine->versionText = SDKStringZel();
    engine->startupLoadingDone = false;
    engine->doStartupLoading();
    EXPECT_EQ(text(engine->versionText), c.expected);
    // Once only.
    ASSERT_TRUE(testsupport::writeFile(file, bytes(versionfile::write("other"))));
    // A different text is on disk by now, so a second read would show. The done flag set by the
    // first call keeps the old text, even when that text is empty because the file was missing.
    engine->doStartupLoading();
    EXPECT_EQ(text(engine->versionText), c.expected);
  }
  // One length byte can count to 255 at most, so 300 characters are cut to 255, and the file is 1
  // + 255 = 256 bytes long.
  EXPECT_EQ(bytes(versionfile::write(std::string(300, 'z').c_str())).size(), 256u);
}

TEST(EngineLifecycle, ASecondStartLoadsNothingAndResumesThePausedEngine) {
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  log.take();
  // These pointers are kept to show that becoming active again reuses the same objects instead of
  // making new ones.
  MediaManager* sound = engine->mediaManager;
  JukeboxBGM* music = engine->jukebox;
  AppEngineThread* thread = engine->thread;

  game.resignActive();
  EXPECT_TRUE(engine->isPaused());
  // Paused by pauseApp and again by the display's hide.
  EXPECT_EQ(log.take(), (Lines{"0 pause", "0 pause"}));
  const unsigned long presents = game.presentCount();
  game.frame();
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(game.presentCount(), presents);

  // Stands for keys that were down when the app lost the focus. Their releases may not arrive, so
  // the resume has to clear both fields or the keys would stay held.
  engine->keysHeld = 0x30;
  engine->keyCommands = 2;
  game.becomeActive();
  EXPECT_FALSE(engine->isPaused());
  EXPECT_EQ(log.take(), (Lines{"0 resume"}));
  EXPECT_EQ(engine->keysHeld, 0);
  EXPECT_EQ(engine->keyCommands, 0);
  // Nothing was made or loaded again.
  EXPECT_EQ(engine->mediaManager, sound);
  EXPECT_EQ(engine->jukebox, music);
  EXPECT_EQ(engine->thread, thread);
  EXPECT_EQ(engine->pendingSceneId, -1);
  game.frame();
  EXPECT_EQ(log.take(), (Lines{"0 keys 0 0", "0 update 33", "0 render"}));
}

// Runs the same shutdown with frames made by hand and with the real frame thread. The log is
// declared outside the inner block so that it outlives the harness and can still be read after the
// harness is gone.
TEST(EngineLifecycle, DestroyEndsTheSceneOnceAndTheEngineDiesOnTheMainThread) {
  for (bool manual : {true, false}) {
    SCOPED_TRACE(manual ? "frames by hand" : "frame thread");
    SceneLog log;
    enginetest::RecordingScene* scene = nullptr;
    enginetest::recordScenes(log, &scene);
    {
      testsupport::GameHarness game(manual);
      ASSERT_TRUE(game.launch());
      if (manual) {
        game.frame();
      } else {
        // The frame thread makes the scene and draws a few frames.
        for (int i = 0; i < 2000 && game.presentCount() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(game.presentCount(), 3u);
      }
      ASSERT_NE(scene, nullptr);
      scene->logFrames = false;
      log.take();
      game.terminate();
      EXPECT_EQ(log.take(), (Lines{"0 end"}));
      EXPECT_EQ(AppEngine::getCanvas(), nullptr);
      // Even when the scene was made by the frame thread, the recorded destruction happens on the
      // thread that called terminate().
      EXPECT_EQ(log.destroyedOn, std::this_thread::get_id());
    }
    // Taking down the harness after terminate() must not end the scene a second time.
    EXPECT_TRUE(log.take().empty());
  }
}

// end() closes the scene at once, without waiting for a frame, and clears `running`. Frames then
// present nothing, and the pause, resume and show calls must cope with having no scene to pass
// them on to.
TEST(EngineLifecycle, EndStopsTheFramesAndLaterLifecycleCallsReachNoScene) {
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  log.take();
  engine->end();
  EXPECT_FALSE(engine->running.load());
  EXPECT_EQ(log.take(), (Lines{"0 end"}));
  const unsigned long presents = game.presentCount();
  game.frame();
  engine->pauseGame();
  engine->resumeGame();
  engine->showNotify();
  EXPECT_EQ(game.presentCount(), presents);
  EXPECT_TRUE(log.take().empty());
}

// Unlike end(), endGame() only clears `running` and leaves the scene alive. No "0 end" is logged,
// and a later pause still reaches the scene.
TEST(EngineLifecycle, EndGameStopsTheFramesButNotTheLifecycle) {
  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  log.take();
  engine->endGame();
  EXPECT_FALSE(engine->running.load());
  const unsigned long presents = game.presentCount();
  game.frame();
  EXPECT_EQ(game.presentCount(), presents);
  EXPECT_TRUE(log.take().empty());
  // startThread on a paused engine sets running and keeps its thread.
  AppEngineThread* thread = engine->thread;
  engine->pauseGame();
  EXPECT_EQ(log.take(), (Lines{"0 pause"}));
  // Running and paused are separate states: this sets `running` again but does not lift the pause,
  // so the frame below still does nothing.
  engine->startThread();
  EXPECT_TRUE(engine->running.load());
  EXPECT_TRUE(engine->isPaused());
  EXPECT_EQ(engine->thread, thread);
  game.frame();
  EXPECT_TRUE(log.take().empty());
}

}  // namespace
