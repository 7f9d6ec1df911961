// The volume sliders' overlay of the scenes on the generated bundle: which
// press takes which slider, the level along the track, the bars on pixels,
// the sample sound and the slide in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/Graphics.h"
#include "support/GameHarness.h"

namespace {

using widgettest::logSounds;
using widgettest::SoundLog;

// A scene that is nothing but the overlay over a plain backdrop.
class VolumeScene : public Scene {
 public:
  explicit VolumeScene(AppEngine* e) : Scene(e) {}
  void start(int) override {}
  void pause() override {}
  void resume() override {}
  void end() override {}
  void render(midp::Graphics* g) override {
    // Repaints the whole canvas in one flat colour, so two frames can differ only where the
    // overlay draws; the pixel comparison of the bars relies on this.
    g->setColor(0x000000);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
    if (overlay) renderVolumes(g);
  }
  void processKeys(int, int) override {}
  void pointerPressed(int x, int y, int pointer, int) override {
    processPointerVolumes(AppEngine::POINTER_PRESSED, x, y, pointer);
  }
  void pointerDragged(int x, int y, int pointer) override {
    processPointerVolumes(AppEngine::POINTER_DRAGGED, x, y, pointer);
  }
  void pointerReleased(int x, int y, int pointer) override {
    processPointerVolumes(AppEngine::POINTER_RELEASED, x, y, pointer);
  }
  void update(int dt) override {
    if (overlay) updateVolumes(dt);
  }
  bool overlay = true;
};

// Launches the app on a VolumeScene and leaves the overlay slid in and at rest, so each test
// starts with both sliders ready to take a press.
class SceneVolumes : public testing::Test {
 protected:
  void SetUp() override {
    // The factory ignores the scene number and has to be set before the launch: the static_cast
    // below takes for granted that the engine's current scene is a VolumeScene.
    AppEngine::setSceneFactory([](AppEngine* e, int) -> Scene* { return new VolumeScene(e); });
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    sounds = logSounds(engine);
    game.frame();
    scene = static_cast<VolumeScene*>(engine->currentScene);
    ASSERT_NE(scene, nullptr);
    engine->stopFade();
    // The scenes load the overlay's quads with their own.
    engine->quadEffectManager.loadQuads(Scene::VOLUME_GROUP);
    scene->initVolumesState();
    // Slid in.
    game.frames(12);
  }

  // A press, a drag to x and a frame.
  void slide(int y, int x) {
    // The finger lands at x 250 whatever the target, so y alone picks the slider and the move sets
    // the level. The pointer stays down: the test has to send touchUp(1) itself.
    game.touchDown(1, 250, y);
    game.touchMove(1, x, y);
    game.frame();
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  VolumeScene* scene = nullptr;
  SoundLog* sounds = nullptr;
};

// The band is y 224 to 300, both included, and splits between 261 and 262: music above, sound
// below. volumeSlider is true for sound, and volumePointer is -1 while no slider is held.
TEST_F(SceneVolumes, APressInTheBandTakesTheSliderOfItsHalf) {
  const struct {
    int y;
    bool taken;
    bool sound;
  } cases[] = {{223, false, false}, {224, true, false}, {261, true, false},
               {262, true, true},   {300, true, true},   {301, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    // Preset to the opposite of the expected half, so a press that took hold without choosing a
    // slider would fail. At y 262 it starts false and has to become true.
    scene->volumeSlider = !c.sound;
    game.touchDown(1, 10, c.y);
    game.frame();
    EXPECT_EQ(scene->volumePointer != -1, c.taken);
    if (c.taken) {
      EXPECT_EQ(scene->volumeSlider, c.sound);
      // x 10 lies far left of the track, which begins at 203: a press needs only the right y, and
      // its x is stored unclamped.
      EXPECT_EQ(scene->volumeSliderX, 10);
    }
    game.touchUp(1);
    game.frame();
    EXPECT_EQ(scene->volumePointer, -1);
  }
}

// The level is (x - 203) / 140, held within 0 and 1: 273 gives 70 / 140 = 0.5, 210 gives 7 / 140 =
// 0.05, and 150 and 400 end at the limits.
TEST_F(SceneVolumes, TheLevelFollowsTheTrackFrom203To343) {
  const struct {
    int x;
    float v;
  } cases[] = {{150, 0.0f}, {203, 0.0f}, {273, 0.5f}, {343, 1.0f}, {400, 1.0f}, {210, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    slide(240, c.x);
    EXPECT_FLOAT_EQ(engine->musicVolume, c.v);
    // Music reaches the output at three quarters of its level, so 0.5 becomes 0.375; the sound
    // level below is passed on unscaled.
    EXPECT_FLOAT_EQ(sounds->musicVolume.load(), c.v * 0.75f);
    game.touchUp(1);
    game.frame();
    slide(280, c.x);
    EXPECT_FLOAT_EQ(engine->soundVolume, c.v);
    EXPECT_FLOAT_EQ(sounds->sfxVolume.load(), c.v);
    game.touchUp(1);
    game.frame();
  }
}

TEST_F(SceneVolumes, OnlyTheHoldingPointerMovesAndReleasesTheSlider) {
  slide(240, 273);
  const int holder = scene->volumePointer;
  ASSERT_NE(holder, -1);
  sounds->lines.clear();
  // A second finger neither drags nor lets go of the slider.
  game.touchDown(2, 300, 100);
  game.touchMove(2, 340, 100);
  game.touchUp(2);
  game.frame();
  EXPECT_EQ(scene->volumePointer, holder);
  EXPECT_EQ(scene->volumeSliderX, 273);
  // Nor does a press of it inside the band while the slider is held.
  game.touchDown(2, 340, 280);
  game.frame();
  EXPECT_EQ(scene->volumePointer, holder);
  // y 280 is in the sound half, so a press that was taken would have turned this true.
  EXPECT_FALSE(scene->volumeSlider);
  EXPECT_EQ(scene->volumeSliderX, 273);
  game.touchUp(2);
  // The music slider's release plays no sample.
  game.touchUp(1);
  game.frame();
  EXPECT_EQ(scene->volumePointer, -1);
  EXPECT_TRUE(sounds->lines.empty());
  // The sound slider's release restarts the sample at full volume.
  slide(280, 300);
  game.touchUp(1);
  game.frame();
  // The comparison covers the whole log since the clear above, so the sample is stopped and played
  // once each, and the drag itself logs nothing.
  EXPECT_EQ(sounds->lines, (std::vector<std::string>{"stop 1 23", "play 1 23 100"}));
}

TEST_F(SceneVolumes, BarsAreDrawnInStepsOfSevenPixels) {
  // Twenty steps of 7 make 140 pixels, and a part step is dropped: 0.049 is 0.98 of a step and
  // draws nothing, 0.05 draws the first.
  EXPECT_EQ(Scene::volumeBarWidth(0.04f), 0);
  EXPECT_EQ(Scene::volumeBarWidth(0.049f), 0);
  EXPECT_EQ(Scene::volumeBarWidth(0.05f), 7);
  EXPECT_EQ(Scene::volumeBarWidth(0.5f), 70);
  EXPECT_EQ(Scene::volumeBarWidth(1.0f), 140);

  QuadEffectManager& quads = engine->quadEffectManager;
  // The mesh sits at the middle of the 140-pixel bar; half of that leads to its left edge, where
  // the track starts.
  const int left = quads.getMeshX(Scene::MUSIC_BAR_MESH) - 70;
  const int rows[2] = {quads.getMeshY(Scene::MUSIC_ROW_MESH), quads.getMeshY(Scene::SOUND_ROW_MESH)};
  ASSERT_EQ(left, 203);
  auto frameAt = [&](float music, float sound) {
    engine->musicVolume = music;
    engine->soundVolume = sound;
    game.frame();
    return game.lastFrame();
  };
  const platform::gl::Frame none = frameAt(0.0f, 0.0f);
  // The columns of a row where the frame differs from the one without bars.
  auto changed = [&](const platform::gl::Frame& f, int row) {
    // Both stay -1 when nothing differs. The scan reaches 16 rows to each side, past the bar's 13,
    // so a bar drawn too tall is caught by the row checks.
    int first = -1, last = -1;
    for (int y = row - 16; y <= row + 16; ++y)
      for (int x = 0; x < 480; ++x)
        if (f.pixel(x, y) != none.pixel(x, y)) {
          if (first == -1 || x < first) first = x;
          last = std::max(last, x);
          EXPECT_GE(y, row - 13) << x;
          EXPECT_LT(y, row + 14) << x;
        }
    return std::pair{first, last};
  };
  const struct {
    float music, sound;
    int musicWidth, soundWidth;
  } cases[] = {{0.04f, 0.04f, 0, 0}, {0.5f, 0.04f, 70, 0}, {1.0f, 0.5f, 140, 70}, {0.04f, 1.0f, 0, 140}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.music);
    const platform::gl::Frame f = frameAt(c.music, c.sound);
    const int widths[2] = {c.musicWidth, c.soundWidth};
    for (int r = 0; r < 2; ++r) {
      const auto [first, last] = changed(f, rows[r]);
      if (widths[r] == 0) {
        EXPECT_EQ(first, -1) << r;
      } else {
        EXPECT_EQ(first, left) << r;
        EXPECT_EQ(last, left + widths[r] - 1) << r;
      }
    }
  }
}

TEST_F(SceneVolumes, TheOverlaySlidesOutAndIsHiddenWithItsLabels) {
  QuadEffectManager& quads = engine->quadEffectManager;
  EXPECT_TRUE(quads.getGroupVisible(Scene::VOLUME_GROUP));
  EXPECT_TRUE(scene->volumeLabelsShown());
  scene->clearVolumesState();
  EXPECT_FALSE(scene->volumeLabelsShown());
  game.frame();
  EXPECT_TRUE(quads.getGroupVisible(Scene::VOLUME_GROUP));
  game.frames(12);
  EXPECT_FALSE(quads.getGroupVisible(Scene::VOLUME_GROUP));
  // The answer follows the slide and not the group's visibility: it is true again once the slide
  // rests, although the group is now hidden.
  EXPECT_TRUE(scene->volumeLabelsShown());
  EXPECT_EQ(quads.players[Scene::VOLUME_SLIDE_ANIM]->getCurrentKeyframe(), 0);
  // Opened again: shown, sliding in, the labels hidden until it rests.
  scene->initVolumesState();
  EXPECT_TRUE(quads.getGroupVisible(Scene::VOLUME_GROUP));
  EXPECT_FALSE(scene->volumeLabelsShown());
  game.frames(12);
  EXPECT_TRUE(scene->volumeLabelsShown());
  EXPECT_TRUE(quads.getGroupVisible(Scene::VOLUME_GROUP));
}

}  // namespace
