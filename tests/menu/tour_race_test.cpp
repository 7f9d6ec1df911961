// The front end end to end with the real race scene: from the main menu (or
// a cold start, the first run's or a saved career's) through the menu's own
// pages into a race, the race played to its outcome, and back to the page
// the race hands the menu, with the race-in-progress flag set in the saved
// career while the race runs and cleared once the menu is back; the saved
// career's walk checks each page's frame.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/race/SceneGame.h"
#include "support/FrontEndPages.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

// The menu harness with the race scene itself in place of its stub; both
// scenes load in lockstep. Movies are refused, so none holds a page.
class Tour {
 public:
  Tour() {
    AppEngine::setMoviePlayerFactory([](const char*) -> midp::Player* { return nullptr; });
    AppEngine::setSceneFactory([this](AppEngine* e, int id) -> Scene* {
      if (id == AppEngine::SCENE_MENU) {
        auto* m = new SceneMenu(e);
        m->lockstepLoading = true;
        return m;
      }
      if (id != AppEngine::SCENE_GAME) return nullptr;
      auto* s = new SceneGame(e, e->animationManager3D);
      s->lockstepLoading = true;
      ++races;
      return s;
    });
  }
  ~Tour() { AppEngine::setMoviePlayerFactory(nullptr); }

  AppEngine* e() const { return h.engine(); }
  SceneMenu* m() const { return h.menu(); }
  SceneGame* race() const { return e() ? dynamic_cast<SceneGame*>(e()->currentScene) : nullptr; }

  // The saved career read back from the "gamedata" bytes (nullopt: none
  // or unreadable).
  std::optional<CareerRecord> saved() const {
    const auto bytes = h.record("gamedata");
    if (!bytes || bytes->size() < 8) return std::nullopt;
    CareerRecord c;
    career::reset(c, e()->careerData());
    // The store's 8-byte header comes first.
    midp::array<signed char> record(static_cast<int>(bytes->size()) - 8);
    for (int i = 0; i < record.length; ++i) record[i] = static_cast<signed char>((*bytes)[i + 8]);
    if (!career::read(record, c, e()->careerData())) return std::nullopt;
    return c;
  }

  // Frames until the menu shows state s, active (phase 1).
  bool at(int s, int limit = 500) {
    return h.runUntil([&] { return h.state() == s && h.phase() == 1; }, limit);
  }
  // Same, with the page's icon menu idle.
  bool atIcons(int s) {
    return h.runUntil(
        [&] { return h.state() == s && h.phase() == 1 && e()->iconMenuState == AppEngine::ICON_MENU_IDLE; }, 500);
  }
  // Reads an open text message to its end with soft key 2; false if it
  // stays open.
  bool readMessages() {
    for (int i = 0; i < 40 && m()->smsOpen; ++i) {
      h.runUntil(
          [&] {
            return !m()->smsOpen || (e()->windowState == AppEngine::WINDOW_MESSAGE_SHOWN && !m()->smsPageTurned &&
                                     !e()->isSoftKeysAnimating());
          },
          200);
      if (m()->smsOpen) h.tapSoftKey(SceneMenu::KEY_NEXT);
    }
    return !m()->smsOpen && at(h.state());
  }
  void tapIcon(int index) { h.tapMesh(AppEngine::ICON_MENU_BUTTON_MESHES[index]); }
  void tapSector(int sector) {
    const Sector* s = e()->getSector(sector);
    h.tap(s->mapX + s->mapWidth / 2, s->mapY + s->mapHeight / 2);
  }

  enum Ending { LOSE, WIN, LEAVE };
  // Plays the race once it is current: its opening messages are read at
  // once; once it runs it is lost, won, or left through the pause menu
  // (opened by the application going to the background and back, its leave
  // item confirmed); the post-race pages close on the forward key and the
  // retry question is declined. Stops when the menu is current again; false
  // if the race never came or did not leave within `limit` frames.
  bool playRace(Ending ending, int limit = 1500) {
    bool seen = false, decided = false, leaving = false;
    for (int i = 0; i < limit; ++i) {
      SceneGame* s = race();
      if (!s) {
        if (seen) return true;
        h.frame();
        continue;
      }
      seen = true;
      if (e()->rmsRaceInProgress()) {
        const auto c = saved();
        raceInProgressSaved = raceInProgressSaved || (c && c->raceInProgress != 0);
      }
      if (s->raceState == 4) e()->clearWindow(true);
      if (s->raceState == SceneGame::MAIN_STATE && !decided) {
        decided = true;
        if (ending == LEAVE) {
          h.game.resignActive();
          h.frame();
          h.game.becomeActive();
        } else {
          s->raceOutcome = ending == WIN ? SceneGame::OUTCOME_WON : SceneGame::OUTCOME_LOST;
          s->endState();
        }
      }
      if (ending == LEAVE && decided && s->pauseMenuState == 1 && !leaving) {
        leaving = true;
        s->menuStateTransition(6);  // the leave confirmation
      }
      if (leaving && s->pauseMenuState == 6 && e()->windowState == AppEngine::WINDOW_OPEN) {
        e()->windowAnswer = 1;
        e()->clearWindow(false);
      }
      if (s->raceState == 11 && s->postRacePageState == 3) releaseOnSoftKey(s, SceneMenu::KEY_NEXT);
      if (s->raceState == 12 && e()->windowState == AppEngine::WINDOW_OPEN) {
        e()->windowAnswer = 2;
        e()->clearWindow(false);
      }
      h.frame();
    }
    return seen && !race();
  }

  // The first state the menu enters after the race, once loaded.
  int landing() {
    if (!h.runUntil([&] { return h.state() > 0; }, 500)) return -1;
    return h.state();
  }

  MenuHarness h;
  int races = 0;
  bool raceInProgressSaved = false;

 private:
  void releaseOnSoftKey(SceneGame* s, int command) {
    const int i = AppEngine::softKeyIndex(command);
    QuadEffectManager& q = e()->quadEffectManager;
    if (i < 0 || e()->isSoftKeysAnimating() || !q.getMeshVisible(AppEngine::SOFT_KEY_MESHES[i])) return;
    const int mesh = AppEngine::SOFT_KEY_MESHES[i];
    s->processPointer(2, q.getMeshLeft(mesh) + q.getMeshWidth(mesh) / 2, q.getMeshTop(mesh) + q.getMeshHeight(mesh) / 2,
                      0, 0);
  }
};

// A later run's career with car 2 and, per sector, its first `cleared[s]`
// events cleared; saved, so that the menu's loading reads it back.
std::function<void(AppEngine*)> career(std::vector<int> cleared) {
  return [cleared](AppEngine* e) {
    e->rmsSetGameExists(true);
    e->career.firstRunCounter = 1;
    e->career.money += e->getCarPrice(2);
    e->purchaseCareerCar(2);
    e->career.activeCar = 2;
    for (size_t s = 0; s < cleared.size(); ++s)
      for (int k = 0; k < cleared[s]; ++k) e->career.clearedStatus[s][k] = 1;
    e->saveRMSGameData();
  };
}

// The states the menu went through after the race, each once.
std::vector<int> statesAfterRace(const MenuHarness& h) {
  std::vector<int> all = h.states();
  size_t i = 0;
  while (i < all.size() && all[i] != -100) ++i;
  return std::vector<int>(all.begin() + static_cast<long>(i), all.end());
}

struct CareerCase {
  const char* name;
  std::vector<int> cleared;  // per sector
  int sector;                // the sector raced
  bool bonus;                // reached through the main menu's bonus item
  Tour::Ending ending;
  int event;    // the event the event select offers
  int handed;   // the menu state the race hands back
  int landing;  // the state the menu then shows
};

void PrintTo(const CareerCase& c, std::ostream* os) { *os << c.name; }

// Main menu, career map (or the bonus item), event select, race; back.
class TourCareer : public ::testing::TestWithParam<CareerCase> {};

TEST_P(TourCareer, TheOutcomeLandsOnItsPageWithTheRaceNoLongerInProgress) {
  const CareerCase& c = GetParam();
  Tour t;
  ASSERT_TRUE(t.h.launch(13, career(c.cleared)));
  ASSERT_TRUE(t.atIcons(13));
  if (c.bonus) {
    // More Games, career, bonus events, garage, options, help.
    t.tapIcon(2);
  } else {
    t.tapIcon(1);
    ASSERT_TRUE(t.at(34));
    // The next event's messages come first: the demo's second and sixth
    // events of each sector have some.
    EXPECT_EQ(t.m()->smsOpen, c.event == 1 || c.event == 5);
    ASSERT_TRUE(t.readMessages());
    t.tapSector(c.sector);
  }
  ASSERT_TRUE(t.at(35));
  EXPECT_EQ(t.e()->getCurrentRaceSectorIndex(), c.sector);
  EXPECT_EQ(t.e()->getCurrentRaceEventIndex(), c.event);
  ASSERT_TRUE(t.readMessages());
  ASSERT_TRUE(t.h.runUntil([&] { return !t.e()->isSoftKeysAnimating(); }, 100));
  if (c.bonus) {
    // The bonus sector races by a touch on the current event's marker.
    t.h.tapMesh(t.e()->getEvent(c.sector, c.event)->eventQuads[2]);
  } else {
    t.h.tapSoftKey(SceneMenu::KEY_NEXT);
  }
  ASSERT_TRUE(t.h.runUntil([&] { return t.race() != nullptr; }, 300));
  EXPECT_EQ(t.e()->career.raceMode, 2);
  ASSERT_TRUE(t.playRace(c.ending));
  EXPECT_TRUE(t.raceInProgressSaved);
  EXPECT_EQ(t.races, 1);
  EXPECT_EQ(t.landing(), c.landing);
  EXPECT_EQ(t.m()->startParam, c.handed);
  // The loading screen came between the race and the page.
  const std::vector<int> after = statesAfterRace(t.h);
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[1], 0);
  EXPECT_EQ(after[2], c.landing);
  EXPECT_FALSE(t.e()->rmsRaceInProgress());
  const auto rec = t.saved();
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->raceInProgress, 0);
  EXPECT_EQ(rec->clearedStatus[c.sector][c.event], c.ending == Tour::WIN);
  // The page itself.
  switch (c.landing) {
    case 34:
    case 35:
      EXPECT_TRUE(t.at(c.landing));
      EXPECT_EQ(t.e()->getCurrentRaceSectorIndex(), c.sector);
      break;
    case 44:
      EXPECT_TRUE(t.e()->quadEffectManager.getGroupVisible(SceneMenu::GAME_COMPLETE_GROUP));
      EXPECT_EQ(t.m()->phase, 1);
      break;
    case 12:
      EXPECT_TRUE(t.m()->smsOpen);
      ASSERT_GT(t.e()->windowSteps.length, 0);
      EXPECT_EQ(t.e()->windowSteps[0].text, 479);
      t.e()->clearWindow(true);
      EXPECT_TRUE(t.atIcons(13));
      break;
    default:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TourCareer,
    ::testing::Values(CareerCase{"LostToTheEventSelect", {2}, 0, false, Tour::LOSE, 2, 35, 35},
                      CareerCase{"LeftToTheEventSelect", {1}, 0, false, Tour::LEAVE, 1, 35, 35},
                      // The map entered after a race turns into the map itself.
                      CareerCase{"FirstSectorDoneToTheMap", {7}, 0, false, Tour::WIN, 7, 38, 34},
                      CareerCase{"LastSectorDoneToGameComplete", {8, 8, 7}, 2, false, Tour::WIN, 7, 44, 44},
                      CareerCase{"BonusSectorDoneToItsMessage", {8, 8, 8, 4}, 3, true, Tour::WIN, 4, 12, 12}),
    [](const ::testing::TestParamInfo<CareerCase>& info) { return std::string(info.param.name); });

// Main menu, options, the prologue race and its confirm; the tutorial won
// hands back the main menu with the car the player had.
TEST(TourRace, ThePrologueFromTheOptionsReturnsToTheMainMenuWithThePlayersCar) {
  Tour t;
  ASSERT_TRUE(t.h.launch(13, career({3})));
  ASSERT_TRUE(t.atIcons(13));
  // More Games, career, garage, options, help.
  t.tapIcon(3);
  ASSERT_TRUE(t.atIcons(14));
  // Markers, units, sound, prologue, new career, about.
  t.tapIcon(3);
  ASSERT_TRUE(
      t.h.runUntil([&] { return t.m()->confirmId == 16 && t.e()->windowState == AppEngine::WINDOW_OPEN; }, 300));
  t.h.tapMesh(AppEngine::WINDOW_YES_MESH);
  ASSERT_TRUE(t.h.runUntil([&] { return t.race() != nullptr; }, 300));
  EXPECT_EQ(t.e()->career.raceMode, 0);
  EXPECT_EQ(t.e()->getCurrentRaceSectorIndex(), SceneMenu::PROLOGUE_SECTOR);
  EXPECT_EQ(t.e()->rmsGetActiveCarIndex(), SceneMenu::PROLOGUE_CAR);
  EXPECT_FALSE(t.e()->rmsRaceInProgress());
  ASSERT_TRUE(t.playRace(Tour::WIN));
  EXPECT_EQ(t.landing(), 13);
  EXPECT_EQ(t.e()->rmsGetActiveCarIndex(), 2);
  const auto rec = t.saved();
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->raceInProgress, 0);
  EXPECT_EQ(rec->activeCar, 2);
  EXPECT_TRUE(t.atIcons(13));
}

// The first run: logo, intro, the prologue race, then the first-car
// message (the player has no car yet) and the dealer.
TEST(TourRace, TheFirstRunsPrologueHandsBackTheFirstCarMessage) {
  SceneMenu::m_startupStatesDone = 0;
  Tour t;
  ASSERT_TRUE(t.h.launch(-1));
  ASSERT_TRUE(t.h.runUntil([&] { return t.race() != nullptr; }, 900));
  EXPECT_EQ(t.h.states(), (std::vector<int>{1, 2, 39, -100}));
  EXPECT_EQ(t.e()->career.raceMode, 0);
  EXPECT_EQ(t.e()->getCurrentRaceSectorIndex(), SceneMenu::PROLOGUE_SECTOR);
  EXPECT_EQ(t.e()->getCurrentRaceEventIndex(), 0);
  EXPECT_EQ(t.e()->rmsGetActiveCarIndex(), SceneMenu::PROLOGUE_CAR);
  ASSERT_TRUE(t.playRace(Tour::WIN));
  EXPECT_EQ(t.landing(), 7);
  EXPECT_EQ(t.e()->rmsGetActiveCarIndex(), -1);
  const auto rec = t.saved();
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->raceInProgress, 0);
  EXPECT_TRUE(t.m()->smsOpen);
  ASSERT_GT(t.e()->windowSteps.length, 0);
  EXPECT_EQ(t.e()->windowSteps[0].text, 432);
  t.e()->clearWindow(true);
  EXPECT_TRUE(t.h.runUntil([&] { return t.h.state() == 8; }, 300));
}

// The front end from a saved career's cold start, page by page, into the
// career's next race, then paused and left: the race hands back the event
// select, as it does for any career race of a sector not yet completed.
// Each page's frame is told from every other page's.
TEST(TourRace, ASavedCareerWalksThePagesIntoTheRaceAndLeavesToTheEventSelect) {
  SceneMenu::m_startupStatesDone = 0;
  Tour t;
  ASSERT_TRUE(t.h.launch(-1, career({2})));
  std::vector<std::pair<int, platform::gl::Frame>> shots;
  auto shot = [&](int p) {
    t.h.frame();
    shots.emplace_back(p, t.h.game.lastFrame());
  };
  ASSERT_TRUE(t.at(1, 200));
  shot(testsupport::PAGE_LOGO);
  ASSERT_TRUE(t.at(2, 200));
  t.h.frames(20);
  shot(testsupport::PAGE_INTRO);
  ASSERT_TRUE(t.atIcons(13));
  shot(testsupport::PAGE_MAIN_MENU);
  // More Games, career, garage, options, help.
  t.tapIcon(2);
  ASSERT_TRUE(t.atIcons(20));
  shot(testsupport::PAGE_GARAGE);
  // Car select, dealer, tuner shop.
  t.tapIcon(0);
  ASSERT_TRUE(t.at(23));
  ASSERT_TRUE(t.h.runUntil(
      [&] { return t.e()->carMenuState == AppEngine::CAR_MENU_IDLE && !t.e()->isSoftKeysAnimating(); }, 200));
  shot(testsupport::PAGE_CAR_SELECT);
  t.h.tapSoftKey(SceneMenu::KEY_BACK);
  ASSERT_TRUE(t.atIcons(20));
  shot(testsupport::PAGE_GARAGE);
  t.h.tapSoftKey(SceneMenu::KEY_BACK);
  ASSERT_TRUE(t.atIcons(13));
  shot(testsupport::PAGE_MAIN_MENU);
  t.tapIcon(1);
  ASSERT_TRUE(t.at(34));
  ASSERT_TRUE(t.readMessages());
  ASSERT_TRUE(t.h.runUntil([&] { return !t.e()->isSoftKeysAnimating(); }, 100));
  t.h.frames(20);
  shot(testsupport::PAGE_CAREER_MAP);
  t.tapSector(0);
  ASSERT_TRUE(t.at(35));
  EXPECT_EQ(t.e()->getCurrentRaceEventIndex(), 2);
  ASSERT_TRUE(t.readMessages());
  ASSERT_TRUE(t.h.runUntil([&] { return !t.e()->isSoftKeysAnimating(); }, 100));
  shot(testsupport::PAGE_EVENT_SELECT);
  t.h.tapSoftKey(SceneMenu::KEY_NEXT);
  // The event's movie page: no movie of its own here, so black until the
  // race starts.
  ASSERT_TRUE(t.at(36, 100));
  shot(testsupport::PAGE_MOVIE);
  ASSERT_TRUE(t.h.runUntil(
      [&] {
        SceneGame* s = t.race();
        if (s && s->raceState == 4) t.e()->clearWindow(true);
        return s && s->raceState == SceneGame::MAIN_STATE;
      },
      900));
  t.h.frames(30);
  shot(testsupport::PAGE_RACE);
  EXPECT_EQ(t.h.states(), (std::vector<int>{1, 2, 13, 20, 23, 20, 13, 34, 35, 36, 39, -100}));
  ASSERT_TRUE(t.playRace(Tour::LEAVE));
  EXPECT_EQ(t.landing(), 35);
  EXPECT_EQ(t.m()->startParam, 35);
  ASSERT_TRUE(t.at(35));
  ASSERT_TRUE(t.h.runUntil([&] { return !t.e()->isSoftKeysAnimating(); }, 100));
  shot(testsupport::PAGE_EVENT_SELECT);
  EXPECT_EQ(t.e()->getCurrentRaceEventIndex(), 2);
  const auto rec = t.saved();
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->raceInProgress, 0);
  EXPECT_EQ(rec->clearedStatus[0][2], 0);

  for (size_t i = 0; i < shots.size(); ++i) {
    const auto& [page, f] = shots[i];
    ASSERT_EQ(f.width, 480);
    for (int p = 0; p < testsupport::FRONT_END_PAGES; ++p)
      EXPECT_EQ(testsupport::looksLike(p, f), p == page) << "frame " << i << " (" << testsupport::frontEndPageName(page)
                                                         << ") as " << testsupport::frontEndPageName(p);
  }
}

}  // namespace
