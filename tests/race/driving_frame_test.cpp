// One race frame: the logic step, what runs while the start lights are on,
// results taking effect, the track objects' pass (visibility, nearest cars,
// traffic edges, pass sounds, lap checks), the finish countdown and the LAN
// extrapolation.
#include <algorithm>

#include "driving_fixture.h"
#include "iphone/common/engine/EventData.h"

namespace drivingtest {
namespace {

class DrivingFrame : public DrivingTest {
 protected:
  TrackObject* pool(int i) const { return scene->trackObjects[i]; }
  // The volumes of the pass sounds since the records were cleared (each
  // sound's last volume: one pass a frame).
  std::vector<int> passVolumes() {
    std::vector<int> v;
    for (auto& p : media->played)
      if (p.first == 2 && (p.second == 135 || p.second == 139)) v.push_back(media->volumeOf(2, p.second));
    return v;
  }
  std::vector<int> passIds() {
    std::vector<int> ids;
    for (auto& p : media->played)
      if (p.first == 2 && (p.second == 135 || p.second == 139)) ids.push_back(p.second);
    return ids;
  }
};

TEST_F(DrivingFrame, TheLogicRunsAtAQuarterOfTheFrameInSlowMotionButNeverBelow1Ms) {
  makeScene(0);
  struct Case {
    int dt;
    bool zoom, speedbreaker;
    int logic;
  } cases[] = {{33, false, false, 33}, {33, false, true, 8}, {33, true, false, 8}, {3, false, true, 1},
               {3, true, true, 1},     {4, false, true, 1},  {135, false, true, 33}, {1, true, false, 1}};
  for (const Case& c : cases) {
    scene->zoomFocusActive = c.zoom;
    scene->speedbreakerActive = c.speedbreaker;
    EXPECT_EQ(scene->logicDt(c.dt), c.logic) << c.dt << " " << c.zoom << " " << c.speedbreaker;
  }
}

TEST_F(DrivingFrame, WhileTheStartLightsRunNothingAfterThemMoves) {
  makeScene(0);
  field(20 * ONE, {10 * ONE});
  scene->raceState = 5;
  scene->playerCar->setSpeedF(3 * ONE);
  scene->startLightsAnim.startAnim(SceneGame::START_LIGHTS_CLIP, true, false);
  ASSERT_TRUE(scene->startLightsAnim.isAnimating());
  scene->sparkCooldown = 150;
  scene->finishCountdown = 2000;
  const int distance = scene->playerCar->getSplineDistance();
  scene->updateMain(33);
  EXPECT_EQ(scene->sparkCooldown, 150);
  EXPECT_EQ(scene->finishCountdown, 2000);
  EXPECT_EQ(scene->playerCar->getSplineDistance(), distance);
  EXPECT_EQ(scene->raceState, 5);
  // The gestures still run (twice a frame in states 5 and 6).
  scene->pointerPressed(100, 100, 1, 1);
  scene->updateMain(33);
  EXPECT_EQ(scene->touchA.heldTime, 33);
}

TEST_F(DrivingFrame, AResultEndsRacingAtTheNextFrameInTheRacingEvents) {
  for (int type : {0, 1, 2, 8, 3, 4}) {
    SCOPED_TRACE(type);
    makeScene(type);
    field(20 * ONE, {});
    scene->eventTimeLimit = 60000;
    scene->raceOutcome = SceneGame::OUTCOME_WON;
    scene->updateMain(33);
    const bool racing = type == 0 || type == 1 || type == 2 || type == 8;
    EXPECT_EQ(scene->raceState != SceneGame::MAIN_STATE, racing);
  }
  // The logic moved the cars with a quarter step under the speedbreaker.
  makeScene(0);
  field(20 * ONE, {});
  scene->playerCar->setSpeedF(4 * ONE);
  scene->speedbreakerActive = true;
  scene->sparkCooldown = 100;
  scene->updateMain(33);
  EXPECT_EQ(scene->sparkCooldown, 92);
}

TEST_F(DrivingFrame, TheFinishCountdownArmsOnTheGoalAndWinsAfter4Seconds) {
  makeScene(3);
  field(20 * ONE, {});
  scene->raceState = 5;  // no indicators, no busted or clock rules
  const int required = engine->getCurrentEvent()->countValue;
  scene->takedowns = static_cast<short>(required - 1);
  scene->updateTrackObjects(33);
  EXPECT_EQ(scene->finishCountdown, -1);
  scene->takedowns = static_cast<short>(required);
  scene->playerCar->setFlags(TrackObject::FLAG_CRASHING);
  scene->updateTrackObjects(33);
  EXPECT_EQ(scene->finishCountdown, -1);  // not while the player crashes
  scene->playerCar->unsetFlags(TrackObject::FLAG_CRASHING);
  scene->updateTrackObjects(33);
  EXPECT_EQ(scene->finishCountdown, SceneGame::FINISH_COUNTDOWN);

  // A chasedown arms it once the target is wrecked, but not during a zoom.
  makeScene(4);
  field(20 * ONE, {30 * ONE});
  scene->raceState = 5;
  scene->chaseTarget = pool(1);
  pool(1)->health = 0;
  scene->zoomFocusActive = true;
  scene->updateTrackObjects(33);
  EXPECT_EQ(scene->finishCountdown, -1);
  scene->zoomFocusActive = false;
  scene->updateTrackObjects(33);
  EXPECT_EQ(scene->finishCountdown, SceneGame::FINISH_COUNTDOWN);

  // The countdown runs on real time, even in slow motion, and wins at 0.
  scene->raceState = SceneGame::MAIN_STATE;
  scene->eventTimeLimit = 60000;
  scene->finishCountdown = 40;
  scene->speedbreakerActive = true;
  scene->updateMain(33);
  EXPECT_EQ(scene->finishCountdown, 7);
  EXPECT_EQ(scene->raceState, SceneGame::MAIN_STATE);
  scene->updateMain(33);
  EXPECT_EQ(scene->raceOutcome, SceneGame::OUTCOME_WON);
  EXPECT_NE(scene->raceState, SceneGame::MAIN_STATE);
}

TEST_F(DrivingFrame, APassCloseByAndFastPlaysTheWhooshAtAVolumeByTheGap) {
  EXPECT_EQ(SceneGame::passSoundVolume(0), 75);
  EXPECT_EQ(SceneGame::passSoundVolume(ONE / 2), 47);
  EXPECT_EQ(SceneGame::passSoundVolume(ONE), 20);

  makeScene(0);
  scene->raceState = 5;
  TrackObject* p = place(0, TrackObject::TYPE_PLAYER, 50 * ONE);
  TrackObject* car = place(1, TrackObject::TYPE_PARKED, 50 * ONE);
  struct Case {
    int gap, speed;
    std::vector<int> volumes;
  } cases[] = {
      {ONE / 2, 5 * ONE, {47}},
      {-ONE / 2, 5 * ONE, {47}},
      {0, 5 * ONE, {75}},
      {ONE, 5 * ONE, {20}},
      {ONE + 1, 5 * ONE, {}},  // just beyond 1.0
      {0, SceneGame::STYLEPOINTS_NEAR_MISS_TRIGGER_SPEED - 1, {}},  // too slow a pass
  };
  for (const Case& c : cases) {
    p->setSpeedF(c.speed);
    // The parked car just behind the player, last seen ahead of it.
    car->setLocation(p->getSplineDistance() - ONE / 32, c.gap);
    car->distanceFromPlayer = ONE / 16;
    media->clearPlayed();
    scene->updateTrackObjects(33);
    ASSERT_LT(car->getDistanceFromPlayerF(), 0);
    EXPECT_EQ(passVolumes(), c.volumes) << c.gap << " " << c.speed;
  }
  // No sign change, no sound.
  car->setLocation(p->getSplineDistance() - ONE / 32, 0);
  car->distanceFromPlayer = -ONE / 16;
  media->clearPlayed();
  scene->updateTrackObjects(33);
  EXPECT_TRUE(passVolumes().empty());

  // The sounds alternate 135, 139, 135 ... from the first pass of the race.
  makeScene(0);
  scene->raceState = 5;
  p = place(0, TrackObject::TYPE_PLAYER, 50 * ONE);
  car = place(1, TrackObject::TYPE_PARKED, 50 * ONE);
  media->clearPlayed();
  for (int pass = 0; pass < 3; ++pass) {
    p->setSpeedF(5 * ONE);
    car->setLocation(p->getSplineDistance() - ONE / 32, ONE / 2);
    car->distanceFromPlayer = ONE / 16;
    scene->updateTrackObjects(33);
  }
  EXPECT_EQ(passIds(), (std::vector<int>{135, 139, 135}));
  EXPECT_EQ(scene->lastWhooshSound, 135);
}

TEST_F(DrivingFrame, TheObjectsPassShowsNearCarsPicksTheNearestAndMarksTheTrafficEdges) {
  makeScene(0);
  scene->raceState = 5;
  field(50 * ONE, {53 * ONE, 58 * ONE, 48 * ONE, 40 * ONE});
  TrackObject* nearVisible = place(5, TrackObject::TYPE_PARKED, 50 * ONE + F(34.9), ONE);
  TrackObject* farHidden = place(6, TrackObject::TYPE_PARKED, 50 * ONE + F(35.1), ONE);
  TrackObject* aheadEdge = place(7, TrackObject::TYPE_CIVILIAN, 50 * ONE + F(18.0), ONE / 2);
  scene->updateTrackObjects(33);
  EXPECT_TRUE(nearVisible->isVisible());
  EXPECT_FALSE(farHidden->isVisible());
  EXPECT_EQ(scene->nearestRacerAhead, pool(1));
  EXPECT_EQ(scene->nearestRacerBehind, pool(3));
  EXPECT_EQ(scene->nearestTargetAhead, nullptr);
  EXPECT_TRUE(aheadEdge->isInitialised());
  EXPECT_TRUE(scene->trafficNearAheadEdge);
  EXPECT_FALSE(scene->trafficNearBehindEdge);

  // A civilian 6.5 behind sits on the behind edge (7.0 +- 2.0).
  aheadEdge->destroy();
  place(7, TrackObject::TYPE_CIVILIAN, 50 * ONE - F(6.5), ONE / 2);
  scene->updateTrackObjects(33);
  EXPECT_FALSE(scene->trafficNearAheadEdge);
  EXPECT_TRUE(scene->trafficNearBehindEdge);
}

TEST_F(DrivingFrame, AnObjectThatFreesItselfGetsNoLapCheck) {
  // Off a lapped track every frame's lap check marks the car as over the
  // line: a civilian far ahead frees itself in its update and stays unmarked.
  makeScene(1, false);
  scene->raceState = 5;
  TrackObject* p = place(0, TrackObject::TYPE_PLAYER, 20 * ONE);
  TrackObject* culled = place(1, TrackObject::TYPE_CIVILIAN, 60 * ONE, ONE / 2);
  TrackObject* parked = place(2, TrackObject::TYPE_PARKED, 60 * ONE, ONE);
  culled->distanceFromPlayer = 40 * ONE;
  scene->updateTrackObjects(33);
  EXPECT_FALSE(culled->isInitialised());
  EXPECT_FALSE(culled->getFlags(TrackObject::FLAG_CROSSED_LINE));
  EXPECT_TRUE(parked->getFlags(TrackObject::FLAG_CROSSED_LINE));
  EXPECT_TRUE(p->getFlags(TrackObject::FLAG_CROSSED_LINE));
}

TEST_F(DrivingFrame, TheCollisionListsSwapAndTheNextOneIsClearedToItsFirstFreeRow) {
  makeScene(0);
  field(20 * ONE, {});
  for (int r = 0; r < 20; ++r) scene->collisionPairsB[r][0] = scene->collisionPairsB[r][1] = -1;
  for (int r = 0; r < 3; ++r) {
    scene->collisionPairsB[r][0] = 10 + r;
    scene->collisionPairsB[r][1] = 20 + r;
  }
  scene->collisionPairsB[4][0] = 7;  // beyond the first free row: left alone
  scene->collisionPairsB[4][1] = 8;
  midp::array<midp::array<int>> before = scene->collisionPairsB;
  scene->updateCarMovement(33);
  // The old previous list is this frame's list now, cleared.
  EXPECT_EQ(scene->collisionPairsA.data, before.data);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(scene->collisionPairsA[r][0], -1) << r;
  EXPECT_EQ(scene->collisionPairsA[4][0], 7);
  EXPECT_EQ(scene->collisionPairsA[4][1], 8);
}

TEST_F(DrivingFrame, ALanSampleIsExtrapolatedToNow) {
  using Sample = SceneGame::LanSample;
  using Pose = SceneGame::LanPose;
  const int L = 100 * ONE;
  Pose pose;
  Sample s;
  // The same timestamp twice: skipped.
  s.t0 = s.t1 = 1000;
  EXPECT_FALSE(SceneGame::extrapolateLanCar(s, 1100, L, 0, &pose));
  s.t0 = 1100;
  s.t1 = 1000;
  EXPECT_FALSE(SceneGame::extrapolateLanCar(s, 1100, L, 0, &pose));

  // 50 ms after a sample that came 100 ms after the one before: half a
  // step on; the distance moves by speed x 50 ms.
  s.t0 = 1000;
  s.t1 = 1100;
  s.position = 10 * ONE;
  s.speed = 2 * ONE;
  s.lateral0 = F(0.2);
  s.lateral1 = F(0.4);
  s.rotation0 = 1000;
  s.rotation1 = 3000;
  ASSERT_TRUE(SceneGame::extrapolateLanCar(s, 1150, L, F(0.1), &pose));
  EXPECT_EQ(pose.distance, 10 * ONE + 6553);
  const int target = F(0.4) + static_cast<int>(0.5 * (F(0.4) - F(0.2)));
  EXPECT_EQ(pose.lateral, static_cast<int>(0.5 * target + 0.5 * F(0.1)));
  EXPECT_EQ(pose.yaw, 4000);

  // Past the track's end the distance wraps; below its start it keeps its sign.
  s.position = L - ONE / 10;
  s.speed = 10 * ONE;
  ASSERT_TRUE(SceneGame::extrapolateLanCar(s, 1200, L, 0, &pose));
  EXPECT_EQ(pose.distance, ONE - ONE / 10);
  s.position = -(L + ONE);
  s.speed = 0;
  ASSERT_TRUE(SceneGame::extrapolateLanCar(s, 1200, L, 0, &pose));
  EXPECT_EQ(pose.distance, -ONE);

  // A peer's wild numbers saturate instead of overflowing.
  s.t0 = 0;
  s.t1 = 1;
  s.lateral0 = -2000000000;
  s.lateral1 = 2000000000;
  s.rotation0 = 2000000000;
  s.rotation1 = -2000000000;
  s.speed = 2000000000;
  ASSERT_TRUE(SceneGame::extrapolateLanCar(s, 1000000000, L, 0, &pose));
  EXPECT_GT(pose.lateral, 0);
  EXPECT_LT(pose.yaw, 0);
  EXPECT_LT(std::abs(pose.distance), L);
}

}  // namespace
}  // namespace drivingtest
