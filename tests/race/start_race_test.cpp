// The race start: what every start and restart puts back, the event's own
// start (nitro, chasedown, time limit), the car's rev bands, and every demo
// event raced from its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field_fixture.h"
#include "iphone/microedition/MathExt.h"

using fieldtest::FieldRace;
using fieldtest::opponents;

namespace {

// One in 16.16 fixed point.
constexpr int ONE = 0x10000;

// Selects the car and gives it the nitro level. setCarNowRacingParameters comes last so that it
// works from both new values.
void withNitro(AppEngine* e, int car, int level) {
  e->career.activeCar = static_cast<signed char>(car);
  e->upgradeTypes[tunershop::TYPE_PERFORMANCE].groups[tunershop::GROUP_NITRO].levels[car] =
      static_cast<signed char>(level);
  e->setCarNowRacingParameters();
}

// Objects the track's placements made (obstacles and placed cars).
int placedObjects(SceneGame* s) {
  // A reference id of 0 or more marks an object that came from a placement, which keeps other
  // objects out of the count.
  return static_cast<int>(fieldtest::objects(s, [](TrackObject* o) { return o->getObjectRefId() >= 0; }).size());
}

}  // namespace

TEST(StartRace, TheNitroGaugeStartsFullForHotCarsTheTutorialAndAnyUpgrade) {
  struct Case {
    int type, level, gauge;
  } cases[] = {{0, 0, 3276800}, {0, 2, 6553600}, {5, 0, 6553600}, {9, 0, 6553600}, {1, 1, 6553600}};
  // The gauge is in 16.16: 6553600 is 100.0, a full gauge, and 3276800 is 50.0. Types 5 and 9
  // start full even at level 0, the other types tried here only with an upgrade.
  for (const Case& c : cases) {
    FieldRace r(c.type, [&](AppEngine* e) { withNitro(e, 0, c.level); });
    ASSERT_TRUE(r.start());
    EXPECT_EQ(r.s->nitroGauge, c.gauge) << "type " << c.type << " level " << c.level;
    EXPECT_EQ(r.s->raceState, 3);
    EXPECT_EQ(r.s->revNeedle, 0);
    EXPECT_EQ(r.s->raceOutcome, SceneGame::OUTCOME_RUNNING);
  }
}

TEST(StartRace, ARestartPutsEveryPerRaceValueBack) {
  FieldRace r(0);
  ASSERT_TRUE(r.start());
  SceneGame* s = r.s;
  // Counted before anything is changed, as the number each restart has to reach again, with no
  // object lost or placed twice.
  const int placed = placedObjects(s);
  ASSERT_GT(placed, 0) << "the circuit's start has placed objects";
  for (int restart = 0; restart < 2; ++restart) {
    // What a race leaves behind.
    s->nitroGauge = 0;
    s->bestLapTime = 41000;
    s->tutorialState = 3;
    s->copsAlive = 2;
    s->bountyScore = 900;
    s->finishCountdown = 1200;
    s->steeringAngle = ONE / 3;
    s->eventTimeLimit = 77;
    // On in the first pass and off in the second, so the end sound must be counted once and then
    // not at all.
    s->speedbreakerActive = restart == 0;
    s->wrecked = true;
    s->cameraAnchorDistance = 5 * ONE;
    s->policeGroupsBusy = 5;
    s->hudPersistentRequests = 4;
    s->playerCar->setBoosting(true);
    // The count runs on over both passes, so only the difference across the restart is checked.
    const int endSounds = r.h.media->count(2, SceneGame::SPEEDBREAKER_END_SOUND);
    s->stateTransition(1);

    EXPECT_EQ(s->raceState, 3);
    EXPECT_EQ(s->nitroGauge, 3276800);
    EXPECT_EQ(s->bestLapTime, -1);
    EXPECT_EQ(s->tutorialState, 0);
    EXPECT_EQ(s->copsAlive, 0);
    // The value put back here is 1, not 0 as for the other cop counters.
    EXPECT_EQ(s->copDied, 1);
    EXPECT_EQ(s->bountyScore, 0);
    // -1 means that no finish countdown is running; 0 would not say the same.
    EXPECT_EQ(s->finishCountdown, -1);
    EXPECT_EQ(s->steeringAngle, 0);
    EXPECT_EQ(s->eventTimeLimit, 77) << "only cop takeouts and chasedowns have a time limit";
    EXPECT_FALSE(s->speedbreakerActive);
    EXPECT_FALSE(s->wrecked);
    EXPECT_EQ(s->cameraAnchorDistance, -1);
    EXPECT_EQ(s->policeGroupsBusy, 0);
    EXPECT_EQ(s->hudPersistentRequests, 0);
    EXPECT_FALSE(s->playerCar->isBoosting());
    EXPECT_EQ(s->chaseTarget, nullptr);
    EXPECT_EQ(s->messagesPending, 0);
    EXPECT_EQ(r.h.media->count(2, SceneGame::SPEEDBREAKER_END_SOUND) - endSounds, restart == 0 ? 1 : 0)
        << "the speedbreaker's end sound plays once, only when it was on";
    EXPECT_EQ(placedObjects(s), placed) << "the placed objects are back";
    EXPECT_EQ(opponents(s).size(), static_cast<size_t>(r.event()->opponentCars.length));
    for (TrackObject* o : opponents(s)) EXPECT_EQ(o->getCarModel()->isActive(), true);
  }
}

TEST(StartRace, AChasedownsRacersStartAt875AndTheLastIsTheTarget) {
  // Gives the event two opponents before the race is built, so that there is one ordinary racer
  // and one target to tell apart.
  FieldRace r(4, [](AppEngine* e) {
    Event* ev = e->getCurrentEvent();
    ev->opponentCars = midp::array<int>(2);
    ev->opponentCars[0] = 3;
    ev->opponentCars[1] = 4;
    ev->opponentSpoiler = midp::array<int>(2);
    ev->opponentSpoiler[0] = ev->opponentSpoiler[1] = -1;
  });
  ASSERT_TRUE(r.start());
  const std::vector<TrackObject*> field = opponents(r.s);
  ASSERT_EQ(field.size(), 2u);
  // The field's first update (after the start speed) holds each racer at
  // its first gear's top until the gearbox has changed up, and its AI sets
  // the target speed.
  for (TrackObject* o : field) EXPECT_EQ(o->getSpeedF(), std::min(SceneGame::CHASE_START_SPEED, o->getGearMaxSpeed(0)));
  EXPECT_EQ(r.s->chaseTarget, field.back());
  // The event holds its limit in seconds, the scene counts it down in milliseconds.
  EXPECT_EQ(r.s->eventTimeLimit, r.event()->timeLimit * 1000);
  // The target is hidden; the same update shows it again while it stands
  // within 35.0 of the player.
  r.s->chaseTarget->setVisible(true);
  // Called again with no update after it, so the values it sets can be read before the gearbox,
  // the AI or the visibility check changes them.
  r.s->startChase();
  EXPECT_FALSE(field.back()->isVisible());
  EXPECT_TRUE(field.front()->isVisible());
  for (TrackObject* o : field) {
    EXPECT_EQ(o->getSpeedF(), SceneGame::CHASE_START_SPEED);
    EXPECT_EQ(o->targetSpeed, SceneGame::CHASE_START_SPEED);
  }
}

TEST(StartRace, EachGearsRevBandStartsTwoGearsBelow) {
  // Car 2 has five gears; its fourth gear's top speed is made its second's.
  FieldRace r(0, [](AppEngine* e) {
    e->career.activeCar = 2;
    midp::array<int>& top = e->carTable.gearMaxSpeed[2];
    // Gear index 3 has its lower end at top[1], so giving it the same top speed leaves it a band
    // of width zero.
    top[3] = top[1];
    e->setCarNowRacingParameters();
  });
  ASSERT_TRUE(r.start());
  SceneGame* s = r.s;
  ASSERT_EQ(r.e->getCarNumGears(2), 5);
  const midp::array<int>& top = r.e->carTable.gearMaxSpeed[2];
  // From index 2 on, a gear's band starts at the top speed of the gear two below; the first two
  // start at 0.
  const std::vector<int> lower = {0, 0, top[0], top[1], top[2]};
  ASSERT_EQ(s->gearLowerSpeeds.length, 5);
  ASSERT_EQ(s->gearRevFactors.length, 5);
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(s->gearLowerSpeeds[g], lower[static_cast<size_t>(g)]) << "gear " << g;
    const int band = top[g] - lower[static_cast<size_t>(g)];
    // The factor is one over the band's width, so that speed above the lower end times the factor
    // runs from 0 to 1. A band of 8.0 gives 0.125, or 8192 in 16.16. A band of zero gives 0 in
    // place of a division by zero.
    EXPECT_EQ(s->gearRevFactors[g], band == 0 ? 0 : MathExt::Fdiv(ONE, band)) << "gear " << g;
  }
  EXPECT_EQ(s->gearRevFactors[3], 0) << "a gear with no band moves no needle";
  EXPECT_EQ(s->steerRate, r.e->getCarNowRacingParamSteeringInc());
  EXPECT_EQ(s->steerMax, r.e->getCarNowRacingParamSteeringMax());
  EXPECT_EQ(s->steerCentreRate, r.e->getCarNowRacingParamSteeringRecentreInc());
}

// The demo's six sectors, a case each so that they race side by side.
constexpr int DEMO_SECTORS = 6;

class EverySector : public ::testing::TestWithParam<int> {};

// Races each event of one sector from a fresh launch until state 6 and checks its field of
// opponents. The very first event is then restarted again and again to show that cars and models
// go back to their pools.
TEST_P(EverySector, EachEventRacesFromItsStartAndRestartsLeaveThePoolsLevel) {
  const int sector = GetParam();
  int events = 0;
  {
    // Needed only to count the sector's events; the inner scope ends this game before the loop
    // launches the next one.
    testsupport::RaceHarness probe;
    ASSERT_TRUE(probe.launch());
    AppEngine* engine = probe.game.engine();
    // Ties the constant to the game's data: if the number of sectors changes, this fails instead
    // of leaving a sector unraced.
    ASSERT_EQ(engine->getNumSectorsInCareer() + 3, DEMO_SECTORS);
    events = engine->getEventCount(sector);
  }
  // With no events the loop below would pass without checking anything.
  ASSERT_GT(events, 0);

  for (int k = 0; k < events; ++k) {
    testsupport::RaceHarness h;
    h.controller = [](testsupport::RaceHarness& self) {
      if (self.race() && self.race()->raceState == 4) self.game.engine()->clearWindow(true);
    };
    ASSERT_TRUE(h.launch([&](AppEngine* e) {
      e->setCurrentRaceSectorIndex(sector);
      e->setCurrentRaceEventIndex(k);
      // The track comes last because getCurrentEvent depends on the sector and event chosen just
      // before.
      e->loadTrack(e->getCurrentEvent()->track);
    }));
    const Event* event = h.game.engine()->getCurrentEvent();
    const int type = event->type;
    ASSERT_TRUE(h.runUntil(6, 600)) << "sector " << sector << " event " << k << " type " << type;
    SceneGame* s = h.race();
    ASSERT_TRUE(s->playerCar) << "sector " << sector << " event " << k;
    // Type 9 is expected to have no field, whatever its event lists, and its opponents are not
    // compared.
    const size_t field = type == 9 ? 0u : static_cast<size_t>(event->opponentCars.length);
    if (type != 9) {
      EXPECT_EQ(opponents(s).size(), field) << "sector " << sector << " event " << k;
    }

    // The first event of the career is also restarted ten times.
    if (sector != 0 || k != 0) continue;
    for (int restart = 0; restart < 10; ++restart) {
      s->stateTransition(1);
      for (int f = 0; f < 5; ++f) h.frame();
      EXPECT_EQ(opponents(s).size(), field) << "restart " << restart;
      int active = 0;
      // Counts the racer models in use. One not given back at a restart would push the count above
      // the field's size, even with the right number of opponents on the track.
      for (CarModel* m : fieldtest::models(s->racerCarModels)) active += m->isActive() ? 1 : 0;
      EXPECT_EQ(active, static_cast<int>(field)) << "restart " << restart;
      EXPECT_TRUE(s->playerCarModel->isActive());
    }
  }
}

// The end of Range is exclusive, so this makes sectors 0 to 5.
INSTANTIATE_TEST_SUITE_P(StartRace, EverySector, ::testing::Range(0, DEMO_SECTORS));
