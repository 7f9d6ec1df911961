// The showroom camera: orbit, fixed viewpoints, the three interpolated
// paths between them, free look, and the transforms the car window renders
// with. A camera is six 16.16 values: look-from x, y, z and look-at x, y, z
// in the garage's units (the render transform scales them by 8).
#include <cmath>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Transform.h"

namespace {

// 16.16 fixed point: ONE is 1.0, and PI and TWO_PI are the same format in radians, so 205887 /
// 65536 is about 3.14159.
constexpr int ONE = 1 << 16;
constexpr int PI = 205887;
constexpr int TWO_PI = 411774;

// Weighted mix of two values, with the end value first. Callers pass b = ONE - a, so a = 0 gives
// start and a = ONE gives exactly end.
int blend(int end, int start, int a, int b) { return MathExt::Fmul(end, a) + MathExt::Fmul(start, b); }

int clampTo(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Unwraps two angles so that they lie within half a turn of each other.
void unwrap(int& s, int& e) {
  // At most one turn is added, which is enough for angles fresh from Fatan2. For example, s = 3.0
  // and e = -3.0 differ by 6.0, so e becomes about 3.28 and a blend covers 0.28 radians instead of
  // nearly a full turn.
  if (s - e > PI)
    e += TWO_PI;
  else if (e - s > PI)
    s += TWO_PI;
}

int distance3(const midp::array<int>& a, const midp::array<int>& b) {
  const int d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return MathExt::Fmag3(d);
}

// look-from + scale x (cos pitch cos yaw, sin pitch, cos pitch sin yaw).
void lookAlong(midp::array<int>& c, int yaw, int pitch, int scale) {
  // Reads c[0] to c[2], so the look-from must already hold this frame's position when this is
  // called.
  const int cp = MathExt::Fcos(pitch);
  c[3] = c[0] + MathExt::Fmul(scale, MathExt::Fmul(cp, MathExt::Fcos(yaw)));
  c[4] = c[1] + MathExt::Fmul(scale, MathExt::Fsin(pitch));
  c[5] = c[2] + MathExt::Fmul(scale, MathExt::Fmul(cp, MathExt::Fsin(yaw)));
}

}  // namespace

// Indexed by the point number given to cameraMoveToFixedPoint. The first row, for instance, stands
// at about (-0.8, 0.3, 0.65). In the CAMERA_WHEEL_POINT row the first three values are an offset
// from the wheel rather than a position, and its look-at is replaced.
const int SceneMenu::CARCAMERA_ANIMS[CARCAMERA_POINTS][6] = {
    {-52428, 19660, 42598, 13107, 9830, 3276},   {-68812, 13107, 0, 0, 6553, 0},
    {50135, 20971, 27852, 98304, 20971, 27852},  {-6553, 13107, 58982, 13107, 6553, 0},
    {-3276, 13107, 42598, 6553, 6553, 13107},    {-29491, 9830, 29491, -7864, 3932, 18350},
    {-32768, 7864, -36044, 0, 6553, -13107},     {-16384, 14417, -29491, 0, 11796, -19660},
    {-16384, 18350, -26214, 0, 15728, -16384},   {-36700, 9175, -18350, 0, 4587, 655},
    {-13107, 0, 9175, 0, 0, 0},
};

// ---- Camera arrays ----

void SceneMenu::calculateRotationPositionFromAzimuth(midp::array<int>& camera, int azimuth, int radius) {
  // Only x and z are written. Height and look-at keep whatever the caller or the previous move
  // left there.
  camera[0] = MathExt::Fmul(radius, MathExt::Fcos(azimuth));
  camera[2] = MathExt::Fmul(radius, MathExt::Fsin(azimuth));
}

// Works in place: slot 0 becomes azimuth and slot 1 elevation, both in radians, so the position
// can't be read from the array afterwards. Slot 2 still holds z until the caller stores a radius
// there.
void SceneMenu::convertLookFromToAngles(midp::array<int>& camera) {
  const int x = camera[0], y = camera[1], z = camera[2];
  camera[0] = MathExt::Fatan2(z, x);
  camera[1] = MathExt::Fatan2(y, MathExt::Fmag2(x, z));
}

// Replaces slots 3 and 4 with the yaw and pitch of the view direction and leaves slot 5 stale. It
// needs a Cartesian look-from and look-at, so run it once per array; a second call would treat the
// angles as coordinates.
void SceneMenu::convertLookAtToAngles(midp::array<int>& camera) {
  const int dx = camera[3] - camera[0], dy = camera[4] - camera[1], dz = camera[5] - camera[2];
  camera[3] = MathExt::Fatan2(dz, dx);
  camera[4] = MathExt::Fatan2(dy, MathExt::Fmag2(dx, dz));
}

// ---- The per-frame update ----

void SceneMenu::updateCamera(int dt) {
  cameraTime += dt;
  switch (cameraMode) {
    case CAMERA_ORBIT:
      // cameraTime is zero when a path hands over to the orbit, so the first angle is
      // cameraAzimuth, the one the path ended on, plus this frame's turn. The look-at isn't
      // touched here.
      calculateRotationPositionFromAzimuth(cameraTarget, cameraTime * CAMERA_ORBIT_RATE + cameraAzimuth, cameraRadius);
      break;
    case CAMERA_FREE_LOOK:
      // The input step divides by dt, so a zero-length frame must skip it.
      if (dt != 0) updateCameraFreeLookInput(dt);
      updateCameraFreeLook(dt);
      break;
    case CAMERA_LINEAR:
    case CAMERA_AROUND:
    case CAMERA_OVER: {
      int a, b;
      // Testing for the end first also covers a duration of zero, which the path over the car can
      // produce when start and end positions coincide: smoothstepF is then not reached with an
      // empty range.
      const bool last = cameraTime >= cameraDuration;
      if (last) {
        cameraTime = cameraDuration - 1;
        // Full weight on the end makes the last frame land on the end values however far dt
        // overshot the duration.
        a = ONE;
        b = 0;
      } else {
        a = MathExt::smoothstepF(0, cameraDuration, cameraTime);
        b = ONE - a;
      }
      if (cameraMode == CAMERA_LINEAR)
        updateCameraInterpolatingLinear(a, b);
      else if (cameraMode == CAMERA_AROUND)
        updateCameraInterpolatingAround(a, b);
      else
        updateCameraInterpolatingOver(a, b);
      // The final position has been written to cameraTarget by now, so the next mode takes over
      // from there on the following update.
      if (last) {
        cameraMode = cameraNextMode;
        cameraTime = 0;
      }
      break;
    }
    default:
      break;
  }
  // Every mode writes cameraTarget only. The rendered camera trails it through this filter, which
  // also softens the change from one mode to the next.
  for (int i = 0; i < 6; ++i)
    cameraCurrent[i] = MathExt::interpFilter(cameraCurrent[i], cameraTarget[i], CAMERA_FILTER_RATE, dt);

  if (!carCameraTransform) midp::setRef(carCameraTransform, new m3g::Transform());
  if (!carViewTransform) midp::setRef(carViewTransform, new m3g::Transform());
  const int s = CAMERA_RENDER_SCALE;
  AppEngine::helperCreateLookAtTransform(carCameraTransform, cameraCurrent[0] * s, cameraCurrent[1] * s,
                                         cameraCurrent[2] * s, cameraCurrent[3] * s, cameraCurrent[4] * s,
                                         cameraCurrent[5] * s);
  // The copy must be taken before the rotation below: carViewTransform keeps the plain look-at,
  // while carCameraTransform gets a further 90 degree turn about z.
  carViewTransform->set(carCameraTransform);
  AppEngine::postRotatex(carCameraTransform, 90 * ONE, 0, 0, ONE);
}

// ---- Orbit and fixed points ----

void SceneMenu::cameraRotate(bool immediate, int height, int lookHeight, int radius) {
  // Repeating the request for an orbit already running changes nothing; otherwise the orbit time
  // would start again from zero.
  if (cameraMode == CAMERA_ORBIT && height == cameraHeight && lookHeight == cameraLookHeight && radius == cameraRadius)
    return;
  cameraHeight = height;
  cameraLookHeight = lookHeight;
  cameraRadius = radius;
  // Within 16 / 65536 of the vertical axis, x and z are too small to give a meaningful direction,
  // so the angle falls back to PI.
  const bool onAxis = cameraTarget[0] >= -16 && cameraTarget[0] <= 16 && cameraTarget[2] >= -16 && cameraTarget[2] <= 16;
  const int angle = immediate || onAxis ? PI : MathExt::Fatan2(cameraTarget[2], cameraTarget[0]);
  cameraAzimuth = angle;
  if (immediate) {
    calculateRotationPositionFromAzimuth(cameraTarget, angle, radius);
    cameraTarget[1] = height;
    cameraTarget[3] = 0;
    cameraTarget[4] = lookHeight;
    cameraTarget[5] = 0;
    // Copying into cameraCurrent as well makes this a cut; with the target alone set, the filter
    // would glide there.
    for (int i = 0; i < 6; ++i) cameraCurrent[i] = cameraTarget[i];
    cameraMode = CAMERA_ORBIT;
    cameraTime = 0;
    // Zero time leaves the orbit at its starting angle but rebuilds both transforms at once.
    updateCamera(0);
    return;
  }
  for (int i = 0; i < 6; ++i) interpStart[i] = cameraTarget[i];
  // The end keeps the camera's present azimuth, so the move changes only radius, height and aim
  // before the orbit starts turning.
  calculateRotationPositionFromAzimuth(interpEnd, angle, radius);
  interpEnd[1] = height;
  interpEnd[3] = 0;
  interpEnd[4] = lookHeight;
  interpEnd[5] = 0;
  cameraNextMode = CAMERA_ORBIT;
  initInterpolation();
}

// Goes to a row of CARCAMERA_ANIMS by cut or by path. A point outside the table is ignored and the
// camera stays as it is.
void SceneMenu::cameraMoveToFixedPoint(int point, bool immediate) {
  if (point < 0 || point >= CARCAMERA_POINTS) return;
  int dest[6];
  for (int i = 0; i < 6; ++i) dest[i] = CARCAMERA_ANIMS[point][i];
  if (point == CAMERA_WHEEL_POINT) {
    int at[3] = {CAMERA_WHEEL_FALLBACK[0], CAMERA_WHEEL_FALLBACK[1], CAMERA_WHEEL_FALLBACK[2]};
    int locator[3];
    // Without a loaded model, or if the model lacks the locator, the fallback position already in
    // at[] is used.
    if (garage.carModel && garage.carModel->getLocatorTranslation(locator, CAMERA_WHEEL_LOCATOR)) {
      at[0] = MathExt::Fmul(locator[0], CAMERA_LOCATOR_SCALE);
      at[1] = MathExt::Fmul(locator[1] + MathExt::Fmul(CAMERA_LOCATOR_LIFT, CarModel::PART_SCALE), CAMERA_LOCATOR_SCALE);
      at[2] = MathExt::Fmul(locator[2], CAMERA_LOCATOR_SCALE);
    }
    for (int i = 0; i < 3; ++i) {
      // The camera looks at the wheel itself and stands at the row's offset from it, so the
      // framing follows the wheel's position on different cars.
      dest[3 + i] = at[i];
      dest[i] = at[i] + CARCAMERA_ANIMS[CAMERA_WHEEL_POINT][i];
    }
  }
  if (immediate) {
    for (int i = 0; i < 6; ++i) cameraTarget[i] = cameraCurrent[i] = dest[i];
    cameraMode = CAMERA_FIXED;
    cameraTime = 0;
  } else {
    // A repeated request for the stored point, made while a path runs or while the filter is still
    // more than CAMERA_SETTLED away on some axis, must not start a new path: that would reset
    // cameraTime and ease in from rest again.
    bool heading = false;
    if (cameraFixedPoint == point) {
      if (cameraMode == CAMERA_LINEAR || cameraMode == CAMERA_AROUND || cameraMode == CAMERA_OVER) heading = true;
      if (cameraMode == CAMERA_FIXED)
        for (int i = 0; i < 6; ++i) {
          const int d = cameraCurrent[i] - cameraTarget[i];
          if (d > CAMERA_SETTLED || d < -CAMERA_SETTLED) heading = true;
        }
    }
    if (!heading) {
      for (int i = 0; i < 6; ++i) {
        interpStart[i] = cameraTarget[i];
        interpEnd[i] = dest[i];
      }
      cameraNextMode = CAMERA_FIXED;
      initInterpolation();
    }
  }
  cameraFixedPoint = point;
}

// ---- Interpolations ----

void SceneMenu::initInterpolation() {
  const int sx = interpStart[0], sz = interpStart[2], ex = interpEnd[0], ez = interpEnd[2];
  const int x = CAMERA_SIDE_X, z = CAMERA_SIDE_Z;
  // When both ends lie beyond the same side of the box around the car, a straight line between
  // them can't cross that box.
  const bool sameSide = (sx < -x && ex < -x) || (sx > x && ex > x) || (sz < -z && ez < -z) || (sz > z && ez > z);
  if (sameSide) {
    initInterpolationLinear();
  } else {
    const int startFrom[3] = {interpStart[0], interpStart[1], interpStart[2]};
    const int startAt[3] = {interpStart[3], interpStart[4], interpStart[5]};
    const int endFrom[3] = {interpEnd[0], interpEnd[1], interpEnd[2]};
    const int endAt[3] = {interpEnd[3], interpEnd[4], interpEnd[5]};
    // A look-from farther from the origin than its look-at marks a view facing inward, which can
    // swing around the car. A view from (0.765, 0.32, 0.425) to (1.5, 0.32, 0.425) has lengths of
    // about 0.93 and 1.59, so it faces outward and the path goes over.
    if (MathExt::Fmag3(startFrom) > MathExt::Fmag3(startAt) && MathExt::Fmag3(endFrom) > MathExt::Fmag3(endAt))
      initInterpolationAround();
    else
      initInterpolationOver();
  }
  cameraTime = 0;
}

void SceneMenu::initInterpolationLinear() {
  const int d = distance3(interpStart, interpEnd);
  // Both directions must be taken before convertLookAtToAngles overwrites the look-at coordinates.
  const int dirS[3] = {interpStart[3] - interpStart[0], interpStart[4] - interpStart[1], interpStart[5] - interpStart[2]};
  const int dirE[3] = {interpEnd[3] - interpEnd[0], interpEnd[4] - interpEnd[1], interpEnd[5] - interpEnd[2]};
  const int g = MathExt::angleBetweenVectors3D(dirS, dirE);
  const int byDistance = MathExt::Fmul(d, CAMERA_MS_PER_UNIT_LINEAR) >> 16;
  const int byAngle = MathExt::Fmul(g, CAMERA_MS_PER_UNIT_LINEAR) >> 16;
  // The slower of travel and turn sets the time, so a short move with a large turn doesn't whip
  // round. The shifts above turn 16.16 results into whole milliseconds.
  cameraDuration = byDistance > byAngle ? byDistance : byAngle;
  if (cameraDuration < CAMERA_MIN_LINEAR_MS) cameraDuration = CAMERA_MIN_LINEAR_MS;
  convertLookAtToAngles(interpStart);
  convertLookAtToAngles(interpEnd);
  // Only yaw needs this. Pitch is measured against a non-negative horizontal length, so it stays
  // within a quarter turn of level.
  unwrap(interpStart[3], interpEnd[3]);
  cameraMode = CAMERA_LINEAR;
}

void SceneMenu::updateCameraInterpolatingLinear(int a, int b) {
  for (int i = 0; i < 3; ++i) cameraTarget[i] = blend(interpEnd[i], interpStart[i], a, b);
  const int yaw = blend(interpEnd[3], interpStart[3], a, b);
  const int pitch = blend(interpEnd[4], interpStart[4], a, b);
  // The look-at is placed cameraRadius ahead, so it matches the requested direction but not
  // necessarily the requested point. For a path ending in a nearly level orbit, that puts it close
  // to the axis the orbit turns about.
  lookAlong(cameraTarget, yaw, pitch, cameraRadius);
}

void SceneMenu::initInterpolationAround() {
  const int startFrom[3] = {interpStart[0], interpStart[1], interpStart[2]};
  const int endFrom[3] = {interpEnd[0], interpEnd[1], interpEnd[2]};
  // The radii are measured before the conversion overwrites x and y, then stored in slot 2, giving
  // azimuth, elevation and radius.
  const int rS = MathExt::Fmag3(startFrom), rE = MathExt::Fmag3(endFrom);
  convertLookFromToAngles(interpStart);
  convertLookFromToAngles(interpEnd);
  unwrap(interpStart[0], interpEnd[0]);
  interpStart[2] = rS;
  interpEnd[2] = rE;
  const int half = ONE / 2;
  // The radius follows curveQuadratic * a * a + curveLinear * a + start radius. If either end is
  // at least 0.5 out, the square term is dropped and the radius changes evenly with a.
  if (rS >= half || rE >= half) {
    curveQuadratic = 0;
    curveLinear = rE - rS;
  } else {
    // Both radii are below one half here, so the divisor ONE - rS - rE is positive.
    const int m = MathExt::Fdiv(half - rS, ONE - rS - rE);
    curveQuadratic = MathExt::Fdiv(half - rS - MathExt::Fmul(rE, m), MathExt::Fmul(m, m - ONE));
    // At a = ONE the curve sums to quadratic + linear + rS, so this choice makes it end on rE
    // whatever the quadratic term is.
    curveLinear = rE - curveQuadratic - rS;
  }
  cameraDuration = CAMERA_AROUND_MS;
  cameraMode = CAMERA_AROUND;
}

void SceneMenu::updateCameraInterpolatingAround(int a, int b) {
  const int azimuth = blend(interpEnd[0], interpStart[0], a, b);
  const int elevation = blend(interpEnd[1], interpStart[1], a, b);
  const int r = MathExt::Fmul(MathExt::Fmul(curveQuadratic, a) + curveLinear, a) + interpStart[2];
  const int ce = MathExt::Fcos(elevation);
  cameraTarget[0] = MathExt::Fmul(r, MathExt::Fmul(ce, MathExt::Fcos(azimuth)));
  cameraTarget[1] = MathExt::Fmul(r, MathExt::Fsin(elevation));
  cameraTarget[2] = MathExt::Fmul(r, MathExt::Fmul(ce, MathExt::Fsin(azimuth)));
  // Unlike the other two paths, the look-at is still Cartesian here and is blended as a point.
  for (int i = 3; i < 6; ++i) cameraTarget[i] = blend(interpEnd[i], interpStart[i], a, b);
}

void SceneMenu::initInterpolationOver() {
  const int d = distance3(interpStart, interpEnd);
  convertLookAtToAngles(interpStart);
  convertLookAtToAngles(interpEnd);
  unwrap(interpStart[3], interpEnd[3]);
  const int yS = interpStart[1], yE = interpEnd[1];
  curveQuadratic = MathExt::Fdiv(40 * yS + 24 * yE - CAMERA_OVER_LIFT, CAMERA_OVER_DIVISOR);
  // As on the path around the car, this makes the height curve start at yS and finish at yE; only
  // the shape between them depends on curveQuadratic.
  curveLinear = yE - curveQuadratic - yS;
  cameraDuration = MathExt::Fmul(d, CAMERA_MS_PER_UNIT_OVER) >> 16;
  cameraMode = CAMERA_OVER;
}

void SceneMenu::updateCameraInterpolatingOver(int a, int b) {
  cameraTarget[0] = blend(interpEnd[0], interpStart[0], a, b);
  cameraTarget[2] = blend(interpEnd[2], interpStart[2], a, b);
  // Height must be set before lookAlong, which builds the look-at from it. Here the look-at sits
  // one unit ahead.
  cameraTarget[1] = MathExt::Fmul(MathExt::Fmul(curveQuadratic, a) + curveLinear, a) + interpStart[1];
  const int yaw = blend(interpEnd[3], interpStart[3], a, b);
  const int pitch = blend(interpEnd[4], interpStart[4], a, b);
  lookAlong(cameraTarget, yaw, pitch, ONE);
}

// ---- Free look ----

void SceneMenu::cameraFreeLook() {
  cameraNextMode = cameraMode;
  cameraMode = CAMERA_FREE_LOOK;
  cameraTime = 0;
  freeLookSpin = 0;
  freeLookSpinTarget = 0;
  const int x = cameraTarget[0], y = cameraTarget[1], z = cameraTarget[2];
  const int from[3] = {x, y, z};
  interpStart[0] = MathExt::radiansToDegreesF(MathExt::Fatan2(z, x));
  interpStart[1] = MathExt::radiansToDegreesF(MathExt::Fatan2(y, MathExt::Fmag2(x, z)));
  interpStart[2] = MathExt::Fmag3(from);
  interpEnd[1] = interpStart[1];
  // Only the wanted distance is clamped, so a camera that enters out of range eases in instead of
  // jumping.
  interpEnd[2] = clampTo(interpStart[2], FREE_LOOK_NEAR, FREE_LOOK_FAR);
  interpEnd[3] = 0;
  interpEnd[4] = FREE_LOOK_TARGET_Y;
  interpEnd[5] = 0;
  // Treating both fingers as unseen makes one that is already down count as a new press, which
  // records its position before any drag is measured.
  freeLookSeenDown0 = false;
  freeLookSeenDown1 = false;
}

void SceneMenu::updateCameraFreeLookInput(int dt) {
  const int oldElevation = interpEnd[1], oldDistance = interpEnd[2];
  // A press or release resets the reference position, so the first frame of a touch has no
  // movement. A multiple tap also switches between the near and far distances.
  if (touchDown0 != freeLookSeenDown0) {
    freeLookLastX = touchX0;
    freeLookLastY = touchY0;
    if (touchDown0 && pressTaps0 > 1)
      interpEnd[2] = interpEnd[2] > FREE_LOOK_TOGGLE ? FREE_LOOK_NEAR : FREE_LOOK_FAR;
    freeLookSeenDown0 = touchDown0;
  }
  auto fingerGap = [this] {
    const float dx = static_cast<float>(touchX1 - touchX0), dy = static_cast<float>(touchY1 - touchY0);
    return std::sqrt(dx * dx + dy * dy);
  };
  if (touchDown1 != freeLookSeenDown1) {
    freeLookFingerDistance = fingerGap();
    freeLookSeenDown1 = touchDown1;
  }
  if (touchDown0 && touchDown1) {
    const float n = fingerGap();
    // Spreading the fingers shortens the distance. A gap growing from 100 to 120 in 16 ms gives
    // -20 * 32768 / 16 = -40960, or 0.625 units closer.
    interpEnd[2] += static_cast<int>((freeLookFingerDistance - n) * 32768.0f / static_cast<float>(dt));
    freeLookFingerDistance = n;
    // Moving the reference along during a pinch leaves dx and dy at zero below, so a pinch neither
    // spins nor tilts the camera.
    freeLookLastX = touchX0;
    freeLookLastY = touchY0;
  }
  if (touchDown0) {
    const int dx = freeLookLastX - touchX0, dy = freeLookLastY - touchY0;
    // Movement over time gives a spin speed, so a finger held still asks for zero and the spin
    // eases out, as it does after release.
    freeLookSpinTarget = -MathExt::Fmul(dx << 16, FREE_LOOK_SPIN_GAIN) / dt;
    interpEnd[1] -= MathExt::Fmul(dy << 16, FREE_LOOK_TILT_GAIN) / dt;
    if (!touchDown1) {
      freeLookLastX = touchX0;
      freeLookLastY = touchY0;
    }
  } else {
    freeLookSpinTarget = 0;
  }
  freeLookSpinTarget = clampTo(freeLookSpinTarget, -FREE_LOOK_SPIN_MAX, FREE_LOOK_SPIN_MAX);
  // Clamped only after a change: an elevation outside the limits on entry stays until the player
  // tilts.
  if (interpEnd[1] != oldElevation) interpEnd[1] = clampTo(interpEnd[1], FREE_LOOK_LOW, FREE_LOOK_HIGH);
  if (interpEnd[2] != oldDistance) interpEnd[2] = clampTo(interpEnd[2], FREE_LOOK_NEAR, FREE_LOOK_FAR);
}

void SceneMenu::updateCameraFreeLook(int dt) {
  if (freeLookSpin != freeLookSpinTarget)
    freeLookSpin = MathExt::interpFilter(freeLookSpin, freeLookSpinTarget, FREE_LOOK_SPIN_RATE, dt);
  if (interpStart[1] != interpEnd[1])
    interpStart[1] = MathExt::interpFilter(interpStart[1], interpEnd[1], FREE_LOOK_TILT_RATE, dt);
  if (interpStart[2] != interpEnd[2])
    interpStart[2] = MathExt::interpFilter(interpStart[2], interpEnd[2], FREE_LOOK_DISTANCE_RATE, dt);
  interpStart[0] = MathExt::normaliseAngleDegreesF(
      interpStart[0] + MathExt::degreesToRadiansF(MathExt::Fmul(freeLookSpin, dt << 16)));
  // The aim drifts from the previous view's look-at to the point above the origin set on entry, so
  // entering free look doesn't snap the view.
  for (int i = 3; i < 6; ++i)
    cameraTarget[i] = MathExt::interpFilter(cameraTarget[i], interpEnd[i], FREE_LOOK_AIM_RATE, dt);
  const int az = MathExt::degreesToRadiansF(interpStart[0]), el = MathExt::degreesToRadiansF(interpStart[1]);
  const int d = interpStart[2], ce = MathExt::Fcos(el);
  cameraTarget[0] = MathExt::Fmul(d, MathExt::Fmul(ce, MathExt::Fcos(az)));
  cameraTarget[1] = MathExt::Fmul(d, MathExt::Fsin(el));
  cameraTarget[2] = MathExt::Fmul(d, MathExt::Fmul(ce, MathExt::Fsin(az)));
}

bool SceneMenu::isInFreeLookMenu() {
  if (phase != 1) return false;
  if (state == 13 || state == 14 || state == 15 || state == 20 || state == 22 || state == 23 ||
      (state >= 25 && state <= 33))
    return true;
  if (state == 8 || state == 21) {
    // While a loader exists, the check uses the car being asked for rather than the one on
    // display.
    const int car = garage.loader ? garage.wantedCar : garage.shownCar;
    return engine->isCarUnlocked(car);
  }
  return false;
}
