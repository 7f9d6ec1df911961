// The whole generated bundle boots: every file the engine reads at start-up
// loads without a fallback, what the engine's audio, video and overlay code
// names is there, the first frame shows the menu's logo page, and the
// generated movie plays headless to its end through the engine. An empty
// bundle still boots.
#include <gtest/gtest.h>

#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/JukeboxBGM.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "platform/audio/AudioQueue.h"
#include "platform/media/MoviePlayer.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "platform/app/Clock.h"
#include "support/GameHarness.h"
#include "support/GLTestContext.h"

namespace {

// The cut-scene whose movie the engine's video code plays.
constexpr int kMovieCutscene = 1;

// Lines of start-up that tell of a fallback: a file missing or damaged.
bool tellsOfAFallback(const std::string& out, std::string* line) {
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string l = out.substr(start, end - start);
    for (const char* word : {"missing", "damaged", "cannot", "not found", "fails"})
      if (l.find(word) != std::string::npos) {
        *line = l;
        return true;
      }
    start = end + 1;
  }
  return false;
}

}  // namespace

TEST(EngineBoot, TheGeneratedBundleBootsWithoutAFallback) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.launch());
  game.frame();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  std::string line;
  EXPECT_FALSE(tellsOfAFallback(out, &line)) << line;
  EXPECT_FALSE(tellsOfAFallback(err, &line)) << line;
  AppEngine* e = game.engine();

  // Every sound the engine names has its file: the interface sounds and the
  // four music tracks.
  for (int m : AppEngine::INTERFACE_SOUNDS)
    EXPECT_TRUE(e->mediaManager->loadMedia(AppEngine::INTERFACE_SOUND_GROUP, m, 1)) << m;
  for (int m = 0; m < 4; ++m) EXPECT_TRUE(e->mediaManager->loadMedia(0, m, 1)) << m;
  // The movie of the movie entry.
  e->setCurrentRaceSectorIndex(0);
  e->setCurrentRaceEventIndex(0);
  const Cutscene* scene = e->getCurrentEventCutscene(kMovieCutscene);
  ASSERT_EQ(scene->steps.length, 1);
  EXPECT_EQ(scene->steps[0].kind, CutsceneStep::KIND_MOVIE);
  const char* movie = ResourceManager::getFileName(scene->steps[0].text);
  ASSERT_NE(movie, nullptr);
  EXPECT_GT(ResourceManager::RESOURCE_FILESIZE_LIST[scene->steps[0].text], 0) << movie;

  // The texts the notice, the sliders and the settings name.
  for (int id : {AppEngine::NOTICE_TEXT, int(Scene::SOUND_LABEL_TEXT), int(Scene::MUSIC_LABEL_TEXT),
                 AppEngine::UNITS_TEXT, int(Scene::VOLUME_TITLE_TEXT), int(Scene::VOLUME_SUBTITLE_TEXT)}) {
    SDKStringZel text;
    SDKUtils::getString(id, text);
    EXPECT_TRUE(text.getString() && text.getString()->length > 0) << id;
  }

  // The overlay records of the sliders: group, slide, rows and bars.
  QuadEffectManager& quads = e->quadEffectManager;
  ASSERT_GT(quads.players.length, Scene::VOLUME_SLIDE_ANIM);
  EXPECT_NE(quads.players[Scene::VOLUME_SLIDE_ANIM], nullptr);
  ASSERT_GT(quads.groups.length, Scene::VOLUME_GROUP);
  // Every mesh the sliders use is in their group.
  quads.loadQuads(Scene::VOLUME_GROUP);
  for (int m : {Scene::MUSIC_ROW_MESH, Scene::MUSIC_BAR_MESH, Scene::SOUND_ROW_MESH, Scene::SOUND_BAR_MESH})
  {
    ASSERT_GT(quads.meshes.length, m);
    EXPECT_EQ(quads.meshes[m].group, Scene::VOLUME_GROUP) << m;
    EXPECT_NE(quads.meshes[m].mesh, nullptr) << m;
  }

  // The first frame is the menu's: its logo page, black around the logo
  // in the middle, which fades in.
  EXPECT_EQ(game.presentCount(), 1u);
  EXPECT_EQ(e->currentSceneId, AppEngine::SCENE_MENU);
  ASSERT_NE(e->getSceneMenu(), nullptr);
  EXPECT_EQ(e->getSceneMenu()->getState(), 1);
  const platform::gl::Frame f = game.lastFrame();
  for (auto [x, y] : {std::pair{20, 160}, {240, 40}, {440, 30}, {240, 290}})
    EXPECT_EQ(f.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
  EXPECT_NE(f.pixel(240, 160) & 0xFFFFFFu, 0u);
}

TEST(EngineBoot, AnEmptyBundleStillBoots) {
  testsupport::GameHarness game;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  game.frames(3);
  testing::internal::GetCapturedStdout();
  AppEngine* e = game.engine();
  EXPECT_EQ(e->currentSceneId, AppEngine::SCENE_MENU);
  EXPECT_EQ(game.presentCount(), 3u);
  // Nothing to play: the movie entry does nothing.
  EXPECT_FALSE(e->checkPlayCutsceneVideo(kMovieCutscene, false));
  EXPECT_FALSE(e->mediaManager->loadMedia(AppEngine::INTERFACE_SOUND_GROUP, AppEngine::INTERFACE_SOUNDS[0], 1));
  // The sliders and the settings still work.
  e->setSoundVolume(0.3f);
  EXPECT_TRUE(e->saveRMSAppSettings());
}

TEST(EngineBoot, TheGeneratedMoviePlaysHeadlessToItsEndOverTheMenu) {
  REQUIRE_GL();
  platform::ManualClock pace{1000000000};
  platform::media::MoviePlayer::setClock(&pace);
  platform::audio::setQueueOutput(platform::audio::QueueOutput::Stepped);
  {
    testsupport::GameHarness game;
    game.copyBundle(DEMO_BUNDLE_PATH);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(game.launch());
    game.frame();
    AppEngine* e = game.engine();
    e->playVideo(539);
    game.frame();
    EXPECT_TRUE(e->isVideoPlaying());
    EXPECT_EQ(e->movieResId, 539);
    bool shown = false;
    int frames = 0;
    for (; frames < 3000 && e->isVideoPlaying(); ++frames) {
      pace.advanceMillis(100);
      game.loop().advance(10);
      shown = shown || platform::media::MoviePlayer::isShowing();
      game.frame();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(e->isVideoPlaying()) << frames << " frames";
    EXPECT_EQ(e->moviePlayer, nullptr);
    EXPECT_NE(out.find("AppEngine::playerUpdate: started"), std::string::npos) << out;
    EXPECT_NE(out.find("AppEngine::playerUpdate: endOfMedia"), std::string::npos) << out;
    EXPECT_NE(out.find("AppEngine::playerUpdate: stopped"), std::string::npos) << out;
    // The menu again, no notice.
    EXPECT_FALSE(e->noticeUp.load());
    game.frame();
    EXPECT_NE(e->getSceneMenu(), nullptr);
  }
  platform::media::MoviePlayer::setClock(nullptr);
  platform::audio::setQueueOutput(platform::audio::QueueOutput::Device);
}
