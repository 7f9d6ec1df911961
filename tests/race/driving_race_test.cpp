// Whole races on the generated bundle, driven like a player: tilt from a
// controller that steers to the centre line, a swipe up for the nitro, a
// held finger to brake; each event type won or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"
#include "support/RaceHarness.h"

namespace {

constexpr int ONE = 1 << 16;

// One reading of the device rolled by `degrees` from level (positive: the
// tilt that steers toward negative lateral positions), handed straight to
// the runtime's accelerometer: the harness runs no main-loop timers.
void tiltBy(double degrees) {
  const double r = degrees * M_PI / 180.0;
  if (midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer())
    a->addReading(-std::cos(r), std::sin(r), 0.0);
}

struct Script {
  int type = 0;
  int laps = 1;
  int opponents = 1;      // the event's first n opponents (-1: all of them)
  int difficulty = 0;     // 16.16 skill of the opponents (-1: the event's)
  bool career = false;
  int brakeFrom = -1, brakeFrames = 0;  // frames of racing with a finger held
  int nitroAt = 60;       // racing frame of a swipe up (-1: none)
  // At racing frame 10, and again whenever the player starts a lap, every
  // car moves on by one distance so that the leader stands this far before
  // the line (0: the whole lap is driven). The gaps between them stay.
  int skipTo = 0;
  int limit = 12000;      // frames
  bool openTrack = false;  // an event of the type on a point-to-point track
};

// Makes the first event of `type` on a point-to-point track the current one.
bool pickOpenEvent(AppEngine* e, int type) {
  for (int sector = 0; sector < e->getNumSectorsInCareer() + 3; ++sector)
    for (int k = 0; k < e->getEventCount(sector); ++k) {
      const Event* ev = e->getEvent(sector, k);
      if (ev && ev->type == type && (e->getTrackFlags(ev->track) & 2)) {
        e->setCurrentRaceSectorIndex(sector);
        e->setCurrentRaceEventIndex(k);
        return true;
      }
    }
  return false;
}

class DrivingRace : public ::testing::Test {
 protected:
  // Runs the first event of the script's type to the post-race pages or the
  // retry question (or `limit` frames). Fails the test when no race starts.
  void run(const Script& s) {
    ASSERT_TRUE(h.launch([&](AppEngine* e) {
      ASSERT_TRUE(s.openTrack ? pickOpenEvent(e, s.type) : testsupport::pickEventOfType(e, s.type)) << s.type;
      e->setNextRaceNumLaps(s.laps);
      Event* ev = e->getCurrentEvent();
      if (s.opponents >= 0 && ev->opponentCars.length > s.opponents) {
        midp::array<int> cars(s.opponents);
        for (int i = 0; i < s.opponents; ++i) cars[i] = ev->opponentCars[i];
        ev->opponentCars = cars;
      }
      if (s.difficulty >= 0) ev->opponentSpreadStart = ev->opponentSpreadEnd = s.difficulty;
      if (s.career) e->career.raceMode = 2;
      // A car to race, as the menu leaves it (a fresh career owns none).
      if (e->rmsGetActiveCarIndex() < 0) e->rmsSetActiveCarIndex(0);
      e->setCarNowRacingParameters();
      // The event's track, as the menu loads it.
      e->loadTrack(ev->track);
    }));
    tiltBy(0.0);
    int racing = 0;
    bool swiping = false;
    h.controller = [&](testsupport::RaceHarness& r) {
      SceneGame* g = r.race();
      // Racing frames are not drawn (the loading screen steps its loads
      // as it is drawn).
      r.paint = !g || g->raceState != SceneGame::MAIN_STATE;
      // The post-race pages are closed with the forward key.
      r.passPages();
      if (!g || !g->playerCar) return;
      if (g->raceState != SceneGame::MAIN_STATE) {
        if (fingerDown) r.game.touchUp(0);
        fingerDown = false;
        return;
      }
      ++racing;
      // Steer to the centre line: full tilt at half a lane off it.
      const double lateral = g->playerCar->getLateralPosF() / 65536.0;
      tiltBy(std::max(-30.0, std::min(30.0, lateral * 60.0)));
      if (racing == s.brakeFrom) {
        r.game.touchDown(0, 240, 200);
        fingerDown = true;
      } else if (fingerDown && !swiping && racing == s.brakeFrom + s.brakeFrames) {
        r.game.touchUp(0);
        fingerDown = false;
      }
      if (racing == s.nitroAt && !fingerDown) {
        r.game.touchDown(0, 240, 240);
        fingerDown = swiping = true;
      } else if (swiping && racing == s.nitroAt + 1) {
        r.game.touchMove(0, 240, 180);
      } else if (swiping && racing == s.nitroAt + 2) {
        r.game.touchUp(0);
        fingerDown = swiping = false;
      }
      if (s.skipTo > 0 && (racing == 120 || g->playerCar->getNumLapsCompleted() > lapsSeen)) skipPending = true;
      if (skipPending && skip(g, s.skipTo)) skipPending = false;
      lapsSeen = std::max(lapsSeen, g->playerCar->getNumLapsCompleted());
      if (g->playerCar->isBoosting()) boosted = true;
      if (g->raceState == SceneGame::MAIN_STATE) {
        if (outcome == SceneGame::OUTCOME_RUNNING) finalPos = g->playerCar->getRacePos();
        outcome = g->raceOutcome;
        laps = g->playerCar->getNumLapsCompleted();
        openTrack = (g->trackFlags & 2) != 0;
        target = e()->getCurrentEvent()->target;
        if (racers >= 0 && g->racerCount < racers) {
          knockOutLaps.push_back(laps);
          racersLeft.push_back(g->racerCount);
        }
        racers = g->racerCount;
        if (g->trackObjects[1]->isInitialised()) rivalLead = g->trackObjects[1]->distanceToPlayer() / 65536.0;
      }
    };
    for (int i = 0; i < s.limit; ++i) {
      SceneGame* g = h.race();
      if (!g) break;
      // The post-race pages (11) wait for their keys, a lost race (12) for
      // the answer to its retry question: the race itself is over.
      if (g->raceState == 11 || g->raceState == 12 || g->raceState == 13) {
        menuState = g->menuStateOnLeave();
        break;
      }
      if (g->raceState != SceneGame::MAIN_STATE && g->raceOutcome != SceneGame::OUTCOME_RUNNING && g->playerCar) {
        outcome = g->raceOutcome;
        laps = g->playerCar->getNumLapsCompleted();
        duration = g->getRaceDuration();
        cumulative = g->playerCar->getCumulativeLapTimes();
        bestLap = g->bestLapTime;
        finished = g->playerCar->hasFinishedRace();
        bountyScore = g->bountyScore;
        health = g->playerCar->getHealthPercentageF();
      }
      h.frame();
    }
  }
  // Every racer still racing moved on by the distance that puts the leader
  // `before` the line, the order and gaps kept; only once all of them are
  // in the player's lap (none still short of the line). True when done or
  // no longer needed.
  static bool skip(SceneGame* g, int before) {
    const int L = g->spline->getMaxDistance();
    const int laps = g->playerCar->getNumLapsCompleted();
    int lead = 0;
    for (int i = 0; i < g->trackObjects.length; ++i) {
      TrackObject* o = g->trackObjects[i];
      if (!o->isInitialised() || !o->isRacer() || o->hasFinishedRace()) continue;
      if (o->getNumLapsCompleted() != laps) return false;
      lead = std::max(lead, o->getSplineDistance());
    }
    const int by = L - before * ONE - lead;
    if (by <= 0) return true;
    for (int i = 0; i < g->trackObjects.length; ++i) {
      TrackObject* o = g->trackObjects[i];
      if (o->isInitialised() && o->isRacer() && !o->hasFinishedRace()) o->setSplineDistance(o->getSplineDistance() + by);
    }
    return true;
  }
  // The states after the first racing frame, each once.
  std::vector<int> statesFromRacing() const {
    std::vector<int> all = h.states(), out;
    auto it = std::find(all.begin(), all.end(), SceneGame::MAIN_STATE);
    for (; it != all.end(); ++it)
      if (*it >= 0) out.push_back(*it);
    return out;
  }

  AppEngine* e() const { return h.game.engine(); }
  testsupport::RaceHarness h;
  bool fingerDown = false, boosted = false, finished = false;
  int lapsSeen = 0;
  bool skipPending = false;
  bool openTrack = false;
  int target = 0;
  double rivalLead = 0;         // units: the player's lead over pool object 1
  // The player's completed laps at each knock-out, and the racers then left.
  std::vector<int> knockOutLaps, racersLeft;
  int racers = -1;
  int outcome = SceneGame::OUTCOME_RUNNING, finalPos = -1, laps = -9, duration = -1, cumulative = -1;
  int bestLap = -1, menuState = -1, bountyScore = -1, health = -1;
};

TEST_F(DrivingRace, TheFirstRaceIsWonAndHandsTheQuickRaceBack) {
  Script s;
  run(s);
  EXPECT_TRUE(boosted);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_EQ(finalPos, 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(laps, 1);
  EXPECT_EQ(duration, cumulative);
  EXPECT_GT(bestLap, 0);
  EXPECT_EQ(duration, bestLap);  // one lap: the race is that lap
  EXPECT_EQ(statesFromRacing(), (std::vector<int>{6, 8, 11}));
  EXPECT_EQ(menuState, 13);  // what the pages hand back to the menu
}

TEST_F(DrivingRace, ACircuitIsLostWithTheBrakeHeld) {
  Script s;
  s.skipTo = 300;
  s.nitroAt = -1;
  s.brakeFrom = 60;
  s.brakeFrames = 1500;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_TRUE(finished);
  EXPECT_EQ(finalPos, 1);
}

TEST_F(DrivingRace, ASprintOnTheOpenTrackIsWon) {
  Script s;
  s.type = 1;
  s.openTrack = true;
  s.skipTo = 300;
  run(s);
  EXPECT_TRUE(openTrack);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_TRUE(finished);
  EXPECT_EQ(finalPos, 0);
}

TEST_F(DrivingRace, ASprintIsLostWithTheBrakeHeld) {
  Script s;
  s.type = 1;
  s.openTrack = true;
  s.skipTo = 300;
  s.nitroAt = -1;
  s.brakeFrom = 60;
  s.brakeFrames = 1500;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_TRUE(finished);
  EXPECT_EQ(finalPos, 1);
}

TEST_F(DrivingRace, AKnockOutIsWonOverThreeLapsWithOneCarOutALap) {
  Script s;
  s.type = 2;
  s.laps = 3;
  s.opponents = 3;
  s.skipTo = 150;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_TRUE(finished);
  EXPECT_EQ(laps, 3);
  // One car out in each lap: of 4 racers, 3 are left, then 2, then the player.
  EXPECT_EQ(knockOutLaps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(racersLeft, (std::vector<int>{3, 2, 1}));
}

TEST_F(DrivingRace, AKnockOutIsLostByThePlayerBeingLast) {
  Script s;
  s.type = 2;
  s.laps = 3;
  s.opponents = 3;
  s.skipTo = 150;
  s.nitroAt = -1;
  s.brakeFrom = 60;
  s.brakeFrames = 3000;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_FALSE(finished);
  EXPECT_EQ(laps, 0);
}

TEST_F(DrivingRace, AHighwayBattleIsWonMoreThan50YardsAhead) {
  Script s;
  s.type = 7;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_GT(rivalLead, 50.0 / 1.0936 - 1);
}

TEST_F(DrivingRace, AHighwayBattleIsLostMoreThan50YardsBehind) {
  Script s;
  s.type = 7;
  s.nitroAt = -1;
  s.brakeFrom = 60;
  s.brakeFrames = 3000;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_LT(rivalLead, -(50.0 / 1.0936 - 1));
}

TEST_F(DrivingRace, AHotCarFinishingWithHealthWins) {
  Script s;
  s.type = 5;
  s.skipTo = 200;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_WON);
  EXPECT_TRUE(finished);
  EXPECT_GT(health, 0);
}

TEST_F(DrivingRace, ABountyFinishingBelowItsTargetLoses) {
  Script s;
  s.type = 6;
  s.skipTo = 200;
  run(s);
  EXPECT_EQ(outcome, SceneGame::OUTCOME_LOST);
  EXPECT_TRUE(finished);
  EXPECT_LT(bountyScore, target);
}

}  // namespace
