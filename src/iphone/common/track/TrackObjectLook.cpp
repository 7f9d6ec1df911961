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
    if (a >= ONE) a = ONE - 1;
  }

  int first = WHITE, second = WHITE, f = 0;
  if (L & 0x20) {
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
        wholePhase = true;
      }
    }
    if (h < HALF || wholePhase) {
      if ((L & 0x8) && k == 0) A = WHITE;
      first = A, second = B;
      f = M::Fdiv(h, HALF);
    } else {
      if ((L & 0x10) && k == last) A = WHITE;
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
      g = -M::Fmul(M::Fmul(std::abs(r) << 16, rollSlope) + rollOffset, M::Fmul(speed, speedFactor));
      if (r < 0) g = -g;
    }
    if (steerA)
      g += rollSteer;
    else if (steerB)
      g -= rollSteer;
  }
  const bool away = g != 0 && std::abs(g) > std::abs(cornerRoll) && (cornerRoll == 0 || (g > 0) == (cornerRoll > 0));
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
      if (std::abs(lateralPos) > ROAD_EDGE + toFixed16(0.3)) dustLow = dustHigh = true;
    }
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
  if (type == TYPE_COP)
    colour = flashTime <= 99 ? 0xFFFF0000u : 0xFF06AED2u;
  else if (type == TYPE_RACER)
    colour = 0xFFEEEE00u;
  miniMapNode->setColor(static_cast<int>(colour));
  miniMapNode->setTranslationx(worldPos[0], worldPos[2]);
  static const int DIRECTION_YAWS[4] = {0, 205887, 102944, 308831};
  int heading = M::getVectorYawRad(orientation[0], orientation[1], orientation[2]);
  if (direction >= 0 && direction < 4) heading += DIRECTION_YAWS[direction];
  if (direction == 4) heading += objectYaw;
  miniMapNode->setOrientationx(M::radiansToDegreesF(heading + getCollisionYawF() + getSteeringYawF()));
}
