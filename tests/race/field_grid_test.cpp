// The field of a start: the grid, the opponents' difficulties and order,
// their spoilers and laps, the LAN slots, the traffic budgets and the
// models each kind of car takes from its pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "field_fixture.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/microedition/MathExt.h"

using fieldtest::FieldRace;
using fieldtest::models;
using fieldtest::opponents;

namespace {

// 1.0 in 16.16 fixed point, the unit of the distances, lateral positions and difficulties below.
constexpr int ONE = 0x10000;

// The grid slot an object stands on (-1 for none).
int slotOf(SceneGame* s, TrackObject* o, int distanceOffset = 0) {
  // Asks the scene for each slot's position and compares it exactly. The slot's distance is
  // normalised first because slots behind the line can be negative. Four slots share a distance,
  // so the lateral position tells them apart. distanceOffset finds cars that an event shifts away
  // from their slot.
  for (int slot = 0; slot < 8; ++slot) {
    int d = 0, lateral = 0;
    s->gridSlot(slot, &d, &lateral);
    if (o->getSplineDistance() == s->spline->normaliseDistance(d + distanceOffset) && o->getLateralPosF() == lateral)
      return slot;
  }
  return -1;
}

// Every event cleared: the career is finished.
void finishCareer(AppEngine* e) {
  // Each row's own length is used, so rows of different lengths are filled completely.
  for (int s = 0; s < e->career.clearedStatus.length; ++s)
    for (int k = 0; k < e->career.clearedStatus[s].length; ++k) e->career.clearedStatus[s][k] = true;
}

void setOpponents(AppEngine* e, const std::vector<int>& cars, const std::vector<int>& spoilers = {}) {
  // Replaces the three lists together so that they stay equally long. Spoilers must be empty or
  // have an entry for each car; when empty, every car gets -1 and keeps its own. This has to run
  // before the race builds its field, which is why the tests call it from the launch edit.
  Event* ev = e->getCurrentEvent();
  const int n = static_cast<int>(cars.size());
  ev->opponentCars = midp::array<int>(n);
  ev->opponentDifficulty = midp::array<int>(n);
  ev->opponentSpoiler = midp::array<int>(n);
  for (int i = 0; i < n; ++i) {
    ev->opponentCars[i] = cars[static_cast<size_t>(i)];
    ev->opponentDifficulty[i] = 0;
    ev->opponentSpoiler[i] = spoilers.empty() ? -1 : spoilers[static_cast<size_t>(i)];
  }
}

}  // namespace

TEST(FieldGrid, SlotsFillRowsOfFourFromTheLineBackwards) {
  FieldRace r(0);
  ASSERT_TRUE(r.s);
  // The lateral positions are about 0.3 and 0.9 either side of the middle, in the order right,
  // left, far left, far right if positive is right. Slot 4 begins the second row: from a start at
  // 10.0 it stands at 8.0, with slot 0 at 9.0.
  struct Case {
    int start, slot, distance, lateral;
  } cases[] = {
      {0, 0, -ONE, 19661},          {0, 1, -ONE, -19660},         {0, 2, -ONE, -58981},
      {0, 3, -ONE, 58982},          {0, 4, -2 * ONE, 19661},      {0, 7, -2 * ONE, 58982},
      // On an open track the rows stand one unit apart behind the marker.
      {10 * ONE, 0, 9 * ONE, 19661}, {10 * ONE, 4, 8 * ONE, 19661}, {10 * ONE, 5, 8 * ONE, -19660},
  };
  // The start distance is overwritten for each case and put back afterwards.
  const int kept = r.s->raceStartDistance;
  for (const Case& c : cases) {
    r.s->raceStartDistance = c.start;
    int d = 0, lateral = 0;
    r.s->gridSlot(c.slot, &d, &lateral);
    EXPECT_EQ(d, c.distance) << "slot " << c.slot << " from " << c.start;
    EXPECT_EQ(lateral, c.lateral) << "slot " << c.slot;
  }
  r.s->raceStartDistance = kept;
}

TEST(FieldGrid, ThePlayerHoldsSlotZeroAndTheOpponentsTakeTheRestInAShuffledOrder) {
  // Four different cars make each opponent recognisable by its appearance after the shuffle.
  FieldRace r(0, [](AppEngine* e) { setOpponents(e, {3, 4, 5, 6}); });
  ASSERT_TRUE(r.start());
  SceneGame* s = r.s;
  ASSERT_TRUE(s->playerCar);
  EXPECT_TRUE(s->playerCar->isPlayerCar());
  EXPECT_EQ(slotOf(s, s->playerCar), 0);
  EXPECT_EQ(s->introCameraAnim, 26);
  EXPECT_EQ(s->winCameraAnim, 23);
  EXPECT_EQ(s->loseCameraAnim, 25);
  // The player and the four opponents.
  ASSERT_EQ(s->raceOrderCars.length, 5);

  // Collects the order of each start. Equal orders fall together, so the size of the set is the
  // number of different ones seen.
  std::set<std::vector<int>> orders;
  for (int start = 0; start < 6; ++start) {
    // The first pass looks at the field as launched; each later one restarts the race in the same
    // scene.
    if (start > 0) s->stateTransition(1);
    const std::vector<TrackObject*> field = opponents(s);
    ASSERT_EQ(field.size(), 4u);
    // Indexed by slot, with -1 for a slot not yet taken. Entry 0 is the player's and stays unused.
    std::vector<int> carBySlot(5, -1);
    for (TrackObject* o : field) {
      EXPECT_EQ(o->getObjectType(), TrackObject::TYPE_RACER);
      const int slot = slotOf(s, o);
      // These bounds must hold before slot is used as an index, since slotOf gives -1 for a car
      // off the grid.
      ASSERT_GE(slot, 1) << "start " << start;
      ASSERT_LE(slot, 4);
      EXPECT_EQ(carBySlot[static_cast<size_t>(slot)], -1) << "two cars in slot " << slot;
      carBySlot[static_cast<size_t>(slot)] = o->getAppearance();
      ASSERT_TRUE(o->getCarModel());
      // The model must follow its car through the shuffle.
      EXPECT_EQ(o->getCarModel()->getCarIndex(), o->getAppearance());
    }
    // Without the player's entry this is the order on the grid, such as 5, 3, 6, 4. Its sorted
    // copy shows that no car is missing or doubled, while the unsorted one goes into the set.
    std::vector<int> cars(carBySlot.begin() + 1, carBySlot.end());
    std::vector<int> sorted = cars;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{3, 4, 5, 6})) << "each car once";
    orders.insert(cars);
    EXPECT_EQ(s->raceOrderCars.length, 5) << "made once, kept over restarts";
  }
  // Four cars can stand in 24 orders, so six starts that all agree would be very unlikely from a
  // working shuffle.
  EXPECT_GT(orders.size(), 1u) << "a restart draws a new order";
}

TEST(FieldGrid, DifficultiesSpreadFromTheFirstListedToTheLast) {
  // With three cars the middle one lies halfway: 0.2 + 0.4 / 2 = 0.4. A finished career adds
  // 19660, about 0.3, to each, giving about 0.5, 0.7 and 0.9.
  struct Case {
    bool finished;
    int minimum, maximum;
    std::vector<int> cars;
    std::vector<int> want;  // by the event's order
  } cases[] = {
      {false, ONE / 5, 3 * ONE / 5, {3, 4, 5}, {ONE / 5, ONE / 5 + MathExt::Fdiv(2 * ONE / 5, 2 * ONE), 3 * ONE / 5}},
      {true, ONE / 5, 3 * ONE / 5, {3, 4, 5},
       {ONE / 5 + 19660, ONE / 5 + MathExt::Fdiv(2 * ONE / 5, 2 * ONE) + 19660, 3 * ONE / 5 + 19660}},
      // One opponent: the maximum, with no bonus for a finished career.
      {false, ONE / 5, 3 * ONE / 5, {7}, {3 * ONE / 5}},
      {true, ONE / 5, 3 * ONE / 5, {7}, {3 * ONE / 5}},
  };
  for (const Case& c : cases) {
    FieldRace r(0, [&](AppEngine* e) {
      if (c.finished) finishCareer(e);
      setOpponents(e, c.cars);
      e->getCurrentEvent()->opponentSpreadStart = c.minimum;
      e->getCurrentEvent()->opponentSpreadEnd = c.maximum;
    });
    ASSERT_TRUE(r.start());
    // Confirms that the career counts as finished only where the case wants it, otherwise the
    // bonus would be checked against the wrong state.
    ASSERT_EQ(r.e->isGameFinished(), c.finished);
    const std::vector<TrackObject*> field = opponents(r.s);
    ASSERT_EQ(field.size(), c.cars.size());
    for (TrackObject* o : field) {
      // The grid is shuffled, so the car's place in the event's list is looked up by its
      // appearance. An unknown car gives the list's size, which the next line rejects before want
      // is indexed.
      const size_t k = static_cast<size_t>(std::find(c.cars.begin(), c.cars.end(), o->getAppearance()) - c.cars.begin());
      ASSERT_LT(k, c.cars.size());
      EXPECT_EQ(o->difficulty, c.want[k]) << "car " << o->getAppearance() << " finished " << c.finished;
    }
    if (c.cars.size() == 1) {
      // A single opponent has nothing to be shuffled with and takes the slot next to the player.
      EXPECT_EQ(slotOf(r.s, field[0]), 1);
    }
  }
}

TEST(FieldGrid, SpoilersFollowTheEventsOrderNotTheShuffle) {
  // One entry for the car's own spoiler and two for different items.
  const std::vector<int> spoilers = {-1, 1, 2};
  FieldRace r(0, [&](AppEngine* e) { setOpponents(e, {3, 4, 5}, spoilers); });
  ASSERT_TRUE(r.start());
  // The spoiler node a model of the car shows with entry i (-1: its own).
  auto spoilerOf = [](int car, int item) {
    // Builds a separate model of the car and reads which spoiler it shows. The reference taken
    // here is given back at the end, after the id has been copied out of the node. A car without a
    // spoiler node gives -1.
    auto* m = new CarModel();
    m->_incRef();
    m->loadInGameCar(car);
    if (item >= 0) m->loadSpoiler(item);
    m3g::Node* n = m->getSlot(CarModel::SLOT_SPOILER);
    const int id = n ? n->m_userID : -1;
    midp::DECREF(m);
    return id;
  };
  for (TrackObject* o : opponents(r.s)) {
    const int slot = slotOf(r.s, o);
    ASSERT_GE(slot, 1);
    m3g::Node* n = o->getCarModel()->getSlot(CarModel::SLOT_SPOILER);
    // Slot 1 goes with entry 0, whichever car the shuffle put there. If car 5 starts in slot 1 it
    // keeps its own spoiler, although item 2 was listed beside it.
    const int want = spoilerOf(o->getAppearance(), spoilers[static_cast<size_t>(slot - 1)]);
    EXPECT_EQ(n ? n->m_userID : -1, want) << "the car in slot " << slot << " carries entry " << slot - 1 << "'s spoiler";
  }
  // If both items looked alike, the comparisons above could not tell a right spoiler from a wrong
  // one.
  EXPECT_NE(spoilerOf(3, 1), spoilerOf(3, 2));
}

TEST(FieldGrid, EventTypesPlaceTheirOpponentsAndLaps) {
  // Chasedown: 10.0 behind its slot; highway battle: on the right at 0.9.
  {
    FieldRace r(4);
    ASSERT_TRUE(r.start());
    const std::vector<TrackObject*> field = opponents(r.s);
    ASSERT_EQ(field.size(), 1u);
    // The car is matched against slot 1 moved back by the chase distance, so both the shift and
    // the slot's lateral position are checked.
    EXPECT_EQ(slotOf(r.s, field[0], -SceneGame::CHASE_START_BACK), 1);
    EXPECT_EQ(r.s->introCameraAnim, 14);
  }
  {
    FieldRace r(7);
    ASSERT_TRUE(r.start());
    const std::vector<TrackObject*> field = opponents(r.s);
    ASSERT_EQ(field.size(), 1u);
    EXPECT_EQ(field[0]->getLateralPosF(), 58982);
    int d = 0, lateral = 0;
    r.s->gridSlot(1, &d, &lateral);
    // Only the distance is compared with slot 1, because this event replaces the slot's lateral
    // position.
    EXPECT_EQ(field[0]->getSplineDistance(), r.s->spline->normaliseDistance(d));
    EXPECT_EQ(r.s->introCameraAnim, 36);
  }
  // Drift: the player starts a lap up (from -1, before the line), the
  // opponents do not (closed track).
  {
    FieldRace r(8, [](AppEngine* e) { setOpponents(e, {3}); });
    ASSERT_TRUE(r.start());
    // Bit 2 of the track flags marks an open track. The lap counts expected below depend on it, so
    // it is checked first.
    ASSERT_EQ(r.s->trackFlags & 2, 0) << "the drift event's track is closed";
    EXPECT_EQ(r.s->playerCar->getNumLapsCompleted(), 0);
    // A loop over an empty field would pass without checking anything.
    ASSERT_FALSE(opponents(r.s).empty());
    for (TrackObject* o : opponents(r.s)) EXPECT_EQ(o->getNumLapsCompleted(), -1);
  }
  // An open track: everyone starts a lap up.
  {
    FieldRace r(1);
    ASSERT_TRUE(r.start());
    ASSERT_NE(r.s->trackFlags & 2, 0) << "the sprint's track is open";
    EXPECT_EQ(r.s->playerCar->getNumLapsCompleted(), 0);
    ASSERT_FALSE(opponents(r.s).empty());
    for (TrackObject* o : opponents(r.s)) EXPECT_EQ(o->getNumLapsCompleted(), 0);
    EXPECT_EQ(slotOf(r.s, r.s->playerCar), 0);
  }
  // No opponents, and the tutorial: the player alone, no race order.
  for (int type : {3, 9}) {
    FieldRace r(type);
    ASSERT_TRUE(r.start());
    EXPECT_TRUE(opponents(r.s).empty()) << "type " << type;
    EXPECT_EQ(r.s->raceOrderCars.length, 0) << "type " << type;
    EXPECT_TRUE(r.s->playerCar);
  }
}

TEST(FieldGrid, TrafficBudgetsScaleWithOneOverTheDensity) {
  struct Budgets {
    int mask, density;
    std::vector<int> lanes, distances, crossings;
  };
  // Runs a whole race with the given density and copies its budgets out, since the scene goes away
  // with the race when this returns.
  auto budgets = [](int type, int density) {
    // The setting works as a divisor: 2.0 here becomes a traffic density of 0.5 in the scene.
    FieldRace r(type, [&](AppEngine* e) { e->getCurrentEvent()->raceSetting1 = density; });
    Budgets b{};
    EXPECT_TRUE(r.start());
    if (!r.s) return b;
    b.mask = r.s->trafficMask;
    b.density = r.s->trafficDensity;
    b.lanes.assign(r.s->laneSpawnTimers, r.s->laneSpawnTimers + 3);
    b.distances.assign(r.s->laneSpawnDistances, r.s->laneSpawnDistances + 3);
    b.crossings.assign(r.s->crossingSpawnTimers, r.s->crossingSpawnTimers + 2);
    EXPECT_EQ(r.s->maxCivilians, r.event()->raceSetting2);
    return b;
  };
  // The budgets are random within a range, yet the second race must give exactly half of the
  // first. This holds only if both races draw the same random numbers, so an extra draw before the
  // budgets in just one of them would break it.
  const Budgets one = budgets(0, ONE), two = budgets(0, 2 * ONE);
  EXPECT_EQ(one.density, ONE);
  EXPECT_EQ(two.density, ONE / 2);
  EXPECT_EQ(one.mask, 0);
  for (int k = 0; k < 3; ++k) {
    // The timers lie between 1500 and 10000, the distances between 12.0 and 81.25 in fixed point.
    // A timer of 4000 at density 1.0 becomes 2000 in the second race.
    EXPECT_GE(one.lanes[k], 1500);
    EXPECT_LE(one.lanes[k], 10000);
    EXPECT_GE(one.distances[k], 786432);
    EXPECT_LE(one.distances[k], 5324800);
    EXPECT_EQ(two.lanes[k], MathExt::Fmul(one.lanes[k], ONE / 2)) << "lane " << k;
    EXPECT_EQ(two.distances[k], MathExt::Fmul(one.distances[k], ONE / 2)) << "lane " << k;
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_GE(one.crossings[k], 500);
    EXPECT_LE(one.crossings[k], 7000);
    EXPECT_EQ(two.crossings[k], MathExt::Fmul(one.crossings[k], ONE / 2));
  }
  // No traffic at density 0, nor in a bounty whatever its density.
  EXPECT_EQ(budgets(0, 0).mask, 3);
  // The density is the same 1.0 that gave mask 0 in event type 0, so here the event type alone
  // turns the traffic off.
  EXPECT_EQ(budgets(6, ONE).mask, 3);
}

TEST(FieldGrid, LanOpponentsStandInTheirOwnSlotsWithTheirLooks) {
  // The nw_ values are globals and outlive the test. Restoring them in a destructor also covers an
  // ASSERT that leaves early, and since this object is declared before the race it is destroyed
  // after it.
  struct Restore {
    ~Restore() {
      nw_id = -1;
      for (int s = 0; s < lan::kSlots; ++s) nw_colors[s] = 0;
    }
  } restore;
  // Indexed by LAN slot. Slot 2 is the player's own, so its entry is not compared.
  const int colours[4] = {static_cast<int>(0xFF102030u), static_cast<int>(0xFF405060u), 0,
                          static_cast<int>(0xFF708090u)};
  FieldRace r(0, [&](AppEngine* e) {
    // Moves the race to the event in sector 4. The event has changed since the fixture loaded a
    // track, so its own track must be loaded, and setOpponents must come after the change because
    // it writes to the current event.
    e->setCurrentRaceSectorIndex(4);
    e->setCurrentRaceEventIndex(1);
    e->loadTrack(e->getCurrentEvent()->track);
    setOpponents(e, {3, 4, 5});
    // The player's LAN slot, which is also the grid slot expected below.
    nw_id = 2;
    for (int s = 0; s < 4; ++s) {
      nw_colors[s] = colours[s];
      nw_wheels[s] = 1;
      nw_bodykits[s] = static_cast<unsigned char>(s & 1);
    }
  });
  ASSERT_TRUE(r.start());
  SceneGame* s = r.s;
  EXPECT_EQ(slotOf(s, s->playerCar), 2);
  ASSERT_EQ(s->lanOpponentCars.length, lan::kSlots);
  // The slots left beside the player's, in rising order. The event's cars fill them in turn: car 3
  // in slot 0, car 4 in slot 1 and car 5 in slot 3.
  const int slots[3] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    TrackObject* o = s->lanOpponentCars[slots[i]];
    ASSERT_TRUE(o) << "slot " << slots[i];
    EXPECT_EQ(o->getObjectType(), TrackObject::TYPE_REMOTE_RACER);
    EXPECT_EQ(o->getAppearance(), 3 + i) << "no shuffle in the LAN race";
    EXPECT_EQ(slotOf(s, o), slots[i]);
    CarModel* m = o->getCarModel();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getCarColor(), colours[slots[i]]) << "slot " << slots[i];
    EXPECT_EQ(m->wheelItem, 1);
    EXPECT_EQ(m->getChassisYF(), 32768);
  }
  // The list has an entry for each LAN slot, and the player's own stays empty.
  EXPECT_FALSE(s->lanOpponentCars[2]);
  // Without a LAN slot the LAN sector races as a normal race.
  nw_id = -1;
  // A restart is enough to choose again between LAN and normal placement; the scene is not loaded
  // anew.
  s->stateTransition(1);
  EXPECT_EQ(s->lanOpponentCars.length, 0);
  EXPECT_EQ(slotOf(s, s->playerCar), 0);
}

TEST(FieldCars, EachKindTakesAFreeModelOfItsOwnPool) {
  FieldRace r(3);
  ASSERT_TRUE(r.start());
  SceneGame* s = r.s;
  int d = 0, lateral = 0;
  s->gridSlot(0, &d, &lateral);
  // Places the new cars from 20.0 ahead of the player's slot, away from the grid, and wraps the
  // distance to the track.
  d = s->spline->normaliseDistance(d + 20 * ONE);

  // Traffic: any free traffic model; oncoming cars show their headlights.
  TrackObject* same = s->createObject(TrackObject::TYPE_CIVILIAN, -1, d, lateral);
  TrackObject* oncoming = s->createObject(TrackObject::TYPE_CIVILIAN_ONCOMING, -1, d + ONE, -lateral);
  ASSERT_TRUE(same && oncoming);
  const std::vector<CarModel*> traffic = models(s->trafficCarModels);
  for (TrackObject* o : {same, oncoming}) {
    ASSERT_TRUE(o->getCarModel());
    EXPECT_NE(std::find(traffic.begin(), traffic.end(), o->getCarModel()), traffic.end());
    EXPECT_TRUE(o->getCarModel()->isActive());
  }
  // Both cars come from the same pool, so the headlights must be set by the kind of object and not
  // by the model.
  EXPECT_FALSE(same->getCarModel()->getSlot(CarModel::SLOT_HEAD_A)->isRenderingEnabled());
  EXPECT_TRUE(oncoming->getCarModel()->getSlot(CarModel::SLOT_HEAD_A)->isRenderingEnabled());

  // Cops: the object cars' police models, as many as there are.
  const std::vector<CarModel*> objects = models(s->objectCarModels);
  const long police = std::count_if(objects.begin(), objects.end(),
                                    [](CarModel* m) { return m->getCarIndex() == SceneGame::POLICE_CAR; });
  ASSERT_GE(police, 2) << "a cop takeout has at least two";
  std::vector<TrackObject*> cops;
  // The loop runs one past the number of police models, so the last request has to fail. Each cop
  // stands 1.0 ahead of the one before.
  for (int k = 0; k <= police; ++k) cops.push_back(s->createObject(TrackObject::TYPE_COP, -1, d + (4 + k) * ONE, 0));
  for (long k = 0; k < police; ++k) {
    TrackObject* cop = cops[static_cast<size_t>(k)];
    ASSERT_TRUE(cop) << "cop " << k;
    EXPECT_EQ(cop->getCarModel()->getCarIndex(), SceneGame::POLICE_CAR);
    EXPECT_NE(std::find(objects.begin(), objects.end(), cop->getCarModel()), objects.end());
  }
  EXPECT_FALSE(cops.back()) << "no police model is left for one more";
  // A freed model is taken again.
  CarModel* freed = cops[0]->getCarModel();
  cops[0]->destroy();
  EXPECT_FALSE(freed->isActive());
  TrackObject* again = s->createObject(TrackObject::TYPE_COP, -1, d + 8 * ONE, 0);
  ASSERT_TRUE(again);
  // The other police models are still in use, so the freed one is the only one that can be handed
  // out.
  EXPECT_EQ(again->getCarModel(), freed);
}

TEST(FieldCars, RacersTakeTheModelOfTheirCarWithBrakesAndHealthBarsByEvent) {
  // Type 4 is the event whose opponents show health bars; type 0 covers a race where only the
  // brake slot is checked.
  for (int type : {0, 4}) {
    FieldRace r(type);
    ASSERT_TRUE(r.start());
    const std::vector<CarModel*> racers = models(r.s->racerCarModels);
    for (TrackObject* o : opponents(r.s)) {
      CarModel* m = o->getCarModel();
      ASSERT_TRUE(m);
      EXPECT_NE(std::find(racers.begin(), racers.end(), m), racers.end());
      EXPECT_EQ(m->getCarIndex(), o->getAppearance());
      EXPECT_TRUE(m->getSlot(CarModel::SLOT_BRAKE_A)->isRenderingEnabled());
      if (type == 4) {
        EXPECT_TRUE(m->getSlot(CarModel::SLOT_HEALTHBAR)->isRenderingEnabled());
      }
    }
    // Every racer model is in use: another racer finds none and is refused.
    TrackObject* extra = r.s->createObject(TrackObject::TYPE_RACER, r.event()->opponentCars[0], 0, 0);
    // A racer that finds no free model gives null instead of an object without a model, as with
    // the extra cop.
    EXPECT_FALSE(extra) << "type " << type;
    // The player drives its own model.
    EXPECT_EQ(r.s->playerCar->getCarModel(), r.s->playerCarModel);
  }
}
