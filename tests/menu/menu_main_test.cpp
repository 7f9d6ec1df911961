// The main menu, the options, the sound volumes, help and about, and the
// More Games entry through a fake bridge.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/MoreGamesTask.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

std::vector<int> items(const midp::array<short>& list) {
  std::vector<int> out;
  for (int i = 0; i < AppEngine::menuGetLength(list); ++i) out.push_back(AppEngine::menuGetItem(list, i));
  return out;
}

// Clears the first n career events.
void clearEvents(AppEngine* e, int n) {
  // A career with cleared events exists: the loading keeps it.
  e->rmsSetGameExists(true);
  for (int s = 0; s < e->getNumSectorsInCareer() && n > 0; ++s)
    for (int k = 0; k < e->getEventCount(s) && n > 0; ++k, --n) e->career.clearedStatus[s][k] = 1;
}

class MenuMain : public ::testing::Test {
 protected:
  bool launch(int cleared = 0) {
    if (!h.launch(13, [cleared](AppEngine* e) { clearEvents(e, cleared); })) return false;
    if (!h.runUntil([&] { return h.state() == 13; }, 400)) return false;
    m = h.menu();
    e = h.engine();
    return true;
  }
  // Enters s from state `from` as if it had been current.
  void enter(int s, int from) {
    m->state = from;
    m->nextState = s;
    m->stateTransitionIn();
  }
  MenuHarness h;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST(MenuMainItems, TheBonusEventsAppearAfterTheTwentyFourthClearedEvent) {
  for (int cleared : {23, 24}) {
    SCOPED_TRACE(cleared);
    MenuHarness h;
    ASSERT_TRUE(h.launch(13, [cleared](AppEngine* e) { clearEvents(e, cleared); }));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == 13; }, 400));
    SceneMenu* m = h.menu();
    ASSERT_EQ(h.engine()->getEventClearedCount(), cleared);
    const std::vector<int> want =
        cleared > 23 ? std::vector<int>{29, 33, 477, 30, 24, 27} : std::vector<int>{29, 33, 30, 24, 27};
    EXPECT_EQ(items(m->mainMenu), want);
    const std::vector<int> icons =
        cleared > 23 ? std::vector<int>{170, 171, 88, 172, 175, 176} : std::vector<int>{170, 171, 172, 175, 176};
    for (size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(m->mainMenuIcons[int(i)], icons[i]) << i;
    EXPECT_NE(h.engine()->iconMenuState, AppEngine::ICON_MENU_CLOSED);
    EXPECT_EQ(h.engine()->titleText, 2);
  }
}

TEST_F(MenuMain, BackFromTheMapTheCameraGoesToPointTwoWithSoundTen) {
  ASSERT_TRUE(launch());
  struct Row {
    int from;
    bool map, fade;
  };
  const Row rows[] = {{34, true, false}, {35, true, false}, {20, false, false}, {2, false, true},
                      {5, false, true},  {6, false, true},  {11, false, true},  {16, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.from);
    e->stopFade();
    m->cameraFixedPoint = 0;
    const int sounds = h.played(SceneMenu::SOUND_GROUP, SceneMenu::SOUND_BACK_FROM_MAP);
    enter(13, r.from);
    EXPECT_EQ(m->cameraFixedPoint == 2, r.map);
    EXPECT_EQ(h.played(SceneMenu::SOUND_GROUP, SceneMenu::SOUND_BACK_FROM_MAP) - sounds, r.map ? 1 : 0);
    EXPECT_EQ(e->fading && e->fadeDirection == 1, r.fade);
    // The orbit in every case.
    EXPECT_EQ(m->cameraHeight, 16384);
    EXPECT_EQ(m->cameraLookHeight, 4587);
    EXPECT_EQ(m->cameraRadius, 74711);
  }
}

TEST_F(MenuMain, TheOptionsFollowTheSettingsAndKeepTheirToggles) {
  ASSERT_TRUE(launch());
  e->setCarMarkersEnabled(true);
  e->setUnitsMiles(false);
  enter(14, 13);
  EXPECT_EQ(items(m->optionsMenu), (std::vector<int>{89, 465, 87, 90, 233, 26}));
  EXPECT_TRUE(AppEngine::menuItemIsToggled(m->optionsMenu, 0));
  EXPECT_FALSE(AppEngine::menuItemIsToggled(m->optionsMenu, 1));
  EXPECT_EQ(std::vector<int>(m->optionsMenuIcons.elements(), m->optionsMenuIcons.elements() + 6),
            (std::vector<int>{180, 182, 183, 184, 174, 185}));
  EXPECT_EQ(e->titleText, 24);
  // The player flips a toggle; the settings change too: re-entry keeps the
  // list and refreshes the icons.
  AppEngine::menuSetItemToggled(m->optionsMenu, 1, true);
  e->setCarMarkersEnabled(false);
  e->setUnitsMiles(true);
  enter(14, 13);
  EXPECT_TRUE(AppEngine::menuItemIsToggled(m->optionsMenu, 0));
  EXPECT_TRUE(AppEngine::menuItemIsToggled(m->optionsMenu, 1));
  EXPECT_EQ(m->optionsMenuIcons[0], 179);
  EXPECT_EQ(m->optionsMenuIcons[1], 181);
}

TEST_F(MenuMain, IconMenuPagesLeaveOnceTheMenuHasClosedAndTheFadeIsOver) {
  ASSERT_TRUE(launch());
  // Options to the prologue race (39), under a fade out.
  enter(14, 13);
  ASSERT_TRUE(h.runUntil([&] { return e->iconMenuState == AppEngine::ICON_MENU_IDLE && m->phase == 1; }, 200));
  m->stateTransitionOut(39);
  e->startFadeOut();
  bool waited = false;
  for (int i = 0; i < 300 && h.raceStarts.empty(); ++i) {
    if (h.menu() == m && m->state == 14 && e->iconMenuState == AppEngine::ICON_MENU_CLOSED && e->isFading())
      waited = true;
    h.frame();
  }
  EXPECT_TRUE(waited);
  ASSERT_EQ(h.raceStarts.size(), 1u);
}

using testsupport::textOf;

// Texts the menu names by id read their own words, not another page's.
TEST_F(MenuMain, TheTextsTheMenuNamesReadTheirOwnWords) {
  ASSERT_TRUE(launch());
  // The start-up question after a race left unfinished.
  const std::string resume = textOf(SceneMenu::CONFIRM_TEXTS[13]);
  EXPECT_EQ(resume.back(), '?') << resume;
  EXPECT_NE(resume.find("race"), std::string::npos) << resume;
  // The event select's row of a cop takeout's cop count, and the tuner
  // shop's subtitle.
  EXPECT_EQ(textOf(431), "Cops");
  EXPECT_EQ(textOf(430), "Upgrades");
  // The first-car message and the options item.
  EXPECT_NE(textOf(432).find("first car"), std::string::npos);
  EXPECT_EQ(textOf(SceneMenu::ITEM_OPTIONS), "Options");
}

TEST_F(MenuMain, HelpOpensItsWindowAndLeavesOnceWindowAndTitleHaveGone) {
  ASSERT_TRUE(launch());
  enter(17, 13);
  EXPECT_EQ(e->titleText, 27);
  EXPECT_NE(e->windowState, AppEngine::WINDOW_CLOSED);
  ASSERT_TRUE(h.runUntil([&] { return m->phase == 1; }, 200));
  EXPECT_NE(e->windowState, AppEngine::WINDOW_OPENING);
  EXPECT_GT(e->windowPageCount, 1);
  m->stateTransitionOut(13);
  EXPECT_EQ(e->windowState, AppEngine::WINDOW_CLOSING);
  // 17 stays while the window closes and the title bar slides out.
  int frames = 0;
  for (; frames < 200 && m->state == 17; ++frames) {
    EXPECT_NE(e->windowState, AppEngine::WINDOW_OPEN);
    h.frame();
  }
  EXPECT_GT(frames, 2);
  EXPECT_EQ(m->state, 13);
  EXPECT_EQ(e->windowState, AppEngine::WINDOW_CLOSED);
  // About: text 34 under title 26 and subtitle 24.
  enter(18, 14);
  EXPECT_EQ(e->titleText, 26);
  EXPECT_EQ(e->subtitleText, 24);
}

TEST_F(MenuMain, TheVolumesComeInThenLeaveOnceTheirGroupIsHidden) {
  ASSERT_TRUE(launch());
  enter(15, 14);
  EXPECT_TRUE(e->quadEffectManager.getGroupVisible(Scene::VOLUME_GROUP));
  ASSERT_TRUE(h.runUntil([&] { return m->phase == 1; }, 200));
  EXPECT_FALSE(e->isQuadAnimPlaying(Scene::VOLUME_SLIDE_ANIM));
  m->stateTransitionOut(14);
  ASSERT_TRUE(h.runUntil([&] { return m->state == 14; }, 200));
  EXPECT_FALSE(e->quadEffectManager.getGroupVisible(Scene::VOLUME_GROUP));
}

// ---- More Games ----

class FakeBridge : public MoreGamesBridge {
 public:
  bool start() override {
    ++starts;
    return startWorks;
  }
  bool isActive() override { return active.load(); }
  bool startWorks = true;
  std::atomic<bool> active{false};
  std::atomic<int> starts{0};
};

class MenuMoreGames : public MenuMain {
 protected:
  void SetUp() override { MoreGamesBridge::set(&bridge); }
  void TearDown() override { MoreGamesBridge::set(nullptr); }
  FakeBridge bridge;
};

TEST_F(MenuMoreGames, AFailedStartReturnsToTheMainMenu) {
  ASSERT_TRUE(launch());
  bridge.startWorks = false;
  enter(16, 13);
  ASSERT_NE(m->moreGamesTask, nullptr);
  // The main loop runs the task 50 ms on.
  h.game.loop().advance(60);
  EXPECT_EQ(bridge.starts.load(), 1);
  ASSERT_TRUE(h.runUntil([&] { return m->state == 13; }, 100));
  EXPECT_EQ(m->moreGamesTask, nullptr);
  EXPECT_EQ(m->moreGamesTimer, nullptr);
}

TEST_F(MenuMoreGames, TheFrameThreadRunsOnUntilTheTaskHasStartedTheModuleAndItCloses) {
  ASSERT_TRUE(launch());
  enter(16, 13);
  // The main loop is held: no start yet, and the frames go on in state 16.
  h.frames(20);
  EXPECT_EQ(bridge.starts.load(), 0);
  EXPECT_EQ(m->state, 16);
  EXPECT_EQ(m->phase, 1);
  h.game.loop().advance(60);
  EXPECT_EQ(bridge.starts.load(), 1);
  bridge.active.store(true);
  h.frames(10);
  EXPECT_EQ(m->state, 16);
  // The module closes: back to the main menu.
  bridge.active.store(false);
  ASSERT_TRUE(h.runUntil([&] { return m->state == 13; }, 100));
  EXPECT_EQ(m->moreGamesTask, nullptr);
}

TEST_F(MenuMoreGames, EndingTheSceneDuringTheLaunchCancelsTheTask) {
  ASSERT_TRUE(launch());
  enter(16, 13);
  e->changeScene(AppEngine::SCENE_MENU, 13);
  h.frame();
  // The old scene is gone; its task never runs.
  h.game.loop().advance(60);
  EXPECT_EQ(bridge.starts.load(), 0);
}

}  // namespace
