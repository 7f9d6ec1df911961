// The window of sections around the player on the demo circuit: which
// sections show, what they spawn and keep, what hiding takes away, the start
// and finish lines, and a pool that stays level lap after lap.
#include <gtest/gtest.h>

#include <set>

#include "iphone/common/lan/UDP.h"
#include "track_fixture.h"

using namespace trackfixture;

namespace {

constexpr int kCircuit = 1;  // "hillside_circuit.bin"

int sectionAt(NonUniformSpline* s, int d) { return s->getSectionAtNode(s->getNodeAtDistance(s->normaliseDistance(d))); }

std::set<int> visibleSections(SceneGame* s) {
  std::set<int> out;
  for (int i = 0; i < s->numTrackSections; ++i)
    if (s->trackSectionGroups[i]->isRenderingEnabled()) out.insert(i);
  return out;
}

// Placed objects by placement, and every start/finish line.
std::set<int> placedRefs(SceneGame* s) {
  std::set<int> out;
  for (int i = 0; i < SceneGame::POOL_SIZE; ++i) {
    TrackObject* o = s->trackObjects[i];
    if (o->isInitialised() && o->getFlags(TrackObject::FLAG_OBSTACLE) && o->getObjectRefId() >= 0)
      out.insert(o->getObjectRefId());
  }
  return out;
}
int lines(SceneGame* s) {
  int n = 0;
  for (int i = 0; i < SceneGame::POOL_SIZE; ++i)
    n += s->trackObjects[i]->isInitialised() && s->trackObjects[i]->getObjectType() == SceneGame::START_LINE_TYPE;
  return n;
}

// The placements a window should have spawned: not cars (no models here),
// in a visible section.
std::set<int> expectedRefs(SceneGame* s, AppEngine* e) {
  std::set<int> out;
  const std::set<int> shown = visibleSections(s);
  for (int j = 0; j < s->placementType.length; ++j) {
    const int type = s->placementType[j];
    if (type < 19 || type > 41 || (e->getObjectFlags(type) & 32) || !shown.count(s->placementSection[j])) continue;
    out.insert(j);
  }
  return out;
}

}  // namespace

TEST(TrackVisibility, AtTwoUnitsTheWindowReachesBackOverTheEndOfTheTrack) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  ASSERT_TRUE(t.loadDemo(kCircuit));
  SceneGame* s = t.scene;
  NonUniformSpline* sp = s->spline;
  const int L = sp->getMaxDistance();
  t.player(2 * ONE);
  s->updateTrackVisibility();
  // From L - 3.0 in the last section round to 67.0 in the first.
  ASSERT_EQ(s->numTrackSections, 28);
  EXPECT_EQ(sectionAt(sp, L - 3 * ONE), 27);
  EXPECT_EQ(sectionAt(sp, L - 2 * ONE), 27);
  EXPECT_EQ(visibleSections(s), (std::set<int>{0, 27}));
  EXPECT_EQ(placedRefs(s), expectedRefs(s, t.engine));
  EXPECT_FALSE(placedRefs(s).empty());

  // At 8.0 the window starts in section 0; looking back at a car in a
  // zoom-focus shot reaches 12.0 behind, into the last section again; a car
  // ahead does not.
  t.player(8 * ONE);
  s->updateTrackVisibility();
  EXPECT_EQ(visibleSections(s), (std::set<int>{0}));
  TrackObject* other = s->trackObjects[0];
  ASSERT_TRUE(other->init(19));
  s->zoomFocusActive = true;
  s->zoomFocusTarget = other;
  other->distanceFromPlayer = ONE;
  s->updateTrackVisibility();
  EXPECT_EQ(visibleSections(s), (std::set<int>{0}));
  other->distanceFromPlayer = -ONE;
  s->updateTrackVisibility();
  EXPECT_EQ(visibleSections(s), (std::set<int>{0, 27}));
  s->zoomFocusActive = false;
  s->zoomFocusTarget = nullptr;
  other->destroy();

  // An anchored camera shot moves the window to its anchor.
  s->cameraAnchorDistance = L / 2;
  s->updateTrackVisibility();
  EXPECT_TRUE(visibleSections(s).count(sectionAt(sp, L / 2)));
  EXPECT_FALSE(visibleSections(s).count(0));
  s->cameraAnchorDistance = -1;
}

TEST(TrackVisibility, ShownSectionsKeepTheirObjectsAndHiddenOnesComeBackWithoutTheOnceOnlyKind) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  // Crates spawn once per race here.
  t.engine->objectTable.flags[40] = static_cast<short>(t.engine->objectTable.flags[40] | 4);
  ASSERT_TRUE(t.loadDemo(kCircuit));
  SceneGame* s = t.scene;
  t.player(20 * ONE);
  s->updateTrackVisibility();
  const std::set<int> before = placedRefs(s);
  ASSERT_FALSE(before.empty());
  // Objects of still-visible sections are not made again: a moved one stays.
  TrackObject* kept = nullptr;
  for (int i = 0; i < SceneGame::POOL_SIZE && !kept; ++i)
    if (s->trackObjects[i]->isInitialised() && s->trackObjects[i]->getObjectRefId() >= 0) kept = s->trackObjects[i];
  ASSERT_NE(kept, nullptr);
  kept->setLateralPosF(ONE / 3);
  const int inUse = t.objectsInUse();
  t.player(21 * ONE);
  s->updateTrackVisibility();
  EXPECT_EQ(t.objectsInUse(), inUse);
  EXPECT_EQ(kept->getLateralPosF(), ONE / 3);

  // Away and back: everything returns as new objects except the crates.
  bool crate = false;
  for (int j : before) crate |= s->placementType[j] == 40;
  ASSERT_TRUE(crate);
  t.player(s->spline->getMaxDistance() / 2);
  s->updateTrackVisibility();
  for (int j : before) EXPECT_EQ(placedRefs(s).count(j), 0u) << j;
  t.player(20 * ONE);
  s->updateTrackVisibility();
  std::set<int> back;
  for (int j : before)
    if (s->placementType[j] != 40) back.insert(j);
  std::set<int> now;
  for (int j : placedRefs(s))
    if (before.count(j)) now.insert(j);
  EXPECT_EQ(now, back);
  EXPECT_FALSE(back.empty());
}

TEST(TrackVisibility, OnceOnlyPlacementsStayOutOfTakedownsChasesAndLanRaces) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  t.engine->objectTable.flags[40] = static_cast<short>(t.engine->objectTable.flags[40] | 4);  // crates
  struct Case {
    int eventType, lanSlot;
    bool crates;
  } cases[] = {{0, -1, true}, {3, -1, false}, {4, -1, false}, {0, 0, false}, {6, -1, true}};
  const int savedSlot = nw_id.load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eventType);
    ASSERT_TRUE(t.loadDemo(kCircuit));
    t.scene->eventType = c.eventType;
    nw_id.store(c.lanSlot);
    t.player(20 * ONE);
    t.scene->updateTrackVisibility();
    bool crates = false, others = false;
    for (int j : placedRefs(t.scene)) (t.scene->placementType[j] == 40 ? crates : others) = true;
    EXPECT_EQ(crates, c.crates);
    EXPECT_TRUE(others);
  }
  nw_id.store(savedSlot);
}

TEST(TrackVisibility, TheStartLineComesOnlyInLappedEventsAfterTheFirstCrossingAndAloneWithTheFinish) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  struct Case {
    int eventType, laps;
    bool line;
  } cases[] = {{0, 0, true},  {0, -1, false}, {2, 1, true},  {8, 0, true},  {1, 0, false},
               {3, 0, false}, {4, 0, false},  {5, 0, false}, {6, 0, false}, {7, 0, false}, {9, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eventType);
    ASSERT_TRUE(t.loadDemo(kCircuit));
    SceneGame* s = t.scene;
    s->eventType = c.eventType;
    s->raceStartSection = 0;
    s->raceEndSection = 0;
    t.player(10 * ONE, c.laps);
    s->updateTrackVisibility();
    EXPECT_EQ(lines(s), c.line ? 1 : 0);
  }
  // A finish short of the spline's end has its own line, unless the start
  // line was made in the same call.
  for (int type : {0, 1}) {
    ASSERT_TRUE(t.loadDemo(kCircuit));
    SceneGame* s = t.scene;
    s->eventType = type;
    s->raceStartSection = s->raceEndSection = 0;
    s->raceEndDistance = 30 * ONE;
    t.player(10 * ONE);
    s->updateTrackVisibility();
    EXPECT_EQ(lines(s), 1) << type;
    bool atFinish = false;
    for (int i = 0; i < SceneGame::POOL_SIZE; ++i) {
      TrackObject* o = s->trackObjects[i];
      if (o->isInitialised() && o->getObjectType() == SceneGame::START_LINE_TYPE)
        atFinish = std::abs(o->getSplineDistance() - 30 * ONE) < ONE / 100;
    }
    EXPECT_EQ(atFinish, type == 1);
  }
}

TEST(TrackVisibility, OverFiveLapsThePoolStaysLevel) {
  TrackScene t(false);
  ASSERT_TRUE(t.launch());
  ASSERT_TRUE(t.loadDemo(kCircuit));
  SceneGame* s = t.scene;
  s->eventType = 0;
  s->raceStartSection = 0;
  const int L = s->spline->getMaxDistance();
  std::vector<int> atStart;
  int laps = 0;
  for (int lap = 0; lap < 5; ++lap) {
    for (int d = 0; d < L; d += ONE) {
      t.player(d, laps);
      s->updateTrackVisibility();
      s->updateAllNodes();
      EXPECT_LE(lines(s), 1);
      if (d == 10 * ONE) atStart.push_back(t.objectsInUse());
    }
    ++laps;
  }
  ASSERT_EQ(atStart.size(), 5u);
  for (int n : atStart) EXPECT_EQ(n, atStart[0]);
  EXPECT_LT(atStart[0], SceneGame::POOL_SIZE);
}
