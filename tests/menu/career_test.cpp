// The career map's marks, the event select's remembered events and window
// values, and the race start of each mode on the stub race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/MenuHarness.h"

namespace {

using testsupport::MenuHarness;

std::string text(const SDKStringZel& s) {
  std::string out;
  if (const SDKString* t = s.getString())
    for (int i = 0; i < t->length; ++i) out += static_cast<char>(t->charAt(i));
  return out;
}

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
    // The last event of the last open sector (whose quads no later event
    // shares in the generated data): the start point on quads 1 and 3, the
    // icon on quad 4, by its lock and cleared state.
    const int last = t.e->getEventCount(k) - 1;
    const Event& ev = t.e->getSector(k)->events[last];
    int start = 104, icon = 109;
    if (!t.e->isEventUnlocked(k, last))
      start = icon = 116;
    else if (t.e->getEventClearedStatus(k, last))
      start = 110, icon = 115;
    EXPECT_EQ(q.getMesh(ev.eventQuads[0])->texture, start);
    EXPECT_EQ(q.getMesh(ev.eventQuads[2])->texture, start);
    EXPECT_EQ(q.getMesh(ev.eventQuads[3])->texture, icon);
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

}  // namespace
