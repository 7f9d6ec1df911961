// The opponents' AI (rubber band, lanes, overtaking, nitro) and the
// chasers' (cops and attackers hunting the player).
#include <climits>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

using M = MathExt;

constexpr int F(double v) { return toFixed16(v); }

AppEngine* engine() { return AppEngine::getCanvas(); }

int currentEventType() {
  AppEngine* e = engine();
  const Event* ev = e ? e->getCurrentEvent() : nullptr;
  return ev ? ev->type : -1;
}

int rnd(int a, int b) {
  AppEngine* e = engine();
  return e ? e->rand(a, b) : a;
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Minimum and maximum of each AI parameter over the difficulty; 14 is in
// plain milliseconds.
struct ParamRange {
  int min;
  int max;
};
// Some rows run downwards: row 7 falls from 30.0 at difficulty 0 to 10.0 at full difficulty, so a
// harder opponent reaches its full catch-up factor at a shorter distance behind the player.
constexpr ParamRange AI_PARAMS[TrackObject::AI_PARAM_COUNT] = {
    {F(0.4), F(1.0)},   {F(1.2), F(1.5)},    {F(1.0), F(4.5)},   {F(20.0), F(29.0)},
    {F(0.9), F(0.97)},  {F(0.85), F(0.88)},  {F(6.0), F(7.6)},   {F(30.0), F(10.0)},
    {F(1.01), F(2.01)}, {F(1.19), F(2.19)},  {F(1.6), F(1.52)},  {F(1.0), F(1.05)},
    {F(0.8), F(0.1)},   {F(1.4), F(0.4)},    {17000, 20000},     {F(6.25), F(15.625)},
};

// A car's extent across the track: its box's width, or its length for the
// crossing directions 2 and 3; turned across, the other one.
int extentAcross(const TrackObject* o, bool turned) {
  const CarModel* m = o->getCarModel();
  if (!m) return 0;
  const bool crossing = o->getDirection() == 2 || o->getDirection() == 3;
  return turned != crossing ? m->getBoundingHeight() : m->getBoundingWidth();
}

// The yaw lies within [pi/4, pi/2] or [5pi/4, 3pi/2].
bool turnedAcross(int yaw) {
  const int a = std::abs(yaw);
  return (a >= F(0.7853981634) && a <= F(1.5707963268)) || (a >= F(3.9269908170) && a <= F(4.7123889804));
}

}  // namespace

// aiParams are a snapshot for the present difficulty, so this must run before updateTypeEnemy
// reads them, and again if difficulty changes.
void TrackObject::initEnemyVars() {
  for (int i = 0; i < AI_PARAM_COUNT; ++i)
    aiParams[i] = M::minMaxFactorF(AI_PARAMS[i].min, AI_PARAMS[i].max, difficulty);
}

// ---- Racers ----

void TrackObject::updateTypeEnemy(int dt) {
  const int* P = aiParams;
  const int d = distanceFromPlayer;
  const int ad = std::abs(d);
  bool close = false;
  int f = 0;
  // A negative d means the car is behind the player. f is 0 at the near edge of the band and 1 at
  // the far edge: at difficulty 0 a car 18.0 behind gets (18 - 6) / (30 - 6) = 0.5, a factor
  // halfway between 1.01 and 1.19, so 6.25 becomes about 6.9.
  if (d < 0) {
    if (ad < P[6])
      close = true;
    else
      f = M::linearstepF(P[6], P[7], ad);
  } else {
    if (d > 0 && ad < P[2])
      close = true;
    else
      f = M::linearstepF(P[2], P[3], ad);
  }
  if (scene && scene->getEventType() == 7) close = true;
  if (close) f = 0;

  targetSpeed = P[15];
  if (startBoostTime > 0) {
    startBoostTime -= dt;
    if (startBoostTime <= 0) {
      startBoostTime = 0;
      unsetFlags(FLAG_START_ADVANTAGE);
    }
  }

  if (close) {
    const bool playerBoosting = playerCar && playerCar->isBoosting();
    const bool noProximity = !racerProximity && !civilianProximity;
    // Close to the player there is no rubber band, only this gain of up to 5%, and only with
    // nobody near and more than half a unit of sideways room.
    if (d < 0 && !playerBoosting && difficulty > 6552 && noProximity && std::abs(latDistanceToPlayer()) > ONE / 2)
      targetSpeed = M::Fmul(targetSpeed, P[11]);
  } else if (d < 0 || lifeTime < P[14]) {
    // Until lifeTime reaches P[14], 17 to 20 seconds, a car ahead gets these speeding-up factors
    // too; after that the other branch slows it with factors below 1.
    targetSpeed = M::Fmul(targetSpeed, M::minMaxFactorF(P[8], P[9], f));
  } else {
    targetSpeed = M::Fmul(targetSpeed, M::minMaxFactorF(P[4], P[5], f));
  }

  if (currentEventType() == 4) {
    if (d > F(45.0)) {
      targetSpeed = F(1.875);
    } else if (d > ONE / 2) {
      // The cut grows from nothing at 0.5 ahead to 40% at 9.0: at 4.75, k is 0.5 and the speed is
      // multiplied by 0.8.
      float k = (M::fixed16ToFloat(d) - 0.5f) / 8.5f;
      k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
      targetSpeed = static_cast<int>(static_cast<float>(targetSpeed) * (1.0f - 0.4f * k));
    }
  }

  // onCollision sets this delay for racers, so a car that was hit keeps its target line for a
  // moment instead of steering straight back.
  if (lateralDelay > 0) {
    lateralDelay -= dt;
  } else {
    const int r = getSplineCurvature();
    if (r != 0) {
      // In a bend the line lies v in from the edge on the side given by the sign of r. As f grows,
      // a leader moves from the middle margin m towards P[13] and a follower towards P[12]: at
      // difficulty 0 from 1.1 to 1.4 or 0.8.
      const int m = P[12] + ((P[13] - P[12]) >> 1);
      const int v = d > 0 ? M::minMaxFactorF(m, P[13], f) : M::minMaxFactorF(m, P[12], f);
      targetLateralPos = r > 0 ? ROAD_EDGE - v : v - ROAD_EDGE;
      unsetFlags(FLAG_RANDOM_LANE);
    } else if (getFlags(FLAG_RANDOM_LANE) && laneHoldTimer >= 0) {
      targetLateralPos = laneTarget;
    } else {
      laneTarget = rnd(-57016, 57016);
      setFlags(FLAG_RANDOM_LANE);
      laneHoldTimer = rnd(1000, 4000);
      targetLateralPos = laneTarget;
    }
  }

  // Braking is cleared before avoidance, which may set it again; the other way round its brake
  // request would be lost.
  setBraking(false);
  if (getFlags(FLAG_PROXIMITY) && -d < SceneGameServices::NOCOLLISION_BEHIND_DIST) applyAvoidance(dt);
}

void TrackObject::applyAvoidance(int dt) {
  // This call must come first, since it refreshes avoidSide. The passing line only moves the
  // target further out: on side 1 a target of -0.6 stays when the line is -0.3.
  const int a = updateAvoidance(dt);
  if ((avoidSide == 1 && a < targetLateralPos) || (avoidSide == 2 && a > targetLateralPos)) targetLateralPos = a;
}

int TrackObject::updateAvoidance(int) {
  const bool cop = getFlags(FLAG_COP);
  const int slowF = cop ? F(0.9) : F(0.7);
  TrackObject* o = racerProximity;
  TrackObject* o2 = civilianProximity;
  if (!o || (o2 && worldDistTo(o2) < worldDistTo(o))) {
    o = civilianProximity;
    o2 = racerProximity;
  }
  if (!o) return lateralPos;
  // The side is kept while the obstacle stays the same, so the car does not waver between the two.
  if (o != avoidTarget) avoidSide = 0;
  avoidTarget = o;

  const int rel = getSplineDistanceTo(o);
  const int gap = o->lateralPos - lateralPos;
  const int gap2 = o2 ? o2->lateralPos - lateralPos : 0;
  const int dv = o->speed - speed;
  const int own = extentAcross(this, false);
  const int ext = extentAcross(o, turnedAcross(o->collisionYaw));
  const int half = (own + ext) / 2;

  int side = avoidSide;
  bool flipped = false;
  if (side == 0 && !(o->direction == 0 && dv >= 0 && rel > F(3.0))) {
    if (o->type == TYPE_CIVILIAN_CROSSING)
      side = o->direction == 2 ? 2 : 1;
    else if (std::abs(gap) > 0x4CCB)
      side = gap < 0 ? 2 : 1;
    else {
      AppEngine* e = engine();
      side = (e ? e->randPercent() : 0) <= 49 ? 1 : 2;
    }
    if (o2 && ((side == 1 && gap2 < 0) || (side == 2 && gap2 > 0))) {
      side = 3 - side;
      flipped = true;
    }
  }

  // Clears the obstacle's centre by its full extent plus 0.4. For one at 0.2 with an extent of
  // 0.5, side 1 gives -0.7 and side 2 gives 1.1.
  const auto passLine = [&](int s) {
    if (s == 1) return o->lateralPos - ext - F(0.4);
    if (s == 2) return o->lateralPos + ext + F(0.4);
    return lateralPos;
  };
  int line = passLine(side);
  // A line beyond 0.8 is too near the edge. If the side was just swapped for the second obstacle,
  // the car falls in behind; otherwise it changes sides while more than 2.0 remains, and slows
  // below the obstacle's speed when nearer.
  if (o->type != TYPE_CIVILIAN_CROSSING && side != 0 && std::abs(line) > F(0.8)) {
    if (flipped) {
      if (!cop) {
        targetSpeed = o->speed;
        setBraking(true);
      }
    } else if (rel > F(2.0)) {
      side = 3 - side;
      line = passLine(side);
    } else if (!cop) {
      targetSpeed = M::Fmul(o->speed, slowF);
    }
  }

  if (speed > F(3.125) && std::abs(gap) < half) {
    // Speeds add up for oncoming traffic. Braking starts when the gap would close in under 0.5:
    // 2.0 at a closing speed of 5.0 gives 0.4. Testing closing > 0 first also avoids dividing by
    // zero.
    const int closing = isOppositeDirection(this, o) ? speed + o->speed : speed - o->speed;
    if (closing > 0 && M::Fdiv(rel, closing) < ONE / 2 && !cop) setBraking(true);
  }
  avoidSide = side;
  return line;
}

// Works as a chain of timers: a boost of 4 seconds, a cooldown of 10, then a draw repeated after 4
// seconds if it fails. Each stage returns early, so the later ones wait.
void TrackObject::updateAIBoost(int dt) {
  if (isBoosting()) {
    if (carModel) carModel->animateNitro(scene ? scene->getBoostAnimTime() : 0);
    boostTime -= dt;
    if (boostTime <= 0) {
      if (carModel) carModel->setVisibilityNitro(false);
      unsetFlags(FLAG_BOOSTING);
      aiBoostCooldown = 10000;
    }
    return;
  }
  if (aiBoostCooldown > 0) {
    aiBoostCooldown -= dt;
    return;
  }
  const int d = distanceFromPlayer;
  if (!(d < 0 || (d > 0 && d < F(4.0)))) return;
  if (aiBoostRetry > 0) {
    aiBoostRetry -= dt;
    return;
  }
  if (rnd(0, 99) > 9 || lifeTime < 5000) {
    aiBoostRetry = 4000;
    return;
  }
  if (d > 0 && currentEventType() == 4) return;
  if (carModel) carModel->setVisibilityNitro(true);
  setFlags(FLAG_BOOSTING);
  boostTime = 4000;
}

// ---- Chasers ----

void TrackObject::engageTarget(int dt) {
  if (!targetCar || !scene || !scene->inMainState()) return;
  if (std::abs(getSplineDistanceTo(targetCar)) > F(12.0)) return;
  if (type == TYPE_COP) activateSiren(dt);
  stateTransition(scene->isOtherAttackerAttacking(targetCar, this) ? 3 : 8);
  if (getNotFlags(FLAG_IN_PURSUIT)) scene->startPursuit(this);
}

void TrackObject::attackerDecision() {
  stateTransition(scene && scene->isOtherAttackerAttacking(targetCar, this) ? 3 : 8);
}

void TrackObject::updateTypeAttacker(int dt) {
  const bool cop = type == TYPE_COP;
  if (cop) updateSiren(dt);
  unsetFlags(FLAG_RAMMING);
  // Without a target the car falls back to state 2, which does not touch T; states 3, 4, 5 and 9
  // read T unchecked and rely on this.
  if (!targetCar && state != 2) stateTransition(2);
  TrackObject* T = targetCar;
  switch (state) {
    case 1:
      if (cop && currentEventType() != 5)
        targetSpeed = F(2.5);
      else
        speed = 0;
      engageTarget(dt);
      break;
    case 2:
      if (speed > SLIPSTREAM_SPEED || getFlags(FLAG_PROXIMITY)) {
        setAccelerating(false);
        setBraking(true);
      } else if (speed < SLIPSTREAM_SPEED) {
        setAccelerating(true);
        setBraking(false);
      }
      engageTarget(dt);
      break;
    case 3: {
      updateTargetChase(dt, true);
      updateTypeAttackerForward();
      const int share = M::Fdiv(T->speed, SLIPSTREAM_SPEED);
      // The offset goes from 0.7 for a standing target to 2.0 at slipstream speed or above; at
      // half that speed it is 1.35.
      chaseOffset = M::minMaxFactorF(F(0.7), F(2.0), share < ONE ? share : ONE);
      if (getFlags(FLAG_PROXIMITY)) applyAvoidance(dt);
      if (laneHoldTimer <= 0) {
        laneHoldTimer = 3500;
        attackerDecision();
      }
      break;
    }
    case 4:
      if (distanceFromPlayer > 0) {
        setBraking(true);
        brakeStart = chaseBrakeStart;
        brakeRamp = chaseBrakeRamp;
      }
      if (getFlags(FLAG_PROXIMITY)) applyAvoidance(dt);
      actionTimer -= dt;
      if (actionTimer < 0) {
        setFlags(FLAG_RAMMING);
        targetLateralPos = T->lateralPos;
      }
      if (laneHoldTimer < 0) attackerDecision();
      break;
    case 5: {
      targetLateralPos = T->lateralPos;
      updateTypeAttackerForward();
      const int share = M::Fdiv(stateTime, 2000);
      chaseOffset = M::minMaxFactorF(F(2.0), 0, share < ONE ? share : ONE);
      updateToOffset(dt, F(2.0));
      if (getFlags(FLAG_PROXIMITY)) applyAvoidance(dt);
      // actionTimer restarts while the target is off the road, so state 3 follows 2 seconds after
      // its return, or at once if this car drops behind the player.
      if (T->getFlags(FLAG_OFF_ROAD)) {
        actionTimer = 2000;
      } else {
        actionTimer -= dt;
        if (actionTimer < 0 || -distanceFromPlayer > 0) stateTransition(3);
      }
      break;
    }
    case 6:
      if (cop) deactivateSiren();
      if (!isAnimatingCollision()) {
        stateTransition(7);
        speed = 0;
        targetLateralPos = lateralPos;
      }
      break;
    case 7:
      speed = 0;
      // A wreck is removed only after 2 seconds and once it is behind the player, so it does not
      // vanish in front of them.
      if (stateTime >= 2000 && -distanceFromPlayer > 0) {
        destroy();
        return;
      }
      break;
    case 8:
      updateTargetChase(dt, false);
      updateTargetCarProximityTimer(dt);
      // The target must stay close for 3000 ms at eventSkill 0 and for 500 ms at 1.0; 0.5 needs
      // 1750 ms.
      if (targetCloseTime >= M::minMaxFactorF(500 << 16, 3000 << 16, ONE - eventSkill) >> 16) stateTransition(9);
      break;
    case 9:
      updateTargetChase(dt, false);
      if (isColliding()) {
        stateTransition(8);
        break;
      }
      attackTime += dt;
      if (attackTime <= 1500)
        targetLateralPos = T->lateralPos;
      else
        attackerDecision();
      break;
    default:
      return;
  }
  // updateMiniMapNodes reads this 200 ms cycle to blink a cop's marker.
  flashTime -= dt;
  if (flashTime < 0) flashTime = 200;
}

void TrackObject::updateTargetChase(int, bool aggressive) {
  setAccelerating(false);
  setBraking(false);
  TrackObject* T = targetCar;
  if (!T) return;
  // Halving the chase speeds while the target boosts lets its nitro open a gap.
  const float m = T->isBoosting() ? 0.5f : 1.0f;
  const int rel = getSplineDistanceTo(T);
  const int far = aggressive ? F(3.0) : F(1.0);
  const int near = aggressive ? F(1.5) : F(0.2);
  const float top = static_cast<float>(T->getTopGearMaxSpeed());
  const float ts = static_cast<float>(T->speed);
  const float minChase = static_cast<float>(F(2.0));
  const int ev = currentEventType();
  const auto lateral = [&] {
    // Aims 0.8 beside the target, on the side the chaser is already on: from 0.0 with the target
    // at 0.5 it goes to -0.3.
    if (T->lateralPos - lateralPos > 0) {
      targetLateralPos = T->lateralPos - F(0.8);
      if (targetLateralPos < -WALL) targetLateralPos = -WALL;
    } else {
      targetLateralPos = T->lateralPos + F(0.8);
      if (targetLateralPos > WALL) targetLateralPos = WALL;
    }
  };
  const auto fasterOf = [](float a, float b) { return a > b ? a : b; };

  if (rel < -far) {
    if (ev == 1 || ev == 5) {
      if (getCornerSpeedF() <= 0)
        targetSpeed = 0;
      else
        setBraking(true);
    } else if (ev == 3) {
      targetSpeed = static_cast<int>(ts * 0.9f * m);
    } else if (ev == 4) {
      targetSpeed = F(3.0);
    }
  } else if (rel < -near) {
    if (getCornerSpeedF() > static_cast<int>(0.8f * ts) && !T->isBoosting()) {
      const int s = static_cast<int>(ts * 0.99f * m);
      targetSpeed = s > 0 ? s : 0;
    }
    if (ev == 3) lateral();
  } else if (rel < 0) {
    targetSpeed = static_cast<int>(m * fasterOf(1.2f * ts, minChase));
    lateral();
  } else if (rel < F(3.0)) {
    if (static_cast<int>(1.2f * top) < speed) setBraking(true);
    targetSpeed = static_cast<int>(m * 1.5f * top);
    lateral();
  } else {
    targetSpeed = static_cast<int>(m * (rel < F(6.0) ? fasterOf(1.2f * ts, minChase) : 1.5f * top));
  }
  if (getFlags(FLAG_OFF_ROAD | FLAG_FAR_OFF_ROAD)) targetLateralPos = 0;
}

void TrackObject::updateToOffset(int, int reach) {
  TrackObject* T = targetCar;
  if (!T) return;
  const int rel = getSplineDistanceTo(T);
  // off is 0 when the target is chaseOffset behind this car, so the method seeks a place in front
  // of it; within about 0.2 of that place it just matches the target's speed.
  const int off = rel + chaseOffset;
  const int closing = T->speed - speed;
  const int eta = closing > 0 ? M::Fdiv(off, closing) : INT_MAX;
  setBraking(false);
  int target;
  if (T->isBraking() && rel < 0) {
    setBraking(true);
    target = 0;
  } else if (std::abs(off) <= 13106) {
    target = T->speed;
  } else if (off <= 0) {
    target = T->speed + M::Fdiv(rel, reach);
    if (eta > F(2.5)) setBraking(true);
  } else {
    target = T->speed + (eta > reach ? 4 * M::Fdiv(rel, reach) : M::Fdiv(rel, reach));
  }
  if (state != 4 && rel >= -F(8.5) && rel < 0 && closing > F(1.25)) {
    if (T->lateralPos <= 0)
      targetLateralPos = lateralPos;
    else
      targetLateralPos = lateralPos > 0 ? ROAD_EDGE : -ROAD_EDGE;
  }
  const int top = getTopGearMaxSpeed();
  if (target > top) target = top;
  targetSpeed = target < 0 ? 0 : target;
}

void TrackObject::updateTypeAttackerForward() {
  TrackObject* T = targetCar;
  if (!T) return;
  const int g = T->lateralPos - lateralPos;
  int push = 0;
  if (getSplineDistanceTo(T) < 0 && scene) {
    const midp::array<TrackObject*> pursuers = scene->getPursuers();
    for (int i = 0; i < pursuers.length; ++i) {
      const TrackObject* p = pursuers[i];
      if (!p || p == this) continue;
      const int e = p->lateralPos - lateralPos;
      if (std::abs(e) > 32767) continue;
      const int k = clampi(ONE / 2 - std::abs(e), 0, INT_MAX);
      push += e >= 0 ? -k : k;
    }
  }
  // lateralPos + g is the target's own line. The push leads away from pursuers closer than half a
  // unit, four times as strong: one 0.3 to the positive side gives k = 0.2 and shifts the line by
  // -0.8.
  targetLateralPos = lateralPos + g + M::Fmul(push, 4 << 16);
}

void TrackObject::updateTargetCarProximityTimer(int dt) {
  TrackObject* T = targetCar;
  if (T) {
    const int rel = getSplineDistanceTo(T);
    if (rel > -F(3.0) && rel <= 26213 && std::abs(T->lateralPos - lateralPos) < F(3.0)) {
      targetCloseTime += dt;
      return;
    }
  }
  // A single update outside the window resets the count, so the closeness must be unbroken.
  targetCloseTime = 0;
}
