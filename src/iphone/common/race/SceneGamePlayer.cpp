// The player's car: steering turned into lateral motion, the body's drift
// yaw, the cornering pull, the chassis bounce and the model's placement.
#include <cstdint>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Transform.h"

namespace {

using M = MathExt;

// Moves value towards target by at most step and never past it: from 10 to 0 in steps of 4 it
// gives 6, 2, 0. The step must not be negative.
int approach(int value, int target, int step) {
  if (value < target) return value + step < target ? value + step : target;
  if (value > target) return value - step > target ? value - step : target;
  return value;
}

// Two's-complement wrap-around sums: the bounce phase runs for the whole race.
int wrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Unsigned arithmetic wraps by definition, where a signed overflow would be undefined behaviour.
int wrapTimes3(int a) { return static_cast<int>(static_cast<uint32_t>(a) * 3u); }

}  // namespace

// The weight of the drift against normal steering: 0 leaves all to steering, 1 all to the drift.
// Without a filter there is no drift share.
float SceneGame::driftBlend() const { return driftFilterB ? driftFilterB->getFilteredValue() : 0.0f; }

// Steering runs first because the lateral step reads the angle it sets.
void SceneGame::updatePlayerCar(int dt) {
  TrackObject* p = playerCar;
  if (!p) return;
  updatePlayerCarSteering(dt);
  updatePlayerCarLateralPos(dt);
  updateSlipstreaming(dt);
  // In this event lasting contact costs damage over time; the first moment of a hit is left out.
  // dt * 64 turns milliseconds into 16.16 seconds, slightly short: 1000 gives 64000, not 65536.
  if (eventType == 5 && p->isColliding() && !p->justCollided())
    p->inflictDamage(M::Fmul(HOT_CAR_GRIND_DAMAGE_F, dt * 64));
  updateBoost(dt);
}

void SceneGame::updatePlayerCarLateralPos(int dt) {
  TrackObject* p = playerCar;
  if (!p || isDrifting()) return;
  const int dt6 = dt * 64;
  const float blend = driftBlend();
  // The steering angle as a share of full lock, weakened by the drift. Half lock with a blend of
  // 0.5 leaves a share of 0.25.
  const int share = M::Fdiv(static_cast<int>(static_cast<float>(steeringAngle) * (1.0f - blend)), steerMax);
  int move = M::Fmul(M::Fmul(M::Fmul(share, p->getSpeedFactor()), LATERAL_RATE), dt6);
  if (speedbreakerActive) move *= 4;
  if (p->isAnimatingCollision()) move >>= 1;
  const int lateral = p->getLateralPosF();
  const int newLateral = lateral + move + M::Fmul(p->getLateralForceF(), dt6);
  // The result is handed on as a speed, and the position is not written here. A zero time step
  // gives speed 0 instead of a division by zero.
  p->setLateralSpeedF(dt6 != 0 ? M::Fdiv(newLateral - lateral, dt6) : 0);

  const int pull = -M::Fmul(p->getSpeedF(), M::Fmul(smoothedCurvature, CORNER_PULL));
  // The cornering pull weakens as the timer rises: at 0 it is full, at half of CORNER_PULL_FADE it
  // is half, and from there up it falls to nothing. The clamp covers timers outside that range.
  float fade = static_cast<float>(cornerForceFadeTimer) / static_cast<float>(CORNER_PULL_FADE);
  fade = fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade;
  p->setLateralCornerForceF(static_cast<int>((1.0f - fade) * static_cast<float>(pull)));

  if (newLateral > OFF_ROAD_LATERAL || newLateral < -OFF_ROAD_LATERAL)
    p->setFlags(TrackObject::FLAG_OFF_ROAD);
  else
    p->unsetFlags(TrackObject::FLAG_OFF_ROAD);
}

void SceneGame::updatePlayerCarRotationAndPosition(int dt) {
  TrackObject* p = playerCar;
  if (!p) return;
  int ox = p->getOrientationXF(), oz = p->getOrientationZF();
  // Components this small, below 0.0005 in 16.16, count as zero, so rounding noise does not tilt
  // the yaw.
  if (std::abs(ox) <= 29) ox = 0;
  if (std::abs(oz) <= 29) oz = 0;
  trackYaw = M::normaliseAngleRadiansF(M::getVectorYawRad(ox, 0, oz));

  const float blend = driftBlend();
  const int t = speedbreakerActive ? steeringYawTarget * 4 : steeringYawTarget;
  // Blends the steering yaw with the drift needle. 0xF146 is about 0.94 radians, so a full needle
  // at blend 1 turns the body about 54 degrees.
  const int target = static_cast<int>(static_cast<float>(t) * (1.0f - blend)) +
                     static_cast<int>(blend * static_cast<float>(M::Fmul(driftNeedle, 0xF146)));
  const int rate =
      !speedbreakerActive && carDriftYaw != 0 && !isDrifting() ? DRIFT_YAW_RATE_SLOW : DRIFT_YAW_RATE_FAST;
  carDriftYaw = approach(carDriftYaw, target, rate * dt);

  const int yaw = carDriftYaw + p->getCollisionYawF();
  playerWorldYaw = M::normaliseAngleRadiansF(yaw + trackYaw);

  CarModel* m = playerCarModel ? playerCarModel : p->getCarModel();
  if (m) {
    m->setCarTranslationx(p->getWorldXF(), 0, p->getWorldZF());
    // The drift part is taken out of the heading because the model gets it separately on the next
    // line.
    m->setCarYawx(M::radiansToDegreesF(playerWorldYaw - carDriftYaw));
    m->setCarDriftYawx(M::radiansToDegreesF(carDriftYaw));
  }

  if (!p->isCrashing() && chassisTransform) {
    chassisTransform->setIdentity();
    // The phase advances with distance rather than time, so a standing car does not bounce. dt 16
    // at speed 2.0 adds 32 << 9, or 16384.
    bouncePhase = wrapAdd(bouncePhase, ((dt * p->getSpeedF()) >> 16) << 9);
    const int ph = bouncePhase;
    int b = M::Fmul(M::Fmul(M::Fsin(ph), M::Fsin(wrapTimes3(ph))), M::Fsin(ph / 5)) >> 8;
    // On the road the bounce fades as speed rises: a speed factor of 0.75 leaves a quarter of it.
    // Off the road it is doubled at any speed.
    b = p->getFlags(TrackObject::FLAG_OFF_ROAD) ? M::Fmul(b, 2 << 16) : M::Fmul(b, TrackObject::ONE - p->getSpeedFactor());
    AppEngine::postTranslatex(chassisTransform, 0, b + p->getCollisionYTransF(), 0);
    AppEngine::postRotatex(chassisTransform, M::radiansToDegreesF(p->getCollisionPitchF()), 1, 0, 0);
    AppEngine::postRotatex(chassisTransform, M::radiansToDegreesF(p->getCollisionRollF() + p->getCornerRollF()), 0, 0,
                           1);
    if (m) m->setCarChassisTransform(chassisTransform);
  }

  if (!isDrifting()) {
    // The front wheels follow the tilt up to 30 degrees on a straight and 15 in a bend, turning at
    // about 100 degrees a second at most.
    const int lock = p->getSplineCurvature() == 0 ? 30 << 16 : 15 << 16;
    wheelSteerAngle = approach(wheelSteerAngle, M::Fmul(lock, -tiltSteer), M::Fmul(100 << 16, dt * 64));
  } else {
    // In a drift the wheels turn against it: needle 1.0 with 40 degrees of body yaw gives -20 - 20
    // = -40. The tilt is added after the clamp, so the sum can pass 50.
    int a = M::Fmul(-driftNeedle, 20 << 16) - (M::radiansToDegreesF(carDriftYaw) >> 1);
    a = a < -(50 << 16) ? -(50 << 16) : a > (50 << 16) ? (50 << 16) : a;
    wheelSteerAngle = a - M::Fmul(10 << 16, tiltSteer);
  }
  if (!m) return;
  // The angle is kept up to date in other race states too, but reaches the model only in the main
  // one.
  if (raceState == MAIN_STATE) m->setWheelSteeringAngle(wheelSteerAngle);

  m->setSmokeAngles(-M::radiansToDegreesF(yaw) - (p->isSpinningOut() ? m->getAnimRigYaw() : 0), 0);
  m->updateHemisphereMap(cameraTransform);
}
