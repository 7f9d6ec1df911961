// The player car's motion: lateral speed from the steering, the off-road
// flag, the cornering pull, the drift yaw's rate and the chassis bounce.
#include "driving_fixture.h"
#include "iphone/microedition/m3g/Transform.h"

namespace drivingtest {
namespace {

class DrivingMotion : public DrivingTest {
 protected:
  void SetUp() override {
    DrivingTest::SetUp();
    makeScene(0);
    player = place(0, TrackObject::TYPE_PLAYER, 10 * ONE);
  }
  // Speed and speed factor 16.16 (the factor is speed x the car's 1 / top).
  void speed(int s, int perTop = ONE) {
    player->setSpeedF(s);
    player->speedFactor = perTop;
  }
  // The chassis' height (16.16 units): where it moves the origin.
  float chassisY() const {
    float v[4] = {0, 0, 0, 1};
    scene->chassisTransform->transform(v, 4);
    return v[1] * 65536.0f;
  }
  TrackObject* player = nullptr;
};

TEST_F(DrivingMotion, LateralSpeedIs27TimesTheSteeringShareASecond) {
  struct Case {
    int angle, speedFactor, force;
    bool speedbreaker, bump;
    double perSecond;
  } cases[] = {
      {ONE, ONE, 0, false, false, 2.7},           // full steering at top speed
      {ONE / 2, ONE, 0, false, false, 1.35},
      {-ONE, ONE, 0, false, false, -2.7},
      {ONE, ONE / 2, 0, false, false, 1.35},      // half the speed factor
      {ONE, ONE, 0, true, false, 10.8},           // four times under the speedbreaker
      {ONE, ONE, 0, false, true, 1.35},           // halved during a collision animation
      {0, ONE, F(0.5), false, false, 0.5},        // the lateral force adds on
      {ONE, ONE, F(-0.7), false, false, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.perSecond));
    speed(ONE, c.speedFactor);
    scene->steeringAngle = c.angle;
    scene->speedbreakerActive = c.speedbreaker;
    player->setFlag(TrackObject::FLAG_CANNED_ANIM, c.bump);
    player->setLateralForceF(c.force);
    scene->updatePlayerCarLateralPos(33);
    EXPECT_NEAR(player->getLateralSpeedF() / 65536.0, c.perSecond, 0.002);
  }
  // While the drift mini-game drives the car its lateral speed is its own.
  scene->driftState = 2;
  player->setLateralSpeedF(12345);
  scene->steeringAngle = ONE;
  scene->updatePlayerCarLateralPos(33);
  EXPECT_EQ(player->getLateralSpeedF(), 12345);
}

TEST_F(DrivingMotion, TheRoadEndsAt137) {
  speed(0);
  scene->steeringAngle = 0;
  struct Case {
    int lateral;
    bool off;
  } cases[] = {{SceneGame::OFF_ROAD_LATERAL, false},
               {SceneGame::OFF_ROAD_LATERAL + 1, true},
               {-SceneGame::OFF_ROAD_LATERAL, false},
               {-SceneGame::OFF_ROAD_LATERAL - 1, true},
               {0, false}};
  for (const Case& c : cases) {
    player->setLateralPosF(c.lateral);
    scene->updatePlayerCarLateralPos(33);
    EXPECT_EQ(player->getFlags(TrackObject::FLAG_OFF_ROAD), c.off) << c.lateral;
  }
}

TEST_F(DrivingMotion, TheCorneringPullComesBackOver1500MsAfterACancelledDrift) {
  speed(5 * ONE);
  scene->steeringAngle = 0;
  scene->smoothedCurvature = ONE;
  const int full = -MathExt::Fmul(5 * ONE, MathExt::Fmul(ONE, SceneGame::CORNER_PULL));
  struct Case {
    int timer;
    double share;
  } cases[] = {{3000, 0.0}, {1500, 0.0}, {1125, 0.25}, {750, 0.5}, {0, 1.0}, {-200, 1.0}};
  for (const Case& c : cases) {
    scene->cornerForceFadeTimer = c.timer;
    scene->updatePlayerCarLateralPos(33);
    EXPECT_NEAR(player->lateralCornerForce, full * c.share, 1.0) << c.timer;
  }
  EXPECT_LT(full, 0);
}

TEST_F(DrivingMotion, TheBodyTurnsFastFromStraightAndSlowOnceTurned) {
  scene->steeringYawTarget = 100000;
  struct Case {
    int yaw;
    bool speedbreaker;
    int after;
  } cases[] = {
      {0, false, 4000},      // drift yaw exactly 0: the fast rate
      {1, false, 1001},      // already turned: 100 per ms
      {1, true, 4001},       // the speedbreaker turns fast (toward 4 x the target)
      {99500, false, 100000},  // never past the target
  };
  for (const Case& c : cases) {
    scene->carDriftYaw = c.yaw;
    scene->speedbreakerActive = c.speedbreaker;
    scene->updatePlayerCarRotationAndPosition(10);
    EXPECT_EQ(scene->carDriftYaw, c.after) << c.yaw;
  }
}

TEST_F(DrivingMotion, TheChassisBouncesLessTowardTopSpeedAndTwiceOffTheRoad) {
  // At top speed on the road it does not move, whatever the phase.
  speed(ONE, ONE);
  for (int frame = 0; frame < 30; ++frame) {
    scene->updatePlayerCarRotationAndPosition(33);
    EXPECT_FLOAT_EQ(chassisY(), 0.0f) << frame;
  }
  EXPECT_NE(scene->bouncePhase, 0);

  // Standing still the phase holds (5 pi / 2, near the deepest point): the
  // same bounce, doubled off the road.
  speed(0);
  const int phase = 514719;
  scene->bouncePhase = phase;
  scene->updatePlayerCarRotationAndPosition(33);
  const float onRoad = chassisY();
  EXPECT_LT(onRoad, -200.0f);
  player->setFlags(TrackObject::FLAG_OFF_ROAD);
  scene->updatePlayerCarRotationAndPosition(33);
  EXPECT_NEAR(chassisY(), 2.0f * onRoad, 1.0f);
  // Half the top speed's share bounces half as much, and moves the phase.
  player->unsetFlags(TrackObject::FLAG_OFF_ROAD);
  scene->bouncePhase = phase;
  speed(ONE / 64, 32 * ONE);
  scene->updatePlayerCarRotationAndPosition(1);
  EXPECT_EQ(scene->bouncePhase, phase);  // (1 x 1/64) >> 16 is 0
  EXPECT_NEAR(chassisY(), onRoad / 2, 1.0f);
  // A crash leaves the chassis as it was.
  const float before = chassisY();
  player->setFlags(TrackObject::FLAG_CRASHING);
  speed(3 * ONE, ONE / 8);
  scene->updatePlayerCarRotationAndPosition(33);
  EXPECT_FLOAT_EQ(chassisY(), before);
  EXPECT_EQ(scene->bouncePhase, phase);
}

TEST_F(DrivingMotion, AHotCarGrindingAlongAnotherLosesHealth) {
  struct Case {
    int type;
    bool colliding, newly;
    bool damaged;
  } cases[] = {{5, true, false, true}, {5, true, true, false}, {5, false, false, false}, {0, true, false, false}};
  for (const Case& c : cases) {
    scene->eventType = c.type;
    player->health = TrackObject::FULL_HEALTH;
    player->damageFactor = ONE;
    player->unsetFlags(TrackObject::FLAG_COLLIDING | TrackObject::FLAG_JUST_COLLIDED);
    if (c.colliding) player->setFlags(TrackObject::FLAG_COLLIDING);
    if (c.newly) player->setFlags(TrackObject::FLAG_JUST_COLLIDED);
    scene->updatePlayerCar(33);
    EXPECT_EQ(player->getHealthPercentageF() < TrackObject::FULL_HEALTH, c.damaged) << c.type;
  }
}

}  // namespace
}  // namespace drivingtest
