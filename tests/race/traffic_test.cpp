// Traffic and the police: the spawners' budgets and where they make cars,
// junctions and busy edges, crossing cars, the pursuer slots, takedowns,
// the busted timer and the helicopter's availability.
#include <set>

#include "contact_fixture.h"

using namespace contacttest;
using M = MathExt;

namespace {

constexpr int DT = 33;
// A budget no single frame can use up, so a spawner fed with it counts down without making a car.
constexpr int BIG = 1 << 30;

class Traffic : public ContactTest {
 protected:
  // Gives every lane spawner the same time and distance budget and each crossing side the same
  // time. Tests then lower the ones they want due, or compare with the value to see which ones
  // ran.
  void budgets(int value) {
    for (int i = 0; i < 3; ++i) scene->laneSpawnTimers[i] = scene->laneSpawnDistances[i] = value;
    for (int& t : scene->crossingSpawnTimers) t = value;
  }
  // Node n's distance and the first node at or past a distance.
  int nodeDistance(int n) const { return scene->spline->getDistanceAtNode(n); }
};

TEST_F(Traffic, BelowTheSpeedOf2_5TheBudgetsCountTimeAboveItDistance) {
  track();
  struct Case {
    double speed;
    bool time;
    bool runs[3];  // oncoming ahead, same way ahead, same way behind
  };
  // The speeds sit on either side of two switches: from time to distance between 2.49 and 2.5, and
  // for same-way cars from behind the player to ahead. At 3.75 neither same-way spawner runs; at
  // 3.8 the one ahead does.
  const Case cases[] = {
      {2.49, true, {true, false, true}},
      {2.5, false, {true, false, true}},
      {3.75, false, {true, false, false}},
      {3.8, false, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0, c.speed);
    budgets(BIG);
    scene->updateTrafficSpawners(DT);
    // A shift by 6 turns milliseconds into 16.16 seconds, near enough: 33 becomes 2112, about
    // 0.032. At speed 2.5 the frame covers 5280, about 0.08 units.
    const int moved = M::Fmul(p->getSpeedF(), DT << 6);
    for (int i = 0; i < 3; ++i) {
      const bool runs = c.runs[i];
      EXPECT_EQ(scene->laneSpawnTimers[i], runs && c.time ? BIG - DT : BIG) << i;
      EXPECT_EQ(scene->laneSpawnDistances[i], runs && !c.time ? BIG - moved : BIG) << i;
    }
    EXPECT_TRUE(scene->made.empty());
  }
}

TEST_F(Traffic, ASpentBudgetMakesItsCarAndDrawsBothAgain) {
  track();
  put(T::TYPE_PLAYER, 100, 0, 1.0);
  budgets(BIG);
  // One timer reaches exactly zero and the other goes below it; both count as spent. Spawner 1 is
  // left at BIG, so it makes nothing.
  scene->laneSpawnTimers[0] = DT;  // spent this frame
  scene->laneSpawnTimers[2] = 1;
  scene->trafficDensity = ONE / 2;
  scene->updateTrafficSpawners(DT);
  ASSERT_EQ(scene->made.size(), 2u);
  EXPECT_EQ(scene->made[0].type, T::TYPE_CIVILIAN_ONCOMING);
  EXPECT_EQ(scene->made[0].distance, F(119));
  // The laterals are drawn from a width of 0xCCCC, about 0.8: oncoming cars fall between about
  // -1.0 and -0.2, same-way cars between 0.2 and 1.0, so the two kinds start on opposite sides.
  EXPECT_GE(scene->made[0].lateral, -0xFFFF);
  EXPECT_LE(scene->made[0].lateral, 0xCCCC - 0xFFFF);
  EXPECT_EQ(scene->made[1].type, T::TYPE_CIVILIAN);
  EXPECT_EQ(scene->made[1].distance, F(93));
  EXPECT_GE(scene->made[1].lateral, 0xFFFF - 0xCCCC);
  EXPECT_LE(scene->made[1].lateral, 0xFFFF);
  // Only the timers ran out, yet the distance budgets must be drawn anew as well; otherwise they
  // would still be at BIG.
  for (int i : {0, 2}) {
    // rand(1500, 10000) and rand(12.0, 81.25), halved by the density.
    EXPECT_GE(scene->laneSpawnTimers[i], 750);
    EXPECT_LE(scene->laneSpawnTimers[i], 5000);
    EXPECT_GE(scene->laneSpawnDistances[i], F(6.0));
    EXPECT_LE(scene->laneSpawnDistances[i], F(40.625));
  }
  // The mask's first bit stops lane traffic.
  scene->made.clear();
  // With every budget at zero the running spawners would be due at once, so an empty list shows
  // the mask at work.
  budgets(0);
  scene->trafficMask = 0x1;
  scene->updateTrafficSpawners(DT);
  EXPECT_TRUE(scene->made.empty());
}

TEST_F(Traffic, JunctionNodesAndBusyEdgesBlockTheLaneSpawners) {
  // Node 9 (at 45 degrees, about 78.5 along) is a junction.
  std::vector<int> flags(NODES, 0);
  flags[9] = 0x2;
  track(flags);
  // Half a unit past the node, so the spawn points land clearly on its stretch: a player at
  // junction - 19 puts the point 19.0 ahead there, one at junction + 7 the point 7.0 behind.
  const double junction = nodeDistance(9) / 65536.0 + 0.5;
  struct Case {
    const char* what;
    double player;
    bool nearAhead, nearBehind;
    std::set<int> runs;
  };
  const Case cases[] = {
      {"clear", 30, false, false, {0, 2}},
      {"junction ahead", junction - 19, false, false, {2}},
      {"junction behind", junction + 7, false, false, {0}},
      {"a car near the spawn point ahead", 30, true, false, {2}},
      {"a car near the spawn point behind", 30, false, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    put(T::TYPE_PLAYER, c.player, 0, 1.0);
    budgets(BIG);
    scene->trafficNearAheadEdge = c.nearAhead;
    scene->trafficNearBehindEdge = c.nearBehind;
    scene->updateTrafficSpawners(DT);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->laneSpawnTimers[i] != BIG, c.runs.count(i) == 1) << i;
  }
}

TEST_F(Traffic, CrossingCarsComeFromBothSidesOfTheJunctionAhead) {
  std::vector<int> flags(NODES, 0);
  flags[16] = 0x2;  // section 2 starts at node 16
  track(flags);
  const int start = scene->spline->getDistanceAtSection(2);
  TrackObject* p = put(T::TYPE_PLAYER, nodeDistance(16) / 65536.0 - 5.5, 0, 4.0);
  budgets(BIG);
  scene->crossingSpawnTimers[0] = scene->crossingSpawnTimers[1] = DT;
  scene->updateTrafficSpawners(DT);
  EXPECT_EQ(scene->crossingSection, 2);
  ASSERT_EQ(scene->made.size(), 2u);
  EXPECT_EQ(scene->made[0].type, T::TYPE_CIVILIAN_CROSSING);
  // Both distances count from the start of the junction's section, not from the player. The
  // lateral 0x35EB8 is about 3.37, one car on each side of the track.
  EXPECT_EQ(scene->made[0].distance, start + F(5.5));
  EXPECT_EQ(scene->made[0].lateral, -0x35EB8);
  EXPECT_EQ(scene->made[1].distance, start + F(7.0));
  EXPECT_EQ(scene->made[1].lateral, 0x35EB8);
  std::vector<int> directions;
  for (int i = 0; i < scene->trackObjects.length; ++i) {
    TrackObject* o = scene->trackObjects[i];
    if (o->isInitialised() && o->getObjectType() == T::TYPE_CIVILIAN_CROSSING) directions.push_back(o->getDirection());
  }
  EXPECT_EQ(directions, (std::vector<int>{3, 2}));
  for (int t : scene->crossingSpawnTimers) {
    EXPECT_GE(t, 500);
    EXPECT_LE(t, 7000);
  }

  // Two crossing cars alive, or the mask's second bit, stop them.
  for (const auto& [alive, mask] : {std::pair{2, 0}, std::pair{0, 2}}) {
    scene->made.clear();
    scene->crossingCivilianCount = alive;
    scene->trafficMask = mask;
    scene->crossingSpawnTimers[0] = scene->crossingSpawnTimers[1] = 0;
    scene->updateTrafficSpawners(DT);
    for (const Made& m : scene->made) EXPECT_NE(m.type, T::TYPE_CIVILIAN_CROSSING) << alive << " " << mask;
  }
  EXPECT_NE(p, nullptr);
}

TEST_F(Traffic, AFifthPursuerIsFlaggedButNotListed) {
  track();
  put(T::TYPE_PLAYER, 100, 0);
  std::vector<TrackObject*> cops;
  for (int i = 0; i < 5; ++i) cops.push_back(put(T::TYPE_COP, 110 + 5 * i, 0));
  for (TrackObject* c : cops) scene->startPursuit(c);
  EXPECT_EQ(scene->pursuerCount, 4);
  // Fetched once and read again after later calls, so it has to be the live slots and not a copy.
  const midp::array<TrackObject*> list = scene->getPursuers();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(list[k], cops[k]);
  EXPECT_TRUE(cops[4]->getFlags(T::FLAG_IN_PURSUIT));
  // The unlisted one's stop leaves the count; a listed one's frees its slot.
  scene->stopPursuit(cops[4]);
  EXPECT_EQ(scene->pursuerCount, 4);
  EXPECT_FALSE(cops[4]->getFlags(T::FLAG_IN_PURSUIT));
  scene->stopPursuit(cops[1]);
  // The slot is emptied in place, so the list can hold gaps: readers must check each entry for
  // null and cannot stop at pursuerCount.
  EXPECT_EQ(scene->pursuerCount, 3);
  EXPECT_EQ(list[1], nullptr);
  scene->startPursuit(cops[4]);
  EXPECT_EQ(scene->pursuerCount, 4);
  EXPECT_EQ(list[1], cops[4]);
}

TEST_F(Traffic, APursuitStartsTheCopAlertShotOnceInACopTakeout) {
  track();
  put(T::TYPE_PLAYER, 100, 0);
  for (int event : {3, 0}) {
    SCOPED_TRACE(event);
    scene->eventType = event;
    scene->copAlertShown = false;
    scene->zoomFocusActive = false;
    scene->copDied = 0;
    TrackObject* a = put(T::TYPE_COP, 120, 0);
    TrackObject* b = put(T::TYPE_COP, 130, 0);
    scene->startPursuit(a);
    EXPECT_TRUE(scene->zoomFocusActive);
    EXPECT_EQ(scene->zoomFocusTarget, a);
    EXPECT_EQ(scene->zoomFocusTimer, 200);
    EXPECT_EQ(scene->zoomFocusHold, 800);
    EXPECT_EQ(scene->zoomFocusState, 0);
    EXPECT_EQ(scene->pursuitFlashTimer, 1000);
    EXPECT_EQ(scene->copDied, event == 3 ? 1 : 0);
    // Event 3 latches this flag, and b's pursuit below then gets no shot; event 0 leaves it down
    // and shows one again.
    EXPECT_EQ(scene->copAlertShown, event == 3);
    // The shot over, the next pursuit shows another only outside a takeout.
    scene->zoomFocusActive = false;
    scene->startPursuit(b);
    EXPECT_EQ(scene->zoomFocusActive, event != 3);
    // Stopping frees the pursuer slots before the cops are destroyed, so no slot keeps pointing at
    // an object the pool may hand out again.
    scene->stopPursuit(a);
    scene->stopPursuit(b);
    a->destroy();
    b->destroy();
  }
}

TEST_F(Traffic, TakedownsCountOutsideAChasedownAndStartTheZoomAtOnce) {
  track();
  put(T::TYPE_PLAYER, 100, 0);
  TrackObject* cop = put(T::TYPE_COP, 120, 0);
  // Two signals in event 4 add nothing and the one in event 3 adds one, hence the total of 1
  // below. The zoom starts either way, with its timer at 0 rather than the 200 a new pursuit
  // gives.
  for (int event : {4, 4, 3}) {
    scene->eventType = event;
    scene->zoomFocusActive = false;
    scene->signalCopDied(cop);
    EXPECT_TRUE(scene->zoomFocusActive);
    EXPECT_EQ(scene->zoomFocusTarget, cop);
    EXPECT_EQ(scene->zoomFocusTimer, 0);
  }
  EXPECT_EQ(scene->takedowns, 1);
}

TEST_F(Traffic, TheBustedTimerRisesBesideASlowPlayerAndFallsAt5) {
  track();
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0, 4.9);
  TrackObject* cop = put(T::TYPE_COP, 101, 0.5);
  scene->updateBustedTimer(DT);
  EXPECT_EQ(scene->bustedTimer, 0);  // no pursuer
  // A pursuer in the last slot counts, whatever the count says.
  scene->pursuers[3] = cop;
  scene->pursuerCount = 1;
  for (int i = 0; i < 3; ++i) scene->updateBustedTimer(DT);
  // Each update beside the slow player adds one frame: 99 after three. At 5.0 it loses one,
  // leaving 66, and the five further updates pass 33 and must stop at 0 instead of going negative.
  EXPECT_EQ(scene->bustedTimer, 3 * DT);
  p->setSpeedF(F(5.0));
  scene->updateBustedTimer(DT);
  EXPECT_EQ(scene->bustedTimer, 2 * DT);
  for (int i = 0; i < 5; ++i) scene->updateBustedTimer(DT);
  EXPECT_EQ(scene->bustedTimer, 0);
}

TEST_F(Traffic, TheHelicopterNeedsOpenSkyAheadANearBustAndItsCycle) {
  // Covered stretch at node 20, far-from-helicopter flag at node 30.
  std::vector<int> flags(NODES, 0), lighting(NODES, 0);
  lighting[20] = 0x40;
  flags[30] = 0x4;
  track(flags, lighting);
  const double covered = nodeDistance(20) / 65536.0;
  const double marked = nodeDistance(30) / 65536.0;
  struct Case {
    const char* what;
    double player, speed;
    int busted;
    bool available;
  };
  // The look-ahead is at least 20.0 and grows with speed: at 7.0 it is 35.0, which takes in cover
  // 30.0 away that a player at 2.0 would not yet meet. Cover and flag 4 also block while the
  // player is on their node, and stop mattering once passed.
  const Case cases[] = {
      {"open sky", covered - 40, 2.0, 3000, true},
      {"not near a bust", covered - 40, 2.0, 2249, false},
      {"covered within 20.0 ahead", covered - 15, 2.0, 3000, false},
      {"covered within five times the speed", covered - 30, 7.0, 3000, false},
      {"on the covered node", covered + 1, 2.0, 3000, false},
      {"flag 4 ahead", marked - 10, 2.0, 3000, false},
      {"on the flag-4 node", marked + 1, 2.0, 3000, false},
      {"past both", marked + 20, 2.0, 3000, true},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    put(T::TYPE_PLAYER, c.player, 0, c.speed);
    scene->bustedTimer = c.busted;
    scene->chopperTimer = 0;
    EXPECT_EQ(scene->chopperShowAvailable(), c.available) << c.what;
  }
  // The cycle: shown, then not again for 10 s; a camera shot holds it back.
  for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
  TrackObject* p = put(T::TYPE_PLAYER, covered - 40, 0, 1.0);
  TrackObject* cop = put(T::TYPE_COP, covered - 39, 0.5);
  scene->pursuers[0] = cop;
  scene->pursuerCount = 1;
  scene->bustedTimer = 3000;
  scene->chopperTimer = 0;
  scene->updateBustedTimer(DT);
  EXPECT_TRUE(scene->chopperAnimating || scene->chopperShown);
  // The show sets 10000 and the same call already takes off its frame, leaving 9967.
  EXPECT_EQ(scene->chopperTimer, 10000 - DT);
  EXPECT_FALSE(scene->chopperShowAvailable());
  scene->chopperTimer = 0;
  scene->cameraAnimActive = true;
  EXPECT_FALSE(scene->chopperShowAvailable());
  EXPECT_NE(p, nullptr);
}

TEST_F(Traffic, AnotherAttackerAttacksWhenItTargetsTheCarInState8Or9) {
  track();
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0);
  TrackObject* a = put(T::TYPE_COP, 110, 0);
  TrackObject* b = put(T::TYPE_COP, 120, 0);
  scene->startPursuit(a);
  scene->startPursuit(b);
  ASSERT_EQ(a->getTargetCar(), p);
  for (short state : {short(8), short(9), short(2)}) {
    a->state = state;
    // The car passed second is left out of the search: asking for b finds a, while asking for a
    // leaves only b, which this loop never puts in state 8 or 9.
    EXPECT_EQ(scene->isOtherAttackerAttacking(p, b), state != 2) << state;
    EXPECT_FALSE(scene->isOtherAttackerAttacking(p, a)) << state;
  }
}

}  // namespace
