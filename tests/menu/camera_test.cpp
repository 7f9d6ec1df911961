// The showroom camera on a menu scene of the test's own: the path each
// move takes and how long it lasts, repeated requests, the orbit, free look
// (clamps, the double tap, the spin after lifting), the wheel view with and
// without its locator, and the values against a float reference.
#include <gtest/gtest.h>

#include <cmath>

#include "Cars3D.h"
#include "garage_fixture.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/MathExt.h"

namespace {

using garagetest::Held;
using garagetest::ONE;

// Turns 16.16 fixed point into a double: 65536 gives 1.0 and 16384 gives 0.25.
double f(int v) { return v / 65536.0; }

struct V {
  double x, y, z;
};
V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double len(V a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A camera pose is six fixed-point ints: `from` reads the look-from point in 0 to 2, and `at` the
// look-at point in 3 to 5.
V from(const int* c) { return {f(c[0]), f(c[1]), f(c[2])}; }
V at(const int* c) { return {f(c[3]), f(c[4]), f(c[5])}; }

class CameraTest : public garagetest::GarageTest {
 protected:
  // The menu is built on the fixture's engine, so it comes after the base set-up and launch(), and
  // TearDown releases it before the base class cleans up.
  void SetUp() override {
    GarageTest::SetUp();
    launch();
    menu.reset(new SceneMenu(engine));
  }
  void TearDown() override {
    menu.reset();
    GarageTest::TearDown();
  }
  SceneMenu* m() const { return menu.get(); }
  // Jumps to point p and lets the filter settle.
  void settleAt(int p) {
    // The flag asks for a jump instead of a move; the update of 0 ms then runs without letting
    // time pass.
    m()->cameraMoveToFixedPoint(p, true);
    m()->updateCamera(0);
  }
  Held<SceneMenu> menu;
};

TEST_F(CameraTest, EachMoveTakesItsPathForItsDuration) {
  struct Case {
    int from, to;
    int mode;  // 4 linear, 5 around, 6 over
  };
  const Case cases[] = {
      {1, 9, SceneMenu::CAMERA_LINEAR},  // both well left of the car
      {3, 4, SceneMenu::CAMERA_LINEAR},  // both in front
      {1, 6, SceneMenu::CAMERA_LINEAR},
      {3, 6, SceneMenu::CAMERA_AROUND},  // front to back, looking in
      {4, 7, SceneMenu::CAMERA_AROUND},
      {2, 1, SceneMenu::CAMERA_OVER},    // the map view looks away from the car
      {1, 2, SceneMenu::CAMERA_OVER},
  };
  // Every case starts from a settled pose, so the move left by the case before has no influence.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    settleAt(c.from);
    m()->cameraMoveToFixedPoint(c.to, false);
    EXPECT_EQ(m()->cameraMode, c.mode);
    EXPECT_EQ(m()->cameraNextMode, SceneMenu::CAMERA_FIXED);
    EXPECT_EQ(m()->cameraTime, 0);
    const int* a = SceneMenu::CARCAMERA_ANIMS[c.from];
    const int* b = SceneMenu::CARCAMERA_ANIMS[c.to];
    const double d = len(sub(from(b), from(a)));
    if (c.mode == SceneMenu::CAMERA_LINEAR) {
      // The runtime's angle between vectors: the arc cosine for an obtuse
      // pair, pi less it for an acute one.
      const V da = sub(at(a), from(a)), db = sub(at(b), from(b));
      // Cosines of 0.5 and -0.5 both give 120 degrees, or 2.09 radians, and so 419 ms. The angle
      // therefore lies between a quarter and a half turn, and two parallel directions give the
      // full pi, 628 ms. Distance sets the duration only when 200 ms a unit comes to more than
      // that.
      const double cosine = (da.x * db.x + da.y * db.y + da.z * db.z) / (len(da) * len(db));
      const double g = cosine < 0 ? std::acos(cosine) : M_PI - std::acos(cosine);
      const double expected = std::max({200.0 * d, 200.0 * g, 200.0});
      EXPECT_NEAR(m()->cameraDuration, expected, 3.0);
      EXPECT_GE(m()->cameraDuration, 200);
    } else if (c.mode == SceneMenu::CAMERA_AROUND) {
      // Fixed, however far apart the two points are.
      EXPECT_EQ(m()->cameraDuration, 750);
    } else {
      // 500 ms a unit, so half a unit takes 250 ms; the turn of the view plays no part.
      EXPECT_NEAR(m()->cameraDuration, 500.0 * d, 3.0);
    }
    // The move ends at the point's look-from, looking its way, then rests.
    for (int t = 0; t <= m()->cameraDuration + 33; t += 33) m()->updateCamera(33);
    EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_FIXED);
    // A tolerance of 80 is about 0.0012 units.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m()->cameraTarget[i], b[i], 80) << i;
    // Only the direction is compared for the look-at point, because a move may leave it at another
    // distance along the same line of sight. A dot product within 1e-4 of 1 allows the two
    // directions to differ by about 0.8 degrees.
    const V want = sub(at(b), from(b)), got = sub(at(&m()->cameraTarget[0]), from(&m()->cameraTarget[0]));
    EXPECT_NEAR((want.x * got.x + want.y * got.y + want.z * got.z) / (len(want) * len(got)), 1.0, 1e-4);
  }
}

TEST_F(CameraTest, AskingAgainForThePointOnTheWayDoesNotRestart) {
  settleAt(1);
  m()->cameraMoveToFixedPoint(7, false);
  m()->updateCamera(100);
  // Taken 100 ms into the move: a restart would set the time back to 0 and could choose another
  // path from the camera's present place.
  const int mode = m()->cameraMode, time = m()->cameraTime, duration = m()->cameraDuration;
  m()->cameraMoveToFixedPoint(7, false);
  EXPECT_EQ(m()->cameraMode, mode);
  EXPECT_EQ(m()->cameraTime, time);
  EXPECT_EQ(m()->cameraDuration, duration);
  // Arrived, but the rendered camera still catching up: still no restart.
  for (int t = 0; t < duration; t += 33) m()->updateCamera(33);
  ASSERT_EQ(m()->cameraMode, SceneMenu::CAMERA_FIXED);
  m()->updateCamera(0);
  m()->cameraMoveToFixedPoint(7, false);
  EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_FIXED);
  // Another point starts a move.
  m()->cameraMoveToFixedPoint(9, false);
  EXPECT_NE(m()->cameraMode, SceneMenu::CAMERA_FIXED);
  EXPECT_EQ(m()->cameraFixedPoint, 9);
  // A point outside the table changes nothing.
  const int before = m()->cameraMode;
  m()->cameraMoveToFixedPoint(11, false);
  // The immediate flag makes no exception: a bad index is refused on this path as well.
  m()->cameraMoveToFixedPoint(-1, true);
  EXPECT_EQ(m()->cameraMode, before);
  EXPECT_EQ(m()->cameraFixedPoint, 9);
}

TEST_F(CameraTest, TheOrbitCirclesAndAnUnchangedRotateDoesNothing) {
  // The arguments are the immediate flag, the look-from height (16384 is 0.25), the look-at height
  // (4587 is about 0.07) and the radius.
  m()->cameraRotate(true, 16384, 4587, ONE);
  EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_ORBIT);
  EXPECT_NEAR(f(m()->cameraTarget[0]), -1.0, 1e-3) << "an immediate orbit starts at pi";
  EXPECT_NEAR(f(m()->cameraTarget[2]), 0.0, 1e-3);
  // An immediate orbit sets the rendered camera too, so the filter has no gap to close.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m()->cameraCurrent[i], m()->cameraTarget[i]);
  m()->updateCamera(1000);
  // 6/65536 radian per millisecond.
  const double angle = M_PI + 6000.0 / 65536.0;
  EXPECT_NEAR(f(m()->cameraTarget[0]), std::cos(angle), 2e-3);
  EXPECT_NEAR(f(m()->cameraTarget[2]), std::sin(angle), 2e-3);
  EXPECT_EQ(m()->cameraTarget[1], 16384);
  EXPECT_EQ(m()->cameraTarget[4], 4587);

  // Angle and time have to survive a repeated request, or a caller asking for the same orbit again
  // would make the camera jump.
  const int time = m()->cameraTime, azimuth = m()->cameraAzimuth;
  m()->cameraRotate(false, 16384, 4587, ONE);
  EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_ORBIT);
  EXPECT_EQ(m()->cameraTime, time);
  EXPECT_EQ(m()->cameraAzimuth, azimuth);

  // A new radius: a glide to the wider circle from where the camera stands.
  m()->cameraRotate(false, 16384, 4587, 74711);
  EXPECT_NE(m()->cameraMode, SceneMenu::CAMERA_ORBIT);
  EXPECT_EQ(m()->cameraNextMode, SceneMenu::CAMERA_ORBIT);
  // remainder folds the difference into -pi to pi, so an azimuth stored a full turn away still
  // compares as equal.
  EXPECT_NEAR(std::remainder(f(m()->cameraAzimuth) - angle, 2 * M_PI), 0.0, 2e-3);
  // Runs past the end of the move: a duration of 300 gets 11 steps, 363 ms in all, and the last
  // steps already belong to the orbit.
  for (int t = 0; t <= m()->cameraDuration + 33; t += 33) m()->updateCamera(33);
  EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_ORBIT);
  const V p = from(&m()->cameraTarget[0]);
  // 74711 is 1.14 units. The height is left out, as the radius is measured in the horizontal
  // plane.
  EXPECT_NEAR(std::hypot(p.x, p.z), 74711 / 65536.0, 3e-3);
}

TEST_F(CameraTest, TheRenderedCameraFollowsThroughTheFilter) {
  settleAt(1);
  m()->cameraMoveToFixedPoint(3, true);
  // At a fixed point the update leaves the target alone, so this offset stays for the filter to
  // close.
  m()->cameraTarget[0] += ONE;  // a gap of one unit on look-from x
  const int start = m()->cameraCurrent[0];
  m()->updateCamera(33);
  // 983/65536 of the gap per millisecond.
  EXPECT_NEAR(m()->cameraCurrent[0] - start, 983.0 * 33, 40);
  for (int i = 0; i < 100; ++i) m()->updateCamera(33);
  // About half of the gap goes with each step, and the comparison is exact: rounding must not
  // leave the camera a few units short.
  EXPECT_EQ(m()->cameraCurrent[0], m()->cameraTarget[0]) << "never overshooting, it arrives";

  // The transforms: the view at 8 times the garage's units, the camera's
  // turned a quarter about z.
  ASSERT_NE(m()->carViewTransform, nullptr);
  ASSERT_NE(m()->carCameraTransform, nullptr);
  float view[16], camera[16];
  // The matrices are read row by row, so elements 3, 7 and 11 are the translation.
  m()->carViewTransform->get(view);
  m()->carCameraTransform->get(camera);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(view[i * 4 + 3], 8.0 * f(m()->cameraCurrent[i]), 1e-2) << i;
    EXPECT_NEAR(camera[i * 4 + 3], view[i * 4 + 3], 1e-4) << i;
    EXPECT_NEAR(camera[i * 4 + 0], view[i * 4 + 1], 1e-3) << "x becomes y";
    EXPECT_NEAR(camera[i * 4 + 1], -view[i * 4 + 0], 1e-3);
  }
  // The view looks along -z towards the look-at point.
  const V dir = sub(at(&m()->cameraCurrent[0]), from(&m()->cameraCurrent[0]));
  const double l = len(dir);
  // Elements 2, 6 and 10 form the view's z axis, which points backwards, hence the minus signs.
  EXPECT_NEAR(-view[2], dir.x / l, 1e-3);
  EXPECT_NEAR(-view[6], dir.y / l, 1e-3);
  EXPECT_NEAR(-view[10], dir.z / l, 1e-3);
}

TEST_F(CameraTest, ALinearMoveMatchesAFloatReference) {
  settleAt(1);
  m()->cameraMoveToFixedPoint(9, false);
  ASSERT_EQ(m()->cameraMode, SceneMenu::CAMERA_LINEAR);
  const int duration = m()->cameraDuration;
  const int* a = SceneMenu::CARCAMERA_ANIMS[1];
  const int* b = SceneMenu::CARCAMERA_ANIMS[9];
  const V fa = from(a), fb = from(b), da = sub(at(a), fa), db = sub(at(b), fb);
  double ya = std::atan2(da.z, da.x), yb = std::atan2(db.z, db.x);
  // Takes the shorter way round. With yaws of 3.0 and -3.0 the second becomes 3.28, a turn of 0.28
  // radian instead of 6.
  if (ya - yb > M_PI) yb += 2 * M_PI;
  if (yb - ya > M_PI) ya += 2 * M_PI;
  const double pa = std::atan2(da.y, std::hypot(da.x, da.z)), pb = std::atan2(db.y, std::hypot(db.x, db.z));
  // The look-at point is rebuilt at this distance ahead of the camera from the blended yaw and
  // pitch, not blended as a point itself.
  const double r = f(m()->cameraRadius);
  for (int t : {duration / 4, duration / 2, 3 * duration / 4}) {
    SCOPED_TRACE(t);
    // Each sample is a new move taken in one step, so rounding from earlier samples cannot add up.
    settleAt(1);
    m()->cameraMoveToFixedPoint(9, false);
    m()->updateCamera(t);
    // Smoothstep easing: a quarter of the time covers 0.156 of the way, half covers 0.5 and three
    // quarters 0.844.
    const double u = static_cast<double>(t) / duration, s = u * u * (3 - 2 * u);
    const V p{fb.x * s + fa.x * (1 - s), fb.y * s + fa.y * (1 - s), fb.z * s + fa.z * (1 - s)};
    const double yaw = yb * s + ya * (1 - s), pitch = pb * s + pa * (1 - s);
    const double want[6] = {p.x, p.y, p.z, p.x + r * std::cos(pitch) * std::cos(yaw), p.y + r * std::sin(pitch),
                            p.z + r * std::cos(pitch) * std::sin(yaw)};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(f(m()->cameraTarget[i]), want[i], 4e-3) << i;
  }
}

TEST_F(CameraTest, TheWheelViewAimsAtLocator32OrTheFallback) {
  garage->load();
  garage->loadCar(0);
  // The menu's own garage shows the car.
  m()->garage.loadCar(0);
  int locator[3];
  // Read from the menu's garage, not the fixture's, because that is the car the menu's camera aims
  // at.
  ASSERT_TRUE(m()->garage.carModel->getLocatorTranslation(locator, 32));
  m()->cameraMoveToFixedPoint(10, true);
  // Scales the car model's units to the garage's. The height is raised by 0.52 before scaling,
  // which adds about 0.067 in garage units.
  const double k = 0.128;
  EXPECT_NEAR(f(m()->cameraTarget[3]), f(locator[0]) * k, 1e-3);
  EXPECT_NEAR(f(m()->cameraTarget[4]), (f(locator[1]) + 0.52) * k, 1e-3);
  EXPECT_NEAR(f(m()->cameraTarget[5]), f(locator[2]) * k, 1e-3);
  EXPECT_NEAR(f(m()->cameraTarget[0]), f(m()->cameraTarget[3]) - 0.2, 1e-3);
  // Look-from and look-at share one height, so the wheel is viewed level.
  EXPECT_EQ(m()->cameraTarget[1], m()->cameraTarget[4]);
  EXPECT_NEAR(f(m()->cameraTarget[2]), f(m()->cameraTarget[5]) + 0.14, 1e-3);

  // The generated car without the locator: aimed at (-0.15, 0.05, 0.26).
  m()->garage.loadCar(demodata::DEMO_CAR_WITHOUT_LOCATOR_32);
  // Makes sure that this car takes the fallback; with a locator the values below would not apply.
  ASSERT_FALSE(m()->garage.carModel->getLocatorTranslation(locator, 32));
  m()->cameraMoveToFixedPoint(10, true);
  EXPECT_EQ(m()->cameraTarget[3], -9830);
  EXPECT_EQ(m()->cameraTarget[4], 3276);
  EXPECT_EQ(m()->cameraTarget[5], 17039);
  // The offsets are those of the located case, 13107 for 0.2 and 9175 for 0.14. No locator is
  // scaled here, so the comparison is exact.
  EXPECT_EQ(m()->cameraTarget[0], -9830 - 13107);
  EXPECT_EQ(m()->cameraTarget[2], 17039 + 9175);
}

TEST_F(CameraTest, FreeLookOpensOnlyOnItsPagesWhileThePageIsActive) {
  int locked = -1, unlocked = -1;
  // Keeps the last car of each kind, whichever indices those are.
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) (engine->isCarUnlocked(c) ? unlocked : locked) = c;
  ASSERT_GE(locked, 0);
  m()->phase = 1;
  for (int state = 0; state < SceneMenu::STATE_COUNT; ++state) {
    m()->state = state;
    const bool page = state == 13 || state == 14 || state == 15 || state == 20 || state == 22 || state == 23 ||
                      (state >= 25 && state <= 33);
    // The answer for these two depends on the car shown, so they are tested apart below.
    if (state == 8 || state == 21) continue;
    EXPECT_EQ(m()->isInFreeLookMenu(), page) << state;
  }
  m()->state = 25;
  m()->phase = 0;
  EXPECT_FALSE(m()->isInFreeLookMenu()) << "entering";
  m()->phase = 2;
  EXPECT_FALSE(m()->isInFreeLookMenu()) << "leaving";
  // The buy pages: only for a car that is unlocked.
  m()->phase = 1;
  for (int state : {8, 21}) {
    m()->state = state;
    m()->garage.loadCar(locked);
    EXPECT_FALSE(m()->isInFreeLookMenu()) << state;
    // Only the car changes between the two checks, so the lock alone must decide.
    m()->garage.loadCar(unlocked);
    EXPECT_TRUE(m()->isInFreeLookMenu()) << state;
  }
}

class FreeLookTest : public CameraTest {
 protected:
  // Starts every test from one known pose: an immediate orbit of radius 1 at height 0.25, with the
  // camera at angle pi.
  void SetUp() override {
    CameraTest::SetUp();
    m()->cameraRotate(true, 16384, 4587, ONE);
    m()->cameraFreeLook();
  }
  // Writes the menu's touch fields directly, so nothing happens until the next updateCamera reads
  // them. The tap count belongs to the first finger and is set only on a press; lifting leaves the
  // old count in place.
  void finger(int i, bool down, int x, int y, int taps = 1) {
    if (i == 0) {
      m()->touchDown0 = down;
      m()->touchX0 = x;
      m()->touchY0 = y;
      if (down) m()->pressTaps0 = taps;
    } else {
      m()->touchDown1 = down;
      m()->touchX1 = x;
      m()->touchY1 = y;
    }
  }
  // interpEnd holds the values wanted and interpStart the present ones, in the same slots: 0
  // azimuth, 1 elevation, both in degrees, and 2 distance.
  double elevationWanted() const { return f(m()->interpEnd[1]); }
  double distanceWanted() const { return f(m()->interpEnd[2]); }
};

TEST_F(FreeLookTest, EnteringKeepsWhereTheCameraStands) {
  EXPECT_EQ(m()->cameraMode, SceneMenu::CAMERA_FREE_LOOK);
  EXPECT_EQ(m()->cameraNextMode, SceneMenu::CAMERA_ORBIT);
  // The absolute value is taken because 180 and -180 are the same direction.
  EXPECT_NEAR(std::fabs(f(m()->interpStart[0])), 180.0, 0.05) << "azimuth in degrees";
  // For this pose the elevation is about 14.04 degrees and the distance about 1.031.
  EXPECT_NEAR(f(m()->interpStart[1]), std::atan2(0.25, 1.0) * 180 / M_PI, 0.05);
  EXPECT_NEAR(f(m()->interpStart[2]), std::hypot(1.0, 0.25), 1e-3);
  EXPECT_NEAR(distanceWanted(), std::hypot(1.0, 0.25), 1e-3);
  EXPECT_EQ(m()->interpEnd[4], 9830);
}

TEST_F(FreeLookTest, DragsAndPinchesStayWithinTheirClamps) {
  finger(0, true, 240, 160);
  m()->updateCamera(33);
  // Up the screen: the elevation wanted falls, at most to 5 degrees.
  for (int i = 1; i <= 20; ++i) {
    // Twenty moves of 40 pixels end at y = -640, far off the screen, so that the clamp is reached
    // and then pressed against.
    finger(0, true, 240, 160 - 40 * i);
    m()->updateCamera(33);
    EXPECT_GE(elevationWanted(), 5.0 - 1e-9);
  }
  EXPECT_NEAR(elevationWanted(), 5.0, 1e-9);
  for (int i = 1; i <= 40; ++i) {
    // Goes on from y = -640, where the drag up ended, so the finger makes no jump between the two
    // loops.
    finger(0, true, 240, -640 + 40 * i);
    m()->updateCamera(33);
    EXPECT_LE(elevationWanted(), 45.0 + 1e-9);
  }
  EXPECT_NEAR(elevationWanted(), 45.0, 1e-9);
  // The camera's elevation follows, within the same range.
  for (int i = 0; i < 60; ++i) m()->updateCamera(33);
  // Works the elevation out from the camera's position, which checks the result and not just the
  // wanted value.
  const V p = from(&m()->cameraTarget[0]);
  EXPECT_NEAR(std::atan2(p.y, std::hypot(p.x, p.z)) * 180 / M_PI, 45.0, 0.5);

  // A pinch apart brings the camera in, to 0.66 at the nearest.
  finger(0, true, 200, 160);
  finger(1, true, 280, 160);
  m()->updateCamera(33);
  for (int i = 1; i <= 30; ++i) {
    // The gap grows by 10 pixels a step, from 80 to 380.
    finger(0, true, 200 - 5 * i, 160);
    finger(1, true, 280 + 5 * i, 160);
    m()->updateCamera(33);
    EXPECT_GE(distanceWanted(), 43253 / 65536.0 - 1e-9);
  }
  EXPECT_EQ(m()->interpEnd[2], 43253);
  // Together again: out to 1.25 at the farthest.
  for (int i = 1; i <= 60; ++i) {
    // Starts from the last positions and ends at 230 and 250, so the fingers close in without
    // passing each other.
    finger(0, true, 50 + 3 * i, 160);
    finger(1, true, 430 - 3 * i, 160);
    m()->updateCamera(33);
    EXPECT_LE(distanceWanted(), 81920 / 65536.0 + 1e-9);
  }
  EXPECT_EQ(m()->interpEnd[2], 81920);
}

TEST_F(FreeLookTest, ADoubleTapSwitchesBetweenNearAndFar) {
  // The test needs a start on the far side of the middle: 62585 is about 0.955, midway between
  // 0.66 and 1.25, and the camera begins at about 1.03.
  ASSERT_GT(m()->interpEnd[2], 62585);
  finger(0, true, 240, 160, 2);
  m()->updateCamera(33);
  EXPECT_EQ(m()->interpEnd[2], 43253);
  // The update with the finger up makes the next touch a new press. The tap count is still 2 here,
  // so the lift itself must not switch, or the second double tap would end near again.
  finger(0, false, 240, 160);
  m()->updateCamera(33);
  finger(0, true, 240, 160, 2);
  m()->updateCamera(33);
  EXPECT_EQ(m()->interpEnd[2], 81920);
  finger(0, false, 240, 160);
  m()->updateCamera(33);
  finger(0, true, 240, 160, 1);
  m()->updateCamera(33);
  EXPECT_EQ(m()->interpEnd[2], 81920) << "a single tap changes nothing";
}

TEST_F(FreeLookTest, AFlickKeepsTurningAfterTheFingerLifts) {
  finger(0, true, 100, 160);
  m()->updateCamera(33);
  for (int i = 1; i <= 4; ++i) {
    // 60 pixels in every 33 ms step.
    finger(0, true, 100 + 60 * i, 160);
    m()->updateCamera(33);
  }
  EXPECT_EQ(m()->freeLookSpinTarget, 40 * ONE) << "a quick flick asks for the fastest spin";
  // Lifts where the last drag ended, so the release adds no movement of its own.
  finger(0, false, 340, 160);
  m()->updateCamera(33);
  // Only the target drops to 0 at once; the spin itself has to be above 0 still and fade towards
  // it.
  EXPECT_EQ(m()->freeLookSpinTarget, 0);
  int spin = m()->freeLookSpin;
  ASSERT_GT(spin, 0);
  double azimuth = f(m()->interpStart[0]);
  int turning = 0;
  for (int i = 0; i < 60; ++i) {
    m()->updateCamera(33);
    const double now = f(m()->interpStart[0]);
    // Counts the steps that visibly turn the camera. More than 15 of the 60 steps of 33 ms is over
    // half a second.
    if (std::fabs(now - azimuth) > 1e-3) ++turning;
    azimuth = now;
    EXPECT_LE(m()->freeLookSpin, spin) << "dying away";
    spin = m()->freeLookSpin;
  }
  EXPECT_GT(turning, 15) << "still turning for half a second and more";
  for (int i = 0; i < 400; ++i) m()->updateCamera(33);
  // After another 13 seconds the spin must be exactly 0, not a small remainder that keeps the
  // camera creeping.
  EXPECT_EQ(m()->freeLookSpin, 0);
}

}  // namespace
