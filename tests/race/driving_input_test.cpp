// Touch gestures, the tilt filter and the player's steering, on a race
// scene whose player the test places itself.
#include "driving_fixture.h"

namespace drivingtest {
namespace {

class DrivingInput : public DrivingTest {
 protected:
  void SetUp() override {
    DrivingTest::SetUp();
    makeScene(0);
    player = place(0, TrackObject::TYPE_PLAYER, 10 * ONE);
    ASSERT_FALSE(engine->isFading());
  }
  // Finger `id` down at (200, 160) and dragged by (dx, dy).
  void swipe(int dx, int dy, int id = 1) {
    scene->pointerPressed(200, 160, id, 1);
    if (dx || dy) scene->pointerDragged(200 + dx, 160 + dy, id);
  }
  int played(int group, int sound) { return media->count(group, sound); }
  TrackObject* player = nullptr;
};

TEST_F(DrivingInput, SwipesStartTheNitroAndTheSpeedbreakerOnlyPastTheirThresholds) {
  const int sbSpeed = SceneGame::SPEEDBREAKER_MIN_SPEED;
  struct Case {
    int dx, dy;
    int gauge, speed;
    bool boost, speedbreaker;
  } cases[] = {
      {0, -20, F(50), 0, false, false},          // a swipe up of exactly 20 px
      {0, -21, F(50), 0, true, false},           // 21 px
      {0, -21, 20 << 16, 0, false, false},       // a gauge of exactly 20.0
      {5, -40, F(50), 0, true, false},           // mostly vertical
      {-60, -30, F(50), 0, false, false},        // more horizontal than vertical
      {60, 30, F(50), sbSpeed + 1, false, false},  // the same, downward
      {0, 21, F(50), sbSpeed, false, false},     // a speed of exactly 4.375
      {0, 21, F(50), sbSpeed + 1, false, true},  // just above it
      {0, 20, F(50), sbSpeed + 1, false, false},  // 20 px down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    player->setBoosting(false);
    player->setSpeedF(c.speed);
    scene->speedbreakerActive = false;
    scene->nitroGauge = c.gauge;
    media->clearPlayed();
    swipe(c.dx, c.dy);
    scene->updatePointerDriving(33);  // moved: state 3
    EXPECT_EQ(scene->touchState, 3);
    scene->updatePointerDriving(33);  // the gesture
    EXPECT_EQ(player->isBoosting(), c.boost);
    EXPECT_EQ(scene->speedbreakerActive, c.speedbreaker);
    EXPECT_EQ(played(2, SceneGame::SPEEDBREAKER_START_SOUND), c.speedbreaker ? 1 : 0);
    // A vertical swipe over 20 px lets go of the touches, whatever it
    // starts; anything else keeps them.
    const bool swiped = std::abs(c.dy) > std::abs(c.dx) && std::abs(c.dy) > 20;
    EXPECT_EQ(scene->touchState, swiped ? 0 : 3);
    scene->pointerReleased(200 + c.dx, 160 + c.dy, 1);
    EXPECT_EQ(scene->touchState, 0);
  }
}

TEST_F(DrivingInput, TheNitroWaitsForTheRaceAndAnIdleSpeedbreaker) {
  scene->nitroGauge = F(50);
  struct Case {
    int state;
    bool speedbreaker;
    int flags;
    bool boost;
  } cases[] = {{6, false, 0, true},
               {5, false, 0, false},
               {6, true, 0, false},
               {6, false, TrackObject::FLAG_CRASHING, false},
               {6, false, TrackObject::FLAG_CANNED_ANIM, false},
               {6, false, TrackObject::FLAG_RECENTERING, false}};
  for (const Case& c : cases) {
    player->setBoosting(false);
    player->unsetFlags(TrackObject::FLAG_CRASHING | TrackObject::FLAG_CANNED_ANIM | TrackObject::FLAG_RECENTERING);
    player->setFlags(c.flags);
    scene->raceState = c.state;
    scene->speedbreakerActive = c.speedbreaker;
    swipe(0, -40);
    scene->updatePointerDriving(33);
    scene->updatePointerDriving(33);
    EXPECT_EQ(player->isBoosting(), c.boost) << c.state << " " << c.speedbreaker << " " << c.flags;
  }
}

TEST_F(DrivingInput, AFingerHeldStillOver150MsBrakesAndLiftingItLetsGoAtOnce) {
  // 150 ms held: not yet.
  swipe(0, 0);
  scene->updatePointerDriving(150);
  scene->updatePointerDriving(0);
  EXPECT_EQ(scene->touchState, 1);
  EXPECT_FALSE(player->isBraking());
  // 151 ms: the next update brakes.
  scene->updatePointerDriving(1);
  EXPECT_FALSE(player->isBraking());
  scene->updatePointerDriving(0);
  EXPECT_EQ(scene->touchState, 2);
  EXPECT_TRUE(player->isBraking());
  // Braking counts into the lap and marks it.
  scene->updatePointerDriving(40);
  EXPECT_EQ(scene->brakingTime, 40);
  EXPECT_NE(scene->lapFlags & 0x4, 0);
  scene->pointerReleased(200, 160, 1);
  EXPECT_FALSE(player->isBraking());
  EXPECT_EQ(scene->touchState, 0);

  // A wobble of up to 10 px is still a hold; 11 px is a move.
  swipe(6, 4);
  scene->updatePointerDriving(151);
  scene->updatePointerDriving(0);
  EXPECT_TRUE(player->isBraking());
  scene->pointerReleased(206, 164, 1);
  swipe(6, 5);
  scene->updatePointerDriving(151);
  EXPECT_EQ(scene->touchState, 3);
  EXPECT_FALSE(player->isBraking());
}

TEST_F(DrivingInput, ATapEndsTheSpeedbreakerButADragDoesNot) {
  scene->speedbreakerActive = true;
  scene->speedbreakerRechargeDelay = 500;
  swipe(3, 0);  // a drag, however small
  scene->pointerReleased(203, 160, 1);
  EXPECT_TRUE(scene->speedbreakerActive);
  EXPECT_EQ(played(2, SceneGame::SPEEDBREAKER_END_SOUND), 0);

  swipe(0, 0);
  scene->pointerReleased(200, 160, 1);
  EXPECT_FALSE(scene->speedbreakerActive);
  EXPECT_EQ(scene->speedbreakerRechargeDelay, 0);
  EXPECT_EQ(played(2, SceneGame::SPEEDBREAKER_END_SOUND), 1);
}

TEST_F(DrivingInput, TwoFingersTrackTheirOwnTouchesAndAThirdIsIgnored) {
  scene->pointerPressed(100, 100, 1, 1);
  scene->pointerPressed(300, 100, 2, 1);
  EXPECT_EQ(scene->touchState, 4);
  scene->pointerPressed(200, 200, 3, 1);
  scene->pointerDragged(250, 260, 3);
  scene->pointerReleased(250, 260, 3);
  EXPECT_EQ(scene->touchState, 4);
  EXPECT_EQ(scene->touchA.pointerId, 1);
  EXPECT_EQ(scene->touchB.pointerId, 2);
  EXPECT_EQ(scene->touchA.dragX, 0);
  EXPECT_EQ(scene->touchB.dragX, 0);

  // Lifting the first finger leaves the second as the one touch.
  scene->pointerDragged(310, 130, 2);
  scene->pointerReleased(100, 100, 1);
  EXPECT_EQ(scene->touchState, 1);
  EXPECT_EQ(scene->touchA.pointerId, 2);
  EXPECT_EQ(scene->touchA.dragY, 30);
  EXPECT_EQ(scene->touchB.pointerId, -1);

  // Both fingers swiping down (21 px each) open the pause menu; one of them
  // horizontal does not.
  scene->pointerPressed(100, 100, 1, 1);
  scene->pointerDragged(100, 121, 1);
  scene->pointerDragged(340, 100, 2);
  scene->updatePointerDriving(33);
  EXPECT_EQ(scene->pauseMenuState, 0);
  scene->pointerDragged(310, 121, 2);
  scene->updatePointerDriving(33);
  EXPECT_EQ(scene->touchState, 0);
  EXPECT_EQ(scene->pauseMenuState, 1);
}

TEST_F(DrivingInput, TouchesOutsideTheDrivingStatesDoNotDrive) {
  for (int state : {4, 8, 11, 13}) {
    scene->raceState = state;
    swipe(0, 0);
    EXPECT_EQ(scene->touchState, 0) << state;
  }
  scene->raceState = 3;
  swipe(0, 0);
  EXPECT_EQ(scene->touchState, 1);
}

TEST_F(DrivingInput, TiltBecomesASteeringDemandFullAt30Degrees) {
  struct Case {
    float before, roll;  // the filtered tilt, then a roll reading
    float after;
    int bits, steer;
  } cases[] = {
      {45, 135, 45, 7, -ONE},        // 45 degrees steers as 30
      {30, 120, 30, 7, -ONE},
      {15, 105, 15, 7, -ONE / 2},
      {-45, 45, -45, 56, ONE},
      {-15, 75, -15, 56, ONE / 2},
      {0, 90, 0, 0, 0},              // level: no demand
      {170, 70, -122, 0, 0},         // unwrapped across +-180, then beyond 90
      {0, 200, 36, 7, -ONE},         // a reading past 90 counts as 90
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.roll));
    scene->tiltAngle = c.before;
    scene->applyRoll(true, c.roll);
    EXPECT_NEAR(scene->tiltAngle, c.after, 1e-3);
    EXPECT_EQ(scene->tiltSteerBits, c.bits);
    EXPECT_NEAR(scene->tiltSteer, c.steer, 1);
  }
  // Without a reading the tilt decays by 40 % a frame.
  scene->tiltAngle = 50;
  scene->applyRoll(false, 0);
  EXPECT_NEAR(scene->tiltAngle, 30, 1e-3);
}

TEST_F(DrivingInput, SteeringMovesByTheRateOfItsTiltAndWallsDampIt) {
  // One side tilted: the steering rate (2.0 per second, 4224 per 33 ms).
  scene->tiltSteerBits = 7;
  scene->tiltSteer = -ONE;
  scene->steeringAngle = 0;
  scene->updatePlayerCarSteering(33);
  EXPECT_EQ(scene->steeringAngle, -4224);
  EXPECT_EQ(scene->steeringYawTarget, -(-4224 >> 3));
  // No side (or both): the centring rate, 4.0 per second, toward 0.
  for (int bits : {0, 7 | 56}) {
    scene->tiltSteerBits = bits;
    scene->tiltSteer = 0;
    scene->steeringAngle = 20000;
    scene->updatePlayerCarSteering(33);
    EXPECT_EQ(scene->steeringAngle, 20000 - 8448) << bits;
  }
  // A braking car standing still keeps its angle.
  player->setBraking(true);
  player->setSpeedF(0);
  scene->tiltSteerBits = 7;
  scene->tiltSteer = -ONE;
  scene->steeringAngle = 1000;
  scene->updatePlayerCarSteering(33);
  EXPECT_EQ(scene->steeringAngle, 1000);
  player->setBraking(false);

  // Pushing into a wall scales the angle by 0.7 every frame.
  scene->steerRate = scene->steerCentreRate = 0;
  for (int side : {1, -1}) {
    player->setLateralPosF(side * TrackObject::WALL);
    int angle = side * F(0.5);
    scene->steeringAngle = angle;
    for (int frame = 0; frame < 3; ++frame) {
      scene->updatePlayerCarSteering(33);
      angle = MathExt::Fmul(angle, SceneGame::WALL_DAMPING);
      EXPECT_EQ(scene->steeringAngle, angle) << side << " " << frame;
    }
    // Steering away from the wall is not damped.
    scene->steeringAngle = -side * F(0.5);
    scene->updatePlayerCarSteering(33);
    EXPECT_EQ(scene->steeringAngle, -side * F(0.5));
    // Nor is a car one step short of it.
    player->setLateralPosF(side * (TrackObject::WALL - 1));
    scene->steeringAngle = side * F(0.5);
    scene->updatePlayerCarSteering(33);
    EXPECT_EQ(scene->steeringAngle, side * F(0.5));
  }
}

TEST_F(DrivingInput, TheTrackCurvatureIsEasedOver500Ms) {
  // The raw curvature at the player (the flat circle's 0) differs from the
  // last one: the ramp runs from the eased value to the new one, 1/500 of
  // the way per ms, and stops there.
  scene->lastRawCurvature = 5;
  scene->smoothedCurvature = F(2.0);
  scene->updatePlayerCarSteering(100);
  EXPECT_NEAR(scene->smoothedCurvature, F(2.0) - F(2.0) / 5, 2);
  scene->updatePlayerCarSteering(300);
  EXPECT_NEAR(scene->smoothedCurvature, F(2.0) - F(2.0) * 4 / 5, 2);
  scene->updatePlayerCarSteering(300);
  EXPECT_EQ(scene->smoothedCurvature, 0);
}

}  // namespace
}  // namespace drivingtest
