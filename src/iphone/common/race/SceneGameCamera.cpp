// The race camera: the chase camera behind the player's car, the zoom-focus
// shot, the shots' rig, the collision shake, the sound listener, the roll
// and the field of view.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/media/Manager.h"

namespace {

// Positions, angles and blend weights here are 16.16 fixed point, so kOne is 1.0 and kHalfPi is
// 102944 / 65536, about 1.5708 radians.
constexpr int kOne = 1 << 16;
constexpr int kHalfPi = 102944;
// 8 / (pi / 2) in 16.16, truncated.
constexpr int kYawGain = static_cast<int>(8.0 / (3.14159265358979323846 * 0.5) * 65536.0);
constexpr int kYawRate = 45875;  // 0.7
constexpr int kBoostFov = 72089;  // 1.1
constexpr int kNearPlane = 3276;  // 0.05
constexpr int kFarPlane = 75 << 16;
constexpr float kBaseFov = 75.0f;
constexpr float kMaxFov = 115.0f;
constexpr float kZoomFov = 12.0f;

int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The listener's velocity from two eye positions dt ms apart (0 for dt 0 or
// less): 2.5 times the eye's speed in units per second.
float listenerSpeed(int now, int before, int dt) {
  if (dt <= 0) return 0.0f;
  // The 1000 turns milliseconds into seconds and the 65536 removes the fixed-point scale: one unit
  // in 20 ms is 50 units per second and gives 125.
  return static_cast<float>(now - before) * (TrackObject::SOUND3D_REF_DIST * 1000.0f) /
         (static_cast<float>(dt) * 65536.0f);
}

}  // namespace

// Eye and target are built as offsets from an anchor, changed by the zoom or the rig shot, and
// only then moved into the world, so the helpers called before that step must work in offsets.
// Without a car or a camera transform, just the flash timer and the shake advance.
void SceneGame::updateCamera(int dt) {
  // Milliseconds to 16.16 seconds by a shift: 1000 ms gives 64000, about 2% short of 65536.
  const int dt6 = dt << 6;
  pursuitFlashTimer -= dt;
  updateCollisionShake(dt);
  if (!playerCar || !cameraTransform) return;

  // The chase camera turns towards the track heading the short way.
  const int P[3] = {playerCar->getWorldXF(), playerCar->getWorldYF(), playerCar->getWorldZF()};
  cameraTargetYaw = trackYaw;
  const int diff = MathExt::getDiffBetweenAnglesF(cameraYaw, cameraTargetYaw);
  // The step is a share of the remaining angle, so the turn slows as it closes in: at 16 ms it is
  // about 0.7 * 5.09 / 64, or 5.6% of the difference.
  const int step = MathExt::Fmul(MathExt::Fmul(kYawRate, MathExt::Fmul(std::abs(diff), kYawGain)), dt6);
  // These two cases cross the seam at pi: from 3.0 to -3.0 the yaw grows by about 0.28 instead of
  // falling by 6.0.
  if (cameraTargetYaw < -kHalfPi && cameraYaw > kHalfPi)
    cameraYaw += step;
  else if (cameraTargetYaw > kHalfPi && cameraYaw < -kHalfPi)
    cameraYaw -= step;
  else if (diff > 0)
    cameraYaw += step;
  else if (diff < 0)
    cameraYaw -= step;
  cameraYaw = MathExt::normaliseAngleRadiansF(cameraYaw);
  // A changed sign means the step went past the target, as a long frame can cause, so the yaw
  // snaps to it instead of swinging back and forth.
  if (sign(MathExt::getDiffBetweenAnglesF(cameraYaw, cameraTargetYaw)) != sign(diff)) cameraYaw = cameraTargetYaw;

  // Behind and above the car, further back the narrower the view.
  const int s = MathExt::Fsin(cameraYaw), c = MathExt::Fcos(cameraYaw);
  const float f = fovFilter ? fovFilter->getFilteredValue() : kBaseFov;
  // At 12 degrees the eye is 0.126 units further back, at 115 it is 0.08 nearer. The filter is
  // advanced at the end of this method, so the value read here is from before this frame's step.
  const int D = CAMERA_DISTANCE + static_cast<int>((kBaseFov * 65536.0f - f * 65536.0f) * 0.002f);
  int* eye = cameraEye;
  int* target = cameraTarget;
  eye[0] = -MathExt::Fmul(s, D);
  eye[1] = CAMERA_HEIGHT;
  eye[2] = -MathExt::Fmul(c, D);
  target[0] = s;
  target[1] = 0;
  target[2] = c;

  // A rig shot takes precedence, and the zoom's timer stands still while it runs.
  if (!cameraAnimActive && !cameraAnimHold) {
    if (zoomFocusActive) {
      zoomFocusTimer -= dt;
      if (zoomFocusTarget) zoomFocusYOffset = zoomFocusTarget->getCollisionYTransF() + ZOOM_FOCUS_YOFFSET;
      if (zoomFocusTimer <= 0) {
        // State 0 waits out the time already set, 1 swings to the focus, 2 holds, 3 swings back,
        // and 4 lasts until the next pass, which clears the target. At most one state is passed
        // per call, and time overrun is not carried into the next.
        switch (zoomFocusState) {
          case 0:
            zoomFocusState = 1;
            zoomFocusTimer = 500;
            break;
          case 1:
            zoomFocusState = 2;
            zoomFocusTimer = zoomFocusHold;
            break;
          case 2:
            zoomFocusState = 3;
            zoomFocusTimer = 800;
            break;
          case 3:
            zoomFocusState = 4;
            zoomFocusTimer = 0;
            break;
          default:
            zoomFocusActive = false;
            zoomFocusTarget = nullptr;
            break;
        }
      }
      if (zoomFocusActive) updateCameraGetZoom(eye, target);
    }
  } else {
    updateCameraGetAnimation(eye, target);
  }

  // -1 means no track anchor, so the car's position is used.
  if (cameraAnchorDistance != -1) {
    updateCameraGetSplineOffset(eye, target);
  } else {
    for (int k = 0; k < 3; ++k) {
      eye[k] += P[k];
      target[k] += P[k];
    }
  }

  // The shake moves the eye but not the target, so the view jolts around the point it looks at.
  AppEngine::helperCreateLookAtTransform(cameraTransform, eye[0] + shakeOffset[0], eye[1] + shakeOffset[1],
                                         eye[2] + shakeOffset[2], target[0], target[1], target[2]);

  // The listener hears from the unshaken eye.
  const float F = MathExt::FIXED_TO_FLOAT;
  midp::Manager::setListenerPosition(eye[0] * F, eye[1] * F, eye[2] * F);
  midp::Manager::setListenerOrientation((target[0] - eye[0]) * F, (target[1] - eye[1]) * F,
                                        (target[2] - eye[2]) * F, 0.0f, 1.0f, 0.0f);
  for (int k = 0; k < 3; ++k) listenerVelocity[k] = listenerSpeed(eye[k], previousEye[k], dt);
  midp::Manager::setListenerVelocity(listenerVelocity[0], listenerVelocity[1], listenerVelocity[2]);

  // Set before the rotations below, so it has the shake but neither the roll nor the 90 degrees.
  if (hemisphereTransform) hemisphereTransform->set(cameraTransform);

  // The tilt rolls the picture while racing; the 90 degrees turn the
  // portrait framebuffer's picture to landscape.
  if (raceState == MAIN_STATE) {
    float roll = tiltAngle;
    // The blend restarts from 0 outside the main state, so the tilt eases in when racing begins
    // instead of jumping to its full angle.
    if (cameraRollBlend < kOne) {
      cameraRollBlend = std::min(cameraRollBlend + ROLL_BLEND_RATE * dt, kOne);
      roll = static_cast<float>(cameraRollBlend) * MathExt::FIXED_TO_FLOAT * tiltAngle;
    }
    cameraTransform->postRotate(roll + 90.0f, 0.0f, 0.0f, 1.0f);
  } else {
    cameraTransform->postRotate(90.0f, 0.0f, 0.0f, 1.0f);
    cameraRollBlend = 0;
  }

  // The dome moves with the eye, so driving doesn't bring the sky any closer.
  if (skyDome) AppEngine::setTranslationx(skyDome, eye[0], eye[1], eye[2]);
  updateCameraFOV(dt);
  // Stored last, because the listener's velocity above needs the eye of the earlier frame.
  for (int k = 0; k < 3; ++k) previousEye[k] = eye[k];
}

void SceneGame::updateCameraFOV(int dt) {
  if (!fovFilter) return;
  // Advanced before the new target is set, so this step still heads for the earlier one.
  fovFilter->update(dt);
  float speedFov = kBaseFov;
  if (playerCar) {
    const int speed = raceState == MAIN_STATE ? playerCar->getSpeedF() : 0;
    const int top = playerCar->getTopGearMaxSpeed();
    // Half the top speed gives 75 + 20 = 95 degrees. A top speed of 0 skips the division and keeps
    // 75.
    if (top > 0) speedFov += 40.0f * (static_cast<float>(speed) / static_cast<float>(top));
  }
  speedFov = std::min(speedFov, kMaxFov);
  float wanted;
  // The first match wins: zoom, then speedbreaker, then boost. The zoom narrows the view from its
  // waiting state on and releases it when the swing back starts, or once the focus has no health
  // left.
  if (zoomFocusTarget && !zoomFocusTarget->hasZeroHealth() && zoomFocusActive && zoomFocusState <= 2)
    wanted = kZoomFov;
  else if (speedbreakerActive)
    wanted = 0.7f * speedFov;
  else if (playerCar && playerCar->isBoosting())
    wanted = std::min(speedFov * (static_cast<float>(kBoostFov) * MathExt::FIXED_TO_FLOAT), kMaxFov);
  else
    wanted = speedFov;
  fovFilter->setTargetValue(wanted);
  if (camera)
    AppEngine::setPerspectivex(camera, static_cast<int>(fovFilter->getFilteredValue() * 65536.0f), viewAspect,
                               kNearPlane, kFarPlane);
}

void SceneGame::updateCollisionShake(int dt) {
  if (shakeTime <= 0) return;
  shakeTime = std::max(shakeTime - (dt << 6), 0);
  // Full strength until half a second is left, then a smooth fade: at 0.25 s the amplitude is
  // half. It reaches 0 together with the timer, so the last pass leaves no offset behind.
  const int amplitude = MathExt::Fmul(MathExt::smoothstepF(0, kOne / 2, shakeTime), shakeStrength);
  for (int& o : shakeOffset) o = engine->rand(-amplitude, amplitude);
}

void SceneGame::updateCameraGetZoom(int* eye, int* target) {
  (void)eye;
  if (!zoomFocusTarget || !playerCar) return;
  int w = 0;
  switch (zoomFocusState) {
    case 1:
      // The ratio of two plain millisecond counts is already 16.16: with 125 ms left, 375 / 500
      // gives 0.75. State 3 runs the other way, so 200 ms left gives 0.25.
      w = MathExt::Fdiv(500 - zoomFocusTimer, 500);
      break;
    case 2:
      w = kOne;
      break;
    case 3:
      w = kOne - MathExt::Fdiv(800 - zoomFocusTimer, 800);
      break;
    default:
      break;
  }
  w = std::clamp(w, 0, kOne);
  // Relative to the car, since the caller adds the car's position afterwards: car at 10 and focus
  // at 14 give 4, which ends at 14 again.
  const int F[3] = {zoomFocusTarget->getWorldXF() - playerCar->getWorldXF(),
                    zoomFocusTarget->getWorldYF() + zoomFocusYOffset - playerCar->getWorldYF(),
                    zoomFocusTarget->getWorldZF() - playerCar->getWorldZF()};
  for (int k = 0; k < 3; ++k) target[k] = MathExt::Fmul(kOne - w, target[k]) + MathExt::Fmul(w, F[k]);
}

// Takes each node's origin into the rig's space and scales it. With a part missing the outputs
// stay unwritten, so a caller must check for the rig first.
void SceneGame::getCameraRigPositions(int* eye, int* target) {
  if (!cameraRig || !cameraRigEye || !cameraRigTarget) return;
  midp::array<int> v(4);
  const auto place = [&](m3g::Node* node, int* out) {
    v[0] = v[1] = v[2] = 0;
    // A fourth component of 1 makes this a point, so the node's translation counts.
    v[3] = kOne;
    AppEngine::getTransformedPointx(node, cameraRig, v);
    for (int k = 0; k < 3; ++k) out[k] = MathExt::Fmul(v[k], CAMERA_RIG_SCALE);
  };
  place(cameraRigEye, eye);
  place(cameraRigTarget, target);
}

void SceneGame::updateCameraGetAnimation(int* eye, int* target) {
  // A rig without its eye or target leaves the chase camera.
  if (!cameraRig || !cameraRigEye || !cameraRigTarget) return;
  int rigEye[3], rigTarget[3];
  getCameraRigPositions(rigEye, rigTarget);
  const int c = MathExt::Fcos(trackYaw), s = MathExt::Fsin(trackYaw);
  // Turns a rig offset about the vertical axis to the track heading: at a yaw of 90 degrees, (0,
  // 1) in x and z becomes (1, 0). Both inputs are read before either is overwritten.
  const auto turn = [c, s](int* v) {
    const int x = v[0], z = v[2];
    v[0] = MathExt::Fmul(c, x) + MathExt::Fmul(s, z);
    v[2] = MathExt::Fmul(c, z) - MathExt::Fmul(s, x);
  };
  turn(rigEye);
  turn(rigTarget);
  // Once the animation has stopped and no hold is set, the shot blends into the chase camera
  // already in eye and target. A timer at a quarter of the duration leaves 0.25 of the rig; a
  // duration of 0 cuts straight to the chase.
  if (!cameraRigAnim.isAnimating() && !cameraAnimHold) {
    const int w = cameraBlendDuration > 0 ? std::clamp(MathExt::Fdiv(cameraBlendTimer, cameraBlendDuration), 0, kOne) : 0;
    for (int k = 0; k < 3; ++k) {
      eye[k] = MathExt::Fmul(w, rigEye[k]) + MathExt::Fmul(kOne - w, eye[k]);
      target[k] = MathExt::Fmul(w, rigTarget[k]) + MathExt::Fmul(kOne - w, target[k]);
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      eye[k] = rigEye[k];
      target[k] = rigTarget[k];
    }
  }
}

void SceneGame::updateCameraGetSplineOffset(int* eye, int* target) {
  if (!spline || !playerCar) return;
  midp::array<int> p(3), t(3);
  spline->getPositionAndTangent(cameraAnchorDistance, p, t);
  // Height is dropped and the length restored to 1, so a slope doesn't shorten the sideways shift.
  int flat[2] = {t[0], t[2]};
  MathExt::normalise2(flat);
  const int l = playerCar->getLateralPosF();
  // Shifts the track point sideways by the car's lateral position: with the track running along
  // +z, a lateral position of 2 moves the anchor by -2 in x.
  const int anchor[3] = {p[0] - MathExt::Fmul(flat[1], l), p[1], p[2] + MathExt::Fmul(flat[0], l)};
  for (int k = 0; k < 3; ++k) {
    eye[k] += anchor[k];
    target[k] += anchor[k];
  }
}
