// Driving input: pointer events dispatched by race state, the two driving
// touches and their gestures, the tilt filter and the player's steering.
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"

namespace {

// Turns touches and tilt into braking, boosting, the speedbreaker and a steering angle. Pointer
// events mainly record where up to two touches began and how far they moved; updatePointerDriving
// then reads the records with the frame's time and decides on a gesture. touchState links the two:
// 0 is no touch, 1 one finger undecided, 2 braking, 3 moved, 4 two fingers. Tilt goes its own way:
// applyRoll leaves a signed amount and side bits, and updatePlayerCarSteering eases the angle
// towards them.
constexpr int kPressed = 0;
constexpr int kDragged = 1;
constexpr int kReleased = 2;
constexpr int kEffectsGroup = 2;

// Moves `value` toward `target` by at most `step` (step >= 0).
int approach(int value, int target, int step) {
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

bool vertical(const SceneGame::TouchRecord& t) { return std::abs(t.dragY) > std::abs(t.dragX); }

}  // namespace

// ---- Pointer callbacks ----

void SceneGame::pointerPressed(int x, int y, int pointerId, int tapCount) {
  processPointer(kPressed, x, y, pointerId, tapCount);
}

void SceneGame::pointerDragged(int x, int y, int pointerId) { processPointer(kDragged, x, y, pointerId, 0); }

void SceneGame::pointerReleased(int x, int y, int pointerId) { processPointer(kReleased, x, y, pointerId, 0); }

// A fade is tested first, then the pause menu, then the race state. The first two also drop the
// driving touches, which ends any braking they began.
void SceneGame::processPointer(int type, int x, int y, int pointerId, int) {
  if (engine->isFading()) {
    releaseDrivingTouches();
    return;
  }
  if (pauseMenuState != 0) {
    if ((pauseMenuState == 1 || pauseMenuState == 4) && type == kPressed) engine->iconMenuPressed(x, y, pointerId);
    if ((pauseMenuState == 1 || pauseMenuState == 4) && type == kDragged) engine->iconMenuDragged(x, y, pointerId);
    if (pauseMenuState == 5 && type != kReleased) processPointerVolumes(type, x, y, pointerId);
    if (type == kReleased) processPointerReleasedMenu(x, y, pointerId);
    releaseDrivingTouches();
    return;
  }
  switch (raceState) {
    case 3:
    case 5:
    case 6:
      processPointerDriving(type, x, y, pointerId);
      break;
    case 4:
    case 7:
      // cutscenePageAdvance is set by the first accepted release, so another one cannot skip a
      // page while it stays set.
      if (type == kReleased && !cutscenePageAdvance && engine->getSoftKeyCommandIDAt(x, y) == 2) {
        cutscenePageAdvance = 1;
        engine->nextPage();
      }
      break;
    case 12:
      engine->windowPointerReleased(x, y);
      break;
    case 11:
      processPointerPostRace(type, x, y);
      break;
    case 2:
    case 14:
    case 15:
    case 16:
      processPointerPages(type, x, y);
      break;
    default:
      break;
  }
}

// touchB is taken only while touchA is held. If the first finger lifts, the second moves into
// touchA with its start and held time, so a lone finger is found there. A third finger is ignored.
void SceneGame::processPointerDriving(int type, int x, int y, int pointerId) {
  const auto fresh = [&](TouchRecord& t) {
    t = TouchRecord();
    t.pointerId = pointerId;
    t.startX = x;
    t.startY = y;
  };
  // Must run before touchState is overwritten, because state 2 is how it knows that a touch
  // applied the brake.
  const auto releaseBrake = [&] {
    if (touchState == 2 && playerCar) playerCar->setBraking(false);
  };
  if (type == kPressed) {
    if (touchA.pointerId == -1 || touchA.pointerId == pointerId) {
      fresh(touchA);
      releaseBrake();
      touchState = 1;
    } else if (touchB.pointerId == -1) {
      fresh(touchB);
      releaseBrake();
      touchState = 4;
    }
    return;
  }
  if (type == kDragged) {
    TouchRecord* t = touchA.pointerId == pointerId ? &touchA : touchB.pointerId == pointerId ? &touchB : nullptr;
    if (t) {
      t->dragX = x - t->startX;
      t->dragY = y - t->startY;
      touchDragged = true;
    }
    return;
  }
  // -1 marks a free record, so a release carrying it would match an unused touch.
  if (type != kReleased || pointerId == -1) return;
  bool releaseB = touchB.pointerId == pointerId;
  if (touchA.pointerId == pointerId) {
    if (touchB.pointerId == -1) {
      releaseDrivingTouches();
      // A touch without a drag event counts as a tap. releaseDrivingTouches leaves touchDragged
      // alone, so the test still works after it.
      if (!touchDragged && speedbreakerActive) endSpeedbreakerByTap();
    } else {
      touchA = touchB;
      releaseB = true;
    }
  }
  if (releaseB) {
    touchB = TouchRecord();
    releaseBrake();
    touchState = 1;
  }
  touchDragged = false;
}

void SceneGame::releaseDrivingTouches() {
  if (touchState == 2 && playerCar) playerCar->setBraking(false);
  touchState = 0;
  if (pauseMenuState == 0) engine->clearPointerEvents();
  touchA = TouchRecord();
  touchB = TouchRecord();
}

void SceneGame::endSpeedbreakerByTap() {
  if (engine->mediaManager) engine->mediaManager->playMedia(kEffectsGroup, SPEEDBREAKER_END_SOUND, 100);
  speedbreakerActive = false;
  speedbreakerRechargeDelay = 0;
}

// ---- Gestures ----

void SceneGame::updatePointerDriving(int dt) {
  switch (touchState) {
    case 1:
      // Holding still brakes: |x| + |y| has to stay within TOUCH_HOLD_MOVE until the held time
      // passes TOUCH_HOLD_BRAKE. Moving further first leads to state 3, which can swipe but does
      // not start braking.
      if (std::abs(touchA.dragX) + std::abs(touchA.dragY) <= TOUCH_HOLD_MOVE) {
        if (touchA.heldTime > TOUCH_HOLD_BRAKE) {
          touchState = 2;
          if (playerCar) playerCar->setBraking(true);
        }
        touchA.heldTime += dt;
      } else {
        touchState = 3;
      }
      break;
    case 2:
    case 3: {
      if (touchState == 2) {
        brakingTime += dt;
        if (eventType == 9 && tutorialState == 3 && touchA.heldTime > 500) tutorialTriggers |= 0x40;
      }
      if (brakingTime > 0) lapFlags |= 0x4;
      touchA.heldTime += dt;
      if (!vertical(touchA)) break;
      // Screen y grows downwards, so this is a swipe up. The touches are dropped before the
      // conditions are tested, so one swipe acts at most once and a refused boost needs a new
      // touch.
      if (touchA.dragY < -SWIPE_MIN) {
        releaseDrivingTouches();
        TrackObject* p = playerCar;
        if (p && !speedbreakerActive && nitroGauge > NITRO_MIN_USABLE && raceState == MAIN_STATE && !p->isBoosting() &&
            !p->isCrashing() && !p->getFlags(TrackObject::FLAG_CANNED_ANIM | TrackObject::FLAG_RECENTERING)) {
          p->setBoosting(true);
          if (isDrifting()) endDriftMiniGame();
        }
      } else if (touchA.dragY > SWIPE_MIN) {
        releaseDrivingTouches();
        if (playerCar && playerCar->getSpeedF() > SPEEDBREAKER_MIN_SPEED &&
            speedbreakerGauge > SPEEDBREAKER_MIN_USABLE_AMOUNT && !speedbreakerActive) {
          speedbreakerActive = true;
          speedbreakerRechargeDelay = 0;
          if (engine->mediaManager) engine->mediaManager->playMedia(kEffectsGroup, SPEEDBREAKER_START_SOUND, 100);
          if (eventType == 9 && tutorialState == 6) tutorialTriggers |= 0x4;
        }
      }
      break;
    }
    case 4:
      touchA.heldTime += dt;
      touchB.heldTime += dt;
      // Both fingers must move down. The touches go first because releaseDrivingTouches clears
      // pointer events only while pauseMenuState is 0.
      if (vertical(touchA) && vertical(touchB) && touchA.dragY > SWIPE_MIN && touchB.dragY > SWIPE_MIN) {
        releaseDrivingTouches();
        menuStateTransition(1);
      }
      break;
    default:
      break;
  }
}

// ---- Tilt ----

void SceneGame::updateAccelerometer() {
  midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer();
  float roll = 0.0f;
  const bool hasRoll = a && a->getRoll(&roll);
  applyRoll(hasRoll, roll);
  float instant = 0.0f;
  instantRoll = a && a->getInstantRoll(&instant) ? instant : 0.0f;
}

// A low-pass filter with 0.4 new and 0.6 old per call: tilt 10 and roll 120 give 0.4 * 30 + 6 =
// 18. Without a reading the sample is 0, so 20 falls to 12, then 7.2, and the steering returns to
// level.
void SceneGame::applyRoll(bool hasRoll, float roll) {
  float sample = 0.0f;
  if (hasRoll) {
    float r = roll - 90.0f;
    // A roll of 90 is level. Below -180 the angle has wrapped: a roll of -100 gives -190, the same
    // as 170, so it is held at the positive end.
    if (r > 90.0f || r < -180.0f)
      r = 90.0f;
    else if (r < -90.0f)
      r = -90.0f;
    if (tiltAngle - r < -180.0f)
      r -= 360.0f;
    else if (tiltAngle - r > 180.0f)
      r += 360.0f;
    sample = 0.4f * r;
  }
  tiltAngle = MathExt::normaliseAngleDegrees(sample + 0.6f * tiltAngle);

  if (eventType == 9 && tutorialState == 4 && playerCar && playerCar->getSpeedF() > 0x1E000) {
    if (tiltAngle > 10.0f) tutorialTriggers |= 0x2;
    if (tiltAngle < -10.0f) tutorialTriggers |= 0x1;
  }

  const float full = static_cast<float>(FULL_TILT_DEGREES);
  // Steer has the opposite sign to tilt and reaches 1.0 at FULL_TILT_DEGREES. At exactly 0, and at
  // 90 or more either way, there is no steer and no side bit.
  if (tiltAngle > -90.0f && tiltAngle < 0.0f) {
    tiltSteerBits = STEER_MASK_B;
    const float share = -tiltAngle / full;
    tiltSteer = static_cast<int>((share < 1.0f ? share : 1.0f) * 65536.0f);
  } else if (tiltAngle > 0.0f && tiltAngle < 90.0f) {
    tiltSteerBits = STEER_MASK_A;
    const float share = tiltAngle / full;
    tiltSteer = -static_cast<int>((share < 1.0f ? share : 1.0f) * 65536.0f);
  } else {
    tiltSteerBits = 0;
    tiltSteer = 0;
  }
}

// ---- Steering ----

void SceneGame::updatePlayerCarSteering(int dt) {
  TrackObject* p = playerCar;
  if (!p) return;
  const int sf = p->getSpeedFactor();

  const int c = p->getSplineCurvature();
  // A new curvature starts a 500 ms ramp from the present smoothed value. With a dt of 50 each
  // update covers a tenth: 0 to 2.0 goes in steps of 0.2.
  if (c != lastRawCurvature) {
    curvatureRampStart = smoothedCurvature;
    curvatureRampTarget = c * 65536;
  }
  const int ramp = MathExt::Fmul(MathExt::Fdiv(dt << 16, 500 << 16), curvatureRampTarget - curvatureRampStart);
  const int eased = smoothedCurvature + ramp;
  smoothedCurvature =
      (ramp > 0 && eased > curvatureRampTarget) || (ramp < 0 && eased < curvatureRampTarget) ? curvatureRampTarget
                                                                                            : eased;
  lastRawCurvature = c;

  // The range is steerMax over the speed factor, so it narrows as the factor grows: 0.5 gives
  // twice steerMax. For small factors the cap applies, 8 times steerMax or 12 with the
  // speedbreaker, and a factor of 0 uses it without dividing.
  int cap = 8 * steerMax;
  if (speedbreakerActive) cap = MathExt::Fmul(cap, 0x18000);
  int range = cap;
  if (sf != 0) {
    const int byFactor = MathExt::Fdiv(steerMax, sf);
    if (byFactor < cap) range = byFactor;
  }

  if (!(p->getFlags(TrackObject::FLAG_BRAKING) && p->getSpeedF() <= 0)) {
    const int target = MathExt::Fmul(range, tiltSteer);
    // applyRoll sets one side bit or none, so steerRate applies while tilted and steerCentreRate
    // when level.
    const bool oneSide = ((tiltSteerBits & STEER_MASK_A) != 0) != ((tiltSteerBits & STEER_MASK_B) != 0);
    const int rate = oneSide ? steerRate : steerCentreRate;
    // dt * 64 is dt / 1024 in 16.16, close to seconds: 16 ms gives 1/64. approach needs a step
    // that is not negative.
    const int step = MathExt::Fmul(rate, dt * 64);
    steeringAngle = approach(steeringAngle, target, step < 0 ? -step : step);
  }

  const int lateral = p->getLateralPosF();
  // Steering into a wall already reached is scaled by WALL_DAMPING at each update; steering away
  // from it is untouched.
  if ((lateral >= p->getRightWallF() && steeringAngle > 0) || (lateral <= p->getLeftWallF() && steeringAngle < 0))
    steeringAngle = MathExt::Fmul(steeringAngle, WALL_DAMPING);
  steeringYawTarget = -(steeringAngle >> 3);
  p->resetWalls();
}
