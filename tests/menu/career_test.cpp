// The career map's marks, the event select's remembered events, window
// values and drawn rows, and the race start of each mode on the stub race
// (the LAN lobby's too).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"
#include "support/MenuHarness.h"
#include "support/TextRecorder.h"

namespace {

using testsupport::MenuHarness;
using testsupport::TextRecorder;
using testsupport::containsRun;

using testsupport::text;

void clearEvents(AppEngine* e, int n) {
  e->rmsSetGameExists(true);
  e->career.firstRunCounter = 1;
  for (int s = 0; s < e->getNumSectorsInCareer() && n > 0; ++s)
    for (int k = 0; k < e->getEventCount(s) && n > 0; ++k, --n) e->career.clearedStatus[s][k] = 1;
}

struct Menu {
  explicit Menu(int cleared) {
    ok = h.launch(13, [cleared](AppEngine* e) { clearEvents(e, cleared); }) &&
         h.runUntil([&] { return h.state() == 13 && h.phase() == 1; }, 400);
    m = h.menu();
    e = h.engine();
  }
  MenuHarness h;
  bool ok = false;
  SceneMenu* m = nullptr;
  AppEngine* e = nullptr;
};

TEST(MenuCareerMap, SectorsOpenEightClearedEventsApartAndTheNextEventIsMarked) {
  for (int cleared : {0, 7, 8, 15, 16}) {
    SCOPED_TRACE(cleared);
    Menu t(cleared);
    ASSERT_TRUE(t.ok);
    QuadEffectManager& q = t.e->quadEffectManager;
    t.m->initMapScreen();
    const int k = cleared / 8;
    EXPECT_EQ(q.getMeshVisible(165), k < 1);
    EXPECT_EQ(q.getMeshVisible(166), k < 2);
    const int backdrop = k < 1 ? 89 : k == 1 ? 90 : 91;
    EXPECT_EQ(q.getMesh(163)->texture, backdrop);
    EXPECT_EQ(q.getMesh(285)->texture, backdrop);
    for (int i = 0; i < t.e->getNumSectorsInCareer(); ++i) EXPECT_EQ(t.m->sectorOpen(i), i <= k) << i;
    // The next event lies in the last open career sector with an incomplete
    // event: the marker sits at that sector's centre.
    const Sector* s = t.e->getSector(std::min(k, t.e->getNumSectorsInCareer() - 1));
    EXPECT_TRUE(q.getMeshVisible(167));
    EXPECT_EQ(q.getMeshX(167), s->mapX + s->mapWidth / 2);
    EXPECT_EQ(q.getMeshY(167), s->mapY + s->mapHeight / 2);
    // Every event of every open sector: the start point on quads 1 and 3,
    // the icon on quad 4, by its lock and cleared state; no two events
    // share a quad.
    for (int i = 0; i <= std::min(k, t.e->getNumSectorsInCareer() - 1); ++i)
      for (int j = 0; j < t.e->getEventCount(i); ++j) {
        SCOPED_TRACE(testing::Message() << i << " " << j);
        const Event& ev = t.e->getSector(i)->events[j];
        int start = 104, icon = 109;
        if (!t.e->isEventUnlocked(i, j))
          start = icon = 116;
        else if (t.e->getEventClearedStatus(i, j))
          start = 110, icon = 115;
        EXPECT_EQ(q.getMesh(ev.eventQuads[0])->texture, start);
        EXPECT_EQ(q.getMesh(ev.eventQuads[2])->texture, start);
        EXPECT_EQ(q.getMesh(ev.eventQuads[3])->texture, icon);
      }
    // A sector's map group shows while it is open.
    for (int i = 0; i < t.e->getNumSectorsInCareer(); ++i)
      EXPECT_EQ(q.getGroupVisible(t.e->getSector(i)->mapQuads[0]), i <= k) << i;
  }
}

// The generated sectors: each event's quads are its own, its marker lies on
// the screen, out of every other marker's reach of 25 px, and a tap on it
// chooses that event alone.
TEST(MenuCareerMap, EachEventHasItsOwnQuadsAndAMarkerOfItsOwn) {
  Menu t(0);
  ASSERT_TRUE(t.ok);
  QuadEffectManager& q = t.e->quadEffectManager;
  std::set<int> seen;
  for (int s = 0; s <= SceneMenu::BONUS_SECTOR; ++s) {
    const Sector* sector = t.e->getSector(s);
    for (int j = 0; j < sector->events.length; ++j) {
      SCOPED_TRACE(testing::Message() << s << " " << j);
      const Event& ev = sector->events[j];
      std::set<int> own(ev.eventQuads, ev.eventQuads + 4);
      own.erase(-1);
      for (int mesh : own) EXPECT_TRUE(seen.insert(mesh).second) << mesh;
      const int marker = ev.eventQuads[2];
      ASSERT_GE(marker, 0);
      const int x = q.getMeshX(marker), y = q.getMeshY(marker);
      EXPECT_TRUE(x >= 0 && x < 480 && y >= 0 && y < 320) << x << " " << y;
      for (int k = 0; k < sector->events.length; ++k) {
        if (k == j) continue;
        const int other = sector->events[k].eventQuads[2];
        EXPECT_TRUE(std::abs(q.getMeshX(other) - x) >= SceneMenu::EVENT_MARKER_REACH ||
                    std::abs(q.getMeshY(other) - y) >= SceneMenu::EVENT_MARKER_REACH)
            << k;
      }
      // The career sectors' start points lie in the sector's map rectangle.
      if (ev.eventQuads[0] >= 0) {
        const int sx = q.getMeshX(ev.eventQuads[0]), sy = q.getMeshY(ev.eventQuads[0]);
        EXPECT_TRUE(sx >= sector->mapX && sx <= sector->mapX + sector->mapWidth && sy >= sector->mapY &&
                    sy <= sector->mapY + sector->mapHeight);
      }
    }
  }
  // Sector 0's events all unlocked: a tap on each marker moves the
  // selection there, a second tap on it starts it.
  for (int j = 0; j < t.e->getEventCount(0); ++j) t.e->career.clearedStatus[0][j] = 1;
  t.e->setCurrentRaceSectorIndex(0);
  t.m->initEventSelect();
  const Sector* s0 = t.e->getSector(0);
  for (int j = 0; j < s0->events.length; ++j) {
    SCOPED_TRACE(j);
    t.m->state = 35;
    t.m->phase = 1;
    t.m->nextState = -1;
    const int marker = s0->events[j].eventQuads[2];
    const int x = q.getMeshX(marker), y = q.getMeshY(marker);
    t.m->pointerPressed(x, y, 0, 1);
    t.m->pointerReleased(x, y, 0);
    if (t.m->nextState == -1) {
      EXPECT_EQ(t.e->getCurrentRaceEventIndex(), j);
      t.m->pointerPressed(x, y, 0, 1);
      t.m->pointerReleased(x, y, 0);
    }
    EXPECT_EQ(t.e->getCurrentRaceEventIndex(), j);
    EXPECT_EQ(t.m->nextState, 36);
  }
}

TEST(MenuEventSelect, ASectorRemembersItsEventAndTheWindowShowsItsValues) {
  Menu t(2);
  ASSERT_TRUE(t.ok);
  SceneMenu* m = t.m;
  AppEngine* e = t.e;
  e->setCurrentRaceSectorIndex(0);
  m->initEventSelect();
  EXPECT_EQ(e->getCurrentRaceEventIndex(), e->getFirstIncompleteEventIndex(0));
  EXPECT_EQ(m->eventPerSector[0], e->getFirstIncompleteEventIndex(0));
  m->eventPerSector[0] = 1;
  m->initEventSelect();
  EXPECT_EQ(e->getCurrentRaceEventIndex(), 1);
  // The prologue's sector remembers nothing.
  e->setCurrentRaceSectorIndex(SceneMenu::PROLOGUE_SECTOR);
  m->initEventSelect();
  EXPECT_EQ(e->getCurrentRaceEventIndex(), e->getFirstIncompleteEventIndex(SceneMenu::PROLOGUE_SECTOR));
  EXPECT_EQ(m->eventPerSector.length, 4);

  // The distance: the track's length times the laps, in km or miles.
  e->setCurrentRaceSectorIndex(0);
  for (int laps : {3, 1}) {
    int index = -1;
    for (int j = 0; j < e->getEventCount(0); ++j)
      if (e->getEvent(0, j)->laps == laps && index < 0) index = j;
    ASSERT_GE(index, 0);
    e->setCurrentRaceEventIndex(index);
    const Event* ev = e->getCurrentEvent();
    for (bool miles : {false, true}) {
      SCOPED_TRACE(testing::Message() << laps << " " << miles);
      e->setUnitsMiles(miles);
      m->setEventSelectWindowValues();
      const int d = MathExt::Fmul(e->getTrackDistance(ev->track), miles ? 296 : 477) * laps;
      const std::string want = std::to_string(d >> 16) + text(e->getString(108)) +
                               std::to_string(((d & 0xFFFF) * 10) >> 16) + " ";
      EXPECT_EQ(text(m->textBuffers[5]), want);
      EXPECT_EQ(text(m->textBuffers[1]), std::to_string(laps));
    }
  }
  // No best time yet: text 105; the event line names the type.
  EXPECT_EQ(text(m->textBuffers[2]), text(e->getString(105)));
  const Event* ev = e->getCurrentEvent();
  const std::string line = text(e->getString(128)) + " " + std::to_string(e->getCurrentRaceEventIndex() + 1) +
                           text(e->getString(111)) + std::to_string(e->getEventCount(0));
  EXPECT_EQ(text(m->textBuffers[0]),
            line + text(e->getString(107)) + " " + text(e->getString(AppEngine::getEventName(ev->type))));
  // A drift event has no type name.
  e->setCurrentRaceSectorIndex(3);
  e->setCurrentRaceEventIndex(0);
  ASSERT_EQ(e->getCurrentEvent()->type, eventdata::TYPE_DRIFT);
  m->setEventSelectWindowValues();
  EXPECT_EQ(text(m->textBuffers[0]), text(e->getString(128)) + " 1" + text(e->getString(111)) +
                                         std::to_string(e->getEventCount(3)));
}

// The rows the event select draws for a drift event: the target with
// separators and the saved score, text 105 while there is none.
TEST(MenuEventSelect, ADriftEventDrawsItsTargetAndItsScoreOrText105) {
  Menu t(24);
  ASSERT_TRUE(t.ok);
  SceneMenu* m = t.m;
  AppEngine* e = t.e;
  e->setCurrentRaceSectorIndex(3);
  e->setCurrentRaceEventIndex(1);
  const Event* ev = e->getCurrentEvent();
  ASSERT_EQ(ev->type, eventdata::TYPE_DRIFT);
  m->setEventSelectWindowValues();
  TextRecorder recorder;
  auto text = [&](int id, int x, int y) {
    e->drawString(nullptr, id, 1, x, y, 65);
    return recorder.take();
  };
  auto number = [&](int value, int x, int y) {
    SDKStringZel* s = AppEngine::getStringBuffer();
    e->intToSDKString(value, true, *s);
    e->drawString(nullptr, *s, 1, x, y, 65);
    AppEngine::releaseStringBuffer(*s);
    return recorder.take();
  };
  // Sector 3's columns: labels at 185, values at 315, the title at 46, the
  // event line at 64, then the target (80) and the score (96).
  for (int score : {-1, 123456}) {
    SCOPED_TRACE(score);
    e->career.driftScores[1] = score;
    recorder.take();
    m->renderEventSelect(nullptr);
    const std::vector<std::string> drawn = recorder.take();
    EXPECT_TRUE(containsRun(drawn, text(116, 185, 80)));
    EXPECT_TRUE(containsRun(drawn, number(ev->target, 315, 80)));
    EXPECT_TRUE(containsRun(drawn, text(123, 185, 96)));
    if (score < 0) {
      EXPECT_TRUE(containsRun(drawn, text(AppEngine::TEXT_NO_RECORD, 315, 96)));
    } else {
      EXPECT_TRUE(containsRun(drawn, number(score, 315, 96)));
      EXPECT_FALSE(containsRun(drawn, text(AppEngine::TEXT_NO_RECORD, 315, 96)));
    }
    // No distance, laps or best-time rows.
    for (int label : {19, 36, 99, 100, 104}) EXPECT_FALSE(containsRun(drawn, text(label, 185, 80))) << label;
  }
}

TEST(MenuRaceStart, TheStubRaceGetsEachModesParametersAndOnlyACareerRaceIsInProgress) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    Menu t(3);
    ASSERT_TRUE(t.ok);
    t.e->setCurrentRaceSectorIndex(1);
    t.e->setCurrentRaceEventIndex(2);
    t.e->rmsSetActiveCarIndex(5);
    t.m->startRace(type, false);
    EXPECT_EQ(t.m->nextState, 39);
    ASSERT_TRUE(t.h.runUntil([&] { return !t.h.raceStarts.empty(); }, 200));
    const auto& r = t.h.raceStarts[0];
    EXPECT_EQ(r.mode, type);
    const Event* ev = t.e->getEvent(r.sector, r.event);
    EXPECT_EQ(r.laps, ev->laps);
    EXPECT_EQ(r.track, ev->track);
    EXPECT_EQ(r.raceInProgress, type == 2);
    if (type == 0) {
      EXPECT_EQ(r.sector, SceneMenu::PROLOGUE_SECTOR);
      EXPECT_EQ(r.event, 0);
      EXPECT_EQ(t.e->rmsGetActiveCarIndex(), SceneMenu::PROLOGUE_CAR);
      EXPECT_EQ(t.e->savedCar, 5);
    } else if (type == 1) {
      // A cleared career event at random.
      EXPECT_TRUE(t.e->getEventClearedStatus(r.sector, r.event));
    } else {
      EXPECT_EQ(r.sector, 1);
      EXPECT_EQ(r.event, 2);
    }
  }
}

// A LAN race (type 3) restarts the transport, asks to join with the
// player's car and opens the lobby (41): its next key does nothing on a
// client and announces the race on the host, which then starts it (mode 3);
// its back key returns to the main menu.
TEST(MenuRaceStart, ALanRaceOpensTheLobbyWhoseKeysLeaveOrAnnounceTheRace) {
  struct Restore {
    ~Restore() {
      shutMeDown();
      setLanSettings(LanSettings());
      server.store(false);
      next_race.store(0);
      next_track.store(0);
      nw_opponents.store(0);
      nw_id.store(-1);
    }
  } restore;
  for (bool back : {true, false}) {
    SCOPED_TRACE(back);
    Menu t(3);
    ASSERT_TRUE(t.ok);
    std::vector<std::vector<unsigned char>> sent;
    LanSettings settings;
    settings.threads = false;
    settings.wallClock = [] { return 1000000LL; };
    settings.sendHook = [&](int, int, const unsigned char* data, int length) {
      sent.emplace_back(data, data + length);
    };
    setLanSettings(settings);
    server.store(false);
    next_race.store(77);
    nw_id.store(3);
    t.m->startRace(3, false);
    EXPECT_EQ(t.m->state, 41);
    EXPECT_EQ(next_race.load(), 0);
    EXPECT_EQ(nw_id.load(), -1);
    // The client's request to join.
    EXPECT_FALSE(sent.empty());
    ASSERT_TRUE(t.h.runUntil([&] { return !t.e->isSoftKeysAnimating(); }, 100));
    EXPECT_EQ(t.h.softKeyLeft(), SceneMenu::KEY_BACK);
    EXPECT_EQ(t.h.softKeyRight(), SceneMenu::KEY_NEXT);
    if (back) {
      t.h.tapSoftKey(SceneMenu::KEY_BACK);
      EXPECT_EQ(t.m->nextState, 13);
      ASSERT_TRUE(t.h.runUntil([&] { return t.h.state() == 13; }, 400));
      EXPECT_TRUE(t.h.raceStarts.empty());
      continue;
    }
    sent.clear();
    t.h.tapSoftKey(SceneMenu::KEY_NEXT);
    t.h.frames(10);
    EXPECT_EQ(next_race.load(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(t.h.state(), 41);
    server.store(true);
    t.h.tapSoftKey(SceneMenu::KEY_NEXT);
    EXPECT_FALSE(sent.empty());
    ASSERT_TRUE(t.h.runUntil([&] { return !t.h.raceStarts.empty(); }, 100));
    EXPECT_EQ(t.h.raceStarts[0].mode, 3);
    EXPECT_EQ(t.h.raceStarts[0].sector, SceneMenu::LAN_SECTOR);
    EXPECT_FALSE(t.h.raceStarts[0].raceInProgress);
  }
}

}  // namespace
