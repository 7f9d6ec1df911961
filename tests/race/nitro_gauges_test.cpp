// The nitro gauge, the speedbreaker's gauge and the slipstream's states.
#include <cstdint>

#include "race/style_fixture.h"

namespace styletest {
namespace {

using NitroTest = StyleTest;

// Multiplying by 64 and shifting right by 16 divides by 1024, so 1000 ms give 1000/1024 of the
// constant. The product is taken in 64 bits because rate times dt times 64 could overflow an int,
// and the fraction is cut only once, at the end.
int refill(int dt) { return static_cast<int>((int64_t{S::NITRO_REFILL} * dt * 64) >> 16); }
int drain(int dt) { return static_cast<int>((int64_t{S::NITRO_DRAIN} * dt * 64) >> 16); }

TEST_F(NitroTest, GaugeRefillsDrainsAndEndsTheBoostWhenEmpty) {
  track();
  TrackObject* p = player();
  scene->eventType = 0;
  scene->nitroGauge = F(10.0);
  scene->updateBoost(1000);
  EXPECT_EQ(scene->nitroGauge, F(10.0) + refill(1000));

  // The first boosting frame starts the sounds and drains nothing.
  p->setBoosting(true);
  // Read after the refill above, so the checks below measure draining alone.
  const int before = scene->nitroGauge;
  scene->updateBoost(100);
  EXPECT_EQ(scene->nitroGauge, before);
  EXPECT_TRUE(scene->boostStarted);
  EXPECT_EQ(media->count(3, 36), 1);
  EXPECT_EQ(media->count(3, 38), 1);
  scene->updateBoost(100);
  EXPECT_EQ(scene->nitroGauge, before - drain(100));
  EXPECT_TRUE(p->isBoosting());

  // Emptied with boost time left: off in the same frame.
  scene->nitroGauge = drain(100) - 1;
  // The gauge holds one unit less than this frame drains, so without a clamp it would end at -1.
  scene->updateBoost(100);
  EXPECT_EQ(scene->nitroGauge, 0);
  EXPECT_FALSE(p->isBoosting());
  // Time left on the boost shows that the empty gauge ended it, not the timer.
  EXPECT_GT(p->getBoostTimeRemaining(), 0);
  // The next frame closes the boost: end sound, no shake, then refills.
  scene->shakeOffset[0] = 5;
  // The shake offset was set to 5 beforehand, so the 0 below can only come from this update.
  scene->updateBoost(100);
  EXPECT_FALSE(scene->boostStarted);
  EXPECT_EQ(media->count(3, 37), 1);
  EXPECT_GE(media->stops(3, 38), 1);
  EXPECT_EQ(scene->shakeOffset[0], 0);
  EXPECT_EQ(scene->nitroGauge, refill(100));
}

TEST_F(NitroTest, ReadyCueStartsOnlyWhenTheRefillCrossesTwenty) {
  track();
  player();
  struct Case {
    int from;
    int cue;
  } cases[] = {{F(19.9), S::NITRO_READY_CUE}, {0x13FFFF, S::NITRO_READY_CUE}, {F(20.0), 0}, {F(12.0), 0}};
  for (const Case& c : cases) {
    scene->nitroGauge = c.from;
    // Cleared for each case, or a cue started by the case before would still be seen.
    scene->nitroReadyTimer = 0;
    scene->updateBoost(400);
    EXPECT_EQ(scene->nitroReadyTimer, c.cue) << c.from;
  }
  scene->updateBoost(1000);
  EXPECT_EQ(scene->nitroReadyTimer, 0);
}

TEST_F(NitroTest, CapIsFiftyWithoutUpgradeOutsideHotCarAndTutorial) {
  track();
  player();
  // The cap of fifty holds for level 0 only, so the test stops here if the car has an upgrade.
  ASSERT_EQ(engine->getCarNowRacingNitroLevel(), 0);
  for (int type : {0, 1, 5, 8, 9}) {
    scene->eventType = type;
    scene->nitroGauge = F(49.0);
    // 100 s of refilling from 49.0 is long enough to reach 100.0, so types 0, 1 and 8 stop at 50.0
    // because of the cap and not for lack of time.
    for (int i = 0; i < 1000; ++i) scene->updateBoost(100);
    EXPECT_EQ(scene->nitroGauge, type == 5 || type == 9 ? F(100.0) : F(50.0)) << type;
  }
}

TEST_F(NitroTest, BoostEndInTheNitroLessonSetsItsTrigger) {
  track();
  TrackObject* p = player();
  scene->eventType = 9;
  scene->tutorialState = 10;
  scene->nitroGauge = F(50.0);
  p->setBoosting(true);
  scene->updateBoost(16);
  // The first update only starts the boost. This one runs it, and the trigger bit must stay clear
  // until an update finds the boost switched off.
  scene->updateBoost(16);
  EXPECT_EQ(scene->tutorialTriggers & 0x10, 0);
  p->setBoosting(false);
  scene->updateBoost(16);
  EXPECT_EQ(scene->tutorialTriggers & 0x10, 0x10);
}

TEST_F(NitroTest, SpeedbreakerDrainsInRealTimeThenWaitsBeforeRecharging) {
  track();
  player();
  scene->speedbreakerActive = true;
  scene->speedbreakerGauge = S::SPEEDBREAKER_GAUGE_MAX;
  // The logic runs at a quarter, the gauge at the real dt.
  EXPECT_EQ(scene->logicDt(100), 25);
  scene->updateSpeedbreaker(100);
  EXPECT_EQ(scene->speedbreakerGauge, S::SPEEDBREAKER_GAUGE_MAX - 1835 * 100);
  // The update above counts as the first, so 36 frames of 100 ms make the 3.6 s. The limit of 1000
  // keeps a gauge that never empties from hanging the test.
  int frames = 1;
  while (scene->speedbreakerActive && frames < 1000) {
    scene->updateSpeedbreaker(100);
    ++frames;
  }
  EXPECT_EQ(frames, 36);  // 3.6 s of real time
  EXPECT_EQ(scene->speedbreakerGauge, 0);
  EXPECT_EQ(media->count(2, S::SPEEDBREAKER_END_SOUND), 1);
  EXPECT_EQ(scene->speedbreakerRechargeDelay, 0);
  // Nine steps of 111 ms make 999 ms, one short of the wait. The next millisecond ends it and sets
  // the delay to -1, but the gauge gains nothing until the update after that.
  for (int i = 0; i < 9; ++i) scene->updateSpeedbreaker(111);
  EXPECT_EQ(scene->speedbreakerGauge, 0);
  EXPECT_EQ(scene->speedbreakerRechargeDelay, 999);
  scene->updateSpeedbreaker(1);
  EXPECT_EQ(scene->speedbreakerRechargeDelay, -1);
  EXPECT_EQ(scene->speedbreakerGauge, 0);
  scene->updateSpeedbreaker(100);
  EXPECT_EQ(scene->speedbreakerGauge, 327 * 100);
  // 300 updates would add 300 * 32700 = 9810000, more than the 36 * 183500 = 6606000 that the
  // drain could have taken at most, so the gauge must stop at its maximum.
  for (int i = 0; i < 300; ++i) scene->updateSpeedbreaker(100);
  EXPECT_EQ(scene->speedbreakerGauge, S::SPEEDBREAKER_GAUGE_MAX);
}

TEST_F(NitroTest, SlipstreamBreaksOutOfRange) {
  track();
  struct Case {
    const char* what;
    double ahead, lateral, speed;
    bool breaks;
  } cases[] = {
      {"close behind the target", 2.0, 0.2, 5.0, false}, {"beyond 4.0", 4.1, 0.0, 5.0, true},
      {"target behind", -0.5, 0.0, 5.0, true},           {"0.4 apart", 1.0, 0.41, 5.0, true},
      {"below 2.5", 1.0, 0.0, 2.4, true},               {"at 2.5", 1.0, 0.0, 2.5, false},
  };
  for (const Case& c : cases) {
    // Objects of the case before are removed first, so that only this case's player and target are
    // on the track.
    for (int i = 0; i < scene->trackObjects.length; ++i)
      if (scene->trackObjects[i]->isInitialised()) scene->trackObjects[i]->destroy();
    TrackObject* p = player(100.0, c.speed);
    TrackObject* target = put(T::TYPE_RACER, 100.0 + c.ahead, c.lateral, 5.0);
    ASSERT_NE(target, nullptr);
    scene->startSlipstreaming(target);
    // Starting succeeds even for the targets out of range. The range is checked by the update,
    // which is what this test is about.
    ASSERT_EQ(scene->slipstreamState, 1);
    scene->updateSlipstreaming(16);
    EXPECT_EQ(scene->slipstreamState, c.breaks ? 0 : 1) << c.what;
    EXPECT_EQ(scene->slipstreamTarget, c.breaks ? nullptr : target) << c.what;
    scene->stopSlipstreaming();
    (void)p;
  }
}

TEST_F(NitroTest, SlipstreamBoostAwardsOnceAndEnds) {
  track();
  player(100.0, 5.0);
  TrackObject* target = put(T::TYPE_RACER, 102.0, 0.0, 5.0);
  scene->eventType = 0;
  scene->startSlipstreaming(target);
  EXPECT_EQ(media->count(2, S::SLIPSTREAM_SOUND), 1);
  // 34 updates make 3400 ms, one step short of the 3500 ms that turn slipstreaming into a boost.
  // The volume of 97 fits 3400 * 100 / 3500 without its fraction.
  for (int t = 0; t < 3500 - 100; t += 100) scene->updateSlipstreaming(100);
  EXPECT_EQ(scene->slipstreamState, 1);
  EXPECT_EQ(media->volumeOf(2, S::SLIPSTREAM_SOUND), 97);
  scene->updateSlipstreaming(100);
  EXPECT_EQ(scene->slipstreamState, 2);
  EXPECT_TRUE(scene->isSlipstreamBoosting());
  EXPECT_EQ(scene->raceStylePoints, 300);
  EXPECT_EQ(messages(), std::vector<int>{363});
  // The boost holds out of range and ends after 3000 ms.
  target->setLocation(F(150.0), 0);
  // 29 updates leave the boost at 2900 ms and the thirtieth ends it. The points still read 300
  // afterwards, so neither the boost nor its end awards them again.
  for (int t = 0; t < 2900; t += 100) scene->updateSlipstreaming(100);
  EXPECT_EQ(scene->slipstreamState, 2);
  scene->updateSlipstreaming(100);
  EXPECT_EQ(scene->slipstreamState, 0);
  EXPECT_EQ(scene->raceStylePoints, 300);
  EXPECT_EQ(scene->slipstreamElapsed, 0);
}

TEST_F(NitroTest, SlipstreamTargetLeavingThePoolEndsIt) {
  track();
  player(100.0, 5.0);
  TrackObject* target = put(T::TYPE_RACER, 102.0, 0.0, 5.0);
  scene->startSlipstreaming(target);
  // The target was 2.0 ahead, a distance that holds the slipstream, so it ends because the object
  // is gone. The scene must also drop its pointer, as the object belongs to the pool.
  target->destroy();
  scene->updateSlipstreaming(16);
  EXPECT_EQ(scene->slipstreamState, 0);
  EXPECT_EQ(scene->slipstreamTarget, nullptr);
}

TEST_F(NitroTest, SwipeUpBoostsOnlyAboveTwentyAndEndsADrift) {
  track();
  TrackObject* p = player();
  scene->raceState = S::MAIN_STATE;
  // The two gauges differ by one unit, which shows that the comparison is strict: exactly 20.0
  // neither boosts nor ends the drift.
  for (int gauge : {F(20.0), F(20.0) + 1}) {
    p->setBoosting(false);
    scene->nitroGauge = gauge;
    scene->startDriftMiniGame();
    scene->touchState = 3;
    // A fresh record, so that nothing of the previous pass's swipe carries over.
    scene->touchA = S::TouchRecord();
    scene->touchA.pointerId = 0;
    scene->touchA.dragY = -30;
    scene->updatePointerDriving(16);
    EXPECT_EQ(p->isBoosting(), gauge > F(20.0)) << gauge;
    EXPECT_EQ(scene->isDrifting(), gauge == F(20.0)) << gauge;
    // The pass at exactly 20.0 leaves the drift running, so it is ended here before the next one
    // starts.
    scene->cancelDriftMiniGame();
  }
}


}  // namespace
}  // namespace styletest
