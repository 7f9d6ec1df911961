// Driving at a fixed 33 ms frame: the gearbox, braking, off-road and corner
// drag, the lateral spring, walls and limits, the advance along the spline
// and the placement of models and nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackObjectFixture.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Transform.h"

using namespace trackobjtest;
using TO = TrackObject;
using Lines = std::vector<std::string>;

namespace {

// Turns a 16.16 fixed-point value into a double, so 98304 reads as 1.5. It serves the checks that
// allow a tolerance; exact checks compare the raw integers.
double D(int v) { return v / 65536.0; }

class Motion : public TrackObjectTest {
 protected:
  // A scene on a strip: node ratings 0 (0-9), 2 (10-19), -2 (20-29), 0.
  void onStrip() {
    // The sign of a rating gives the bend's side and 0 means straight. The distances below must
    // stay in step with these bands: 150 and 250 land mid-corner with strip nodes about 10 units
    // apart, and 20 lies well inside the first straight.
    std::vector<int> ratings(40, 0);
    for (int i = 10; i < 20; ++i) ratings[static_cast<size_t>(i)] = 2;
    for (int i = 20; i < 30; ++i) ratings[static_cast<size_t>(i)] = -2;
    makeScene(strip(ratings));
  }
  static constexpr int STRAIGHT = 20 * ONE;
  static constexpr int LEFT_CORNER = 150 * ONE;   // rating 2
  static constexpr int RIGHT_CORNER = 250 * ONE;  // rating -2

  // Writes the level into group 2 of the performance upgrades for the active car, then reads it
  // back through the getter that racing code uses. The bounds are asserted first because the write
  // indexes raw arrays. A failed ASSERT leaves this helper but not the calling test.
  void setPerformanceLevel(int level) {
    UpgradeType& perf = engine->upgradeTypes[tunershop::TYPE_PERFORMANCE];
    ASSERT_GT(perf.groups.length, 2);
    ASSERT_GE(engine->rmsGetActiveCarIndex(), 0);
    ASSERT_GT(perf.groups[2].levels.length, engine->rmsGetActiveCarIndex());
    perf.groups[2].levels[engine->rmsGetActiveCarIndex()] = static_cast<signed char>(level);
    ASSERT_EQ(engine->getCarNowRacingAccessoryLevel(2), level);
  }
};

}  // namespace

// Runs the gearbox from rest to top speed. Inside the loop the speed must neither fall nor pass
// 10, so a shift may pause the climb but not undo it.
TEST_F(Motion, GearboxShiftsUpAfterTheDelayAndNeverPassesTheTop) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  threeGears(p);
  EXPECT_EQ(p->speedFactor, MathExt::Fdiv(ONE, 10 * ONE));
  p->setAccelerating(true);
  // Drops the sounds logged during setup, so that the final check sees those of the two shifts
  // alone.
  sounds->take();
  std::vector<int> upshifts;
  int previous = 0;
  for (int frame = 1; frame <= 250; ++frame) {
    // The gear is read before the update, so a change is booked to the frame that made it.
    const int gear = p->getCurrentGear();
    p->updateSpeed(DT);
    if (frame == 1) {
      EXPECT_EQ(p->speed, 4224);  // Fmul(2.0, 2112)
    }
    if (p->getCurrentGear() != gear) upshifts.push_back(frame);
    EXPECT_LE(p->speed, 10 * ONE) << frame;
    EXPECT_GE(p->speed, previous) << frame;
    previous = p->speed;
  }
  // The first gear gains 4224 a frame, passes 4.0 on frame 63 and shifts on 65. The second gains
  // 1.5 * 2112 = 3168 a frame and needs 65 frames more, the hold at its top included.
  EXPECT_EQ(upshifts, (std::vector<int>{65, 130}));
  EXPECT_EQ(p->speed, 10 * ONE);
  EXPECT_EQ(p->getCurrentGear(), 2);
  EXPECT_EQ(sounds->take(), (Lines{"play 3 47 25", "play 3 47 25"}));
}

TEST_F(Motion, GearboxHoldsAtTheBandTopForTheDelay) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  threeGears(p);
  p->setAccelerating(true);
  // 62 frames give 62 * 4224 = 261888, just 256 short of 4.0 (262144). The next frame would
  // overshoot, which makes frame 63 the first one capped.
  for (int frame = 1; frame <= 62; ++frame) p->updateSpeed(DT);
  EXPECT_EQ(p->speed, 62 * 4224);
  p->updateSpeed(DT);  // frame 63: capped at the top, timer starts
  EXPECT_EQ(p->speed, 4 * ONE);
  // The timer starts with a whole frame, 2112, still under the 3276 limit. Frame 64 brings it to
  // 4224, and the shift follows on frame 65.
  EXPECT_EQ(p->gearTimer, T);
  p->updateSpeed(DT);  // 64: still held
  EXPECT_EQ(p->speed, 4 * ONE);
  EXPECT_EQ(p->getCurrentGear(), 0);
  p->updateSpeed(DT);  // 65: the timer has passed 3276
  EXPECT_EQ(p->getCurrentGear(), 1);
  EXPECT_EQ(p->gearTimer, 0);
  EXPECT_EQ(p->acceleration, 3 * ONE / 2);
}

// The usable gear count is the minimum of the declared number and the three table lengths, here
// min(5, 3, 2, 4) = 2. The top speed then comes from the last usable gear, 4.0, and not from the
// 8.0 at the end of the longest table.
TEST_F(Motion, GearTablesOfDifferentLengthsUseTheShortest) {
  onStrip();
  TO* o = scene->object(3);
  ASSERT_TRUE(o->init(3));
  o->setNumGears(5);
  o->setGearData(table({ONE, ONE, ONE}), table({0, ONE}), table({2 * ONE, 4 * ONE, 6 * ONE, 8 * ONE}));
  EXPECT_EQ(o->gearCount(), 2);
  EXPECT_EQ(o->speedFactor, MathExt::Fdiv(ONE, 4 * ONE));
  o->setCurrentGear(2);  // outside the tables: ignored
  EXPECT_EQ(o->getCurrentGear(), 0);
  // An index past the usable gears answers 0 instead of reading beyond the tables.
  EXPECT_EQ(o->getGearMaxSpeed(7), 0);
  // No top speed: no division.
  o->setGearData(table({ONE}), table({0}), table({0}));
  EXPECT_EQ(o->speedFactor, 0);
  o->setNumGears(0);
  o->setGearData(table({ONE}), table({0}), table({ONE}));
  EXPECT_EQ(o->speedFactor, 0);
}

// Acceleration and both speed limits are doubled for this type, so a band top of 5 becomes 10 and
// speedFactor becomes 1/10. The doubling has to work on copies, since the source tables are shared
// with other cars.
TEST_F(Motion, TheTutorialOpponentDrivesDoubledCopies) {
  onStrip();
  TO* o = scene->object(3);
  ASSERT_TRUE(o->init(TO::TYPE_TUTORIAL_ENEMY));
  midp::array<int> accel = table({ONE, 2 * ONE});
  midp::array<int> lo = table({0, ONE});
  midp::array<int> hi = table({3 * ONE, 5 * ONE});
  o->setNumGears(2);
  o->setGearData(accel, lo, hi);
  EXPECT_EQ(accel[1], 2 * ONE);  // the car table's arrays untouched
  EXPECT_EQ(o->gearAccel[1], 4 * ONE);
  EXPECT_EQ(o->gearMinSpeed[1], 2 * ONE);
  EXPECT_EQ(o->gearMaxSpeed[1], 10 * ONE);
  // gearMax belongs to the current gear, still gear 0 here: 3.0 doubled is 6.0.
  EXPECT_EQ(o->gearMax, 6 * ONE);
  EXPECT_EQ(o->speedFactor, MathExt::Fdiv(ONE, 10 * ONE));
  // Others share the arrays.
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->setNumGears(2);
  o->setGearData(accel, lo, hi);
  // Comparing the data pointers proves that the array is shared; equal contents would not.
  EXPECT_EQ(o->gearMaxSpeed.data, hi.data);
}

// Braking starts at 6 per second and grows by 1 per second for as long as it is held. Downshifts
// do not wait for the timer that delays upshifts.
TEST_F(Motion, BrakingRampsUpAndShiftsDownAtOnce) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  threeGears(p);
  p->setCurrentGear(1);
  p->setCurrentGear(2);
  p->speed = 10 * ONE;
  p->setBraking(true);
  sounds->take();
  std::vector<int> downshifts;
  int stopped = 0;
  // The loop ends on the frame that reaches 0, so `stopped` keeps the first such frame. If the car
  // does not stop within 60 frames it stays 0 and the check below fails.
  for (int frame = 1; frame <= 60 && !stopped; ++frame) {
    const int gear = p->getCurrentGear();
    p->updateSpeed(DT);
    if (p->getCurrentGear() != gear) downshifts.push_back(frame);
    if (p->speed == 0) stopped = frame;
  }
  // 6T + T^2 / 2 = 10 gives T = 1.48 s: frame 46.
  EXPECT_EQ(stopped, 46);
  // By frame 20 (0.64 s) about 4.1 has been lost and the speed is down to 5.9; by frame 34 (1.1 s)
  // about 7.2 is gone and 2.8 is left. The two shifts fall where the speed drops under 6 and then
  // under 3.
  EXPECT_EQ(downshifts, (std::vector<int>{20, 34}));
  EXPECT_EQ(sounds->take(), (Lines{"play 3 48 25", "play 3 48 25"}));
  // The deceleration has ramped above its starting value of 6. Releasing the brake puts it back to
  // -1, the mark for not braking, so the next braking starts its ramp afresh.
  EXPECT_GT(p->brakeDecel, 6 * ONE);
  p->setBraking(false);
  p->updateSpeed(DT);
  EXPECT_EQ(p->brakeDecel, -1);
}

TEST_F(Motion, BrakingWhileBoostingFloorsAtFiveEighths) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  threeGears(p);
  p->speed = 2 * ONE;
  p->setBoosting(true);
  ASSERT_TRUE(p->isBoosting());
  p->setBraking(true);
  for (int i = 0; i < 60; ++i) {
    p->updateSpeed(DT);
    // 0xA000 is 40960 / 65536 = 0.625. The loop checks that no frame dips below it, and the line
    // after the loop that the speed settles exactly there.
    EXPECT_GE(p->speed, 0xA000);
  }
  EXPECT_EQ(p->speed, 0xA000);
}

// Braking pulls the speed towards 0 from below as well as from above and stops there without
// crossing, so a car rolling backwards at -1 does not end up moving forwards.
TEST_F(Motion, AnAIBrakesTowardsRestFromEitherSide) {
  onStrip();
  TO* o = scene->object(4);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->unsetFlags(TO::FLAG_START_ADVANTAGE);
  threeGears(o);
  o->timeSinceCollision = 10000;
  o->setBraking(true);
  o->speed = 0;
  for (int i = 0; i < 10; ++i) o->updateSpeed(DT);
  EXPECT_EQ(o->speed, 0);
  o->speed = -ONE;
  // Resets the ramp left by the ten braking frames before, so this run starts from the initial
  // deceleration.
  o->brakeDecel = -1;
  int previous = o->speed;
  for (int i = 0; i < 30; ++i) {
    o->updateSpeed(DT);
    EXPECT_GE(o->speed, previous);
    EXPECT_LE(o->speed, 0);
    previous = o->speed;
  }
  EXPECT_EQ(o->speed, 0);
  // Not braking: towards the target, down by the gear's own acceleration.
  o->setBraking(false);
  // The first gear's acceleration is 2.0, so one frame changes the speed by 4224 either way: up
  // from 0 towards 2.0, then down from 3.0 towards the same target.
  o->targetSpeed = 2 * ONE;
  o->updateSpeed(DT);
  EXPECT_EQ(o->speed, MathExt::Fmul(2 * ONE, T));
  o->speed = 3 * ONE;
  o->updateSpeed(DT);
  EXPECT_EQ(o->speed, 3 * ONE - MathExt::Fmul(2 * ONE, T));
}

TEST_F(Motion, OffRoadSlowsDownToItsFloorExceptOnTheOpenEnvironment) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  threeGears(p);
  p->setCurrentGear(1);
  p->setCurrentGear(2);
  TO* ai = scene->object(5);
  ASSERT_TRUE(ai->init(TO::TYPE_RACER));
  ai->unsetFlags(TO::FLAG_START_ADVANTAGE);
  ai->setLocation(STRAIGHT, 0);
  threeGears(ai);
  ai->setCurrentGear(1);
  ai->setCurrentGear(2);
  ai->timeSinceCollision = 10000;

  // Searches for one track with environment 38 and one without, rather than relying on fixed
  // indices, so the test survives a reordered track table.
  int openTrack = -1;
  for (int t = 0; t < engine->trackTable.trackCount() && openTrack < 0; ++t) {
    engine->loadTrack(t);
    if (engine->getTrackEnvironmentResID() == 38) openTrack = t;
  }
  ASSERT_GE(openTrack, 0);
  int closedTrack = -1;
  for (int t = 0; t < engine->trackTable.trackCount() && closedTrack < 0; ++t) {
    engine->loadTrack(t);
    if (engine->getTrackEnvironmentResID() != 38) closedTrack = t;
  }
  ASSERT_GE(closedTrack, 0);

  // One row sets the surface flags, track and event type, then gives the expected loss per second
  // and the speed at which that loss ends. The floor is not read when the rate is 0.
  struct Row {
    const char* name;
    bool player;
    int flag;
    int track;
    int eventType;
    int rate;   // per second, 0: none
    int floor;
  };
  const std::vector<Row> rows = {
      {"player off road", true, TO::FLAG_OFF_ROAD, closedTrack, 0, 4 * ONE, 0x46000},
      {"player far off: the same bit 11 rule", true, TO::FLAG_OFF_ROAD | TO::FLAG_FAR_OFF_ROAD, closedTrack, 0, 4 * ONE,
       0x46000},
      {"player far off only", true, TO::FLAG_FAR_OFF_ROAD, closedTrack, 0, 0, 0},
      {"player on environment 38", true, TO::FLAG_OFF_ROAD, openTrack, 0, 0, 0},
      {"AI off road", false, TO::FLAG_OFF_ROAD, closedTrack, 0, 4 * ONE, 5 * ONE},
      {"AI far off road", false, TO::FLAG_FAR_OFF_ROAD, closedTrack, 0, 5 * ONE, 5 * ONE},
      {"AI on environment 38", false, TO::FLAG_OFF_ROAD, openTrack, 0, 0, 0},
      {"AI in a chase-down", false, TO::FLAG_OFF_ROAD, closedTrack, 4, 0, 0},
  };
  for (const Row& row : rows) {
    engine->loadTrack(row.track);
    scene->eventType = row.eventType;
    TO* o = row.player ? p : ai;
    o->unsetFlags(TO::FLAG_OFF_ROAD | TO::FLAG_FAR_OFF_ROAD);
    o->setFlags(row.flag);
    o->setCurrentGear(2);
    // Setting the target equal to the speed keeps an AI's own speed control out of the result,
    // leaving the off-road loss alone. The loop below repeats this each frame for the same reason.
    o->speed = o->targetSpeed = 8 * ONE;
    o->updateSpeed(DT);
    // At 4 per second a frame costs 4 * 2112 = 8448. Rows with rate 0 expect the speed to stay at
    // exactly 8.0.
    EXPECT_EQ(o->speed, 8 * ONE - MathExt::Fmul(row.rate, T)) << row.name;
    if (row.rate == 0) continue;
    // 100 frames are about 3.2 s, enough to lose 12.9 at 4 per second. Falling from 8.0 to the
    // floors of 4.375 (0x46000) or 5.0 takes far less, so the rest of the loop shows that the
    // floor holds.
    for (int i = 0; i < 100; ++i) {
      o->targetSpeed = o->speed;
      o->updateSpeed(DT);
    }
    EXPECT_EQ(o->speed, row.floor) << row.name;
  }
}

TEST_F(Motion, CornerSpeedTable) {
  onStrip();
  TO* o = scene->object(6);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  struct Row {
    int distance;
    int lateral;
    double expected;
  };
  // 0.12 * 0.565 = 0.0678, so at a lateral position of 1 the speed of 10 becomes 10.678 on the
  // inside of a bend and 9.322 on the outside. The inside is the positive side for rating 2 and
  // the negative side for rating -2; the centre line and straights leave the speed as it is.
  const double inside = 10.0 * (1.0 + 7864 / 65536.0 * (0x90A2 / 65536.0));
  const double outside = 10.0 * (1.0 - 7864 / 65536.0 * (0x90A2 / 65536.0));
  const std::vector<Row> rows = {
      {LEFT_CORNER, ONE, inside},    {LEFT_CORNER, -ONE, outside}, {RIGHT_CORNER, -ONE, inside},
      {RIGHT_CORNER, ONE, outside},  {LEFT_CORNER, 0, 10.0},       {STRAIGHT, ONE, 10.0},
  };
  EXPECT_NEAR(inside, 10.678, 0.001);
  EXPECT_NEAR(outside, 9.322, 0.001);
  for (const Row& row : rows) {
    o->setLocation(row.distance, row.lateral);
    o->speed = 10 * ONE;
    EXPECT_NEAR(D(o->getCornerSpeedF()), row.expected, 0.001) << D(row.distance) << " " << D(row.lateral);
  }
}

// The player's corner drag grows with steering and with speed above 3.125, and shrinks as the
// performance upgrade rises. Without steering there is none, even inside a corner.
TEST_F(Motion, ThePlayersCornerDragFollowsTheSteeringAndTheTuner) {
  onStrip();
  TO* p = makePlayer(LEFT_CORNER);
  threeGears(p);
  p->setCurrentGear(1);
  p->setCurrentGear(2);
  const auto lossAt = [&](int steering, int level) {
    setPerformanceLevel(level);
    scene->steeringAngle = steering;
    // The speed is set again for each measurement, so the results do not build on one another and
    // can be compared.
    p->speed = 8 * ONE;
    p->updateSpeed(DT);
    return 8 * ONE - p->speed;
  };
  EXPECT_EQ(lossAt(0, 0), 0);
  const int full = lossAt(ONE / 2, 0);
  // Fmul(t, Fmul(Fmul(0.5, 0.8), Fmul(8 - 3.125, 0.2)))
  const int expected = MathExt::Fmul(T, MathExt::Fmul(MathExt::Fmul(ONE / 2, F(0.8)), MathExt::Fmul(8 * ONE - 204800, F(0.2))));
  EXPECT_NEAR(full, expected, 1);
  EXPECT_GT(full, 0);
  const int tuned = lossAt(ONE / 2, 5);
  EXPECT_LT(tuned, full);
  EXPECT_GT(tuned, 0);
  // Level 15 removes the corner drag completely, while level 5 only reduces it.
  EXPECT_EQ(lossAt(ONE / 2, 15), 0);
  // On a straight, nothing.
  p->setLocation(STRAIGHT, 0);
  EXPECT_EQ(lossAt(ONE / 2, 0), 0);
  // A drift drags on straights too.
  scene->driftState = 2;
  // 0x2B85 is about 0.17 per second, applied with no steering and no corner. It depends on the
  // drift state: 2 drags, 5 does not.
  EXPECT_EQ(lossAt(0, 0), MathExt::Fmul(T, 0x2B85));
  scene->driftState = 5;
  EXPECT_EQ(lossAt(0, 0), 0);
}

TEST_F(Motion, TheAIsCornerDragEasesInLaterEventsAndWaitsForAnAheadTarget) {
  onStrip();
  TO* player = makePlayer(STRAIGHT);
  TO* o = scene->object(7);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->unsetFlags(TO::FLAG_START_ADVANTAGE);
  threeGears(o);
  o->setCurrentGear(1);
  o->setCurrentGear(2);
  o->timeSinceCollision = 10000;
  o->setLocation(LEFT_CORNER, 0);
  const auto loss = [&] {
    // With the target at the current speed the car has nothing to regulate, so the difference is
    // the corner drag alone.
    o->speed = o->targetSpeed = 8 * ONE;
    o->updateSpeed(DT);
    return 8 * ONE - o->speed;
  };
  engine->setCurrentRaceSectorIndex(0);
  engine->setCurrentRaceEventIndex(0);
  const int early = loss();
  // (8 - 3.125) / 4 = 1.219 per second, about 2574 raw units a frame. Unlike the player's drag,
  // this one needs no steering.
  EXPECT_EQ(early, MathExt::Fmul(T, MathExt::Fmul(8 * ONE - 204800, ONE / 4)));
  engine->setCurrentRaceSectorIndex(2);
  engine->setCurrentRaceEventIndex(7);
  const int late = loss();
  EXPECT_GT(late, 0);
  EXPECT_LT(late, early);

  // With a target: doubled, and none while the target is ahead.
  o->targetCar = player;
  player->setLocation(LEFT_CORNER - ONE, 0);
  // The target is one unit behind, which doubles the late-event loss. One unit ahead drops it to
  // 0, so the car can catch up.
  EXPECT_EQ(loss(), 2 * late);
  player->setLocation(LEFT_CORNER + ONE, 0);
  EXPECT_EQ(loss(), 0);
}

// Pins the spring's response to a step from 0 to 1: an overshoot of about 19 percent at frame 76
// (2.4 s), settled within 0.003 after 200 frames (6.4 s). A change to stiffness or damping shifts
// these numbers.
TEST_F(Motion, TheSpringSettlesLikeADampedOscillator) {
  onStrip();
  TO* o = scene->object(8);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->speed = 5 * ONE;
  o->lateralPos = 0;
  o->lateralSpeed = 0;
  o->targetLateralPos = ONE;
  int peak = 0, peakFrame = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    o->updateAILateralPosition(DT);
    if (o->lateralPos > peak) {
      peak = o->lateralPos;
      peakFrame = frame;
    }
  }
  EXPECT_NEAR(D(peak), 1.192, 0.002);
  EXPECT_EQ(peakFrame, 76);
  EXPECT_NEAR(D(o->lateralPos), 1.0, 0.003);

  // A car below 0.625 does not move sideways.
  o->speed = ONE / 2;
  o->lateralPos = 0;
  o->lateralSpeed = 0;
  for (int i = 0; i < 50; ++i) o->updateAILateralPosition(DT);
  EXPECT_EQ(o->lateralPos, 0);
}

// Up to 89784 (1.37) both bits are cleared. From there to 115998 (1.77) the off-road bit is set
// and the far bit is left as it was. Beyond that the far bit is set and the off-road bit is left
// alone, so the outcome depends on the bits held before.
TEST_F(Motion, RoadBitsFollowTheLateralBands) {
  onStrip();
  TO* o = scene->object(8);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  struct Row {
    int lateral;
    int before;
    int after;
  };
  const int OFF = TO::FLAG_OFF_ROAD, FAR = TO::FLAG_FAR_OFF_ROAD;
  const std::vector<Row> rows = {
      {89784, OFF | FAR, 0},   {-89784, OFF, 0},  {89785, 0, OFF},      {-115998, 0, OFF},
      {115999, 0, FAR},        {-115999, OFF, OFF | FAR}, {100000, FAR, OFF | FAR},
  };
  for (const Row& row : rows) {
    // With no speed, and the target at the current position, the spring moves nothing and the car
    // is judged exactly at the row's lateral position.
    o->speed = 0;
    o->lateralSpeed = 0;
    o->lateralPos = o->targetLateralPos = row.lateral;
    o->unsetFlags(OFF | FAR);
    o->setFlags(row.before);
    o->updateAILateralPosition(DT);
    EXPECT_EQ(o->flags & (OFF | FAR), row.after) << row.lateral;
  }
}

TEST_F(Motion, WallsLimitsAndTheDecayingPush) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  TO* ai = scene->object(9);
  ASSERT_TRUE(ai->init(TO::TYPE_RACER));
  // Beyond a wall: onto it, and the walls back to +-2.07, in one frame.
  ai->rightWall = ONE;
  ai->lateralPos = ai->targetLateralPos = 3 * ONE / 2;
  ai->updateLateralPosition(DT);
  EXPECT_EQ(ai->lateralPos, ONE);
  EXPECT_EQ(ai->rightWall, 135658);
  EXPECT_EQ(ai->leftWall, -135658);

  // The push decays at 2.5, 3.2 or 0.2 per second.
  struct Row {
    int state;
    bool ragdoll;
    int rate;
  };
  for (const Row& row : {Row{0, true, 163840}, Row{6, true, 0x33333}, Row{7, false, 0x3333}, Row{6, false, 0x3333}}) {
    ai->state = static_cast<short>(row.state);
    ai->setFlag(TO::FLAG_RAGDOLL, row.ragdoll);
    ai->speed = 0;
    ai->lateralPos = ai->targetLateralPos = 0;
    ai->lateralForce = ONE;
    ai->updateLateralPosition(DT);
    // The position moves by the push as it stood before this frame's decay, 2112 for a push of
    // 1.0. Only afterwards is the push reduced.
    EXPECT_EQ(ai->lateralPos, MathExt::Fmul(ONE, T)) << row.state;
    EXPECT_EQ(ai->lateralForce, ONE - MathExt::Fmul(row.rate, T)) << row.state;
  }
  ai->state = 0;
  // This push is just -655 raw, less than one frame's decay in state 0. It must stop at 0, because
  // overshooting would push the car the other way.
  ai->lateralForce = -ONE / 100;
  ai->updateLateralPosition(DT);
  EXPECT_EQ(ai->lateralForce, 0);

  // The player stays within +-1.77 unless crashing; others within 2.07.
  p->lateralForce = 50 * ONE;
  // A push of 50 moves the car about 1.6 in the first frame, so the limit is reached almost at
  // once and the remaining frames press against it.
  for (int i = 0; i < 20; ++i) {
    p->updateLateralPosition(DT);
    EXPECT_LE(p->lateralPos, 115998);
  }
  EXPECT_EQ(p->lateralPos, 115998);
  p->setFlags(TO::FLAG_CRASHING);
  p->lateralForce = 50 * ONE;
  p->updateLateralPosition(DT);
  // The car already sits on the 1.77 limit, so any further move proves that crashing lifts it.
  EXPECT_GT(p->lateralPos, 115998);
  ai->state = 0;
  ai->lateralForce = -100 * ONE;
  ai->updateLateralPosition(DT);
  EXPECT_EQ(ai->lateralPos, -135658);
}

TEST_F(Motion, ThePlayersCornerPullHalvesInADriftAndEasesAgainstTheTilt) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  // Clears position, spring and speed, so the returned position is one frame of the corner pull
  // and nothing else. The pull is also set anew for each measurement.
  const auto pull = [&] {
    p->lateralPos = p->targetLateralPos = 0;
    p->lateralSpeed = 0;
    p->speed = 0;
    p->setLateralCornerForceF(ONE);
    p->updateLateralPosition(DT);
    return p->lateralPos;
  };
  const int c = MathExt::Fmul(ONE, T);
  EXPECT_EQ(pull(), c);
  scene->driftState = 3;
  EXPECT_EQ(pull(), MathExt::Fmul(c, ONE / 2));
  scene->driftState = 0;
  scene->tilt = ONE / 2;  // with the pull: unchanged
  EXPECT_EQ(pull(), c);
  scene->tilt = -ONE / 2;
  // Tilting against the pull scales it by 1 - 0.7 * 0.5 = 0.65, which leaves about 1373 of the
  // 2112 units.
  EXPECT_EQ(pull(), MathExt::Fmul(c, ONE - MathExt::Fmul(0xB333, ONE / 2)));
}

// A round trip: updateSpline turns distance and lateral position into world coordinates, and the
// spline maps those back. back[0] is the lateral position and back[1] the distance along the
// track.
TEST_F(Motion, ObjectsArePlacedWhereTheSplineMapsThemBack) {
  for (bool circuit : {true, false}) {
    makeScene(circuit);
    TO* o = scene->object(0);
    ASSERT_TRUE(o->init(TO::TYPE_PLAIN));
    const int length = scene->getTrackSpline()->getMaxDistance();
    midp::array<int> back(2);
    for (int k = 1; k < 10; ++k) {
      for (int lateral : {3 * ONE / 2, -3 * ONE / 2}) {
        // Multiplies in 64 bits, since a fixed-point length times 9 can overflow an int on a long
        // track.
        const int d = static_cast<int>(int64_t(length) * k / 10);
        o->setLocation(d, lateral);
        o->updateSpline(DT);  // speed 0: placed only
        scene->getTrackSpline()->coordWorldToSpline(back, o->getWorldXF(), o->getWorldZF(), o->getSplineSection());
        EXPECT_NEAR(D(back[0]), D(lateral), 0.01) << circuit << " " << k;
        EXPECT_NEAR(D(back[1]), D(d), 0.01) << circuit << " " << k;
      }
    }
  }
}

TEST_F(Motion, TheTrackerAdvancesByTheCornerSpeedAndHoldsAtOpenEnds) {
  onStrip();
  TO* o = scene->object(0);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->setLocation(STRAIGHT, 0);
  o->speed = 10 * ONE;
  o->updateSpline(DT);
  // On a straight the corner speed equals the speed, and 0xE666 scales it by 0.9: 10 * 0.9 = 9 per
  // second, about 0.29 units a frame. Direction 1 subtracts the same step.
  EXPECT_EQ(o->getSplineDistance(), STRAIGHT + MathExt::Fmul(T, MathExt::Fmul(10 * ONE, 0xE666)));
  EXPECT_EQ(o->getPrevPosF(), STRAIGHT);
  o->setDirection(1);
  o->setLocation(STRAIGHT, 0);
  o->updateSpline(DT);
  EXPECT_EQ(o->getSplineDistance(), STRAIGHT - MathExt::Fmul(T, MathExt::Fmul(10 * ONE, 0xE666)));
  o->setDirection(0);

  // Type 4 and a crossing civilian on its way are placed, never advanced.
  for (int type : {4, 9}) {
    ASSERT_TRUE(o->init(type));
    o->setLocation(STRAIGHT, ONE / 2);
    o->speed = 10 * ONE;
    o->updateSpline(DT);
    EXPECT_EQ(o->getSplineDistance(), STRAIGHT) << type;
    EXPECT_EQ(o->speed, 10 * ONE) << type;
  }
  // State 6 takes the crossing civilian off its way across, and from then on it advances along the
  // spline like other cars.
  o->state = 6;
  o->updateSpline(DT);
  EXPECT_GT(o->getSplineDistance(), STRAIGHT);

  // The open sprint holds at its ends; the circuit wraps.
  for (bool circuit : {false, true}) {
    makeScene(circuit);
    scene->trackFlags = circuit ? 0 : 2;
    TO* c = scene->object(0);
    ASSERT_TRUE(c->init(TO::TYPE_RACER));
    const int length = scene->getTrackSpline()->getMaxDistance();
    // Starting 0.1 before the end, a step of about 0.29 overshoots by about 0.19. The sprint
    // clamps that to the end, while the circuit carries it past the start, hence the bounds of
    // 0.5.
    c->setLocation(length - ONE / 10, 0);
    c->speed = 10 * ONE;
    c->updateSpline(DT);
    if (circuit) {
      EXPECT_LT(c->getSplineDistance(), ONE / 2);
      EXPECT_GT(c->getSplineDistance(), 0);
    } else {
      EXPECT_EQ(c->getSplineDistance(), length);
    }
    c->setDirection(1);
    c->setLocation(ONE / 10, 0);
    c->updateSpline(DT);
    if (circuit) {
      EXPECT_GT(c->getSplineDistance(), length - ONE / 2);
    } else {
      EXPECT_EQ(c->getSplineDistance(), 0);
    }
  }
}

TEST_F(Motion, WorldPositionUsesTheNormalOfTheFlatTangent) {
  onStrip();  // along +z: the normal (-t.z, t.x) points to -x
  TO* o = scene->object(0);
  ASSERT_TRUE(o->init(TO::TYPE_FOLLOWER));
  o->followerHeight = ONE / 4;
  o->setLocation(STRAIGHT, ONE);
  o->updateSpline(DT);
  EXPECT_EQ(o->getWorldXF(), -ONE);
  EXPECT_EQ(o->getWorldYF(), ONE / 4);
  EXPECT_NEAR(D(o->getWorldZF()), D(STRAIGHT), 0.01);
  const int x = o->getWorldXF();
  o->setLocation(STRAIGHT + ONE, 0);
  // Each placement keeps the old world position as the previous one, so x must be saved before
  // this call to compare against it.
  o->updateWorldPos();
  EXPECT_EQ(o->getPrevWorldXF(), x);
  EXPECT_EQ(o->getWorldXF(), 0);
  EXPECT_EQ(o->getOrientationXF(), 0);
  EXPECT_GT(o->getOrientationZF(), 0);

  // A vertical tangent places by the unit vector normalise2 answers.
  auto* tower = new NonUniformSpline();
  tower->addNode(0, 0, 0, 0, 0, 0, 0);
  tower->addNode(0, 10 * ONE, 0, 0, 0, 0, 0);
  tower->buildSpline(false);
  makeScene(tower);
  TO* v = scene->object(0);
  ASSERT_TRUE(v->init(TO::TYPE_PLAIN));
  v->setLocation(5 * ONE, ONE);
  v->updateWorldPos();
  EXPECT_EQ(v->getWorldXF(), -ONE);
  EXPECT_EQ(v->getWorldZF(), 0);
}

TEST_F(Motion, RecenteringTurnsTheShorterWayBackToTheRoad) {
  onStrip();
  TO* o = scene->object(0);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  o->speed = 4 * ONE;
  // Crashing: the first frame only starts the blinking.
  o->setFlags(TO::FLAG_CRASHING | TO::FLAG_RECENTERING | TO::FLAG_CANNED_ANIM);
  o->collisionYaw = 205887;
  o->updateRecentering(DT);
  EXPECT_FALSE(o->isCrashing());
  EXPECT_EQ(o->blinkTime, 1080);
  EXPECT_EQ(o->collisionYaw, 205887);

  // Exactly pi turns down, sliding to lower lateral positions, and ends at 0.
  const int turn = MathExt::Fmul(MathExt::Fmul(411774, MathExt::Fmul(4 * ONE, ONE / 8)), T);
  o->updateRecentering(DT);
  EXPECT_EQ(o->collisionYaw, 205887 - turn);
  EXPECT_LT(o->lateralPos, 0);
  // Counts from 1 because one turning frame has already run above. The bound of 100 keeps a flag
  // that is not cleared from hanging the test.
  int frames = 1;
  while (o->getFlags(TO::FLAG_RECENTERING) && frames < 100) {
    o->updateRecentering(DT);
    ++frames;
  }
  EXPECT_EQ(o->collisionYaw, 0);
  EXPECT_FALSE(o->getFlags(TO::FLAG_RECENTERING | TO::FLAG_CANNED_ANIM));
  // Rounds the division up: 31 turns leave about 200 units of pi, and a 32nd brings the yaw to 0
  // and clears the flags in the same frame.
  EXPECT_EQ(frames, (205887 + turn - 1) / turn);

  // Above pi it turns up to 2 pi; oncoming cars slide mirrored.
  o->lateralPos = 0;
  o->setDirection(1);
  o->setFlags(TO::FLAG_RECENTERING);
  o->collisionYaw = -ONE;  // wraps to 2 pi - 1
  o->updateRecentering(DT);
  EXPECT_EQ(o->collisionYaw, 411774 - ONE + turn);
  EXPECT_LT(o->lateralPos, 0);
  for (int i = 0; i < 100 && o->getFlags(TO::FLAG_RECENTERING); ++i) o->updateRecentering(DT);
  EXPECT_EQ(o->collisionYaw, 0);

  // No yaw: done at once.
  o->setFlags(TO::FLAG_RECENTERING | TO::FLAG_CANNED_ANIM);
  o->updateRecentering(DT);
  EXPECT_FALSE(o->getFlags(TO::FLAG_RECENTERING | TO::FLAG_CANNED_ANIM));
}

TEST_F(Motion, RagdollSpinAndSteeringYaw) {
  onStrip();
  TO* o = scene->object(0);
  ASSERT_TRUE(o->init(TO::TYPE_CIVILIAN));
  o->setYawTarget(205887);  // pi
  o->updateRagdollSpin(DT);
  // 0xC90FC is about 4 pi, so the first frame turns 26540 raw units. That amount is added to the
  // yaw and taken off yawTarget, which therefore holds the turn still to come, not a final angle.
  const int step = MathExt::Fmul(MathExt::Fmul(0xC90FC, ONE), T);
  EXPECT_EQ(o->getRagdollYawF(), step);
  EXPECT_EQ(o->yawTarget, 205887 - step);
  for (int i = 0; i < 200 && o->yawTarget != 0; ++i) o->updateRagdollSpin(DT);
  EXPECT_EQ(o->yawTarget, 0);
  EXPECT_NEAR(D(o->getRagdollYawF()), M_PI, 0.06);

  o->speed = 4 * ONE;
  o->lateralSpeed = ONE;
  o->updateSteeringYaw();
  // The yaw is atan2 of the negated lateral speed and the speed, here -0.245 radians, truncated to
  // fixed point. A car sliding towards positive lateral positions turns its nose to negative yaw.
  EXPECT_EQ(o->steeringYaw, static_cast<int>(std::atan2(-1.0, 4.0) * 65536.0));
  o->collisionAnim = 16;
  o->lateralSpeed = -ONE;
  o->updateSteeringYaw();
  EXPECT_LT(o->steeringYaw, 0);  // kept during a dramatic crash
  TO* p = makePlayer(STRAIGHT);
  p->lateralSpeed = ONE;
  p->speed = ONE;
  // The same call leaves the player at 0, although its sideways and forward speeds are equal.
  p->updateSteeringYaw();
  EXPECT_EQ(p->steeringYaw, 0);
}

// The car's placement is split over two slots: SLOT_CAR takes world x, z and the whole yaw,
// SLOT_BODY_MOTION takes height, pitch and roll. The height must appear in just one of them, or
// the car would be raised twice.
TEST_F(Motion, UpdateNodesComposesTheCarModelsAndTheNodesTransforms) {
  makeScene(true);
  TO* car = scene->object(0);
  ASSERT_TRUE(car->init(TO::TYPE_RACER));
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(0);
  ASSERT_TRUE(model->isLoaded());
  car->setCarModel(model.get());
  car->setLocation(300 * ONE, ONE / 2);
  car->updateSpline(DT);
  car->collisionYaw = ONE / 10;
  car->collisionPitch = ONE / 20;
  car->collisionRoll = ONE / 30;
  car->cornerRoll = ONE / 40;
  car->collisionYTrans = ONE / 5;
  car->steeringYaw = -ONE / 50;
  car->updateNodes();

  const int heading = MathExt::getVectorYawRad(car->orientation[0], car->orientation[1], car->orientation[2]);
  // Heading, collision yaw and steering yaw add up in radians before a single conversion to
  // degrees.
  const int yaw = heading + ONE / 10 - ONE / 50;
  m3g::Node* slot1 = model->getSlot(CarModel::SLOT_CAR);
  int at[3];
  slot1->getTranslationx(at);
  EXPECT_EQ(at[0], car->getWorldXF());
  EXPECT_EQ(at[1], 0);
  EXPECT_EQ(at[2], car->getWorldZF());
  // The probe is given the expected angle through the same setter, so both sides pass through the
  // same conversion and the stored orientation can be compared exactly.
  Held<m3g::Group> probe(new m3g::Group());
  probe->setOrientationx(MathExt::radiansToDegreesF(yaw), 0, ONE, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot1->getOrientationx()[i], probe->getOrientationx()[i]) << i;

  m3g::Transform expected;
  // The order is translation, pitch, then roll, with corner and collision roll summed. Matrix
  // products do not commute, so swapping the rotations gives another transform.
  AppEngine::postTranslatex(&expected, 0, car->getWorldYF() + ONE / 5, 0);
  AppEngine::postRotatex(&expected, MathExt::radiansToDegreesF(ONE / 20), ONE, 0, 0);
  AppEngine::postRotatex(&expected, MathExt::radiansToDegreesF(ONE / 40 + ONE / 30), 0, 0, ONE);
  float want[16], got[16];
  expected.get(want);
  m3g::Node* slot3 = model->getSlot(CarModel::SLOT_BODY_MOTION);
  ASSERT_NE(slot3->getTransform(), nullptr);
  slot3->getTransform()->get(got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;

  // A node object at direction 4: the heading plus objectYaw in radians,
  // then objectYaw taken off as degrees.
  TO* sign = scene->object(1);
  ASSERT_TRUE(sign->init(19));
  Held<m3g::Group> outer(new m3g::Group());
  Held<m3g::Group> inner(new m3g::Group());
  midp::array<m3g::Node*> nodes(2);
  nodes[0] = outer.get();
  nodes[1] = inner.get();
  sign->setNodes(nodes);
  sign->setDirection(4);
  sign->setObjectYaw(51471);  // pi / 4
  sign->setLocation(100 * ONE, -ONE);
  sign->updateSpline(DT);
  sign->updateNodes();
  const int signHeading = MathExt::getVectorYawRad(sign->orientation[0], sign->orientation[1], sign->orientation[2]);
  m3g::Transform place;
  AppEngine::postTranslatex(&place, sign->getWorldXF(), sign->getWorldYF(), sign->getWorldZF());
  AppEngine::postRotatex(&place, MathExt::radiansToDegreesF(signHeading + 51471) - 51471, 0, ONE, 0);
  AppEngine::postRotatex(&place, 0, ONE, 0, 0);
  AppEngine::postRotatex(&place, 0, 0, 0, ONE);
  place.get(want);
  ASSERT_NE(inner->getTransform(), nullptr);
  inner->getTransform()->get(got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
  // The placement goes to the second node; the first is left without a transform.
  EXPECT_EQ(outer->getTransform(), nullptr);
}

TEST_F(Motion, SetBoostingNeedsNitroAndTellsThePlayersEnd) {
  onStrip();
  TO* p = makePlayer(STRAIGHT);
  scene->take();
  p->setBoosting(true);
  EXPECT_TRUE(p->isBoosting());
  // Asking for a boost with no time left switches boosting off, refills the time to 3.0 and
  // notifies the scene, all in the one call.
  p->boostTime = 0;
  p->setBoosting(true);  // nothing left
  EXPECT_FALSE(p->isBoosting());
  EXPECT_EQ(p->boostTime, 3 * ONE);
  EXPECT_EQ(scene->take(), Lines{"boost stopped"});
  TO* ai = scene->object(5);
  ASSERT_TRUE(ai->init(3));
  scene->take();
  ai->setBoosting(true);
  ai->setBoosting(false);
  // An AI ends its boost silently; the scene is told only about the player's.
  EXPECT_EQ(scene->take(), Lines{});
}

// updateMotion depends on type and state: a crossing civilian is driven once it is in state 6, and
// an obstacle of type 19 slows down only while its canned animation flag is set.
TEST_F(Motion, UpdateMotionDrivesCarsAndKnockedObstaclesOnly) {
  onStrip();
  TO* o = scene->object(0);
  ASSERT_TRUE(o->init(TO::TYPE_CIVILIAN_CROSSING));
  o->speed = 0;
  o->targetSpeed = 3 * ONE;
  o->timeSinceCollision = 10000;
  o->updateMotion(DT);
  EXPECT_EQ(o->speed, 0);  // crossing: not driven
  o->state = 6;
  o->updateMotion(DT);
  EXPECT_GT(o->speed, 0);

  ASSERT_TRUE(o->init(19));
  o->speed = ONE;
  o->collisionDecel = 20 * ONE;
  o->updateMotion(DT);
  EXPECT_EQ(o->speed, ONE);
  o->setFlags(TO::FLAG_CANNED_ANIM);
  o->updateMotion(DT);
  EXPECT_EQ(o->speed, ONE - MathExt::Fmul(20 * ONE, T));
  // One frame at 20 per second takes off 0.645, leaving 0.355. The next would go below 0 but stops
  // there, and the further frames show that the obstacle stays at rest.
  for (int i = 0; i < 5; ++i) o->updateMotion(DT);
  EXPECT_EQ(o->speed, 0);
}
