// Race order, laps and lap times, the knock-out, and the events' wins and
// losses, on a race scene whose player and rivals the test places itself.
#include "driving_fixture.h"
#include <algorithm>

#include "iphone/common/engine/EventData.h"

namespace drivingtest {
namespace {

class Rules : public DrivingTest {
 protected:
  const Event* event() const { return engine->getCurrentEvent(); }
  TrackObject* pool(int i) const { return scene->trackObjects[i]; }
  // A lap end of `car` as its update would report it (the distance wraps).
  void crossLine(TrackObject* car) { scene->updateLaps(car, length() - 100, 100); }
  // The values of the queued knock-out messages (the racers left), in
  // the order posted; other messages (style points) are passed over.
  std::vector<int> knockOutMessages() const {
    std::vector<int> values;
    for (int i = 0; i < scene->messageQueue.length; ++i)
      if (scene->messageQueue[i].state != StatEntry::FREE &&
          scene->messageQueue[i].labelTextId == SceneGame::KNOCKOUT_MESSAGE_TEXT)
        values.push_back(scene->messageQueue[i].value);
    return values;
  }
  std::vector<int> raceOrderIds() const {
    std::vector<int> ids;
    for (int i = 0; i < scene->raceOrderCars.length; ++i)
      ids.push_back(scene->raceOrderCars[i] ? scene->raceOrderCars[i]->getID() : -1);
    return ids;
  }
};

TEST_F(Rules, RaceOrderIsLapsThenDistanceWithTheLeaderLast) {
  makeScene(0, true);
  field(5 * ONE, {ONE, 50 * ONE, 100 * ONE});
  pool(0)->setNumLapsCompleted(1);
  pool(1)->setNumLapsCompleted(2);
  pool(2)->setNumLapsCompleted(1);
  pool(3)->setNumLapsCompleted(0);
  scene->sortCarsRaceOrder();
  EXPECT_EQ(raceOrderIds(), (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(pool(1)->getRacePos(), 0);
  EXPECT_EQ(pool(2)->getRacePos(), 1);
  EXPECT_EQ(pool(0)->getRacePos(), 2);
  EXPECT_EQ(pool(3)->getRacePos(), 3);

  // Off a lapped track only the distance counts.
  scene->trackFlags = 2;
  scene->sortCarsRaceOrder();
  EXPECT_EQ(raceOrderIds(), (std::vector<int>{1, 0, 2, 3}));
  EXPECT_EQ(pool(3)->getRacePos(), 0);

  // The track order holds all 40, nearest the start first.
  scene->sortCarsTrackOrder();
  for (int i = 1; i < scene->trackOrder.length; ++i)
    EXPECT_LE(scene->trackOrder[i - 1]->getSplineDistance(), scene->trackOrder[i]->getSplineDistance()) << i;
  EXPECT_EQ(scene->trackOrder.length, 40);
}

TEST_F(Rules, TheCrossingToLapZeroAddsNoLapTimeInCircuitAndKnockOut) {
  struct Case {
    int type;
    bool added;
  } cases[] = {{0, false}, {2, false}, {8, true}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    makeScene(c.type);
    field(length() - ONE, {});
    TrackObject* p = scene->playerCar;
    ASSERT_EQ(p->getNumLapsCompleted(), -1);
    p->setCurrentLapTime(5000);
    crossLine(p);
    EXPECT_EQ(p->getNumLapsCompleted(), 0);
    EXPECT_EQ(p->getCumulativeLapTimes(), c.added ? 5000 : 0);
    EXPECT_EQ(p->getCurrentLapTime(), 5000);  // the lap clock runs on
    EXPECT_EQ(scene->bestLapTime, -1);
    EXPECT_TRUE(p->getFlags(TrackObject::FLAG_CROSSED_LINE));
    // A full lap: its time is added, kept as the best, and restarts.
    p->setCurrentLapTime(30000);
    crossLine(p);
    EXPECT_EQ(p->getCumulativeLapTimes(), c.added ? 35000 : 30000);
    EXPECT_EQ(p->getCurrentLapTime(), 0);
    EXPECT_EQ(scene->bestLapTime, 30000);
    p->setCurrentLapTime(31000);
    crossLine(p);
    EXPECT_EQ(scene->bestLapTime, 30000);
    p->setCurrentLapTime(29000);
    crossLine(p);  // the third lap of three: finished
    EXPECT_EQ(scene->bestLapTime, 29000);
    EXPECT_TRUE(p->hasFinishedRace());
    // A finished car counts no more laps.
    crossLine(p);
    EXPECT_EQ(p->getNumLapsCompleted(), 3);
  }
}

TEST_F(Rules, APointToPointLapEndsAtTheTracksEnd) {
  makeScene(1, false);
  scene->raceLaps = 1;
  field(0, {});
  TrackObject* p = scene->playerCar;
  p->setNumLapsCompleted(0);
  scene->updateLaps(p, length() - 200, length() - 1);
  EXPECT_EQ(p->getNumLapsCompleted(), 0);
  EXPECT_TRUE(p->getFlags(TrackObject::FLAG_CROSSED_LINE));  // every frame off a lapped track
  scene->updateLaps(p, length() - 1, length());
  EXPECT_EQ(p->getNumLapsCompleted(), 1);
  EXPECT_TRUE(p->hasFinishedRace());
}

TEST_F(Rules, FinishingDecidesByEventType) {
  struct Case {
    int type;
    int racePos;
    int health;     // percent
    int bountyGap;  // score - target
    int outcome;
    bool endsAtOnce;
  } cases[] = {
      {0, 0, 100, 0, SceneGame::OUTCOME_WON, false},
      {0, 1, 100, 0, SceneGame::OUTCOME_LOST, false},
      {1, 0, 100, 0, SceneGame::OUTCOME_WON, false},
      {1, 2, 100, 0, SceneGame::OUTCOME_LOST, false},
      {2, 0, 100, 0, SceneGame::OUTCOME_WON, false},
      {5, 3, 40, 0, SceneGame::OUTCOME_WON, true},   // a hot car with health wins
      {5, 0, 0, 0, SceneGame::OUTCOME_LOST, true},
      {6, 0, 100, 0, SceneGame::OUTCOME_WON, true},  // the bounty equal to its target
      {6, 0, 100, -1, SceneGame::OUTCOME_LOST, true},
      {3, 0, 100, 0, SceneGame::OUTCOME_RUNNING, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.racePos));
    makeScene(c.type);
    scene->raceLaps = 1;
    field(length() - ONE, {});
    TrackObject* p = scene->playerCar;
    p->setNumLapsCompleted(0);
    p->setRacePos(c.racePos);
    p->health = c.health << 16;
    scene->bountyScore = event()->target + c.bountyGap;
    crossLine(p);
    EXPECT_TRUE(p->hasFinishedRace());
    EXPECT_EQ(scene->raceOutcome, c.outcome);
    // Circuit, sprint, knock-out and drift end at the next frame's check;
    // hot car and bounty leave racing at once.
    EXPECT_EQ(scene->raceState != SceneGame::MAIN_STATE, c.endsAtOnce);
  }
}

TEST_F(Rules, TheKnockOutTakesTheLastCarWhenAllOthersHaveCrossed) {
  makeScene(2);
  scene->messageQueue = midp::array<StatEntry>(SceneGame::MESSAGE_QUEUE_SIZE);
  // Two cars: the leader's first lap knocks out the other (k = 1, index 0).
  field(10 * ONE, {5 * ONE});
  for (int i = 0; i < 2; ++i) pool(i)->setNumLapsCompleted(0);
  scene->sortCarsRaceOrder();
  ASSERT_EQ(raceOrderIds(), (std::vector<int>{1, 0}));
  crossLine(pool(0));
  EXPECT_FALSE(pool(1)->isInitialised());
  EXPECT_EQ(scene->raceOutcome, SceneGame::OUTCOME_RUNNING);
  EXPECT_TRUE(knockOutMessages().empty());  // one racer left: no message

  // The player last of two is knocked out when the other crosses: lost.
  makeScene(2);
  field(5 * ONE, {10 * ONE});
  for (int i = 0; i < 2; ++i) pool(i)->setNumLapsCompleted(0);
  scene->sortCarsRaceOrder();
  crossLine(pool(1));
  EXPECT_EQ(scene->raceOutcome, SceneGame::OUTCOME_LOST);
  EXPECT_NE(scene->raceState, SceneGame::MAIN_STATE);
  EXPECT_TRUE(pool(0)->isInitialised());
}

TEST_F(Rules, AKnockedOutSlotReusedByTrafficStaysOutOfTheRace) {
  makeScene(2);
  scene->messageQueue = midp::array<StatEntry>(SceneGame::MESSAGE_QUEUE_SIZE);
  // Player ahead of three racers.
  field(40 * ONE, {10 * ONE, 20 * ONE, 30 * ONE});
  for (int i = 0; i < 4; ++i) pool(i)->setNumLapsCompleted(0);
  scene->sortCarsRaceOrder();
  ASSERT_EQ(raceOrderIds(), (std::vector<int>{1, 2, 3, 0}));
  // Lap 1: once the third car (position 2) crosses, the last one is out.
  crossLine(pool(0));
  crossLine(pool(3));
  EXPECT_TRUE(pool(1)->isInitialised());
  crossLine(pool(2));
  EXPECT_FALSE(pool(1)->isInitialised());
  EXPECT_EQ(knockOutMessages(), (std::vector<int>{3}));

  // Traffic takes the free slot, far ahead of everyone.
  TrackObject* civ = place(1, TrackObject::TYPE_CIVILIAN, 80 * ONE);
  civ->setRacePos(77);
  scene->sortCarsRaceOrder();
  EXPECT_EQ(raceOrderIds(), (std::vector<int>{1, 2, 3, 0}));  // out of the race, in front
  EXPECT_EQ(civ->getRacePos(), 77);
  EXPECT_EQ(pool(2)->getRacePos(), 2);

  // Lap 2 (k = 2): when position 1 crosses, the last live racer goes, not
  // the civilian in the old slot.
  crossLine(pool(0));
  crossLine(pool(3));
  EXPECT_TRUE(civ->isInitialised());
  EXPECT_FALSE(pool(2)->isInitialised());
  EXPECT_EQ(knockOutMessages(), (std::vector<int>{3, 2}));
}

TEST_F(Rules, TheHighwayBattleIsDecidedBeyond50Yards) {
  const int justUnder = F(45.70), justOver = F(45.75);  // metres: 49.98 and 50.03 yards
  struct Case {
    int lead;
    int outcome;
  } cases[] = {{justUnder, SceneGame::OUTCOME_RUNNING},
               {justOver, SceneGame::OUTCOME_WON},
               {-justUnder, SceneGame::OUTCOME_RUNNING},
               {-justOver, SceneGame::OUTCOME_LOST},
               {0, SceneGame::OUTCOME_RUNNING}};
  for (const Case& c : cases) {
    makeScene(7);
    field(20 * ONE, {20 * ONE});
    pool(1)->distanceFromPlayer = -c.lead;  // the rival behind by the lead
    const bool ended = scene->updateEventRules(33);
    EXPECT_EQ(scene->raceOutcome, c.outcome) << c.lead;
    EXPECT_EQ(ended, c.outcome != SceneGame::OUTCOME_RUNNING);
  }
}

TEST_F(Rules, BustedAndTheTimeLimitLoseOnlyWhileNoFinishCountdownRuns) {
  // Busted: the meter over 9 s loses, unless the finish countdown runs.
  for (int countdown : {-1, 4000}) {
    makeScene(3);
    field(20 * ONE, {});
    scene->eventTimeLimit = 60000;
    scene->bustedTimer = 9100;
    scene->finishCountdown = countdown;
    EXPECT_EQ(scene->updateEventRules(33), countdown == -1);
    EXPECT_EQ(scene->raceOutcome, countdown == -1 ? SceneGame::OUTCOME_LOST : SceneGame::OUTCOME_RUNNING);
  }

  // The time limit runs down with the logic dt, stands still while the
  // countdown runs or the player crashes, and loses at 0 short of the goal.
  makeScene(4);
  field(20 * ONE, {});
  scene->eventTimeLimit = 100;
  scene->finishCountdown = -1;
  EXPECT_FALSE(scene->updateEventRules(33));
  EXPECT_EQ(scene->eventTimeLimit, 67);
  scene->finishCountdown = 3000;
  scene->updateEventRules(33);
  EXPECT_EQ(scene->eventTimeLimit, 67);
  scene->finishCountdown = -1;
  scene->playerCar->setFlags(TrackObject::FLAG_CRASHING);
  scene->updateEventRules(33);
  EXPECT_EQ(scene->eventTimeLimit, 67);
  scene->playerCar->unsetFlags(TrackObject::FLAG_CRASHING);
  scene->updateEventRules(33);
  scene->numFlag4Placements = 1;
  scene->takedowns = 0;
  EXPECT_TRUE(scene->updateEventRules(40));
  EXPECT_EQ(scene->eventTimeLimit, 0);
  EXPECT_EQ(scene->raceOutcome, SceneGame::OUTCOME_LOST);

  // Reaching the goal before the clock runs out is no loss.
  makeScene(4);
  field(20 * ONE, {});
  scene->eventTimeLimit = 10;
  scene->numFlag4Placements = 1;
  scene->takedowns = 1;
  EXPECT_FALSE(scene->updateEventRules(33));
  EXPECT_EQ(scene->eventTimeLimit, 0);
}

TEST_F(Rules, TheCopSpawnerKeepsAtMostTwoAndNoMoreThanTheTakedownsLeft) {
  makeScene(3);
  field(20 * ONE, {});
  scene->raceState = 5;  // the spawner alone: busted and the clock wait for racing
  const int required = event()->countValue;
  ASSERT_GE(required, 2);
  scene->copDied = 1;
  int alive = 0, spawned = 0, peak = 0;
  for (int frame = 0; frame < 200; ++frame) {
    const size_t before = scene->created.size();
    scene->updateEventRules(33);
    spawned += static_cast<int>(scene->created.size() - before);
    alive = scene->copsAlive;
    peak = std::max(peak, alive);
    // Every 7th frame a cop is taken out (the pool slot freed).
    if (frame % 7 == 6) {
      for (int i = 1; i < scene->trackObjects.length; ++i)
        if (pool(i)->isInitialised() && pool(i)->getObjectType() == TrackObject::TYPE_COP) {
          pool(i)->destroy();
          ++scene->takedowns;
          --scene->copsSinceTakedown;
          break;
        }
    }
  }
  EXPECT_LE(peak, 2);
  EXPECT_EQ(spawned, required);
  EXPECT_EQ(scene->takedowns + alive, required);

  // Where a cop is put: ahead of the player by 19.8 to 35.1 on top of the
  // furthest pursuer ahead, between 0.685 and 1.37 to either side.
  for (const auto& c : scene->created) {
    EXPECT_EQ(c.type, TrackObject::TYPE_COP);
    EXPECT_EQ(c.appearance, -1);
    EXPECT_GE(std::abs(c.lateral), 44892);
    EXPECT_LE(std::abs(c.lateral), 89784);
  }
  EXPECT_GE(scene->created[0].distance, 20 * ONE + 1300000);
  EXPECT_LE(scene->created[0].distance, 20 * ONE + 2300000);
}

TEST_F(Rules, ABountyHitScoresByTheSpeedAndGathersInThePopUp) {
  makeScene(6);
  field(20 * ONE, {});
  const int type = TrackObject::TYPE_OBSTACLE_FIRST;
  const int cost = engine->getObjectCost(type);
  ASSERT_GT(cost, 0);
  scene->playerCar->setSpeedF(F(3.5));
  const int half = scene->addBountyScore(type);
  EXPECT_EQ(half, MathExt::Fmul(ONE / 2, cost));
  EXPECT_EQ(scene->bountyPopupTimer, 1000);
  EXPECT_EQ(scene->bountyPopupAmount, half);
  scene->playerCar->setSpeedF(F(14.0));
  scene->bountyPopupTimer = 400;
  EXPECT_EQ(scene->addBountyScore(type), cost);  // capped at the full cost
  EXPECT_EQ(scene->bountyPopupTimer, 400);
  EXPECT_EQ(scene->bountyPopupAmount, half + cost);
  EXPECT_EQ(scene->bountyScore, half + cost);
  EXPECT_EQ(scene->bountyHits, 2);
}

}  // namespace
}  // namespace drivingtest
