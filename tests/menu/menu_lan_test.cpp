// The LAN lobby (state 41): an announced race starts with the opponents the
// slots name, race mode 3 and the switch to the race scene; a bad track, car
// or opponent count starts nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

struct Announcement {
  const char* name;
  int track, opponents, id;
  std::vector<int> appearances;  // slots 0-7
  bool starts;
  std::vector<int> opponentCars;  // the first cars of event (4, 0) after it
};

class MenuLan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.launch(13));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == 13; }, 400));
  }
  void TearDown() override {
    next_race.store(0);
    next_track.store(0);
    nw_opponents.store(0);
    nw_id.store(-1);
    server.store(false);
    for (auto& a : nw_appearances) a.store(-1);
  }
  // A fresh menu in the lobby, with event (4, 0) holding seven opponents,
  // all -2.
  SceneMenu* lobby() {
    if (!h.menu()) {
      h.engine()->changeScene(AppEngine::SCENE_MENU, 13);
      h.frame();
      if (!h.runUntil([&] { return h.state() == 13; }, 400)) return nullptr;
    }
    Event* lan = h.engine()->getEvent(SceneMenu::LAN_SECTOR, 0);
    if (!lan) return nullptr;
    lan->opponentCars = midp::array<int>(7);
    AppEngine::fillArray(lan->opponentCars, -2);
    SceneMenu* m = h.menu();
    m->state = -1;
    m->stateTransitionOut(41);
    return m;
  }
  MenuHarness h;
};

TEST_F(MenuLan, AnnouncementsStartTheRaceWithTheirOpponentsOrNothing) {
  AppEngine* e = h.engine();
  const int cars = e->getNumCars();
  const int lanEvents = e->getEventCount(SceneMenu::LAN_SECTOR);
  ASSERT_GE(lanEvents, 1);
  ASSERT_GE(cars, 10);
  const Announcement rows[] = {
      // The host skips its own slot 0.
      {"host", 0, 2, 0, {5, 3, 7, -1, -1, -1, -1, -1}, true, {3, 7, -2}},
      // A client in slot 2 skips slot 2.
      {"client", 0, 3, 2, {1, 2, 9, 4, -1, -1, -1, -1}, true, {1, 2, 4, -2}},
      // A slot without a car leaves its opponent as it was.
      {"empty slot", 0, 2, 0, {5, -1, 6, -1, -1, -1, -1, -1}, true, {-2, 6, -2}},
      // Seven clients, the last walking up to slot 7.
      {"full", 0, 7, 3, {1, 2, 3, 0, 4, 5, 6, 7}, true, {1, 2, 3, 4, 5, 6, 7}},
      {"track past the sector", lanEvents, 1, 0, {0, 1, -1, -1, -1, -1, -1, -1}, false, {-2}},
      {"negative track", -1, 1, 0, {0, 1, -1, -1, -1, -1, -1, -1}, false, {-2}},
      {"car past the table", 0, 1, 0, {0, cars, -1, -1, -1, -1, -1, -1}, false, {-2}},
      {"negative car", 0, 1, 0, {0, -7, -1, -1, -1, -1, -1, -1}, false, {-2}},
      {"count past the slots", 0, 8, 0, {0, 1, 2, 3, 4, 5, 6, 7}, false, {-2}},
      {"negative count", 0, -1, 0, {0, 1, -1, -1, -1, -1, -1, -1}, false, {-2}},
  };
  long long announced = 123456;
  for (const Announcement& r : rows) {
    SCOPED_TRACE(r.name);
    // Each announcement its own start time.
    announced += 1000;
    SceneMenu* m = lobby();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->state, 41);
    // Nothing until a start time is announced.
    next_track.store(r.track);
    nw_opponents.store(r.opponents);
    nw_id.store(r.id);
    for (int j = 0; j < 8; ++j) nw_appearances[j].store(r.appearances[size_t(j)]);
    h.frames(2);
    ASSERT_EQ(h.state(), 41);
    const size_t before = h.raceStarts.size();
    testing::internal::CaptureStdout();
    next_race.store(announced);
    h.frames(3);
    const std::string out = testing::internal::GetCapturedStdout();
    if (!r.starts) {
      EXPECT_EQ(h.raceStarts.size(), before);
      EXPECT_EQ(h.state(), 41);
      // Told once, not every frame.
      EXPECT_EQ(out.find("SceneMenu: LAN race refused"), out.rfind("SceneMenu: LAN race refused")) << out;
      EXPECT_NE(out.find("SceneMenu: LAN race refused"), std::string::npos) << out;
      Event* lan = e->getEvent(SceneMenu::LAN_SECTOR, 0);
      for (int i = 0; i < lan->opponentCars.length; ++i) EXPECT_EQ(lan->opponentCars[i], -2) << i;
      next_race.store(0);
      continue;
    }
    ASSERT_EQ(h.raceStarts.size(), before + 1);
    const testsupport::RaceStart& s = h.raceStarts.back();
    EXPECT_EQ(s.sector, SceneMenu::LAN_SECTOR);
    EXPECT_EQ(s.event, r.track);
    EXPECT_EQ(s.mode, 3);
    const Event* event = e->getEvent(SceneMenu::LAN_SECTOR, r.track);
    EXPECT_EQ(s.laps, event->laps);
    EXPECT_EQ(s.track, event->track);
    ASSERT_GE(s.opponents.size(), r.opponentCars.size());
    EXPECT_EQ(std::vector<int>(s.opponents.begin(), s.opponents.begin() + long(r.opponentCars.size())),
              r.opponentCars);
    next_race.store(0);
  }
}

TEST_F(MenuLan, TheLobbyShowsTheSoftKeysOfItsState) {
  SceneMenu* m = lobby();
  ASSERT_NE(m, nullptr);
  h.frames(2);
  EXPECT_EQ(h.softKeyLeft(), SceneMenu::KEY_BACK);
  EXPECT_EQ(h.softKeyRight(), SceneMenu::KEY_NEXT);
  for (bool host : {false, true}) {
    server.store(host);
    nw_opponents.store(host ? 1 : 0);
    h.frames(2);
    EXPECT_EQ(h.state(), 41);
  }
}

}  // namespace
