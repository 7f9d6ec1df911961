// The menu scene's loading on the generated bundle: the ten steps and their
// percentages, the first state after loading, pause and resume, the sounds,
// the price label and the pool strings, and a real loader thread ended
// while it runs or naps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/QuadFileWriter.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

using testsupport::text;

int freePoolStrings(AppEngine* e) {
  int n = 0;
  for (int i = 0; i < AppEngine::STRING_POOL_SIZE; ++i) n += e->tempStringBuffers[i] && !e->tempStringBufferInUse[i];
  return n;
}

bool loaded(MenuHarness& h) {
  return h.runUntil([&] { return h.menu() && h.menu()->state != 0; }, 400);
}

TEST(MenuLoading, AWarmStartShowsEachStepsPercentageThenEntersItsState) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13, [](AppEngine* e) {
    e->rmsSetRaceInProgress(true);
    e->saveRMSGameData();
  }));
  const auto before = h.record("gamedata");
  // The loading screen is up from the first frame.
  EXPECT_EQ(h.state(), 0);
  EXPECT_TRUE(h.engine()->quadEffectManager.getGroupVisible(AppEngine::LOADING_GROUP));
  ASSERT_TRUE(loaded(h));
  // 0, 10, 15, 20, one more per call of step 4 (at least one per group),
  // then 60 and the steps after it.
  const std::vector<int> seen = h.progressSeen();
  ASSERT_GE(seen.size(), 12u);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{0, 10, 15, 20}));
  const std::vector<int> tail = {60, 70, 80, 90, 97, 100};
  EXPECT_EQ(std::vector<int>(seen.end() - 6, seen.end()), tail);
  const size_t partial = seen.size() - 10;
  EXPECT_GE(partial, static_cast<size_t>(SceneMenu::SMOOTH_LOAD_GROUPS));
  for (size_t i = 0; i < partial; ++i) EXPECT_EQ(seen[4 + i], 21 + static_cast<int>(i));
  // The main menu was entered with no state current: no exit, no previous.
  SceneMenu* m = h.menu();
  EXPECT_EQ(m->state, 13);
  EXPECT_EQ(m->prevState, -1);
  EXPECT_EQ(m->phase, 0);
  EXPECT_FALSE(h.engine()->quadEffectManager.getGroupVisible(AppEngine::LOADING_GROUP));
  // The race-in-progress flag is cleared and saved.
  EXPECT_FALSE(h.engine()->rmsRaceInProgress());
  EXPECT_NE(h.record("gamedata"), before);
  h.engine()->loadRMSGameData();
  EXPECT_FALSE(h.engine()->rmsRaceInProgress());
}

TEST(MenuLoading, EveryStepFindsItsFilesInTheBundle) {
  MenuHarness h;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(h.launch(13));
  ASSERT_TRUE(loaded(h));
  const std::string out = testing::internal::GetCapturedStdout();
  AppEngine* e = h.engine();
  // The quad groups of steps 1 and 4 and their looping animations.
  for (int g : {13, 14, 15, 44, 45, 46, 33, 36}) EXPECT_NE(e->quadEffectManager.groups[g].group, nullptr) << g;
  for (int a : SceneMenu::LOADING_LOOP_ANIMS) {
    ASSERT_NE(e->quadAnim(a), nullptr) << a;
    EXPECT_TRUE(e->quadAnim(a)->loop) << a;
  }
  // The cached resources of step 5.
  for (const auto& r : SceneMenu::WARM_CACHE) EXPECT_GT(e->resourceManager.cachedLoadM3GObject3D(r[0], r[1]).length, 0) << r[0];
  // The sounds of step 8: the interface sounds, then the 17 menu sounds.
  std::vector<std::pair<int, int>> menuSounds;
  for (const auto& l : h.loadedSounds())
    if (l.first == SceneMenu::SOUND_GROUP) menuSounds.push_back(l);
  ASSERT_EQ(menuSounds.size(), size_t(AppEngine::INTERFACE_SOUND_COUNT + SceneMenu::MENU_SOUND_COUNT));
  for (int i = 0; i < SceneMenu::MENU_SOUND_COUNT; ++i) {
    EXPECT_EQ(menuSounds[AppEngine::INTERFACE_SOUND_COUNT + i].second, SceneMenu::MENU_SOUNDS[i]);
    EXPECT_TRUE(e->mediaManager->loadMedia(SceneMenu::SOUND_GROUP, SceneMenu::MENU_SOUNDS[i], 1)) << i;
  }
  EXPECT_EQ(out.find("missing"), std::string::npos) << out;
  EXPECT_EQ(out.find("cannot"), std::string::npos) << out;
}

// An overlay whose groups are all roots and empty but the first smooth-load
// group, which holds `quads` quads of an image file each.
void writeOversizedOverlay(testsupport::GameHarness& game, int quads) {
  QuadFileWriter w;
  std::vector<int> textures;
  std::vector<std::string> files;
  for (int i = 0; i < QuadEffectManager::TEXTURE_TABLE_SIZE && int(textures.size()) < quads; ++i) {
    const char* name = ResourceManager::getFileName(QuadEffectManager::QUAD_TEXTURE[i]);
    if (!name || std::find(files.begin(), files.end(), name) != files.end()) continue;
    files.push_back(name);
    auto* img = new m3g::Image2D();
    img->_incRef();
    const unsigned char rgba[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    img->set(m3g::Image2D::RGBA, 2, 2);
    img->commit(rgba);
    const midp::array<signed char> file = m3g::M3GWriter::write({img});
    midp::DECREF(img);
    game.writeBundleFile(name, testsupport::Bytes(file.elements(), file.elements() + file.length));
    textures.push_back(w.addTexture(w.addImage(i), 0, 0, 0, 2, 2));
  }
  const int group = SceneMenu::SMOOTH_LOAD_QUADS[0];
  for (int g = 0; g <= 72; ++g) w.addGroup(-1, false, 0, 0, 0, g == group ? int(textures.size()) : 0);
  for (int t : textures) {
    QuadFileWriter::Mesh m;
    m.group = group;
    m.texture = t;
    m.width = m.height = 2;
    w.addMesh(m);
  }
  const midp::array<signed char> file = w.toByteArray();
  game.writeBundleFile(ResourceManager::getFileName(QuadEffectManager::QUADS_RESOURCE),
                       testsupport::Bytes(file.elements(), file.elements() + file.length));
}

TEST(MenuLoading, AnOversizedFirstGroupHoldsStepFourShortOfSixty) {
  MenuHarness h;
  // 180 quads of their own image, 4 a call: 45 calls.
  writeOversizedOverlay(h.game, 180);
  ASSERT_TRUE(h.launch(13));
  ASSERT_TRUE(loaded(h));
  const std::vector<int> seen = h.progressSeen();
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{0, 10, 15, 20}));
  EXPECT_EQ(std::vector<int>(seen.end() - 7, seen.end()),
            (std::vector<int>{SceneMenu::SMOOTH_LOAD_PROGRESS_LIMIT, 60, 70, 80, 90, 97, 100}));
  // Every partial call counted: the limit was reached, and held.
  int atLimit = 0;
  for (const auto& r : h.trace) atLimit += r.progress == SceneMenu::SMOOTH_LOAD_PROGRESS_LIMIT;
  EXPECT_GT(atLimit, 1);
  EXPECT_NE(h.engine()->quadEffectManager.groups[SceneMenu::SMOOTH_LOAD_QUADS[0]].group, nullptr);
  EXPECT_EQ(h.state(), 13);
}

TEST(MenuLoading, NoLoaderStartsWhileAMovieOrItsNoticeIsUp) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13));
  SceneMenu* m = h.menu();
  h.frames(2);
  h.engine()->changeScene(AppEngine::SCENE_MENU, 13);
  h.engine()->noticeUp.store(true);
  h.frames(5);
  m = h.menu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->loadStep, 0);
  EXPECT_EQ(m->loadingProgress.load(), 0);
  h.engine()->noticeUp.store(false);
  ASSERT_TRUE(loaded(h));
  EXPECT_EQ(h.state(), 13);
}

TEST(MenuLoading, PauseInStateZeroParksTheStepsAndResumeGoesOnAtTheSameStep) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13));
  h.frame();
  SceneMenu* m = h.menu();
  const int step = m->loadStep, progress = m->loadingProgress.load();
  ASSERT_EQ(step, 2);
  m->pause();
  EXPECT_EQ(m->loaderStatus.load(), SceneMenu::LOADER_PAUSED);
  h.frames(10);
  EXPECT_EQ(m->loadStep, step);
  EXPECT_EQ(m->loadingProgress.load(), progress);
  m->resume();
  h.frame();
  EXPECT_EQ(m->loadStep, step + 1);
  ASSERT_TRUE(loaded(h));
  // Outside state 0 neither does anything.
  const int status = m->loaderStatus.load();
  m->pause();
  EXPECT_EQ(m->loaderStatus.load(), status);
  m->loaderStatus.store(SceneMenu::LOADER_PAUSED);
  m->resume();
  EXPECT_EQ(m->loaderStatus.load(), SceneMenu::LOADER_PAUSED);
}

TEST(MenuLoading, TheApplicationsPauseReachesTheLoaderThroughTheEngine) {
  MenuHarness h;
  ASSERT_TRUE(h.launch(13));
  h.frames(2);
  h.game.resignActive();
  EXPECT_EQ(h.menu()->loaderStatus.load(), SceneMenu::LOADER_PAUSED);
  h.game.becomeActive();
  EXPECT_EQ(h.menu()->loaderStatus.load(), SceneMenu::LOADER_RUNNING);
  ASSERT_TRUE(loaded(h));
}

TEST(MenuLoading, SoundsPriceLabelAndPoolStrings) {
  MenuHarness h;
  AppEngine* e = nullptr;
  int freeBefore = 0;
  ASSERT_TRUE(h.launch(13, [&](AppEngine* engine) {
    e = engine;
    freeBefore = freePoolStrings(engine);
  }));
  SceneMenu* m = h.menu();
  // Twelve pool strings; buffer 6 is text 130, text 107 and a space.
  EXPECT_EQ(freePoolStrings(e), freeBefore - SceneMenu::TEXT_BUFFERS);
  const std::string label = text(e->getString(SceneMenu::PRICE_LABEL_TEXT_A)) +
                            text(e->getString(SceneMenu::PRICE_LABEL_TEXT_B)) + " ";
  EXPECT_GT(label.size(), 2u);
  EXPECT_EQ(text(m->textBuffers[SceneMenu::PRICE_TEXT]), label);
  EXPECT_EQ(m->priceLabelLength, static_cast<int>(label.size()));
  ASSERT_TRUE(loaded(h));
  // The end: the sounds freed in their order, the strings back in the pool.
  const size_t freedBefore = h.freedSounds().size();
  e->changeScene(AppEngine::SCENE_MENU, 13);
  h.frame();
  std::vector<int> freed;
  const auto all = h.freedSounds();
  for (size_t i = freedBefore; i < all.size(); ++i)
    if (all[i].first == SceneMenu::SOUND_GROUP) freed.push_back(all[i].second);
  ASSERT_GE(freed.size(), size_t(SceneMenu::MENU_SOUND_COUNT));
  EXPECT_EQ(std::vector<int>(freed.end() - SceneMenu::MENU_SOUND_COUNT, freed.end()),
            std::vector<int>(SceneMenu::MENU_SOUNDS, SceneMenu::MENU_SOUNDS + SceneMenu::MENU_SOUND_COUNT));
  // The new scene holds twelve again, no more.
  EXPECT_EQ(freePoolStrings(e), freeBefore - SceneMenu::TEXT_BUFFERS);
}

TEST(MenuLoading, ColdStartLoadsBehindTheIntroAndLeavesForTheFirstCarPage) {
  MenuHarness h;
  // The prologue has been played in an earlier run.
  ASSERT_TRUE(h.launch(-1, [](AppEngine* e) {
    e->rmsSetGameExists(true);
    e->career.firstRunCounter = 1;
  }));
  EXPECT_EQ(h.state(), 1);
  ASSERT_TRUE(h.runUntil([&] { return h.state() > 2; }, 600));
  // A fresh career has no car: state 7; the loading ran in the intro.
  EXPECT_EQ(h.states(), (std::vector<int>{1, 2, 7}));
  for (const auto& r : h.trace) {
    if (r.state == 1) {
      EXPECT_EQ(r.progress, 0);
    }
  }
  EXPECT_EQ(h.progressSeen().back(), 100);
  EXPECT_EQ(h.menu()->prevState, 2);
}

// ---- A real loader thread ----

TEST(MenuLoaderThread, LoadsToTheEndAndIsReleased) {
  MenuHarness h(false);
  ASSERT_TRUE(h.launch(13));
  ASSERT_TRUE(h.runUntil([&] { return h.state() != 0; }, 2000));
  EXPECT_EQ(h.state(), 13);
  EXPECT_EQ(h.menu()->loaderThread, nullptr);
  EXPECT_EQ(h.menu()->loadingProgress.load(), 100);
}

TEST(MenuLoaderThread, EndingTheSceneWhileTheLoaderRunsOrNapsJoinsIt) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    MenuHarness h(false);
    // Step 3 holds until the test lets it go (or two seconds pass).
    std::atomic<bool> inStep{false}, release{false};
    std::atomic<int> stepsRun{0};
    h.configureMenu = [&](SceneMenu* menu) {
      menu->beforeLoadStep = [&](int step) {
        ++stepsRun;
        if (step != 3) return;
        inStep = true;
        for (int i = 0; i < 2000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
    };
    ASSERT_TRUE(h.launch(13));
    SceneMenu* m = h.menu();
    ASSERT_TRUE(h.runUntil([&] { return inStep.load(); }, 200));
    std::thread releaser;
    if (paused) {
      // Parked after step 3: the loader naps.
      m->pause();
      release = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      // Still in step 3 when the end asks it to stop.
      releaser = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
      });
    }
    const auto start = std::chrono::steady_clock::now();
    m->end();
    // Joined once the step is over, not after a nap.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    if (releaser.joinable()) releaser.join();
    EXPECT_EQ(m->loaderThread, nullptr);
    EXPECT_LT(m->loadingProgress.load(), 100);
    EXPECT_EQ(stepsRun.load(), 4);  // steps 0 to 3
    // The engine drops the ended scene for another.
    h.engine()->changeScene(AppEngine::SCENE_GAME);
    h.frame();
    EXPECT_EQ(h.menu(), nullptr);
  }
}

}  // namespace
