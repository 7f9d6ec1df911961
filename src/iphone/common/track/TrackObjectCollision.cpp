// Collision response: the canned collision animations and the rig rows,
// the per-type reaction to a contact, damage and the rotated extents.
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

// Except in the one-value clip rows, each six values form a keyframe: duration, pitch, yaw, roll,
// sideways speed and height. Durations are in the unit of collisionClock, which gains 64 per
// millisecond: row 0 adds up to 41192, about 644 ms.
const int TrackObject::CANIMS[CANIM_ROWS][CANIM_STRIDE] = {
    {  // row 0
        9096, 0, 0, -5000, 0, 0,
        4096, 0, 0, -5000, 0, 0,
        9000, 0, 0, 0, 0, 0,
        9000, 0, 0, 4000, 0, 0,
        10000, 0, 0, 0, 0, 0,
    },
    {  // row 1
        9096, 0, 0, -12000, 0, 0,
        4096, 0, 0, -12000, 0, 0,
        9000, 0, 0, 0, 0, 0,
        9000, 0, 0, 8000, 0, 0,
        10000, 0, 0, 0, 0, 0,
    },
    {  // row 2
        9096, 0, 0, -15000, 0, 0,
        4096, 0, 0, -15000, 0, 0,
        9000, 0, 0, 0, 0, 0,
        9000, 0, 0, 10000, 0, 0,
        15768, 0, 0, 0, 0, 0,
        12096, 0, 0, 0, 0, 0,
        28000, 0, 0, 0, 0, 0,
        10000, 0, 0, 0, 0, 0,
    },
    {21},  // row 3: rig clip
    {20},  // row 4: rig clip
    {  // row 5
        4096, 9000, -28000, 0, 0, 0,
        9096, 9000, -56000, 0, -90000, 0,
        5000, 0, -70000, 0, -70000, 0,
        14096, 0, -100000, 0, -40000, 0,
        5000, 0, -100000, 0, -30000, 0,
        50000, 0, -100000, 0, -20000, 0,
    },
    {  // row 6
        5096, 5000, 0, 0, 0, 0,
        5096, 5000, 0, 0, 0, 0,
        10000, 0, 0, 0, 0, 0,
    },
    {  // row 7
        9096, 7000, 0, 0, 0, 0,
        9096, 4000, 0, 0, 0, 0,
        10000, 0, 0, 0, 0, 0,
        14096, 0, 0, 0, 0, 0,
        5000, 0, 0, 0, 0, 0,
        20000, 0, 0, 0, 0, 0,
    },
    {  // row 8
        4096, 4000, -28000, 0, 0, 0,
        9096, 4000, -30000, 0, -10000, 0,
        5000, 0, -30000, 0, -10000, 0,
        14096, 0, -30000, 0, -10000, 0,
        5000, 0, -30000, 0, -10000, 0,
        20000, 0, 0, 0, 0, 0,
    },
    {  // row 9
        4096, 4000, -28000, 0, 0, 0,
        9096, 4000, -56000, 0, -10000, 0,
        5000, 0, -60000, 0, -10000, 0,
        14096, 0, -60000, 0, -10000, 0,
        5000, 0, -30000, 0, -10000, 0,
        100000, 0, 0, 0, 0, 0,
    },
    {  // row 10
        20000, 100000, -50000, 0, -180000, 25000,
        1000, 100000, -50000, 0, -180000, 25000,
        20000, 100000, -50000, 0, -180000, 0,
    },
    {  // row 11
        20000, 100000, -50000, 0, -100000, 25000,
        1000, 100000, -50000, 0, -100000, 25000,
        20000, 100000, -50000, 0, -100000, 0,
    },
    {  // row 12
        20000, 100000, -50000, 0, -40000, 25000,
        1000, 100000, -50000, 0, -40000, 25000,
        20000, 100000, -50000, 0, -40000, 0,
    },
    {  // row 13
        20000, 100000, -50000, 0, 0, 25000,
        1000, 100000, -50000, 0, 0, 25000,
        20000, 100000, -50000, 0, 0, 0,
    },
    {  // row 14
        20000, -100000, -25000, 0, -50000, 35000,
        1000, -120000, -30000, 0, -50000, 35000,
        20000, -180000, -45000, 0, -50000, 0,
    },
    {  // row 15
        15000, -160000, -5000, 0, -50000, 40000,
        1000, -200000, -6000, 0, -50000, 40000,
        20000, -300000, -7500, 0, -50000, 0,
    },
    {16},  // row 16: rig clip
    {18},  // row 17: rig clip
    {51},  // row 18: rig clip
    {50},  // row 19: rig clip
};
// Counts values, not keyframes: 30 means five keyframes, and 1 marks a rig clip. It must follow
// any change to CANIMS, since updateCannedCollision walks the row by it.
const int TrackObject::CANIMS_LENGTHS[CANIM_ROWS] = {30, 30, 48, 1, 1, 36, 18, 36, 36, 36, 18, 18, 18, 18, 18, 18, 1, 1, 1, 1};

namespace {

using M = MathExt;

AppEngine* engine() { return AppEngine::getCanvas(); }

}  // namespace

void TrackObject::playBumpAnim(int row, int side) {
  if (row < 0 || row >= CANIM_ROWS) return;
  // Rows 3, 4, 16 and 17 play to their end and cannot be replaced by a new bump. Of the others,
  // only rows 0 and 1 may restart themselves.
  if (collisionAnim == 3 || collisionAnim == 4 || collisionAnim == 16 || collisionAnim == 17) return;
  if (row == collisionAnim && row > 1) return;
  // Taken before collisionAnim is overwritten; the default case keeps the deceleration of an
  // animation still running.
  const bool running = collisionAnim != -1;
  collisionStopFrom = 0;
  // -1 means that the speed is not run down.
  collisionStopAt = -1;
  switch (row) {
    case 1:
    case 2:
      collisionDecel = ONE / 2;
      break;
    case 3:
    case 4:
      collisionDecel = 3 * ONE / 2;
      collisionStopAt = 3 * ONE / 2;
      // The speed jumps to about 1.3 times its value, then runDownSpeed brings it to 0 by 1.5 on
      // the clock.
      speed = M::Fmul(speed, 0x14CCC);
      break;
    case 14:
      collisionDecel = 20 << 16;
      break;
    case 15:
      collisionDecel = 30 << 16;
      break;
    case 16:
    case 17:
      // With both ends equal, runDownSpeed leaves the speed alone up to 2.0 and cuts it to 0 right
      // after.
      collisionStopFrom = 2 << 16;
      collisionStopAt = 2 << 16;
      boostTime = SceneGameServices::BOOST_MAX_TIME;
      unsetFlags(FLAG_BOOSTING);
      if (type == TYPE_PLAYER && scene) scene->playerStoppedBoost();
      break;
    case 18:
    case 19:
      collisionStopFrom = 0x9999;
      collisionStopAt = 5 * ONE / 2;
      break;
    default:
      if (!running) collisionDecel = 0;
      break;
  }
  collisionAnim = row;
  collisionClock = 0;
  // A leftover rig flag would send a keyframe row down the clip branch of updateCannedCollision.
  unsetFlags(FLAG_RECENTERING | FLAG_RIG_ANIM);
  setFlags(FLAG_CANNED_ANIM);
  collisionSide = side;
  if (CANIMS_LENGTHS[row] == 1) {
    setFlags(FLAG_RIG_ANIM);
    if (carModel) carModel->animRigStart(CANIMS[row][0], RIG_SPEED);
  }
  collisionCooldown = COLLISION_COOLDOWN;
}

void TrackObject::hitObstacle(int side) {
  AppEngine* e = engine();
  playBumpAnim(e ? e->rand(10, 15) : 10, side);
}

void TrackObject::startDramaticCrash(int row) {
  // The crash starts from a level pose, and side 1 leaves the row unmirrored.
  collisionYaw = collisionPitch = collisionRoll = 0;
  setFlags(FLAG_CRASHING);
  playBumpAnim(row, 1);
}

void TrackObject::updateCollision(int dt) {
  // Turns milliseconds into roughly 16.16 seconds: 1000 ms become 64000, or 0.98.
  const int t = dt << 6;
  collisionCooldown -= dt;
  if (collisionCooldown < 0) collisionCooldown = 0;
  collisionClock += t;
  const bool car = getFlags(FLAG_CAR);
  // Once a car rolls backwards in an animation with no stop time, the animation is cut short and
  // the pose recentred.
  if (car && getFlags(FLAG_CANNED_ANIM) && speed < 0 && collisionStopAt == -1) {
    unsetFlags(FLAG_CANNED_ANIM);
    setFlags(FLAG_RECENTERING);
  }
  if (car && getNotFlags(FLAG_CANNED_ANIM) && collisionRoll != 0) {
    const int step = M::Fmul(ONE, t);
    if (collisionRoll > 0)
      collisionRoll = collisionRoll > step ? collisionRoll - step : 0;
    else
      collisionRoll = collisionRoll < -step ? collisionRoll + step : 0;
  }
  if (getFlags(FLAG_RECENTERING))
    updateRecentering(dt);
  else if (getFlags(FLAG_CANNED_ANIM))
    updateCannedCollision(t);
}

void TrackObject::runDownSpeed(int t) {
  if (collisionClock <= collisionStopFrom || collisionStopAt == -1 || speed <= 0) return;
  const int rest = collisionStopAt - collisionClock;
  if (rest <= 0) {
    speed = 0;
    return;
  }
  // Taking the share t / rest each time gives a straight line down to 0: 6.0 with 1.5 left and t =
  // 0.15 loses 0.6, then 5.4 with 1.35 left loses 0.6 again.
  speed -= M::Fmul(speed, M::Fdiv(t, rest));
  if (speed < 0) speed = 0;
}

void TrackObject::updateCannedCollision(int t) {
  if (getFlags(FLAG_RIG_ANIM)) {
    if (carModel && carModel->isAnimRigAnimating()) {
      runDownSpeed(t);
      return;
    }
    unsetFlags(FLAG_CANNED_ANIM | FLAG_RIG_ANIM);
    setFlags(FLAG_RECENTERING);
    collisionClock = 0;
    // collisionAnim must be tested before it is reset below, or the blinking after rows 3 and 4
    // would not start.
    if (type == TYPE_PLAYER && (collisionAnim == 3 || collisionAnim == 4)) blinkTime = BLINK_TIME;
    collisionAnim = -1;
    AppEngine* e = engine();
    if (e && e->mediaManager) {
      for (int g = 0; g < SOUND_GROUPS; ++g) e->mediaManager->setGroupVolume(g, 1.0f);
    }
    return;
  }
  const int row = collisionAnim;
  if (row < 0 || row >= CANIM_ROWS) {
    unsetFlags(FLAG_CANNED_ANIM);
    return;
  }
  const int* kf = CANIMS[row];
  const int count = CANIMS_LENGTHS[row] / 6;
  // Side 0 mirrors yaw, roll and slide; pitch and height are the same for both sides.
  const int mirror = collisionSide == 0 ? -1 : 1;
  int start = 0;
  int current = -1;
  for (int k = 0; k < count; ++k) {
    // start ends up as the time at which the current keyframe begins. In row 6 at clock 7000,
    // keyframe 0 ends at 5096, so keyframe 1 is current with f = 1904 / 5096, about 0.37.
    if (start + kf[6 * k] > collisionClock) {
      current = k;
      break;
    }
    start += kf[6 * k];
  }
  if (current >= 0) {
    static const int ZERO[6] = {0, 0, 0, 0, 0, 0};
    const int* prev = current > 0 ? kf + 6 * (current - 1) : ZERO;
    const int* cur = kf + 6 * current;
    const int f = M::Fdiv(collisionClock - start, cur[0]);
    collisionPitch = M::minMaxFactorF(prev[1], cur[1], f);
    collisionYaw = M::minMaxFactorF(mirror * prev[2], mirror * cur[2], f);
    collisionRoll = M::minMaxFactorF(mirror * prev[3], mirror * cur[3], f);
    collisionYTrans = M::minMaxFactorF(prev[5], cur[5], f);
    // Unlike the pose values, the slide is a speed that is added to lateralPos on each update, so
    // it is not interpolated.
    const int slide = M::Fmul(mirror * cur[4], t);
    lateralPos += direction == 1 ? -slide : slide;
  } else if (getFlags(FLAG_OBSTACLE)) {
    // An obstacle is gone after its animation; returning at once keeps runDownSpeed from touching
    // it.
    destroy();
    collisionAnim = -1;
    return;
  } else {
    if (count > 0) {
      // The end pose is the last keyframe's, mirrored as the keyframes are.
      const int* last = kf + 6 * (count - 1);
      collisionPitch = last[1];
      collisionYaw = mirror * last[2];
      collisionRoll = mirror * last[3];
      collisionYTrans = last[5];
    }
    unsetFlags(FLAG_CANNED_ANIM);
    setFlags(FLAG_RECENTERING);
    collisionClock = 0;
    collisionAnim = -1;
  }
  runDownSpeed(t);
}

void TrackObject::onCollision(TrackObject* other) {
  if (type == TYPE_PLAYER) {
    if (scene && scene->isSlipstreamBoosting()) scene->stopSlipstreaming();
  } else if (type == TYPE_RACER) {
    lateralDelay = 500;
  } else if (type >= TYPE_CIVILIAN && type <= TYPE_CIVILIAN_CROSSING) {
    // The state test comes before stateTransition(6), so a civilian that is hit again while
    // wrecked scores no second time.
    if (scene && scene->getEventType() == eventdata::TYPE_BOUNTY && state != 6 && state != 7) scene->addBountyScore(type);
    brakeStart = 20 << 16;
    brakeRamp = 8 << 16;
    setBraking(true);
    targetSpeed = 0;
    stateTransition(6);
  } else if (type == TYPE_COP && getFlags(FLAG_RAMMING)) {
    // Clearing the flag uses up the ram; state 4 sets it again only when actionTimer has run out,
    // about 3 seconds later.
    unsetFlags(FLAG_RAMMING);
    actionTimer = 3000;
  }
  if (other && type != TYPE_PLAYER && (getFlags(FLAG_CHASER) || type == TYPE_RACER)) {
    const int o = other->lateralPos;
    // If the other car lies between this one and its target line, the target is pulled in to the
    // other's line: at 0.0 heading for 0.8 with a contact at 0.5, it becomes 0.5.
    if ((o < lateralPos && o > targetLateralPos) || (o >= lateralPos && o < targetLateralPos)) targetLateralPos = o;
  }
  timeSinceCollision = 0;
  latestCollisionObject = other;
}

void TrackObject::inflictDamage(int d) {
  // Health is not held at 0 here; updateAnimRig treats 0 and below alike.
  health -= M::Fmul(d, damageFactor);
  if (carModel) carModel->setHealthLevel(health >> 16);
}

namespace {

void halfExtents(const TrackObject& o, int& hw, int& hl) {
  hw = hl = 0;
  // Without a model both halves stay 0, so the rotated sizes are 0 too.
  if (!o.carModel) return;
  hw = o.carModel->getBoundingWidth() / 2;
  hl = o.carModel->getBoundingHeight() / 2;
  if (o.direction == 2 || o.direction == 3) {
    const int w = hw;
    hw = hl;
    hl = w;
  }
}

}  // namespace

int TrackObject::getRotatedWidth() const {
  int hw, hl;
  halfExtents(*this, hw, hl);
  const int a = std::abs(getCollisionYawF());
  const int k = a > 6553 ? 0xD999 : ONE;
  // The turned box reaches hw * cos + hl * sin to each side, cut to 0.85 of that above a yaw of
  // about 0.1. With hw 0.5, hl 1.0 and yaw 0.5 the reach is 0.918, so the width is about 1.56
  // instead of 1.84.
  return 2 * std::abs(M::Fmul(M::Fmul(hw, M::Fcos(a)) + M::Fmul(hl, M::Fsin(a)), k));
}

int TrackObject::getRotatedLength() const {
  int hw, hl;
  halfExtents(*this, hw, hl);
  const int a = std::abs(getCollisionYawF());
  return 2 * std::abs(M::Fmul(hl, M::Fcos(a)) - M::Fmul(hw, M::Fsin(a)));
}
