// The stand-ins' widgets on the generated bundle, driven by touches: the
// menu's icon menu, race question, help text, text messages and car
// carousel with a car's price; the race's panel and leave question.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/race/SceneGameDrive.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/GameHarness.h"

namespace {

// Cuts each character to one char, so it suits text made of single-byte characters. A string
// without an SDKString gives an empty result.
std::string text(const SDKStringZel& s) {
  std::string out;
  if (const SDKString* str = s.getString())
    for (int i = 0; i < str->length; ++i) out += static_cast<char>(str->charAt(i));
  return out;
}

// Runs the whole game through the harness and finds its targets by mesh id, so the tests hold no
// button coordinates. The helpers that wait run frames until the engine reaches a state, because
// windows, keys and menus open and close over several frames.
class MenuStandIn : public ::testing::Test {
 protected:
  // The bundle must be in place before the launch. The last wait matters as well: the icon menu
  // ignores presses while it slides in. A failed ASSERT here makes the test body be skipped.
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    game.frame();
    menu = engine->getSceneMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(until([&] { return engine->iconMenuState == AppEngine::ICON_MENU_IDLE; }));
  }
  // Tests the condition before each frame, so nothing runs if it already holds. It is asked again
  // after the last frame, so success on frame 300 still counts.
  bool until(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i) game.frame();
    return done();
  }
  // Gives down and up a frame each, so the game sees the press before the release.
  void tap(int x, int y) {
    game.touchDown(1, x, y);
    game.frame();
    game.touchUp(1);
    game.frame();
  }
  // Uses the mesh's position at this moment. Wait until an animated mesh is at rest first, as with
  // keysStill() for the soft keys.
  void tapMesh(int mesh) {
    tap(engine->quadEffectManager.getMeshX(mesh), engine->quadEffectManager.getMeshY(mesh));
  }
  void tapItem(int i) { tapMesh(AppEngine::ICON_MENU_BUTTON_MESHES[i]); }
  // Two states count as ready, since a text message ends in WINDOW_MESSAGE_SHOWN.
  bool windowOpen() {
    return until([&] {
      return engine->windowState == AppEngine::WINDOW_OPEN || engine->windowState == AppEngine::WINDOW_MESSAGE_SHOWN;
    });
  }
  // Waits for the engine's window and for the menu's own windowUp flag, so that the menu too is
  // done with the window before a test taps again or reads its result.
  bool windowClosed() {
    return until([&] { return engine->windowState == AppEngine::WINDOW_CLOSED && !menu->windowUp; });
  }
  bool keysStill() {
    return until([&] { return !engine->isSoftKeysAnimating(); });
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  SceneMenu* menu = nullptr;
};

TEST_F(MenuStandIn, TheMainScreenShowsATitleAndFourEntries) {
  EXPECT_EQ(engine->titleText, SceneMenu::TITLE_TEXT);
  EXPECT_EQ(engine->subtitleText, SceneMenu::SUBTITLE_TEXT);
  EXPECT_EQ(engine->iconMenuCount, 4);
  EXPECT_EQ(AppEngine::menuGetItem(engine->iconMenuItems, 3), SceneMenu::ITEM_MESSAGES);
}

// No is answered first, because Yes leaves the menu. The second tap also shows that the icon menu
// takes touches again after a No.
TEST_F(MenuStandIn, RaceAsksFirstAndNoStaysWhileYesLeaves) {
  tapItem(0);
  ASSERT_TRUE(windowOpen());
  EXPECT_TRUE(engine->quadEffectManager.getGroupVisible(AppEngine::WINDOW_YES_GROUP));
  tapMesh(AppEngine::WINDOW_NO_MESH);
  ASSERT_TRUE(windowClosed());
  EXPECT_FALSE(menu->leaving);
  tapItem(0);
  ASSERT_TRUE(windowOpen());
  tapMesh(AppEngine::WINDOW_YES_MESH);
  ASSERT_TRUE(windowClosed());
  // Read before the wait for the new scene, as menu points to the scene that is being left.
  EXPECT_TRUE(menu->leaving);
  ASSERT_TRUE(until([&] { return engine->currentSceneId == AppEngine::SCENE_GAME; }));
}

TEST_F(MenuStandIn, HelpPagesWithTheNextKeyAndClosesWithBack) {
  tapItem(2);
  ASSERT_TRUE(windowOpen());
  ASSERT_TRUE(keysStill());
  EXPECT_GT(engine->windowPageCount, 1);
  tapMesh(AppEngine::SOFT_KEY_MESHES[1]);
  EXPECT_EQ(engine->windowPage, 1);
  // The page index counts from 0 and the shown number from 1, so index 1 reads "2".
  EXPECT_EQ(text(engine->windowPageText), "2");
  game.frames(10);
  tapMesh(AppEngine::SOFT_KEY_MESHES[0]);
  ASSERT_TRUE(windowClosed());
  ASSERT_TRUE(keysStill());
  EXPECT_EQ(engine->softKeyShown1, 0);
  EXPECT_EQ(engine->softKeyShown2, 0);
}

TEST_F(MenuStandIn, MessagesStepThroughTheFirstEventsConversation) {
  tapItem(3);
  ASSERT_TRUE(windowOpen());
  EXPECT_TRUE(engine->smsSoftKeys);
  // Taps the second key when a message is up and the keys are at rest, and otherwise just lets
  // five frames pass. The limit of 40 rounds stops a stuck conversation, which the wait below then
  // reports as a failure.
  for (int i = 0; i < 40 && engine->windowState != AppEngine::WINDOW_CLOSED; ++i) {
    if (engine->windowState == AppEngine::WINDOW_MESSAGE_SHOWN && !engine->isSoftKeysAnimating())
      tapMesh(AppEngine::SOFT_KEY_MESHES[1]);
    game.frames(5);
  }
  ASSERT_TRUE(windowClosed());
  EXPECT_FALSE(engine->smsSoftKeys);
  const Cutscene* c = engine->getEventCutscene(0, 0, SceneMenu::MESSAGES_CUTSCENE);
  // Every step must carry its shown mark, so a message skipped on the way would be found here by
  // its index.
  for (int i = 0; i < c->steps.length; ++i) EXPECT_TRUE(c->steps[i].shown) << i;
}

TEST_F(MenuStandIn, CarsOpenTheCarouselWhoseChoiceShowsThePriceAndBackReturns) {
  tapItem(1);
  ASSERT_TRUE(until([&] {
    return engine->quadEffectManager.getGroupVisible(AppEngine::CAR_MENU_GROUP) &&
           engine->carMenuState == AppEngine::CAR_MENU_IDLE;
  }));
  EXPECT_EQ(engine->titleText, SceneMenu::DEALER_TITLE_TEXT);
  // A drag to the left moves to the next car.
  QuadEffectManager& q = engine->quadEffectManager;
  const int y = q.getMeshY(AppEngine::CAR_MENU_AREA_MESH);
  // Moves 100 to the left, with a frame after the press and after the move so that the drag is
  // seen in steps. The selection goes from 0 to 1.
  game.touchDown(1, 300, y);
  game.frame();
  game.touchMove(1, 200, y);
  game.frame();
  game.touchUp(1);
  ASSERT_TRUE(until([&] { return engine->carMenuState == AppEngine::CAR_MENU_IDLE; }));
  EXPECT_EQ(AppEngine::menuGetSelection(menu->carItems), 1);
  // Down on the cars, up on the select button: the car's price.
  ASSERT_TRUE(until([&] { return !engine->isQuadAnimPlaying(AppEngine::CAR_MENU_SELECT_ANIM); }));
  // The press starts on the cars and not on the button, so it is the place of the release that
  // makes the choice.
  game.touchDown(1, 240, y);
  game.frame();
  game.touchMove(1, q.getMeshX(AppEngine::CAR_MENU_SELECT_MESH), q.getMeshY(AppEngine::CAR_MENU_SELECT_MESH));
  game.touchUp(1);
  ASSERT_TRUE(windowOpen());
  SDKStringZel price(AppEngine::STRING_POOL_CAPACITY, 0);
  // The engine formats the expected price of car 1, the one selected by the drag, so the test does
  // not depend on how money is written.
  engine->moneyToSDKString(engine->getCarPrice(1), price);
  // The price is one part of a longer text, so it is searched for and not compared as a whole.
  EXPECT_NE(text(engine->wrapText).find(text(price)), std::string::npos) << text(engine->wrapText);
  tap(240, 160);
  ASSERT_TRUE(windowClosed());
  ASSERT_TRUE(keysStill());
  tapMesh(AppEngine::SOFT_KEY_MESHES[0]);
  ASSERT_TRUE(until([&] { return engine->iconMenuState == AppEngine::ICON_MENU_IDLE; }));
  EXPECT_FALSE(q.getGroupVisible(AppEngine::CAR_MENU_GROUP));
  EXPECT_EQ(engine->titleText, SceneMenu::TITLE_TEXT);
}

TEST_F(MenuStandIn, TheRaceShowsAPanelAndAsksBeforeItIsLeft) {
  tapItem(0);
  ASSERT_TRUE(windowOpen());
  tapMesh(AppEngine::WINDOW_YES_MESH);
  ASSERT_TRUE(until([&] { return engine->currentSceneId == AppEngine::SCENE_GAME; }));
  // The cast is valid because the wait above has made the game scene the current one.
  auto* race = static_cast<SceneGameDrive*>(engine->currentScene);
  // Both are needed: the scene must be loaded and its panel fully open before the layout is read.
  ASSERT_TRUE(until([&] { return race->loaded && engine->windowState == AppEngine::WINDOW_OPEN; }));
  EXPECT_EQ(engine->windowTextPointX, -1);
  EXPECT_EQ(engine->quadEffectManager.getMeshLeft(AppEngine::WINDOW_BACKING_MESH), 50);
  ASSERT_TRUE(keysStill());
  EXPECT_EQ(engine->softKeyShown1, SceneGameDrive::KEY_BACK);
  // 2 stands for No and 1 for Yes. Yes has to come last, since it ends the race and the question
  // could not be asked again.
  for (int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(keysStill());
    tapMesh(AppEngine::SOFT_KEY_MESHES[0]);
    EXPECT_TRUE(race->asking);
    ASSERT_TRUE(until([&] { return engine->windowState == AppEngine::WINDOW_OPEN; }));
    tapMesh(answer == 1 ? AppEngine::WINDOW_YES_MESH : AppEngine::WINDOW_NO_MESH);
    ASSERT_TRUE(until([&] { return !race->asking; }));
    // Checked as soon as the question is gone, before more frames run, because after a Yes the
    // scene is on its way out.
    EXPECT_EQ(race->leaving, answer == 1);
    game.frames(2);
  }
  ASSERT_TRUE(until([&] { return engine->currentSceneId == AppEngine::SCENE_MENU; }));
  EXPECT_EQ(engine->windowState, AppEngine::WINDOW_CLOSED);
}

}  // namespace
