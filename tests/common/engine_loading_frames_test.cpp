// The game's own scenes on the generated bundle, read back as pixels: the
// menu's version line, the race's cycling loading screen while its loader
// thread steps, then the current event's texts over the race backdrop; and
// the 2D images loaded on a second thread while frames draw animations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/GameHarness.h"

namespace {

int channelSum(unsigned int c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255); }

bool near(unsigned int c, unsigned int rgb, int tolerance = 12) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((c >> shift) & 255) - int((rgb >> shift) & 255)) > tolerance) return false;
  return true;
}

// Pixels of the rectangle that are neither of the two backgrounds.
int marks(const platform::gl::Frame& f, int x0, int y0, int x1, int y1, unsigned int a, unsigned int b) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned int c = f.pixel(x, y) & 0xFFFFFF;
      if (!near(c, a, 40) && !near(c, b, 40)) ++n;
    }
  return n;
}

// Bright pixels (text in white or orange) in the rectangle.
int bright(const platform::gl::Frame& f, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (channelSum(f.pixel(x, y)) > 400) ++n;
  return n;
}

TEST(StandInFrames, TheVersionLineWrapsAndTheMenuLoadsItsImages) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  testing::internal::CaptureStdout();
  // The menu's cold start loads behind its intro, then leaves it.
  game.frame();
  for (int i = 0; i < 600 && engine->getSceneMenu() && engine->getSceneMenu()->getState() <= 2; ++i) game.frame();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(engine->getSceneMenu(), nullptr) << out;
  EXPECT_GT(engine->getSceneMenu()->getState(), 2) << out;
  // Text 34 with the version text in its placeholder.
  engine->wrapString(AppEngine::TEXT_VERSION, 1, engine->getWidth());
  std::string version;
  if (const SDKString* s = engine->wrapText.getString())
    for (int i = 0; i < s->length; ++i) version += static_cast<char>(s->charAt(i));
  EXPECT_EQ(version, "Version 1.0.0 synthetic");
  EXPECT_EQ(engine->getNumWrappedLines(), 1);
  // Groups 2 and 4: the characters and the padlock.
  for (int id : {58, 331, 338}) {
    int slot = -1;
    for (int i = 0; i < AnimationManagerData::IMAGE_COUNT; ++i)
      if (ResourceManager::IMAGE_RES_IDS[i] == id) slot = i;
    ASSERT_GE(slot, 0);
    EXPECT_NE(engine->animationData.images[slot], nullptr) << id;
  }
}

TEST(RaceLoadingFrames, TheRaceLoadsOnItsThreadBehindTheLoadingScreen) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  game.frame();
  engine->changeScene(AppEngine::SCENE_GAME);
  game.frame();
  auto* race = dynamic_cast<SceneGame*>(engine->currentScene);
  ASSERT_NE(race, nullptr);
  ASSERT_EQ(race->raceState, 0);
  EXPECT_TRUE(engine->quadEffectManager.getGroupVisible(AppEngine::LOADING_GROUP));

  // The next frames still show the loading screen, seen here without the
  // scene's fade.
  engine->stopFade();
  game.frame();
  ASSERT_EQ(race->raceState, 0);
  const platform::gl::Frame loading = game.lastFrame();
  for (int corner : {0, 1, 2, 3}) {
    const int x = corner & 1 ? 470 : 8, y = corner & 2 ? 310 : 8;
    EXPECT_EQ(loading.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
  }
  // The first race of its type shows the type's hint in white text, with
  // the bar's frame below.
  EXPECT_GT(bright(loading, 0, 40, 480, 260), 30);
  EXPECT_GT(marks(loading, 120, 270, 360, 310, 0, 0), 200);

  // The loader thread publishes 100 last; the race then leaves state 0 and
  // the loading screen goes.
  for (int i = 0; i < 2000 && race->raceState == 0; ++i) {
    game.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(race->raceState, 0);
  EXPECT_EQ(race->loadingProgress.load(), 100);
  EXPECT_FALSE(engine->quadEffectManager.getGroupVisible(AppEngine::LOADING_GROUP));
}

TEST(ImageSlotThreads, ImagesLoadOnASecondThreadWhileFramesDrawAnimations) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  testing::internal::CaptureStdout();
  game.frame();
  engine->unloadImages(~0ULL);

  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  std::thread loader([&] {
    while (!done.load()) {
      engine->loadImages(2 | 4);
      rounds.fetch_add(1);
    }
  });
  auto* g = new testsupport::RecordingGraphics();
  g->_incRef();
  int drawnWithImage = 0;
  for (int frame = 0; frame < 60; ++frame) {
    for (int anim = 0; anim < AnimationManagerData::ANIM_COUNT; ++anim)
      for (int f = 0; f < AnimationManager::animGetNumFrames(anim); ++f)
        AnimationManager::drawAnimFrame(g, anim, f, 100, 100);
    for (const std::string& call : g->calls)
      if (call.rfind("drawRegion ", 0) == 0 && call.rfind("drawRegion -1 ", 0) != 0) ++drawnWithImage;
    g->calls.clear();
    // The frame thread unloads, as the scenes' ends do.
    if (frame % 3 == 2) engine->unloadImages(2 | 4);
    game.frame();
  }
  done.store(true);
  loader.join();
  midp::DECREF(g);
  EXPECT_GT(rounds.load(), 0);
  EXPECT_GT(drawnWithImage, 0);
  testing::internal::GetCapturedStdout();
}

}  // namespace
