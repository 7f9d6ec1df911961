// The drift mini-game: the flick at a corner, the zones, the needle's end
// rules and the pay, and the player's tyre sounds.
#include <vector>

#include "iphone/microedition/MathExt.h"
#include "race/style_fixture.h"

namespace styletest {
namespace {

using DriftTest = StyleTest;

// Sections of 5.0 each: straight, straight, left, right, right, straight,
// left, straight.
const std::vector<int> kRatings = {0, 0, -2, 3, 3, 0, -1, 0};

TEST_F(DriftTest, FlickIsExaminedAtMostEvery400MsAndOnlyNearACorner) {
  ratedTrack(kRatings);
  TrackObject* p = player(0.5, 5.0);  // 9.5 before the first corner
  scene->instantRoll = 30.0f;
  scene->updateDriftTriggering(16);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_EQ(scene->driftTriggerCooldown, 400);
  // At the corner, but the wait holds the flick back.
  place(p, 6.5, 0.0);  // 3.5 before it
  scene->updateDriftTriggering(200);
  EXPECT_EQ(scene->driftState, 0);
  scene->updateDriftTriggering(199);
  EXPECT_EQ(scene->driftState, 0);
  scene->updateDriftTriggering(1);
  EXPECT_EQ(scene->driftState, 1);
  EXPECT_FALSE(p->getFlags(T::FLAG_ACCELERATING));
  EXPECT_EQ(scene->speedbreakerRechargeDelay, -1);
  // A soft roll never counts.
  scene->cancelDriftMiniGame();
  scene->driftState = 0;
  scene->instantRoll = 23.0f;
  scene->driftTriggerCooldown = 0;
  scene->updateDriftTriggering(16);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_EQ(scene->driftTriggerCooldown, 0);
}

TEST_F(DriftTest, CornerAndZoneTable) {
  ratedTrack(kRatings);
  struct Case {
    double at;
    bool corner, zone;
  } cases[] = {
      {0.5, false, false},   // straight, the corner 9.5 ahead, straight behind
      {5.4, false, false},   // 4.6 before the corner
      {5.6, false, true},    // 4.4 before it: within the zone, not yet at the corner
      {6.5, true, true},     // 3.5 before it
      {10.5, true, true},    // in the left, just after the straight
      {12.5, true, true},    // in the left, the right 2.5 ahead
      {15.5, true, true},    // in the right, just after the left
      {20.5, true, false},   // a right after a right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene->driftAtCorner(F(c.at)), c.corner) << c.at;
    EXPECT_EQ(scene->driftZoneAt(F(c.at)), c.zone) << c.at;
  }
}

TEST_F(DriftTest, PayOnlyAfter1500MsAddsNitroUpToTheCapAndTheCue) {
  ratedTrack(kRatings);
  player(11.0, 5.0);
  scene->eventType = 0;
  struct Case {
    int time;
    int gauge;
    int points;
    int gaugeAfter;
    bool cue;
  } cases[] = {
      {1500, F(10.0), 0, F(10.0), false},
      {1501, F(10.0), 750, F(10.0) + MathExt::Fmul(F(750.0), MathExt::Fdiv(F(20.0), F(750.0))), true},
      {1501, F(40.0), 750, F(50.0), false},
      {1501, F(19.0), 20, F(19.0) + MathExt::Fmul(F(20.0), MathExt::Fdiv(F(20.0), F(750.0))), false},
  };
  for (const Case& c : cases) {
    scene->raceStylePoints = 0;
    scene->nitroReadyTimer = 0;
    scene->startDriftMiniGame();
    scene->driftTime = c.time;
    scene->driftScore = F(c.points == 0 ? 750 : c.points);
    scene->nitroGauge = c.gauge;
    scene->endDriftMiniGame();
    EXPECT_EQ(scene->raceStylePoints, c.points) << c.time << " " << c.gauge;
    EXPECT_EQ(scene->nitroGauge, c.gaugeAfter) << c.time << " " << c.gauge;
    EXPECT_EQ(scene->nitroReadyTimer, c.cue ? S::NITRO_READY_CUE : 0) << c.time << " " << c.gauge;
    EXPECT_EQ(scene->driftState, 0);
  }
  EXPECT_NEAR(cases[1].gaugeAfter, F(30.0), F(0.01));
}

TEST_F(DriftTest, NeedleHeldAtItsEndStopSpinsTheCarWithoutPay) {
  ratedTrack(kRatings);
  TrackObject* p = player(11.0, 6.0);  // in the left (rating -2)
  scene->eventType = 0;
  scene->tiltSteer = 0;
  scene->startDriftMiniGame();
  scene->driftTime = 3000;
  scene->driftScore = F(900.0);
  // Tilting back drives the needle positive, against the corner's side.
  scene->tiltSteer = -F(0.5);
  int frames = 0;
  while (scene->driftNeedle < ONE && frames < 200) {
    scene->updateDriftMiniGameNeedle(20);
    ++frames;
  }
  ASSERT_EQ(scene->driftNeedle, ONE);
  ASSERT_EQ(scene->driftState, 1);
  for (int held = 40; held <= 700; held += 20) scene->updateDriftMiniGameNeedle(20);
  EXPECT_EQ(scene->driftState, 1);
  EXPECT_EQ(scene->driftEndStopTime, 700);
  scene->updateDriftMiniGameNeedle(20);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_EQ(scene->driftNeedle, 0);
  EXPECT_EQ(p->getCollisionAnim(), 3);
  EXPECT_EQ(scene->raceStylePoints, 0);
}

TEST_F(DriftTest, SpeedOfExactly3_75KeepsADrift) {
  ratedTrack(kRatings);
  TrackObject* p = player(11.0, 0.0);
  scene->eventType = 0;
  p->setSpeedF(S::DRIFT_MIN_SPEED);
  scene->startDriftMiniGame();
  scene->driftTime = 2000;
  scene->updateDriftMiniGameNeedle(16);
  EXPECT_EQ(scene->driftState, 1);
  p->setSpeedF(S::DRIFT_MIN_SPEED - 1);
  scene->driftScore = F(400.0);
  scene->updateDriftMiniGameNeedle(16);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_EQ(scene->raceStylePoints, 400);  // ended after 1500 ms: paid
}

TEST_F(DriftTest, ScoreBoxWaitsForTheMessageOnScreen) {
  ratedTrack(kRatings);
  player(11.0, 6.0);
  scene->eventType = 0;
  scene->tiltSteer = 0;
  scene->startDriftMiniGame();
  // A slight counter-tilt keeps the needle off the corner's side.
  scene->tiltSteer = -F(0.05);
  scene->messageQueue[3].state = StatEntry::SHOWN;
  scene->currentMessage = 3;
  for (int t = 0; t < 1499; ++t) scene->updateDriftMiniGame(1);
  EXPECT_EQ(scene->driftState, 1);
  scene->updateDriftMiniGame(1);
  EXPECT_EQ(scene->driftState, 2);
  scene->startDriftMiniGameDisplaySlide();
  EXPECT_EQ(scene->driftState, 3);
  // Cancelled while sliding in: the box goes back, then the game is idle.
  scene->cancelDriftMiniGame();
  EXPECT_EQ(scene->driftState, 5);
  for (int i = 0; i < 200 && scene->driftState == 5; ++i) scene->updateDriftMiniGame(50);
  EXPECT_EQ(scene->driftState, 0);
  EXPECT_LT(scene->cornerForceFadeTimer, 1500);
}

TEST_F(DriftTest, ContactCancelsWithoutPayAndCostsTheCleanLap) {
  track();
  TrackObject* p = put(T::TYPE_PLAYER, 50.0, 0.0, 6.0);
  TrackObject* car = put(T::TYPE_CIVILIAN, 50.5, 0.1, 3.0);
  ASSERT_NE(car, nullptr);
  scene->eventType = 0;
  scene->startDriftMiniGame();
  scene->driftTime = 4000;
  scene->driftScore = F(1200.0);
  scene->lapFlags = 0;
  detect();
  EXPECT_FALSE(scene->isDrifting());
  EXPECT_EQ(scene->raceStylePoints, 0);
  EXPECT_EQ(scene->lapFlags & 0x1, 0x1);
  EXPECT_TRUE(p->getFlags(T::FLAG_ACCELERATING));
  EXPECT_EQ(scene->cornerForceFadeTimer, 1500);
}

TEST_F(DriftTest, TyreVolumesFollowTheirLevels) {
  track();
  TrackObject* p = player(10.0, 0.0);
  using M = MathExt;
  const int sf = p->getSpeedFactor();
  scene->driftState = 0;
  scene->updatePlayerCarSkidSoundEffects(100, true, true, false, false, true);
  const int spin = M::interpFilter(0, ONE / 2, 327, 100);
  const int asphalt = M::interpFilter(0, 0, 327, 100);
  const int sidewalk = M::interpFilter(0, ONE, 327, 100);
  EXPECT_EQ(scene->tyreSpinLevel, spin);
  EXPECT_EQ(scene->tyreSkidLevel, 0);
  EXPECT_EQ(scene->tyreSidewalkLevel, sidewalk);
  EXPECT_EQ(media->volumeOf(5, 42), M::Fmul(spin, 100));
  EXPECT_EQ(media->volumeOf(5, 41), 0);
  EXPECT_EQ(media->volumeOf(5, 40), M::Fmul(M::Fmul(sidewalk, 2 * sf), 100));
  EXPECT_EQ(media->volumeOf(5, 39), M::Fmul(M::Fmul(asphalt, sf), 75));
  // Not spinning: the skid marks; a running drift holds 0.6.
  scene->updatePlayerCarSkidSoundEffects(100, false, true, true, false, false);
  const int skid = M::interpFilter(0, 2 * 0x6666, 327, 100);
  EXPECT_EQ(scene->tyreSkidLevel, skid);
  EXPECT_EQ(scene->tyreSpinLevel, M::interpFilter(spin, 0, 163, 100));
  scene->driftState = 2;
  scene->updatePlayerCarSkidSoundEffects(100, false, false, false, false, false);
  EXPECT_EQ(scene->tyreSkidLevel, M::interpFilter(skid, 0x9999, 327, 100));
  EXPECT_EQ(media->volumeOf(5, 41), M::Fmul(scene->tyreSkidLevel, 100));
}

}  // namespace
}  // namespace styletest

namespace styletest {
namespace {

// The drift event's finish pays the running drift, then judges the drift
// row against the event's target.
TEST_F(DriftTest, DriftEventIsWonOrLostOnTheDriftPointsAtTheFinish) {
  ASSERT_TRUE(testsupport::pickEventOfType(engine, 8));
  const Event* event = engine->getCurrentEvent();
  ASSERT_GT(event->target, 0);
  ratedTrack(kRatings);
  for (int extra : {0, -1}) {
    for (int i = 0; i < scene->trackObjects.length; ++i)
      if (scene->trackObjects[i]->isInitialised()) scene->trackObjects[i]->destroy();
    TrackObject* p = player(11.0, 6.0);
    scene->eventType = 8;
    scene->raceLaps = 1;
    scene->raceOutcome = S::OUTCOME_RUNNING;
    scene->stylePointStats.init(8);
    scene->stylePointStats.entries[1].value = 100;
    scene->startDriftMiniGame();
    scene->driftTime = 2500;
    scene->driftScore = F(event->target - 100 + extra);
    p->setNumLapsCompleted(0);
    scene->trackObjectFinishedLap(p);
    EXPECT_FALSE(scene->isDrifting());
    EXPECT_EQ(scene->stylePointStats.entries[1].value, event->target + extra);
    EXPECT_EQ(scene->raceOutcome, extra == 0 ? S::OUTCOME_WON : S::OUTCOME_LOST) << extra;
  }
}

}  // namespace
}  // namespace styletest
