// Driving: speed and the gearbox, the lateral spring, walls and road limits,
// the advance along the spline and the placement in the world.
#include <cmath>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Transform.h"

// Moves an object along a spline: it works out forward speed, gear and sideways offset, then turns
// distance and offset into a world position and node transforms. Values are 16.16 fixed point, and
// dt << 6 turns milliseconds into roughly seconds (1000 gives 64000, about 0.98). updateMotion
// settles speed first because the sideways spring reads it. updateSpline then spends that speed as
// distance, and updateWorldPos keeps the previous position for the sound code. The table here is
// picked by curvature strength, capped at 3.
const int TrackObject::CORNER_SPEED_FACTORS[4] = {2621, 5242, 7864, 9830};

namespace {

using M = MathExt;

// Angles are radians in the same 16.16 scale as speeds and distances: 205887 / 65536 is 3.1416.
constexpr int PI = 205887;
constexpr int HALF_PI = 102944;
constexpr int THREE_HALF_PI = 308831;
constexpr int TWO_PI = 411774;
constexpr int SLOW = 204800;          // 3.125
constexpr int BRAKE_BOOST_FLOOR = 0xA000;  // 0.625
constexpr int PLAYER_OFFROAD_FLOOR = 0x46000;  // 4.375
constexpr int AI_OFFROAD_FLOOR = 5 << 16;
constexpr int DRIFT_BOOST_TOP = 0x11999;       // 1.1
constexpr int SLIPSTREAM_BOOST_TOP = 0x13333;  // 1.2
constexpr int COP_CLOSE = 163840;              // 2.5

AppEngine* engine() { return AppEngine::getCanvas(); }

// Stops at zero instead of crossing it, so a decaying force or speed cannot flip its sign,
// provided by is not negative.
int stepTowardsZero(int v, int by) {
  if (v > 0) return v - by < 0 ? 0 : v - by;
  if (v < 0) return v + by > 0 ? 0 : v + by;
  return 0;
}

bool offRoadFreeTrack() {
  AppEngine* e = engine();
  return e && e->getTrackEnvironmentResID() == TrackObject::NO_OFFROAD_ENVIRONMENT;
}

// An index outside the array reads as 0, which lets setGearData refresh the current gear even when
// the new tables are shorter than the old ones.
int element(const midp::array<int>& a, int i) { return i >= 0 && i < a.length ? a[i] : 0; }

}  // namespace

// ---- Speed and gearbox ----------------------------------------------------

int TrackObject::gearCount() const {
  // The smallest of the stated count and the three table lengths, so a gear index below the result
  // is valid in all three tables.
  int n = numGears;
  if (gearAccel.length < n) n = gearAccel.length;
  if (gearMinSpeed.length < n) n = gearMinSpeed.length;
  if (gearMaxSpeed.length < n) n = gearMaxSpeed.length;
  return n < 0 ? 0 : n;
}

void TrackObject::setGearData(const midp::array<int>& accel, const midp::array<int>& minSpeed,
                              const midp::array<int>& maxSpeed) {
  if (type == TYPE_TUTORIAL_ENEMY) {
    // Doubling works on copies so that the caller's tables, which other cars may be given too,
    // keep their values.
    const auto doubled = [&](const midp::array<int>& a) {
      midp::array<int> copy = AppEngine::copyArray(a);
      for (int i = 0; i < copy.length && i < maxSpeed.length; ++i) copy[i] = M::Fmul(copy[i], 2 << 16);
      return copy;
    };
    gearAccel = doubled(accel);
    gearMinSpeed = doubled(minSpeed);
    gearMaxSpeed = doubled(maxSpeed);
  } else {
    gearAccel = accel;
    gearMinSpeed = minSpeed;
    gearMaxSpeed = maxSpeed;
  }
  // The cached values of the current gear must follow the new tables at once, because the speed
  // code reads these fields and not the arrays.
  acceleration = element(gearAccel, currentGear);
  gearMin = element(gearMinSpeed, currentGear);
  gearMax = element(gearMaxSpeed, currentGear);
  const int n = gearCount();
  const int top = n > 0 ? gearMaxSpeed[n - 1] : 0;
  // Reciprocal of the last gear's maximum, so speed times this factor is the share of top speed: a
  // top of 20.0 gives 0.05. Without gears it is 0, which avoids dividing by zero.
  speedFactor = top != 0 ? M::Fdiv(ONE, top) : 0;
}

void TrackObject::setCurrentGear(int g) {
  // An index out of range leaves the gear as it is, so callers may pass -1 when there are no
  // gears.
  if (g < 0 || g >= gearCount()) return;
  gearMin = gearMinSpeed[g];
  gearMax = gearMaxSpeed[g];
  acceleration = gearAccel[g];
  if (type == TYPE_PLAYER && g != currentGear) {
    AppEngine* e = engine();
    if (e && e->mediaManager)
      e->mediaManager->playMedia(PLAYER_SOUND_GROUP, g > currentGear ? SOUND_GEAR_UP : SOUND_GEAR_DOWN, GEAR_SOUND_VOLUME);
  }
  // Assigned last, because the sound above compares the new gear with the old one to choose
  // between up and down.
  currentGear = g;
}

int TrackObject::brakingStep(int t) {
  // NOT_BRAKING marks the first frame of a braking spell. The deceleration then starts at
  // brakeStart and grows by brakeRamp per second, so long braking bites harder. With start 5.0,
  // ramp 8.0 and 500 ms (t about 0.49) it reaches about 8.9, and the speed lost is about 4.35. The
  // speed updates put the marker back once the brakes are off.
  if (brakeDecel == NOT_BRAKING) brakeDecel = brakeStart;
  brakeDecel += M::Fmul(brakeRamp, t);
  return M::Fmul(brakeDecel, t);
}

void TrackObject::updateSpeed(int dt) {
  const int t = dt << 6;
  if (type == TYPE_PLAYER)
    updatePlayerSpeed(t);
  else
    updateAISpeed(t);
}

void TrackObject::updatePlayerSpeed(int t) {
  AppEngine* e = engine();
  int a = acceleration;
  int top = gearMax;
  if (isBoosting()) {
    if (scene && scene->isDriftBoosting()) {
      a = M::Fmul(a, 3 << 16);
      top = M::Fmul(top, DRIFT_BOOST_TOP);
    } else {
      // The nitro extra scales both the tripled acceleration and the 1.1 top speed factor; drift
      // boosts skip it.
      const int n = e ? e->getCarNowRacingNitroExtra() : ONE;
      a = M::Fmul(a, M::Fmul(3 << 16, n));
      top = M::Fmul(top, M::Fmul(DRIFT_BOOST_TOP, n));
    }
  } else if (scene && scene->isSlipstreamBoosting()) {
    a = M::Fmul(a, 3 << 16);
    top = M::Fmul(top, SLIPSTREAM_BOOST_TOP);
  }

  if (isBraking()) {
    speed -= brakingStep(t);
    // While boosting, the brakes cannot take the player below 0.625; otherwise the floor is a
    // standstill.
    if (speed < BRAKE_BOOST_FLOOR && isBoosting())
      speed = BRAKE_BOOST_FLOOR;
    else if (speed < 0)
      speed = 0;
  } else if (getFlags(FLAG_ACCELERATING) && top > speed) {
    speed += M::Fmul(a, t);
    if (speed > top) speed = top;
  }
  if (!isBraking()) brakeDecel = NOT_BRAKING;

  // Off-road drag slows the player only down to 4.375, so a car already slower than that can still
  // drive back to the road.
  if (getFlags(FLAG_OFF_ROAD) && speed > PLAYER_OFFROAD_FLOOR && !offRoadFreeTrack()) {
    speed -= M::Fmul(DEFAULT_OFFTRACK_BRAKING_F, t);
    if (speed < PLAYER_OFFROAD_FLOOR) speed = PLAYER_OFFROAD_FLOOR;
  }
  if (getFlags(FLAG_CANNED_ANIM)) {
    speed -= M::Fmul(collisionDecel, t);
    if (speed < 0) speed = 0;
  }
  // Speed left over from an ended boost, or from a higher gear, bleeds off at about 1.0 per second
  // instead of dropping to the limit at once.
  if (speed > top) speed -= M::Fmul(ONE, t);

  updateGears(t);
  applyCornerDrag(t);
}

void TrackObject::updateAISpeed(int t) {
  int tgt = targetSpeed;
  int a = acceleration;
  const bool cop = type == TYPE_COP;
  const bool hotCar = scene && scene->getEventType() == eventdata::TYPE_HOT_CAR;
  // For half a second after a hit the car aims for at least 1.0 and lets go of the brakes, so it
  // gets rolling again, unless it is out of health or in ragdoll.
  if (timeSinceCollision < 500) {
    if (tgt < ONE) tgt = ONE;
    if (health > 0 && !getFlags(FLAG_RAGDOLL)) setBraking(false);
  }
  // These cars coast to a halt: the target becomes 0 and the collision deceleration further down
  // applies as well.
  const bool stopping = (getFlags(FLAG_CHASER) && state == 7) || (getFlags(FLAG_RACER) && health <= 0);
  if (stopping) {
    tgt = 0;
  } else if (getFlags(FLAG_START_ADVANTAGE)) {
    // The start advantage takes precedence over a boost; the two are not combined.
    a = M::Fmul(a, aiParams[10]);
  } else if (isBoosting()) {
    tgt = M::Fmul(tgt, DRIFT_BOOST_TOP);
    a = M::Fmul(acceleration, 2 << 16);
  }
  // In the hot car event, cops within 2.5 of the player accelerate at 60 percent, and their
  // braking below is cut to 30 percent.
  if (hotCar && cop && std::abs(distanceFromPlayer) < COP_CLOSE) a = M::Fmul(toFixed16(0.6), a);

  if (isBraking()) {
    int d = brakingStep(t);
    if (hotCar && cop) d = M::Fmul(toFixed16(0.3), d);
    // Speed may be negative here, unlike the player's, so braking works towards zero from either
    // side.
    if (speed > 0) {
      speed = speed - d < 0 ? 0 : speed - d;
    } else {
      speed = speed + d > 0 ? 0 : speed + d;
    }
  } else if (speed < tgt) {
    speed += M::Fmul(a, t);
    if (speed > tgt) speed = tgt;
  } else {
    // Slowing to a lower target uses the gear's plain acceleration, without the boost or start
    // factors held in a.
    speed -= M::Fmul(acceleration, t);
    if (speed < tgt) speed = tgt;
  }
  if (!isBraking()) brakeDecel = NOT_BRAKING;

  if (getFlags(FLAG_OFF_ROAD | FLAG_FAR_OFF_ROAD) && speed > AI_OFFROAD_FLOOR &&
      !(scene && scene->getEventType() == eventdata::TYPE_CHASEDOWN) && !offRoadFreeTrack()) {
    // The far flag selects its own drag constant and wins when both flags are set. The floor of
    // 5.0 keeps a car off the road moving.
    speed -= M::Fmul(getFlags(FLAG_FAR_OFF_ROAD) ? DEFAULT_FAR_OFFTRACK_BRAKING_F : DEFAULT_OFFTRACK_BRAKING_F, t);
    if (speed < AI_OFFROAD_FLOOR) speed = AI_OFFROAD_FLOOR;
  }
  if (getFlags(FLAG_CANNED_ANIM) || stopping) speed = stepTowardsZero(speed, M::Fmul(collisionDecel, t));

  updateGears(t);
  applyCornerDrag(t);
}

void TrackObject::updateGears(int t) {
  if (state == 6 || health <= 0 || getFlags(FLAG_CIVILIAN)) return;
  if (speed >= gearMax && currentGear < gearCount() - 1) {
    // At the gear's maximum the speed is held there until gearTimer has built up to the delay, and
    // only then does the gear go up. In the last gear this branch is skipped, so a boosted top
    // speed above gearMax can be reached there. Downshifts have no delay.
    const int delay = isBoosting() ? GEARCHANGE_BOOSTING_DELAY_TIME_F : GEARCHANGE_DELAY_TIME_F;
    if (delay > gearTimer) {
      gearTimer += t;
      speed = gearMax;
    } else {
      setCurrentGear(currentGear + 1);
      gearTimer = 0;
    }
  } else if (speed < gearMin && currentGear > 0) {
    setCurrentGear(currentGear - 1);
  }
}

void TrackObject::applyCornerDrag(int t) {
  AppEngine* e = engine();
  const int r = getSplineCurvature();
  if (type == TYPE_PLAYER) {
    const int level = e ? e->getCarNowRacingAccessoryLevel(2) : 0;
    if (scene && scene->isDrifting()) {
      // Each accessory level takes 0.15 off the drift drag of 0.17 per second: level 2 leaves 70
      // percent, about 0.12. The clamp keeps high levels from turning drag into thrust.
      int grip = ONE - level * 0x2666;
      if (grip < 0) grip = 0;
      speed -= M::Fmul(M::Fmul(t, 0x2B85), grip);
    } else if (r != 0 && speed > SLOW) {
      const int s = scene ? std::abs(scene->getPlayerCarSteeringAngleF()) : 0;
      // Outside a drift, drag grows with steering and with speed above 3.125. At speed 13.125,
      // full steering of 1.0 and level 0, it is 10 x 0.2 x 0.8 = 1.6 per second.
      int over = M::Fmul(speed - SLOW, toFixed16(0.2));
      if (over < 0) over = 0;
      int grip = ONE - level * 0x11EB;
      if (grip < 0) grip = 0;
      speed -= M::Fmul(M::Fmul(t, M::Fmul(M::Fmul(s, toFixed16(0.8)), over)), grip);
    }
    return;
  }
  if (r == 0 || speed <= SLOW) return;
  const int sector = e ? e->getCurrentRaceSectorIndex() : 0;
  const int event = e ? e->getCurrentRaceEventIndex() : 0;
  // Opponents lose less speed in bends as the race index rises. Sector 1, event 4 gives 12 / 24 =
  // 0.5, so f falls from 0.25 to 0.2; from index 24 on it stays at 0.15. Cops keep 0.25.
  int k = M::Fdiv((event + 8 * sector) << 16, 24 << 16);
  if (k > ONE) k = ONE;
  const int f = type == TYPE_COP ? ONE / 4 : ONE / 4 - M::Fmul(toFixed16(0.1), k);
  int drag = M::Fmul(speed - SLOW, f);
  if (drag < 0) drag = 0;
  drag = M::Fmul(t, drag);
  if (targetCar) {
    // A car behind its target takes no corner drag and one ahead takes double, which pulls the two
    // together. In a chasedown, racers behind the player are likewise spared, and those ahead get
    // half.
    if (targetCar->getSplineDistance() > getSplineDistance()) return;
    drag *= 2;
  } else if (getFlags(FLAG_RACER) && scene && scene->getEventType() == eventdata::TYPE_CHASEDOWN) {
    if (distanceFromPlayer < 0) return;
    drag /= 2;
  }
  speed -= drag;
}

int TrackObject::getCornerSpeedF() const {
  const int r = getSplineCurvature();
  if (r == 0) return speed;
  // Off the centre line, a car on the inside of a bend covers more spline distance for the same
  // speed, and one on the outside less. Speed 10.0, curvature 2 and offset 1.0 give 10 x 0.12 x
  // 0.565, about 0.68 either way. Only the advance along the spline uses this; the speed field is
  // unchanged.
  const int c = CORNER_SPEED_FACTORS[std::abs(r) > 3 ? 3 : std::abs(r)];
  const int adj = M::Fmul(speed, M::Fmul(c, M::Fmul(std::abs(lateralPos), 0x90A2)));
  const bool inside = (r > 0 && lateralPos > 0) || (r < 0 && lateralPos < 0);
  return inside ? speed + adj : speed - adj;
}

void TrackObject::setBoosting(bool on) {
  // Any other case ends the boost: the time is refilled to the maximum and the flag cleared.
  // Switching off early therefore does not carry the remaining time over.
  if (on && boostTime > 0) {
    setFlags(FLAG_BOOSTING);
    return;
  }
  boostTime = SceneGameServices::BOOST_MAX_TIME;
  unsetFlags(FLAG_BOOSTING);
  if (type == TYPE_PLAYER && scene) scene->playerStoppedBoost();
}

void TrackObject::updateMotion(int dt) {
  if (getFlags(FLAG_CAR)) {
    // Until they reach state 6 or 7, crossing civilians are moved sideways by
    // updateTypeCivLateral, so the normal driving model must leave them alone.
    if (type == TYPE_CIVILIAN_CROSSING && state != 6 && state != 7) return;
    updateSpeed(dt);
    updateLateralPosition(dt);
  } else if (getFlags(FLAG_OBSTACLE) && getFlags(FLAG_CANNED_ANIM)) {
    speed -= M::Fmul(collisionDecel, dt << 6);
    if (speed < 0) speed = 0;
  }
}

// ---- Lateral motion -----------------------------------------------------------

void TrackObject::updateAILateralPosition(int dt) {
  const int t = dt << 6;
  // A damped spring pulls the car to targetLateralPos with stiffness 2.0 and damping 1.3. The
  // player goes through this as well, despite the method's name.
  lateralSpeed += M::Fmul(M::Fmul(2 << 16, targetLateralPos - lateralPos), t) - M::Fmul(lateralSpeed, M::Fmul(t, 0x14CCC));
  // Sideways speed needs forward speed: the response is 0 up to 0.625 and full from 3.75, for
  // example 0.5 at 2.1875. A standing car therefore cannot slide across the road.
  int response = M::Fdiv(std::abs(speed) - BRAKE_BOOST_FLOOR, SLOW);
  if (response < 0) response = 0;
  if (response > ONE) response = ONE;
  lateralSpeed = M::Fmul(response, lateralSpeed);
  lateralPos += M::Fmul(lateralSpeed, t);
  // Both flags are cleared only inside the road edge, so a car coming back from far out keeps the
  // far flag until it is on the road again.
  if (lateralPos >= -ROAD_EDGE && lateralPos <= ROAD_EDGE) {
    unsetFlags(FLAG_OFF_ROAD | FLAG_FAR_OFF_ROAD);
  } else if (std::abs(lateralPos) > PLAYER_LIMIT) {
    setFlags(FLAG_FAR_OFF_ROAD);
  } else {
    setFlags(FLAG_OFF_ROAD);
  }
}

void TrackObject::updateLateralPosition(int dt) {
  const int t = dt << 6;
  const bool player = type == TYPE_PLAYER;
  if (!player) {
    // Walls set for this car hold it before the spring runs; touching one also resets both.
    if (lateralPos < leftWall) {
      lateralPos = leftWall;
      resetWalls();
    } else if (lateralPos > rightWall) {
      lateralPos = rightWall;
      resetWalls();
    }
  }
  updateAILateralPosition(dt);

  // Decay rate of the sideways push. A push of 1.0 fades in about 0.4 s normally, but at 0.2 per
  // second in states 6 and 7 without ragdoll it lasts about 5 s.
  int k = 163840;  // 2.5
  if (state == 6 || state == 7) k = getFlags(FLAG_RAGDOLL) ? 0x33333 : 0x3333;
  lateralPos += M::Fmul(lateralForce, t);
  lateralForce = stepTowardsZero(lateralForce, M::Fmul(k, t));

  if (player) {
    int c = M::Fmul(lateralCornerForce, t);
    if (scene && scene->isDrifting()) {
      c = M::Fmul(c, ONE / 2);
    } else {
      const int s = scene ? scene->getTiltSteering() : 0;
      // Steering against the corner force weakens it by up to 70 percent: a tilt of 0.5 leaves
      // 0.65 of it. Steering with the bend, or not at all, leaves it whole.
      if ((s < 0 && c > 0) || (s > 0 && c < 0)) c = M::Fmul(c, ONE - M::Fmul(0xB333, std::abs(s)));
    }
    lateralPos += c;
  }
  // A crashing object may leave the road limits; all others are held to them after every force has
  // been added.
  if (!isCrashing()) {
    const int limit = player ? PLAYER_LIMIT : WALL;
    if (lateralPos > limit) lateralPos = limit;
    if (lateralPos < -limit) lateralPos = -limit;
  }
}

// ---- Placement ------------------------------------------------------------------

void TrackObject::updateSpline(int dt) {
  const int t = dt << 6;
  // The old offset and distance must be saved before the tracker moves, or they would equal the
  // new ones.
  prevLateralPos = lateralPos;
  prevDistance = getSplineDistance();
  int step = M::Fmul(t, M::Fmul(getCornerSpeedF(), 0xE666));
  if (direction == 1) step = -step;
  // These types get no advance of their own here, but still go through tracking and placement.
  if (type == TYPE_REMOTE_RACER || (type == TYPE_CIVILIAN_CROSSING && state != 6 && state != 7)) step = 0;
  if (spline) {
    if (scene && (scene->getTrackFlags() & 2) != 0) {
      // With this track flag the step is cut so the distance stays between 0 and the spline's
      // maximum. The sum is 64-bit so that it cannot overflow before it is compared.
      const int64_t to = int64_t(prevDistance) + step;
      if (to < 0) step = -prevDistance;
      if (to > spline->getMaxDistance()) step = spline->getMaxDistance() - prevDistance;
    }
    spline->updateTracking(tracker, step);
  }
  if (getFlags(FLAG_CAR)) updateTrackLighting();
  updateWorldPos();
}

void TrackObject::updateWorldPos() {
  if (!spline) return;
  const midp::array<int>& p = spline->getTrackingPosition(tracker);
  const int px = p[0], py = p[1], pz = p[2];
  const midp::array<int>& tg = spline->getTrackingTangent(tracker);
  // Only the ground-plane part of the tangent is normalised, so lateralPos is a horizontal
  // distance even on a slope. orientation keeps the full tangent for the heading.
  int v[2] = {tg[0], tg[2]};
  M::normalise2(v);
  int n[2];
  M::getLineNormal2DCW(v, n);
  for (int i = 0; i < 3; ++i) {
    // The sound code derives velocity from worldPos minus prevWorldPos. A second call in the same
    // frame would make that difference zero.
    prevWorldPos[i] = worldPos[i];
    orientation[i] = tg[i];
  }
  worldPos[0] = px + M::Fmul(n[0], lateralPos);
  worldPos[1] = py + (type == TYPE_FOLLOWER ? followerHeight : 0);
  worldPos[2] = pz + M::Fmul(n[1], lateralPos);
}

void TrackObject::updateNodes() {
  static const int DIRECTION_YAWS[4] = {0, PI, HALF_PI, THREE_HALF_PI};
  int heading = M::getVectorYawRad(orientation[0], orientation[1], orientation[2]);
  // Directions 0 to 3 are along the spline, against it, and the two quarter turns across it;
  // direction 4 takes the object's own yaw.
  if (direction >= 0 && direction < 4) heading += DIRECTION_YAWS[direction];
  if (direction == 4) heading += objectYaw;
  const int yaw = heading + getCollisionYawF() + getSteeringYawF();
  const int pitch = collisionPitch;
  const int roll = cornerRoll + collisionRoll;
  m3g::Transform transform;
  if (getFlags(FLAG_CAR)) {
    if (!carModel) return;
    // For cars, ground position and yaw go to the model directly, and the transform holds just
    // height, pitch and roll. Other objects get everything in one transform, with yaw before pitch
    // and roll.
    carModel->setCarTranslationx(worldPos[0], 0, worldPos[2]);
    carModel->setCarYawx(M::radiansToDegreesF(yaw));
    AppEngine::postTranslatex(&transform, 0, worldPos[1] + collisionYTrans, 0);
    AppEngine::postRotatex(&transform, M::radiansToDegreesF(pitch), ONE, 0, 0);
    AppEngine::postRotatex(&transform, M::radiansToDegreesF(roll), 0, 0, ONE);
    carModel->setCarTransform(&transform);
    return;
  }
  if (nodes.length < 2 || !nodes[1]) return;
  AppEngine::postTranslatex(&transform, worldPos[0], worldPos[1] + collisionYTrans, worldPos[2]);
  AppEngine::postRotatex(&transform, M::radiansToDegreesF(yaw) - objectYaw, 0, ONE, 0);
  AppEngine::postRotatex(&transform, M::radiansToDegreesF(pitch), ONE, 0, 0);
  AppEngine::postRotatex(&transform, M::radiansToDegreesF(roll), 0, 0, ONE);
  nodes[1]->setTransform(&transform);
}

void TrackObject::updateRagdollSpin(int dt) {
  if (!getFlags(FLAG_RAGDOLL) || yawTarget == 0) return;
  // 0xC90FC is 4 pi, so the step is 4 x yawTarget x t: each frame takes a fixed share of what is
  // left, about 13 percent at 33 ms. The spin starts fast and eases out.
  const int step = M::Fmul(M::Fmul(0xC90FC, M::Fdiv(yawTarget, PI)), dt << 6);
  ragdollYaw += step;
  yawTarget -= step;
  // The shrinking steps would take long to reach zero, so a remainder under about 0.05 rad is
  // dropped.
  if ((yawTarget > 0 && yawTarget <= 3275) || (yawTarget < 0 && yawTarget > -3276)) yawTarget = 0;
}

void TrackObject::updateSteeringYaw() {
  if (!getFlags(FLAG_CAR) || type == TYPE_PLAYER || type == TYPE_CIVILIAN_CROSSING) return;
  if (collisionAnim == 16 || collisionAnim == 17) return;
  // Points the nose along the actual path: sideways speed 1.0 at forward speed 10.0 gives about
  // -0.1 rad. The absolute value keeps a car with negative speed from turning round.
  const double a = std::atan2(-static_cast<double>(lateralSpeed) / 65536.0, std::abs(static_cast<double>(speed)) / 65536.0);
  steeringYaw = static_cast<int>(a * 65536.0);
}

void TrackObject::updateRecentering(int dt) {
  const int t = dt << 6;
  // A crash is not steered out of: the flag is cleared and the object blinks for 1080 ms, which
  // update counts down.
  if (isCrashing()) {
    unsetFlags(FLAG_CRASHING);
    blinkTime = 1080;
    return;
  }
  if (collisionYaw == 0) {
    unsetFlags(FLAG_CANNED_ANIM | FLAG_RECENTERING);
    return;
  }
  // The remainder keeps the sign of collisionYaw, so a negative one is moved into 0 to 2 pi. A yaw
  // of -1.0 becomes about 5.28 and is then turned up to 2 pi, the shorter way.
  int y = collisionYaw % TWO_PI;
  if (y < 0) y += TWO_PI;
  // Turning and sliding scale with speed: at 8.0 the car would make a full turn in about a second,
  // and at 0 it does not recover at all.
  const int eighth = M::Fmul(speed, ONE / 8);
  const int turn = M::Fmul(M::Fmul(TWO_PI, eighth), t);
  const int slide = M::Fmul(M::Fmul(3 << 16, eighth), t);
  const int mirror = direction == 1 ? -1 : 1;
  bool done;
  if (y > PI) {
    // The window is one unit short of a quarter turn, so the car slides through nearly the whole
    // half circle. Cars in direction 1 slide the other way.
    if (std::abs(y - THREE_HALF_PI) <= 102943) lateralPos += mirror * slide;
    y += turn;
    done = y >= TWO_PI;
  } else {
    if (std::abs(y - HALF_PI) <= 102943) lateralPos -= mirror * slide;
    y -= turn;
    done = y <= 0;
  }
  if (done) {
    collisionYaw = 0;
    unsetFlags(FLAG_CANNED_ANIM | FLAG_RECENTERING);
  } else {
    collisionYaw = y;
  }
}
