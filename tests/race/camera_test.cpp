// The chase camera: its turn towards the track heading, its offsets from
// the field of view, the zoom-focus shot, the collision shake, the roll and
// the sound listener.
#include <cstdlib>

#include "iphone/microedition/m3g/Transform.h"
#include "race/camera_fixture.h"

namespace cameratest {

namespace {

class ChaseCamera : public RaceSceneTest {
 protected:
  void SetUp() override {
    launch();
    player = placePlayer();
    moveCar(player, 10.0, 0.0, 20.0);
    chaseOnly();
  }
  // The eye and target relative to the player's car.
  double eyeRel(int k) const { return D(scene->cameraEye[k] - player->worldPos[k]); }
  TrackObject* player = nullptr;
};

double wrapDegrees(double d) {
  while (d > 180.0) d -= 360.0;
  while (d <= -180.0) d += 360.0;
  return d;
}

}  // namespace

TEST_F(ChaseCamera, TurnsTheShortWayRoundThroughTheHalfTurn) {
  scene->cameraYaw = degrees(170);
  scene->trackYaw = degrees(-170);
  double travelled = 0, previous = 170;
  for (int i = 0; i < 120; ++i) {
    scene->updateCamera(33);
    const double now = D(scene->cameraYaw) * 180.0 / 3.14159265358979323846;
    const double step = wrapDegrees(now - previous);
    // Every step turns positive, through 180, never back through 0.
    EXPECT_GE(step, 0.0) << "frame " << i;
    travelled += step;
    previous = now;
  }
  // Each step is a share of what is left: it closes in from below.
  EXPECT_NEAR(scene->cameraYaw, degrees(-170), 16);
  EXPECT_NEAR(travelled, 20.0, 0.01);
}

TEST_F(ChaseCamera, AStepThatWouldPassTheHeadingEndsOnIt) {
  // From -10 and from +10 degrees, with a long frame whose step overshoots.
  for (double from : {-10.0, 10.0}) {
    scene->cameraYaw = degrees(from);
    scene->trackYaw = degrees(0.5);
    scene->updateCamera(500);
    EXPECT_EQ(scene->cameraYaw, degrees(0.5)) << from;
  }
  // A short frame moves only part of the way: 0.7 x |diff| x 5.09 x dt / 1024.
  scene->cameraYaw = 0;
  scene->trackYaw = degrees(10);
  scene->updateCamera(33);
  EXPECT_NEAR(D(scene->cameraYaw) * 180.0 / 3.14159265358979323846, 10.0 * 0.7 * 5.093 * 33.0 / 1024.0, 0.02);
}

TEST_F(ChaseCamera, SitsFurtherBackTheNarrowerTheFilteredView) {
  struct Case {
    float fov;
    double behind;
  };
  for (const Case& c : {Case{75.0f, 0.72}, Case{115.0f, 0.64}, Case{65.0f, 0.74}}) {
    chaseOnly(c.fov);
    scene->updateCamera(33);
    EXPECT_NEAR(eyeRel(0), 0.0, 1e-4) << c.fov;
    EXPECT_NEAR(eyeRel(1), 0.32, 1e-4) << c.fov;
    EXPECT_NEAR(eyeRel(2), -c.behind, 2e-4) << c.fov;
    // The look-at point is 1.0 ahead of the car.
    EXPECT_NEAR(D(scene->cameraTarget[2] - player->worldPos[2]), 1.0, 1e-4);
  }
  // Turned a quarter, the camera sits behind along -x.
  chaseOnly();
  scene->cameraYaw = scene->trackYaw = degrees(90);
  scene->updateCamera(33);
  EXPECT_NEAR(eyeRel(0), -0.72, 2e-4);
  EXPECT_NEAR(eyeRel(2), 0.0, 2e-4);
}

TEST_F(ChaseCamera, TheZoomFocusShotLooksAtThePoliceCarOnItsTimetable) {
  TrackObject* cop = scene->trackObjects[39];
  ASSERT_TRUE(cop->init(TrackObject::TYPE_PLAIN));
  moveCar(cop, 30.0, 0.0, 40.0);
  cop->health = 100;
  scene->zoomFocusTarget = cop;
  scene->zoomFocusActive = true;
  scene->zoomFocusState = 0;
  scene->zoomFocusHold = 800;
  scene->zoomFocusTimer = 200;
  // 20 ms frames: every phase boundary falls on a frame.
  const int dt = 20;
  int t = 0;
  auto lookingAtCop = [&] {
    return std::abs(D(scene->cameraTarget[0]) - 30.0) < 1e-3 && std::abs(D(scene->cameraTarget[2]) - 40.0) < 1e-3 &&
           std::abs(D(scene->cameraTarget[1]) - 0.15) < 1e-3;
  };
  while (scene->zoomFocusActive && t < 5000) {
    scene->updateCamera(dt);
    t += dt;
    const float wanted = scene->fovFilter->target;
    if (t < 200 + 500 + 800)
      EXPECT_FLOAT_EQ(wanted, 12.0f) << t;
    else
      EXPECT_FLOAT_EQ(wanted, 75.0f) << t;
    const bool looking = lookingAtCop();
    // Phase 3 starts from the full look (w = 1) on its first frame.
    if (t >= 200 + 500 && t <= 200 + 500 + 800)
      EXPECT_TRUE(looking) << t;
    else
      EXPECT_FALSE(looking) << t;
  }
  // Then it turns back over 800 ms and switches itself off.
  EXPECT_GE(t, 200 + 500 + 800 + 800);
  EXPECT_LE(t, 200 + 500 + 800 + 800 + 2 * dt);
  EXPECT_EQ(scene->zoomFocusTarget, nullptr);
  EXPECT_NEAR(D(scene->cameraTarget[2] - player->worldPos[2]), 1.0, 1e-4);
}

TEST_F(ChaseCamera, AWreckedZoomTargetGivesTheViewBackWhileTheLookAtFollowsThePhases) {
  TrackObject* cop = scene->trackObjects[39];
  ASSERT_TRUE(cop->init(TrackObject::TYPE_PLAIN));
  moveCar(cop, 30.0, 0.0, 40.0);
  cop->health = 0;
  scene->zoomFocusTarget = cop;
  scene->zoomFocusActive = true;
  scene->zoomFocusState = 2;
  scene->zoomFocusTimer = 800;
  scene->updateCamera(20);
  EXPECT_FLOAT_EQ(scene->fovFilter->target, 75.0f);
  EXPECT_NEAR(D(scene->cameraTarget[0]), 30.0, 1e-3);
}

TEST_F(ChaseCamera, TheShakeStaysWithinItsFadingAmplitudeAndEndsAtZero) {
  const int strength = F(0.2);
  scene->shakeStrength = strength;
  scene->shakeTime = ONE;  // 1,024 ms
  bool moved = false;
  int frames = 0;
  while (scene->shakeTime > 0 && frames < 100) {
    scene->updateCamera(33);
    ++frames;
    const int bound = MathExt::Fmul(MathExt::smoothstepF(0, ONE / 2, scene->shakeTime), strength);
    for (int o : scene->shakeOffset) {
      EXPECT_LE(std::abs(o), bound) << frames;
      moved |= o != 0;
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(scene->shakeTime, 0);
  for (int o : scene->shakeOffset) EXPECT_EQ(o, 0);
  // 1,024 ms at 33 ms a frame.
  EXPECT_EQ(frames, 32);
}

TEST_F(ChaseCamera, TheListenerMovesWithTheUnshakenEyeAndStandsStillAtDtZero) {
  scene->updateCamera(33);
  moveCar(player, 11.0, 0.0, 20.0);
  scene->shakeStrength = F(0.5);
  scene->shakeTime = ONE;
  scene->updateCamera(33);
  // 1.0 in 33 ms, times 2.5: about 75.76 units per second, shake or not.
  EXPECT_NEAR(scene->listenerVelocity[0], 2.5f * 1000.0f / 33.0f, 0.01f);
  EXPECT_NEAR(scene->listenerVelocity[1], 0.0f, 1e-4f);
  EXPECT_NEAR(scene->listenerVelocity[2], 0.0f, 1e-4f);
  moveCar(player, 12.0, 0.0, 20.0);
  scene->updateCamera(0);
  for (float v : scene->listenerVelocity) EXPECT_EQ(v, 0.0f);
}

TEST_F(ChaseCamera, TheTiltRollsThePictureOnlyWhileRacingAndFadesInOverAboutOneAndAHalfSeconds) {
  scene->tiltAngle = 20.0f;
  // The picture's roll: the camera transform against its unrolled copy.
  auto rollOf = [&] {
    // The unrolled copy's inverse times the camera is the roll about z.
    m3g::Transform rolled(scene->hemisphereTransform);
    float b[16];
    rolled.invert();
    rolled.postMultiply(scene->cameraTransform);
    rolled.get(b);
    return std::atan2(b[4], b[0]) * 180.0 / 3.14159265358979323846;
  };
  scene->raceState = 5;
  for (int i = 0; i < 5; ++i) scene->updateCamera(33);
  EXPECT_EQ(scene->cameraRollBlend, 0);
  EXPECT_NEAR(rollOf(), 90.0, 1e-2);

  scene->raceState = SceneGame::MAIN_STATE;
  int frames = 0;
  while (scene->cameraRollBlend < ONE && frames < 100) {
    scene->updateCamera(33);
    ++frames;
    if (scene->cameraRollBlend < ONE) {
      EXPECT_NEAR(rollOf(), 90.0 + 20.0 * D(scene->cameraRollBlend), 1e-2);
    }
  }
  // 45 per ms: 1456 ms, the 45th frame of 33 ms.
  EXPECT_EQ(frames, 45);
  EXPECT_NEAR(rollOf(), 110.0, 1e-2);
  scene->raceState = 8;
  scene->updateCamera(33);
  EXPECT_EQ(scene->cameraRollBlend, 0);
  EXPECT_NEAR(rollOf(), 90.0, 1e-2);
}

TEST_F(ChaseCamera, TheViewWidensWithSpeedNarrowsForTheSpeedbreakerAndTheSkyFollowsTheEye) {
  scene->raceState = SceneGame::MAIN_STATE;
  const int top = player->getTopGearMaxSpeed();
  ASSERT_GT(top, 0);
  player->setSpeedF(top / 2);
  scene->updateCamera(33);
  EXPECT_NEAR(scene->fovFilter->target, 95.0f, 0.01f);
  scene->speedbreakerActive = true;
  scene->updateCamera(33);
  EXPECT_NEAR(scene->fovFilter->target, 0.7f * 95.0f, 0.01f);
  scene->speedbreakerActive = false;
  // Outside racing the speed does not count.
  scene->raceState = 3;
  scene->updateCamera(33);
  EXPECT_NEAR(scene->fovFilter->target, 75.0f, 0.01f);
  if (scene->skyDome) {
    int t[3];
    scene->skyDome->getTranslationx(t);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t[k], scene->cameraEye[k]);
  }
}

}  // namespace cameratest
