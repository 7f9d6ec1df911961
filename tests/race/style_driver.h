// A scripted player for whole races on the generated bundle: tilt readings
// handed straight to the runtime's accelerometer (the harness runs no
// main-loop timers), steering to the centre line, and the drift: a flick of
// the device at a corner, then the needle held against the corner by tilt
// and swung across where the corners change hand.
#pragma once

#include <algorithm>
#include <cmath>

#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/iphone/AccelerometerIPhone.h"

namespace styledrive {

constexpr int ONE = 1 << 16;

// The filtered roll in degrees from level (0 without an accelerometer).
inline double filteredTilt() {
  float roll = 90.0f;
  midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer();
  if (!a || !a->getRoll(&roll)) return 0.0;
  return roll - 90.0;
}

// One reading of the device rolled by `degrees` from level (positive: the
// tilt that steers toward negative lateral positions and lowers tiltSteer).
// Unless it is meant as a flick, the reading stays within 20 degrees of the
// filtered roll, so a fast hand is never taken for one.
inline void tiltBy(double degrees, bool flick = false) {
  midp::AccelerometerIPhone* a = midp::AccelerometerIPhone::getStaticAccelerometer();
  if (!a) return;
  if (!flick) degrees = std::clamp(degrees, filteredTilt() - 20.0, filteredTilt() + 20.0);
  const double r = degrees * M_PI / 180.0;
  a->addReading(-std::cos(r), std::sin(r), 0.0);
}

// The device held level long enough for the filter to settle there.
inline void level() {
  for (int i = 0; i < 200; ++i) tiltBy(0.0);
}

inline int sign(int v) { return (v > 0) - (v < 0); }

// The corner rating `ahead` units beyond distance d on the spline.
inline int ratingAhead(const NonUniformSpline& sp, int d, int ahead) {
  int at = d + ahead;
  if (at >= sp.getMaxDistance()) at -= sp.getMaxDistance();
  return sp.getNodeCornerRating(sp.getNodeAtDistance(at));
}

// Steering by tilt to a lateral position: a lateral speed toward it, held
// through the steering angle, which follows the tilt only slowly; the speed
// is measured from frame to frame (corners pull the car outward too).
struct Steering {
  double last = 0.0, sum = 0.0;
  bool known = false;

  // The tilt toward lateral position `target` (units), `offset` degrees
  // added; `dt` the frame's time in seconds.
  void to(const SceneGame& g, double target, double offset = 0.0, double dt = 0.033) {
    constexpr double kp = 2.0, kv = 1.5, ki = 1.0;
    const double lateral = g.playerCar->getLateralPosF() / 65536.0;
    const double speed = known ? (lateral - last) / dt : 0.0;
    last = lateral;
    known = true;
    sum = std::clamp(sum + (lateral - target) * dt, -1.0, 1.0);
    const double wanted = std::clamp(-kp * (lateral - target) - ki * sum, -1.5, 1.5);
    tiltBy(-30.0 * std::clamp(kv * (wanted - speed), -1.0, 1.0) + offset);
  }
  void toCentre(const SceneGame& g, double offset = 0.0) { to(g, 0.0, offset); }
};

// The tilt that holds the car on the centre line, `offset` degrees added.
inline void steerToCentre(const SceneGame& g, double offset = 0.0) {
  const double lateral = g.playerCar->getLateralPosF() / 65536.0;
  tiltBy(std::clamp(lateral * 60.0, -30.0, 30.0) + offset);
}

struct DriftDriver {
  double hold = 0.7;      // the needle's aim, either side
  int flickSpeed = 6 * ONE;  // flicks only from this speed on
  int side = 0;           // the side the needle is held on
  int lastState = 0;
  int starts = 0, flicks = 0;

  static bool running(int state) { return state >= 1 && state <= 4; }

  // One frame of racing: true when it tilted the device (a flick or the
  // needle's hold); false leaves the tilt to the caller. With `flick`
  // false no drift is started.
  bool drive(SceneGame& g, bool flick = true) {
    TrackObject* p = g.playerCar;
    const NonUniformSpline& sp = *g.spline;
    const int d = p->getSplineDistance(), c = p->getSplineCurvature();
    if (running(g.driftState) && !running(lastState)) ++starts;
    lastState = g.driftState;
    if (running(g.driftState)) {
      // The hand of the corner 3.5 ahead or under the car; on a straight
      // between corners the needle keeps its side.
      const int ahead = ratingAhead(sp, d, 7 * ONE / 2);
      if (ahead != 0)
        side = -sign(ahead);
      else if (c != 0)
        side = -sign(c);
      else if (side == 0)
        side = sign(g.driftNeedle);
      const double needle = g.driftNeedle / 65536.0;
      const double input = std::clamp(3.0 * (needle - hold * side), -1.5, 1.5);
      tiltBy(-30.0 * std::clamp(g.driftTiltAtStart / 65536.0 + input, -1.0, 1.0));
      return true;
    }
    side = 0;
    // A flick at a corner, at speed, once flicks are examined again: away
    // from the corner's hand, so the needle starts on the side it is held.
    const int corner = c != 0 ? c : ratingAhead(sp, d, 3 * ONE);
    if (flick && g.driftState == 0 && g.driftTriggerCooldown <= 0 && p->getSpeedF() >= flickSpeed && corner != 0 &&
        g.driftAtCorner(d)) {
      tiltBy(filteredTilt() + (corner > 0 ? -40.0 : 40.0), true);
      ++flicks;
      return true;
    }
    return false;
  }
};

}  // namespace styledrive
