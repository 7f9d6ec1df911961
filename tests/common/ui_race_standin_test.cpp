// The race stand-in's widgets on the generated bundle, driven by touches:
// its panel and leave question.
#include <gtest/gtest.h>

#include <functional>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGameDrive.h"
#include "support/GameHarness.h"

namespace {

// Goes to the race by changeScene and not through the menu's question, so the panel and the leave
// question are tested without the menu's widgets. Waits and taps work frame by frame on the
// running game.
class RaceStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    game.frame();
  }
  // Gives up after limit frames and returns the condition's final value, so a state that is not
  // reached fails the caller's assertion and does not hang the test.
  bool until(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i) game.frame();
    return done();
  }
  void tap(int x, int y) {
    game.touchDown(1, x, y);
    game.frame();
    game.touchUp(1);
    game.frame();
  }
  void tapMesh(int mesh) {
    tap(engine->quadEffectManager.getMeshX(mesh), engine->quadEffectManager.getMeshY(mesh));
  }
  // Soft keys are tapped at their present position, so they must have stopped moving.
  bool keysStill() {
    return until([&] { return !engine->isSoftKeysAnimating(); });
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

TEST_F(RaceStandIn, TheRaceShowsAPanelAndAsksBeforeItIsLeft) {
  // The scene id is polled afterwards, so the change need not be complete when this call returns.
  engine->changeScene(AppEngine::SCENE_GAME);
  ASSERT_TRUE(until([&] { return engine->currentSceneId == AppEngine::SCENE_GAME; }));
  auto* race = static_cast<SceneGameDrive*>(engine->currentScene);
  // A loaded race may still be opening its panel, hence the two conditions.
  ASSERT_TRUE(until([&] { return race->loaded && engine->windowState == AppEngine::WINDOW_OPEN; }));
  EXPECT_EQ(engine->windowTextPointX, -1);
  EXPECT_EQ(engine->quadEffectManager.getMeshLeft(AppEngine::WINDOW_BACKING_MESH), 50);
  ASSERT_TRUE(keysStill());
  EXPECT_EQ(engine->softKeyShown1, SceneGameDrive::KEY_BACK);
  // No, given as 2, must return to the race so that the same key can ask again. Yes, given as 1,
  // then leaves it.
  for (int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(keysStill());
    tapMesh(AppEngine::SOFT_KEY_MESHES[0]);
    EXPECT_TRUE(race->asking);
    ASSERT_TRUE(until([&] { return engine->windowState == AppEngine::WINDOW_OPEN; }));
    tapMesh(answer == 1 ? AppEngine::WINDOW_YES_MESH : AppEngine::WINDOW_NO_MESH);
    ASSERT_TRUE(until([&] { return !race->asking; }));
    // race is still read here, so this comes before the frames that lead to the menu scene.
    EXPECT_EQ(race->leaving, answer == 1);
    game.frames(2);
  }
  ASSERT_TRUE(until([&] { return engine->currentSceneId == AppEngine::SCENE_MENU; }));
  // The question's window must not stay open once the menu is back.
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_CLOSED);
}

}  // namespace
