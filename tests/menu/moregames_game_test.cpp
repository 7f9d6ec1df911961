// More Games from the game: the main menu's entry starts the real module
// through the game's bridge, the module's frames take the screen, its
// buttons take the touches (landscape points through the portrait
// conversion), and its close hands the screen and the touches back to the
// main menu. Each close leaves the module's pool empty.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Carousel.h"
#include "MoreGames/Source/App/MoreGames_Events.h"
#include "MoreGames/Source/App/MoreGames_Main.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/MoreGamesTask.h"
#include "iphone/common/menu/SceneMenu.h"
#include "platform/app/Application.h"
#include "platform/app/Host.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

std::vector<std::string> g_opened;

class MoreGamesFromMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened.clear();
    moregames::Core_SetLinkOpener([](const std::string& url) {
      g_opened.push_back(url);
      return true;
    });
    moregames::MoreGames_Carousel().curIndex = 0;
    moregames::MoreGames_Carousel().destination = 0;
  }
  void TearDown() override {
    if (moregames::MoreGames_IsActive()) {
      moregames::MoreGames_Terminate();
      moregames::MoreGames_Simulate();
    }
    moregames::Core_SetLinkOpener(nullptr);
  }

  // The main menu, its icon menu open and idle.
  bool toMainMenu() {
    if (!h.launch(13)) return false;
    if (!h.runUntil([&] { return h.state() == 13 && h.engine()->iconMenuState == AppEngine::ICON_MENU_IDLE; }, 400))
      return false;
    return true;
  }
  // One game frame and the main loop's time with it (the module's ticks).
  void step() {
    h.frame();
    h.game.loop().advance(MenuHarness::DT);
  }
  bool stepUntil(const std::function<bool()>& pred, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      step();
    }
    return pred();
  }
  // Chooses the main menu's first item, More Games, and waits until the
  // module has faded in.
  void openMoreGames() {
    ASSERT_EQ(SceneMenu::MAIN_MENU_ITEMS[0][0], SceneMenu::ITEM_MORE_GAMES);
    h.tapMesh(AppEngine::ICON_MENU_BUTTON_MESHES[0]);
    ASSERT_TRUE(stepUntil([&] { return moregames::MoreGames_IsActive(); }));
    EXPECT_EQ(h.state(), 16);
    ASSERT_TRUE(stepUntil([&] { return moregames::MoreGames_GetAlpha() >= 1.0f; }, 40));
  }
  // A tap at a landscape screen point, as the platform delivers it.
  void tapScreen(double x, double y) {
    h.game.touchDown(1, x, y);
    step();
    h.game.touchUp(1);
    step();
  }
  // The frame the screen shows next (the second present from now).
  std::optional<platform::gl::Frame> screenFrame() {
    std::optional<platform::gl::Frame> got;
    bool answered = false;
    platform::Application::shared()->host().whenFreshFrame(10.0, [&](const platform::gl::Frame* f) {
      answered = true;
      if (f) got = *f;
    });
    for (int i = 0; i < 6 && !answered; ++i) step();
    return got;
  }
  bool backAtMainMenu() {
    return h.state() == 13 && h.phase() == 1 && h.engine()->iconMenuState == AppEngine::ICON_MENU_IDLE;
  }

  MenuHarness h;
};

TEST_F(MoreGamesFromMenu, TheModuleTakesTheScreenAndItsExitButtonGivesItBack) {
  ASSERT_TRUE(toMainMenu());
  platform::Window* gameWindow = platform::Application::shared()->keyWindow();
  ASSERT_NE(gameWindow, nullptr);
  openMoreGames();
  ASSERT_NE(moregames::MoreGames_Window_GetView(), nullptr);
  EXPECT_NE(platform::Application::shared()->keyWindow(), gameWindow);

  // The screen shows the module's presents, not the game's.
  const auto shown = screenFrame();
  ASSERT_TRUE(shown.has_value());
  const platform::gl::Frame module = moregames::MoreGames_Window_GetView()->context()->lastFrame();
  const platform::gl::Frame game = h.game.lastFrame();
  EXPECT_EQ(shown->width, 480);
  EXPECT_EQ(shown->height, 320);
  EXPECT_EQ(shown->rgba, module.rgba);
  EXPECT_NE(shown->rgba, game.rgba);
  EXPECT_EQ(h.state(), 16);

  // The exit button, bottom left of the landscape screen.
  tapScreen(21, 299);
  step();
  EXPECT_TRUE(moregames::MoreGames_IsActive()) << "fades out first";
  EXPECT_LT(moregames::MoreGames_GetAlpha(), 1.0f);
  ASSERT_TRUE(stepUntil([&] { return !moregames::MoreGames_IsActive(); }, 20));
  EXPECT_EQ(moregames::MoreGames_BytesInUseAtLastClose(), 0u);
  EXPECT_EQ(moregames::gCrs_MemMgr, nullptr);
  EXPECT_EQ(moregames::MoreGames_Window_GetController(), nullptr);
  EXPECT_TRUE(g_opened.empty());
  ASSERT_TRUE(stepUntil([&] { return backAtMainMenu(); }, 200));
  EXPECT_EQ(platform::Application::shared()->keyWindow(), gameWindow);
  EXPECT_EQ(h.menu()->moreGamesTask, nullptr);

  // The game's frames are on the screen again.
  const auto after = screenFrame();
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->rgba, h.game.lastFrame().rgba);

  // And its touches: the icon menu takes a press again.
  AppEngine* e = h.engine();
  const int mesh = AppEngine::ICON_MENU_BUTTON_MESHES[1];
  h.game.touchDown(1, e->quadEffectManager.getMeshX(mesh), e->quadEffectManager.getMeshY(mesh));
  h.frame();
  EXPECT_EQ(e->iconMenuState, AppEngine::ICON_MENU_PRESSED);
  h.game.touchUp(1);
  h.frame();
}

TEST_F(MoreGamesFromMenu, TheInfoButtonHandsTheCentreEntrysLinkToTheOpener) {
  ASSERT_TRUE(toMainMenu());
  openMoreGames();
  // The info button, bottom right.
  tapScreen(459, 299);
  ASSERT_TRUE(stepUntil([&] { return !moregames::MoreGames_IsActive(); }, 5));
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://example.invalid/neon-drift"});
  EXPECT_EQ(moregames::MoreGames_BytesInUseAtLastClose(), 0u);
  ASSERT_TRUE(stepUntil([&] { return backAtMainMenu(); }, 200));
}

// The frame thread's read of the module's state through the bridge runs
// beside the main thread's starts and closes.
TEST_F(MoreGamesFromMenu, RepeatedOpenAndCloseCyclesLeaveThePoolEmpty) {
  ASSERT_TRUE(toMainMenu());
  std::atomic<bool> stop{false};
  std::atomic<int> seenActive{0};
  std::thread reader([&] {
    while (!stop.load()) {
      if (MoreGamesBridge::current().isActive()) seenActive.fetch_add(1);
      std::this_thread::yield();
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop.store(true);
      t.join();
    }
  } join{stop, reader};
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    openMoreGames();
    if (HasFatalFailure()) break;
    tapScreen(21, 299);
    ASSERT_TRUE(stepUntil([&] { return !moregames::MoreGames_IsActive(); }, 20));
    EXPECT_EQ(moregames::MoreGames_BytesInUseAtLastClose(), 0u);
    EXPECT_EQ(moregames::gCrs_MemMgr, nullptr);
    ASSERT_TRUE(stepUntil([&] { return backAtMainMenu(); }, 200));
  }
  EXPECT_GT(seenActive.load(), 0);
}

}  // namespace
