// The car's look on the road: the tint of the track's lamps and tunnels,
// the player's body roll, the wheels' turn, tyre smoke and dust.
#include <cstdlib>
#include <utility>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"

namespace {

using M = MathExt;
constexpr int ONE = TrackObject::ONE;
constexpr int HALF = ONE / 2;
constexpr int HALF_PI = 102943;
constexpr int WHITE = 0xFFFFFF;

// Each 0..255 channel of a and b mixed by w (16.16, 0..1).
int blend(int a, int b, int w) {
  int out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // A plain channel value times a 16.16 weight gives a plain value again. The clamp below
    // matters because an overflow would spill into the next channel.
    const int c = M::Fmul(ca, ONE - w) + M::Fmul(cb, w);
    out |= (c < 0 ? 0 : (c > 255 ? 255 : c)) << shift;
  }
  return out;
}

}  // namespace

void TrackObject::updateTrackLighting() {
  if (!carModel || !spline) return;
  const int node = spline->getTrackingNode(tracker);
  const int L = spline->getNodeLightingFlags(node);
  if (L == 0) {
    carModel->setModulationColor(-1);
    return;
  }
  // The position within the section, kept in [0, 1); an empty or reversed
  // section (sections out of order) gives 0.
  const int section = spline->getSectionAtNode(node);
  const int start = spline->getDistanceAtSection(section);
  const int end = section + 1 < spline->getNumSections() ? spline->getDistanceAtSection(section + 1)
                                                         : spline->getMaxDistance();
  const int length = end - start;
  int a = 0;
  if (length > 0) {
    a = M::Fdiv(spline->getTrackingDistance(tracker) - start, length);
    if (a < 0) a = 0;
    // Staying below 1 keeps k under the number of periods, so the test against last further down
    // can match.
    if (a >= ONE) a = ONE - 1;
  }

  int first = WHITE, second = WHITE, f = 0;
  if (L & 0x20) {
    // The last quarter repeats the first: 0.8 becomes 0.05, which gives f = 0.4. Between 0.25 and
    // 0.75 f stays 0 and the tint white.
    if (a > 3 * ONE / 4) a -= 3 * ONE / 4;
    second = 0xFFAF7F;
    if (a < ONE / 8)
      f = M::Fdiv(a, ONE / 8);
    else if (a < ONE / 4)
      f = ONE - M::Fdiv(a - ONE / 8, ONE / 8);
  } else {
    int A, B;
    if (L & 0x40) {
      A = 0x646464, B = 0x6EB9FF;
    } else if (L & 0x400) {
      A = WHITE, B = 0x646464;
    } else if (L & 0x800) {
      A = WHITE, B = 0x787878;
    } else if (L & 0x1000) {
      A = WHITE, B = 0x4B4B4B;
    } else if (L & 0x200) {
      A = WHITE, B = 0xFF5050;
    } else {
      A = 0x646464, B = (L & 0x100) ? 0xFFB482 : 0x3CDCDC;
    }
    // The section is cut into periods of length p; k is the number of the period and h the place
    // within it. With 0x2 and a = 0.6, p is 0.25, k is 2, h is 0.4 and last is 3.
    const int p = (L & 0x1) ? ONE : (L & 0x2) ? ONE / 4 : (L & 0x4) ? ONE / 8 : ONE / 2;
    const int k = a / p;
    const int h = M::Fdiv(a % p, p);
    const int last = ONE / p - 1;
    bool wholePhase = false;
    if (((L & 0x2000) && k == 0) || ((L & 0x4000) && k == 1)) {
      B = A;
    } else {
      const bool turn = (h > HALF && k == 0) || (h < HALF && k == 1);
      if (L & 0x10000) {
        if (turn) A = B;
      }
      if (L & 0x8000) {
        if (turn)
          std::swap(A, B);
        else
          B = A;
      }
      if (L & 0x20000) {
        if (k != 0) {
          A = h >= HALF ? WHITE : 0xC8C8C8;
          B = 0x646464;
        } else {
          A = h >= HALF ? 0xC8C8C8 : WHITE;
          B = 0x787878;
        }
        // f may now run up to 2, so the sine rises and falls within one period. A changes at h =
        // 0.5, where the weight is full and only B shows, so the switch is not seen.
        wholePhase = true;
      }
    }
    if (h < HALF || wholePhase) {
      // The first period can start from white and, in the other branch, the last can end in it, so
      // the tint joins a white stretch without a jump.
      if ((L & 0x8) && k == 0) A = WHITE;
      first = A, second = B;
      f = M::Fdiv(h, HALF);
    } else {
      if ((L & 0x10) && k == last) A = WHITE;
      // The second half runs back from B, where the first half ended, so the two meet smoothly.
      first = B, second = A;
      f = M::Fdiv(h - HALF, HALF);
    }
  }
  int w = M::Fsin(M::Fmul(f, HALF_PI));
  if (w < 0) w = 0;
  carModel->setModulationColor(static_cast<int>(0xFF000000u | static_cast<unsigned>(blend(first, second, w))));
}

void TrackObject::updateCornerRoll(int dt) {
  const int t = dt << 6;
  const int r = getSplineCurvature();
  const int s = scene ? scene->getTiltSteering() : 0;
  const int minTilt = toFixed16(0.2);
  const bool steerA = scene && scene->isSteering(SceneGameServices::STEER_MASK_A) && std::abs(s) > minTilt;
  const bool steerB = scene && scene->isSteering(SceneGameServices::STEER_MASK_B) && std::abs(s) > minTilt;
  int g = 0;
  if (speed > 0) {
    if (r != 0) {
      // The lean grows with curvature and with speed, and flips with the sign of r. The test for r
      // above keeps rollOffset from leaning the car on a straight.
      g = -M::Fmul(M::Fmul(std::abs(r) << 16, rollSlope) + rollOffset, M::Fmul(speed, speedFactor));
      if (r < 0) g = -g;
    }
    if (steerA)
      g += rollSteer;
    else if (steerB)
      g -= rollSteer;
  }
  const bool away = g != 0 && std::abs(g) > std::abs(cornerRoll) && (cornerRoll == 0 || (g > 0) == (cornerRoll > 0));
  // Leaning further out is three times as quick as coming back: for dt = 100 the step is about
  // 0.029 against 0.0098.
  const int step = M::Fmul(away ? toFixed16(0.3) : toFixed16(0.1), t);
  if (cornerRoll < g) {
    cornerRoll += step;
    if (cornerRoll > g) cornerRoll = g;
  } else if (cornerRoll > g) {
    cornerRoll -= step;
    if (cornerRoll < g) cornerRoll = g;
  }
}

void TrackObject::updateWheelRotation(int dt) {
  // The wheel turns speed / 2 degrees per millisecond: 4.0 over 16 ms gives 32 degrees. dt << 16
  // fits an int only for dt below 32768.
  wheelAngle = M::normaliseAngleDegreesF(wheelAngle + M::Fmul(M::Fmul(speed, HALF), dt << 16));
  if (carModel) carModel->setWheelRotation(wheelAngle);
}

void TrackObject::updateWheelSmoke(int dt) {
  bool spin = false, smokeA = false, smokeB = false, dustLow = false, dustHigh = false;
  const int dustSpeed = toFixed16(1.875);
  if (collisionAnim == 3 || collisionAnim == 4) {
    smokeA = smokeB = speed > dustSpeed;
  } else if (!isCrashing()) {
    AppEngine* e = AppEngine::getCanvas();
    if (getFlags(FLAG_OFF_ROAD) && e && e->getTrackEnvironment() != 0 && speed > dustSpeed) {
      if (lateralPos > ROAD_EDGE) dustHigh = true;
      if (lateralPos < -ROAD_EDGE) dustLow = true;
      // Up to 0.3 past the edge only the side off the road raises dust; beyond that both do.
      if (std::abs(lateralPos) > ROAD_EDGE + toFixed16(0.3)) dustLow = dustHigh = true;
    }
    // Wheel spin is limited to a slow start: speed times speedFactor must be at most about 0.2.
    if (getFlags(FLAG_ACCELERATING | FLAG_BOOSTING) && !isBraking() && M::Fmul(speed, speedFactor) <= 0x3332) {
      spin = smokeA = smokeB = true;
    } else if (scene && scene->isDrifting()) {
      smokeA = smokeB = true;
    } else if (speed > SLIPSTREAM_SPEED && scene) {
      const int r = getSplineCurvature();
      if (r >= 2 && scene->isSteering(SceneGameServices::STEER_MASK_B))
        smokeA = true;
      else if (r <= -2 && scene->isSteering(SceneGameServices::STEER_MASK_A))
        smokeB = true;
    }
  }
  // The smoke is updated even when every flag is false, so it also learns when to stop; the same
  // holds for the sounds below.
  if (carModel) carModel->updateSmoke(dt, smokeA, smokeB, dustLow, dustHigh);
  if (scene) scene->updatePlayerCarSkidSoundEffects(dt, spin, smokeA, smokeB, dustLow, dustHigh);
}

void TrackObject::updateMiniMapNodes() {
  if (!miniMapNode) return;
  m3g::Mesh* mesh = miniMapNode->getMesh();
  const auto layer = [mesh](int l) {
    if (mesh && mesh->getAppearance(0)) mesh->getAppearance(0)->setLayer(l);
  };
  if (type == TYPE_PLAYER) {
    miniMapNode->setRenderingEnable(true);
    layer(1);
    miniMapNode->setColor(static_cast<int>(0xFF00FFB6u));
    miniMapNode->setTranslationx(worldPos[0], worldPos[2]);
    miniMapNode->setOrientationx(M::radiansToDegreesF(scene ? scene->getPlayerCarYaw() : 0));
    return;
  }
  const bool shown = type == TYPE_TUTORIAL_ENEMY || type == TYPE_COP || type == TYPE_REMOTE_RACER ||
                     type == TYPE_RACER || getFlags(FLAG_CHASER);
  if (!shown) {
    miniMapNode->setRenderingEnable(false);
    return;
  }
  miniMapNode->setRenderingEnable(true);
  layer(0);
  unsigned colour = 0xFFEE1200u;
  // The low half of the flashTime cycle kept by updateTypeAttacker shows red, the high half blue.
  if (type == TYPE_COP)
    colour = flashTime <= 99 ? 0xFFFF0000u : 0xFF06AED2u;
  else if (type == TYPE_RACER)
    colour = 0xFFEEEE00u;
  miniMapNode->setColor(static_cast<int>(colour));
  miniMapNode->setTranslationx(worldPos[0], worldPos[2]);
  static const int DIRECTION_YAWS[4] = {0, 205887, 102944, 308831};
  // The heading starts from the orientation vector and gets a fixed turn per direction: pi for 1,
  // pi / 2 for 2 and 3 pi / 2 for 3. Direction 4 adds the object's own yaw instead.
  int heading = M::getVectorYawRad(orientation[0], orientation[1], orientation[2]);
  if (direction >= 0 && direction < 4) heading += DIRECTION_YAWS[direction];
  if (direction == 4) heading += objectYaw;
  miniMapNode->setOrientationx(M::radiansToDegreesF(heading + getCollisionYawF() + getSteeringYawF()));
}

namespace {

// Bit n stands for clip n, here 15, 16, 18, 20, 21, 22, 24, 27 and 30.
constexpr int CHASSIS_EASED_CLIPS = 0x49758000;
constexpr int CHASSIS_EASE_FRAMES = 15;
constexpr int RIG_FULL_SPEED = 0x96000;  // 9.375

bool keepsRigPose(int clip) { return clip == 22 || clip == 24 || clip == 30 || clip == 32; }

}  // namespace

void TrackObject::updateAnimRig(int dt) {
  wasColliding = getFlags(FLAG_COLLIDING);
  if (!carModel || !carModel->isAnimRigAnimating()) return;
  AnimPlayer3D* rig = carModel->animRig;
  const int c = rig ? rig->clip : -1;
  carModel->animRigUpdate(dt);
  if (carModel->isAnimRigAnimating()) {
    AnimationManager3D* clips = rig ? rig->animManager : nullptr;
    const int w = rig ? rig->getWindowIndex() : -1;
    const int frame = rig && rig->frameTime > 0 ? rig->animTime / rig->frameTime : 0;
    // An index outside its table leaves the flags 0, so the window changes neither speed nor
    // position.
    int F = 0, start = 0, end = 0;
    if (clips && c >= 0 && c < clips->windowFlags.length && w >= 0 && w < clips->windowFlags[c].length &&
        w < clips->windowStarts[c].length && w < clips->windowEnds[c].length) {
      F = clips->windowFlags[c][w];
      start = clips->windowStarts[c][w];
      end = clips->windowEnds[c][w];
    }
    if (F & 0x30) {
      // Flag 0x8 picks the slow starting speed and 0x10 a standstill at the end; without 0x10 the
      // speed runs to 9.375. Halfway through the window it is midway between the two ends.
      const int from = (F & 0x8) ? FROM_SLOW_SPEED : FROM_FAST_SPEED;
      const int to = (F & 0x10) ? 0 : RIG_FULL_SPEED;
      // A window of one frame keeps its starting speed.
      const long long v =
          end == start ? from : from + static_cast<long long>(to - from) * (frame - start) / (end - start);
      speed = v > 0 ? static_cast<int>(v) : 0;
    } else if (F & 0x8) {
      speed = FROM_SLOW_SPEED;
    }
    if (F & 0x38) {
      // Runs after the speed is set, so that the window's speed moves the car in this same update.
      updateSpline(dt);
      updateWheelRotation(dt);
    }
    const int windowFlags = rig ? rig->getWindowFlags() : 0;
    const bool brakes = w >= 0 && windowFlags > 0 && (windowFlags & 0x40) != 0;
    if (clips && c >= 0 && c < 32 && ((CHASSIS_EASED_CLIPS >> c) & 1) && c < clips->clipStarts.length &&
        c < clips->clipEnds.length && carModel->getChassisYF() < carModel->getDefaultChassisYF()) {
      const int cs = clips->clipStarts[c], ce = clips->clipEnds[c];
      const int low = carModel->getChassisYF(), high = carModel->getDefaultChassisYF();
      int k = ONE;
      // Eases from the present height to the default over the first 15 frames and back over the
      // last 15: 5 frames in, k is 1/3. The c < 32 test above keeps the shift valid.
      if (frame < (cs + ce) / 2) {
        if (frame - cs < CHASSIS_EASE_FRAMES) k = M::Fdiv(frame - cs, CHASSIS_EASE_FRAMES);
      } else if (ce - frame < CHASSIS_EASE_FRAMES) {
        k = M::Fdiv(ce - frame, CHASSIS_EASE_FRAMES);
      }
      if (k < 0) k = 0;
      carModel->setTempChassisYF(M::minMaxFactorF(low, high, k));
    }
    carModel->setVisibilityBrakes(brakes);
    return;
  }
  // Just ended.
  AppEngine* e = AppEngine::getCanvas();
  const Event* ev = e ? e->getCurrentEvent() : nullptr;
  bool out;
  if (ev && ev->type == 5)
    out = type == TYPE_PLAYER && health <= ev->hotCarHealthLimit;
  else
    out = health <= 0;
  // A finished clip gives way to the normal pose, except for the clips that hold theirs and a car
  // that is out, which stays as the clip left it.
  if (!keepsRigPose(c) && !out) carModel->animRigReset();
}
