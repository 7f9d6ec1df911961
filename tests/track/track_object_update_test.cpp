// The per-frame update at 33 ms: its order, the player's nitro, laps and
// lit stretches, blinking, culling, the slipstream offer, the simple
// behaviours, the canned collision animations, contacts and damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TrackObjectFixture.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/MathExt.h"

using namespace trackobjtest;
using TO = TrackObject;
using Lines = std::vector<std::string>;

namespace {

// Turns 16.16 fixed point into a double, so 491520 reads as 7.5. It serves messages and
// floating-point reference formulas, while the exact checks stay in integers.
double D(int v) { return v / 65536.0; }

// Shared setup for tests that step single objects by hand. The tests write speeds, timers and
// positions straight into the objects, then compare the fields and the lines drained from the
// sound and scene logs. Nothing moves by itself: an object advances just when a test updates it.
class Update : public TrackObjectTest {
 protected:
  // A straight strip of 60 nodes; lighting bit 6 from node 10, the
  // civilians' braking flag on nodes 30-34.
  void onStrip() {
    std::vector<int> ratings(60, 0), flags(60, 0), lighting(60, 0);
    for (int i = 10; i < 60; ++i) lighting[static_cast<size_t>(i)] = 0x40;
    for (int i = 30; i < 35; ++i) flags[static_cast<size_t>(i)] = 2;
    makeScene(strip(ratings, flags, lighting));
  }
  // The player with three gears, in its top gear.
  TO* player(int distance, int speed = 0) {
    TO* p = makePlayer(distance);
    threeGears(p);
    p->setCurrentGear(1);
    p->setCurrentGear(2);
    p->speed = speed;
    // Both logs are drained last, so lines written while the player was set up and shifted through
    // its gears cannot show up in a test's own comparison.
    sounds->take();
    scene->take();
    return p;
  }
  // Creates an object through the scene and reports the type on failure. The check has to be an
  // EXPECT, because the fatal ASSERT macros of gtest return without a value and so do not compile
  // in a function that returns a pointer.
  TO* make(int type, int distance, int lateral = 0) {
    TO* o = scene->createObject(type, -1, distance, lateral);
    EXPECT_NE(o, nullptr) << type;
    return o;
  }
  // Loads the model on first use and hands the same one to later calls in a test. The pointer is
  // written directly into the holder, so its reference is counted by hand.
  CarModel* loadedCar() {
    if (!car.get()) {
      car.p = new CarModel();
      car.p->_incRef();
      car->loadInGameCar(0);
    }
    EXPECT_TRUE(car->isLoaded());
    return car.get();
  }
  Held<CarModel> car;
};

constexpr int STRAIGHT = 20 * ONE;

}  // namespace

// The first update starts from speed 0 and so leaves the distance alone, yet it already raises the
// speed. Only the second update shows that speed as movement, which pins the order: move first,
// then accelerate.
TEST_F(Update, TheTrackerMovesByThePreviousFramesSpeed) {
  onStrip();
  player(5 * ONE);
  TO* o = make(13, STRAIGHT);  // a car without a behaviour of its own
  threeGears(o);
  o->timeSinceCollision = 10000;
  o->targetSpeed = 5 * ONE;
  o->update(DT);
  EXPECT_EQ(o->getSplineDistance(), STRAIGHT);  // placed with speed 0
  const int speed = o->speed;
  EXPECT_GT(speed, 0);
  o->update(DT);
  // 0xE666 is 58982 / 65536, or 0.9, so a frame covers 2112 / 65536 x speed x 0.9. At speed 1.0
  // that is about 0.029. The tolerance of 1 allows for the last fixed-point bit.
  EXPECT_NEAR(o->getSplineDistance(), STRAIGHT + MathExt::Fmul(T, MathExt::Fmul(speed, 0xE666)), 1);

  // Type 4 is only placed: its speed and distance stay as the scene set them.
  TO* remote = make(4, STRAIGHT, ONE / 2);
  remote->speed = 7 * ONE;
  for (int i = 0; i < 5; ++i) remote->update(DT);
  EXPECT_EQ(remote->speed, 7 * ONE);
  EXPECT_EQ(remote->getSplineDistance(), STRAIGHT);
  // A lateral offset of +0.5 comes out as world x -0.5 on this strip, so the two axes have
  // opposite signs here.
  EXPECT_EQ(remote->getWorldXF(), -ONE / 2);
}

TEST_F(Update, ThePlayersNitroEndsAfterThreeSecondsOnce) {
  onStrip();
  TO* p = player(STRAIGHT, 2 * ONE);
  p->setBoosting(true);
  int ended = 0;
  // The loop stops at the first frame that finds the nitro off. After 93 frames 196608 - 93 x 2112
  // = 192 is still left, so the 94th is needed. The limit of 120 keeps a nitro that does not end
  // from hanging the test.
  for (int frame = 1; frame <= 120 && !ended; ++frame) {
    p->update(DT);
    if (!p->isBoosting()) ended = frame;
  }
  // 196608 / 2112 = 93.1: the 94th frame takes it to 0 or below.
  EXPECT_EQ(ended, 94);
  // Ending the nitro also refills its time to the full 3.0. The ten further frames below check
  // that this refilled timer neither runs nor reports a second stop.
  EXPECT_EQ(p->boostTime, 3 * ONE);
  EXPECT_EQ(scene->take(), Lines{"boost stopped"});
  for (int i = 0; i < 10; ++i) p->update(DT);
  EXPECT_EQ(scene->take(), Lines{});
}

// Ten frames of 33 ms give 330. The second ten come after the finish and must add nothing.
TEST_F(Update, LapTimeRunsUntilTheFinish) {
  onStrip();
  TO* p = player(STRAIGHT);
  for (int i = 0; i < 10; ++i) p->update(DT);
  EXPECT_EQ(p->getCurrentLapTime(), 330);
  p->setFinishedRace();
  for (int i = 0; i < 10; ++i) p->update(DT);
  EXPECT_EQ(p->getCurrentLapTime(), 330);
}

TEST_F(Update, EnteringALitStretchFastPlaysTheSoundOnce) {
  for (int speed : {8 * ONE, 491520 /* 7.5 */}) {
    // The scene is rebuilt for each speed so that both runs begin before the lit stretch, with no
    // state left from the other run.
    onStrip();
    TO* p = player(95 * ONE, speed);
    for (int i = 0; i < 30; ++i) p->update(DT);
    // Reaching 101.0 proves that the lit stretch was entered. Without this, silence at 7.5 could
    // simply mean that the car fell short. Exactly 7.5 stays silent, so the speed has to be above
    // the limit.
    ASSERT_GT(p->getSplineDistance(), 101 * ONE);
    EXPECT_EQ(sounds->count("play 2 136 100"), speed > 491520 ? 1 : 0) << D(speed);
    sounds->take();
  }
}

TEST_F(Update, BlinkingAlternatesAndEndsVisible) {
  onStrip();
  player(STRAIGHT);
  TO* o = make(2, STRAIGHT + ONE);
  o->blinkTime = 1080;
  // At 1 ms a frame the runs are exactly 180 ms each.
  std::vector<int> runs;
  bool last = !o->isVisible();
  int length = 0;
  for (int i = 0; i < 1080; ++i) {
    o->update(1);
    // The first pass only records the visibility, so the start value of last is never counted as a
    // change. From 1080 the timer passes 1079 to 901, which is 359 to 181 mod 360 and gives 179
    // visible frames; 900 to 720 then give 181 hidden ones.
    if (i > 0 && o->isVisible() != last) {
      runs.push_back(length);
      length = 0;
    }
    last = o->isVisible();
    ++length;
  }
  EXPECT_TRUE(o->isVisible());
  EXPECT_EQ(o->blinkTime, 0);
  ASSERT_GE(runs.size(), 4u);
  // Visible while blinkTime mod 360 > 180: 179 ms shown, 181 hidden.
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_NEAR(runs[i], 180, 1) << i;
  // At 33 ms it ends visible too.
  o->blinkTime = 1080;
  bool hidden = false;
  // Forty frames are 1320 ms, more than the 1080 ms of blinking. The hidden flag makes sure that
  // the object did blink, since one that stayed visible throughout would pass the final check too.
  for (int i = 0; i < 40; ++i) {
    o->update(DT);
    hidden = hidden || !o->isVisible();
  }
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(o->isVisible());
}

TEST_F(Update, TrafficIsCulledByTypeAndDistance) {
  makeScene(true);
  struct Row {
    int type;
    double distance;
    bool culled;
  };
  // Distances are relative to the player, negative behind it. The rows close in on each limit:
  // type 5 goes beyond 7.0 behind or 19.0 ahead, type 6 beyond 4.0 behind or 19.0 ahead, while
  // types 7 and 8 go beyond 4.0 behind but are kept at 30.0 ahead. Types 3 and 19 survive their
  // distances here.
  const std::vector<Row> rows = {
      {5, -6.9, false}, {5, -7.1, true},  {5, 18.9, false}, {5, 19.1, true}, {6, -3.9, false},
      {6, -4.1, true},  {6, 19.1, true},  {9, -4.1, true},  {9, 19.1, true}, {7, 30.0, false},
      {7, -4.1, true},  {8, 30.0, false}, {8, -3.9, false}, {8, -4.1, true}, {3, -40.0, false},
      {19, 30.0, false},
  };
  for (const Row& row : rows) {
    makeScene(true);
    TO* p = player(500 * ONE, 0);
    TO* o = make(row.type, 500 * ONE + F(row.distance));
    if (row.type == 9) o->stateTransition(6);  // off its crossing path
    // With both speeds at 0 the object stays where the row put it, so a row only 0.1 from a limit
    // is not carried across it by its own movement.
    o->speed = 0;
    o->targetSpeed = 0;
    o->update(DT);
    EXPECT_EQ(!o->isInitialised(), row.culled) << row.type << " " << row.distance;
    (void)p;
  }
}

TEST_F(Update, SlipstreamOfferTable) {
  struct Row {
    const char* name;
    double ahead;
    double gap;
    double playerSpeed;
    bool already;
    bool playerAnimating;
    bool offered;
  };
  // Each refused row breaks a single condition of the first one. The offer needs the player behind
  // the car by less than 4.0, less than 0.4 to the side, at 2.5 or faster, with no slipstream
  // running and no canned animation of its own. Both distance limits are exclusive, the speed
  // limit is inclusive.
  const std::vector<Row> rows = {
      {"close behind", 2.0, 0.0, 3.0, false, false, true},
      {"at 4.0", 4.0, 0.0, 3.0, false, false, false},
      {"ahead of it", -1.0, 0.0, 3.0, false, false, false},
      {"0.39 across", 2.0, 0.39, 3.0, false, false, true},
      {"0.4 across", 2.0, 0.4, 3.0, false, false, false},
      {"player at 2.5", 2.0, 0.0, 2.5, false, false, true},
      {"player slower", 2.0, 0.0, 2.49, false, false, false},
      {"already slipstreaming", 2.0, 0.0, 3.0, true, false, false},
      {"player mid-animation", 2.0, 0.0, 3.0, false, true, false},
  };
  for (const Row& row : rows) {
    onStrip();
    TO* p = player(STRAIGHT, F(row.playerSpeed));
    p->setFlag(TO::FLAG_CANNED_ANIM, row.playerAnimating);
    if (row.already) scene->startSlipstreaming(p);
    TO* o = make(3, STRAIGHT + F(row.ahead), F(row.gap));
    o->unsetFlags(TO::FLAG_START_ADVANTAGE);
    o->setCarModel(loadedCar());
    o->speed = o->targetSpeed = 6 * ONE;
    o->timeSinceCollision = 10000;
    // Drained after the setup, because a row that starts a slipstream beforehand would otherwise
    // have that call's line mistaken for an offer.
    scene->take();
    o->update(DT);
    EXPECT_EQ(scene->take(), row.offered ? Lines{"slipstream " + str(o->getID())} : Lines{}) << row.name;
  }
}

// Two conditions must hold together before the opponent is freed. At 5.0 behind in state 0 it
// stays, and in state 6 it stays at 2.9 behind but goes at 3.1.
TEST_F(Update, TheTutorialOpponentLeavesOnlyFromStateSixOnceThePlayerIsThreePast) {
  onStrip();
  TO* p = player(100 * ONE, 5 * ONE);
  TO* o = make(1, 95 * ONE);
  threeGears(o);
  o->update(DT);
  EXPECT_TRUE(o->isInitialised());  // 5.0 behind, state 0
  // Its target: the room ahead shrinks towards p - 3.125, capped at 1.3 x top.
  EXPECT_EQ(o->targetSpeed, 5 * ONE + F(2.5));
  o->stateTransition(6);
  o->setLocation(p->getSplineDistance() - F(2.9), 0);
  o->update(DT);
  EXPECT_TRUE(o->isInitialised());
  // In state 6 the target is tied to the player's speed instead of the room ahead: 5.0 - 1.25 =
  // 3.75, so the opponent drops back until the distance check frees it.
  EXPECT_EQ(o->targetSpeed, p->speed - F(1.25));
  o->setLocation(p->getSplineDistance() - F(3.1), 0);
  o->update(DT);
  EXPECT_FALSE(o->isInitialised());
}

TEST_F(Update, TheFollowerStaysTenAheadAcrossTheWrap) {
  makeScene(true);
  const int length = scene->getTrackSpline()->getMaxDistance();
  TO* p = player(length - 3 * ONE);
  TO* f = make(10, 0);
  for (int i = 0; i < 20; ++i) {
    // The player moves 0.5 a step and crosses the wrap at i = 6, while the follower 10.0 ahead is
    // past it from the start. At i = 19 the player is at 6.5 and the follower at 16.5, which the
    // last check confirms as being below 20.0.
    p->setSplineDistance(length - 3 * ONE + i * (ONE / 2));
    f->update(DT);
    EXPECT_EQ(p->getSplineDistanceTo(f), 10 * ONE) << i;
    EXPECT_EQ(f->followerHeight, 0);
  }
  EXPECT_LT(f->getSplineDistance(), 20 * ONE);
}

TEST_F(Update, CiviliansChangeLaneEveryThreeSecondsToTheSeededLanes) {
  onStrip();
  player(10 * ONE);
  seed(4242);
  TO* o = make(5, STRAIGHT);
  // The mirror generator has to make the same draws as the game, in the same order. Creating a
  // civilian uses one draw from four, so it is consumed here; otherwise the lanes expected below
  // would come from the wrong draws.
  mirror.nextInt(4);  // the civilian car
  o->speed = o->targetSpeed = 0;
  std::vector<int> frames;
  std::vector<int> lanes;
  for (int frame = 1; frame <= 190; ++frame) {
    const int before = o->targetLateralPos;
    o->setSplineDistance(STRAIGHT);
    o->update(DT);
    // A new lane could happen to equal the old one, so the freshly reset timer counts as a pick
    // too. The timer restarts at exactly 3000 without carrying the overshoot: 91 x 33 = 3003, and
    // the second pick again takes 91 frames.
    if (o->targetLateralPos != before || o->actionTimer == 3000) {
      frames.push_back(frame);
      lanes.push_back(o->targetLateralPos);
    }
  }
  // 3000 ms at 33 ms: the 91st frame takes the timer to 0 or below.
  ASSERT_EQ(frames, (std::vector<int>{91, 182}));
  // 60292 is 0.92 and 52429 is 0.8, so the lane lies between 0.12 and 0.92 on the civilian's own
  // side. The oncoming car further down uses the same draw with the sign turned, from -0.92 to
  // -0.12.
  EXPECT_EQ(lanes[0], 60292 - mirror.nextInt(52429));
  EXPECT_EQ(lanes[1], 60292 - mirror.nextInt(52429));

  // Oncoming: r - 0.92; crossing (in its stopped states): 0.8.
  seed(99);
  TO* on = make(6, STRAIGHT + 2 * ONE);
  mirror.nextInt(4);
  // A timer of 10 falls below 0 in a single 33 ms frame, so the pick comes at once and the mirror
  // needs just one more draw.
  on->actionTimer = 10;
  on->update(DT);
  EXPECT_EQ(on->targetLateralPos, mirror.nextInt(52429) - 60292);
}

TEST_F(Update, CiviliansYieldBrakeInTheZoneAndHornAtMostOnceASecond) {
  onStrip();
  TO* p = player(STRAIGHT, 0);
  TO* civ = make(5, STRAIGHT + 5 * ONE, ONE / 2);
  TO* racer = make(3, STRAIGHT + 3 * ONE, ONE / 3);
  // Yielding to a racer on its side of the road.
  civ->setRacerProximity(racer);
  civ->update(DT);
  EXPECT_TRUE(civ->isBraking());
  civ->update(DT);  // proximity cleared: drives on
  EXPECT_FALSE(civ->isBraking());
  // The same racer on the other side of the road, at -0.33 against the civilian's +0.5, is no
  // longer a reason to brake. Proximity has to be set again first, because the previous update
  // used it up.
  racer->lateralPos = -ONE / 3;
  civ->setRacerProximity(racer);
  civ->update(DT);
  EXPECT_FALSE(civ->isBraking());
  // The player slower than itself is not yielded to.
  p->lateralPos = ONE / 2;
  p->speed = ONE;
  civ->setRacerProximity(p);
  civ->update(DT);
  EXPECT_FALSE(civ->isBraking());

  // The braking zone: 5.0 / 8.0 for type 5, 3.0 / 2.0 for the oncoming.
  p->setSplineDistance(300 * ONE);
  // 310.0 lies among the flagged nodes. It is also only 10.0 ahead of the moved player, within the
  // 19.0 beyond which a type 5 car is culled.
  civ->setSplineDistance(310 * ONE);
  civ->update(DT);
  EXPECT_TRUE(civ->isBraking());
  EXPECT_EQ(civ->brakeStart, 5 * ONE);
  EXPECT_EQ(civ->brakeRamp, 8 * ONE);
  TO* on = make(6, 312 * ONE);
  on->update(DT);
  EXPECT_TRUE(on->isBraking());
  EXPECT_EQ(on->brakeStart, 3 * ONE);
  EXPECT_EQ(on->brakeRamp, 2 * ONE);

  // The horn: the player 0.3 behind, in the lane, faster by more than 5.0.
  onStrip();
  p = player(STRAIGHT, 10 * ONE);
  civ = make(5, STRAIGHT + F(0.3), ONE / 2);
  p->lateralPos = 0;
  int horns = 0;
  for (int frame = 0; frame < 60; ++frame) {
    // Positions and the civilian's speed are put back each frame, so the conditions for the horn
    // hold all the time: 0.3 ahead and slower by 10.0 - 3.0 = 7.0. Only the pause between horns
    // can then limit the count.
    p->setSplineDistance(STRAIGHT);
    civ->setSplineDistance(STRAIGHT + F(0.3));
    civ->speed = 3 * ONE;
    civ->update(DT);
    horns += sounds->count("play 11 147 50");
    sounds->take();
    // The first horn sounds at frame 0. Frame 30 is 990 ms later, still inside the second, so the
    // count must not have moved; frame 31 is at 1023 ms and may sound again. Sixty frames have no
    // room for a third.
    if (frame == 0 || frame == 30) {
      EXPECT_EQ(horns, 1) << frame;
    }
  }
  EXPECT_EQ(horns, 2);
}

TEST_F(Update, ACrossingCivilianDrivesAcrossUntilHitAndLeavesAtTheEdge) {
  onStrip();
  player(STRAIGHT - 5 * ONE, 0);
  TO* c = make(9, STRAIGHT);
  const int speed = c->lateralSpeed;
  c->update(DT);
  EXPECT_EQ(c->lateralPos, MathExt::Fmul(speed, T));
  // Any object other than null stops the crossing, so the civilian itself will do. Clearing the
  // pointer below lets the update reach the edge check, which frees it at 10.0.
  c->latestCollisionObject = c;
  const int at = c->lateralPos;
  for (int i = 0; i < 10; ++i) c->update(DT);
  EXPECT_EQ(c->lateralPos, at);
  c->latestCollisionObject = nullptr;
  c->lateralPos = 10 * ONE;
  c->update(DT);
  EXPECT_FALSE(c->isInitialised());
}

TEST_F(Update, AOneShotEffectIsFreedWhenItsClipStops) {
  onStrip();
  player(STRAIGHT);
  TO* fx = make(43, STRAIGHT + ONE);
  ASSERT_GT(engine->animationManager3D.getClipCount(), 0);
  int clip = -1;
  for (int c = 0; c < engine->animationManager3D.getClipCount() && clip < 0; ++c)
    if (engine->animationManager3D.clipEnds[c] > engine->animationManager3D.clipStarts[c] + 3) clip = c;
  ASSERT_GE(clip, 0);
  Held<AnimPlayer3D> anim(new AnimPlayer3D(engine->animationManager3D));
  anim->startAnim(clip, true, false);
  fx->setAnimPlayer3D(anim.get());
  int frames = 0;
  while (fx->isInitialised() && frames < 1000) {
    fx->update(DT);
    ++frames;
    if (fx->isInitialised()) {
      EXPECT_EQ(fx->getCollisionYTransF(), 6553);
    }
  }
  EXPECT_FALSE(fx->isInitialised());
  EXPECT_GT(frames, 1);
  // The effect gave up its reference when it was freed, leaving only the one held by this test.
  EXPECT_EQ(anim->getRefCount(), 1);
  EXPECT_EQ(fx->getAnimPlayer3D(), nullptr);
}

// ---- Collisions ------------------------------------------------------------

namespace {

// A row is a flat array with six values to a keyframe, the first being its duration in 1/65536 s.
// The length table counts values, hence the division. A row of length 1 has no keyframe, so its
// sum is 0.
int rowLength(int row) {
  int total = 0;
  for (int k = 0; k < TO::CANIMS_LENGTHS[row] / 6; ++k) total += TO::CANIMS[row][6 * k];
  return total;
}

}  // namespace

TEST_F(Update, EachRowLastsTheSumOfItsKeyframes) {
  EXPECT_EQ(rowLength(0), 41192);
  EXPECT_EQ(rowLength(10), 41000);
  const int lengths[TO::CANIM_ROWS] = {30, 30, 48, 1, 1, 36, 18, 36, 36, 36, 18, 18, 18, 18, 18, 18, 1, 1, 1, 1};
  for (int r = 0; r < TO::CANIM_ROWS; ++r) EXPECT_EQ(TO::CANIMS_LENGTHS[r], lengths[r]) << r;
  const int rig[] = {21, 20, 16, 18, 51, 50};
  // These are the rows of length 1. Their single value is the number of a rig clip rather than a
  // duration, so the rig and not the table sets how long they last.
  const int rigRows[] = {3, 4, 16, 17, 18, 19};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TO::CANIMS[rigRows[i]][0], rig[i]);

  onStrip();
  TO* o = make(3, STRAIGHT);
  o->playBumpAnim(0, 1);
  int frames = 0;
  while (o->isAnimatingCollision() && frames < 100) {
    o->updateCollision(DT);
    ++frames;
  }
  EXPECT_EQ(frames, 20);  // 41192 / 2112 = 19.5
  EXPECT_EQ(o->collisionYaw, 0);
  EXPECT_EQ(o->collisionPitch, 0);
  EXPECT_EQ(o->collisionRoll, 0);
  EXPECT_EQ(o->getCollisionAnim(), -1);
  EXPECT_TRUE(o->getFlags(TO::FLAG_RECENTERING));
  // The angles are already 0 when the row ends, so one more step is enough to finish the
  // recentering.
  o->updateCollision(DT);
  EXPECT_FALSE(o->getFlags(TO::FLAG_RECENTERING));

  // A knocked obstacle flies for its row and is removed at the end.
  for (int row = 10; row <= 15; ++row) {
    TO* cone = make(19, STRAIGHT + 2 * ONE);
    cone->playBumpAnim(row, 1);
    frames = 0;
    while (cone->isInitialised() && frames < 100) {
      cone->updateCollision(DT);
      ++frames;
    }
    EXPECT_EQ(frames, (rowLength(row) + T) / T) << row;  // row 10: 41000 / 2112 = 19.4, 20 frames
    EXPECT_EQ(cone->getCollisionAnim(), -1);
  }
}

TEST_F(Update, PosesAreExactAtEveryKeyframeBoundary) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  for (int row = 0; row < TO::CANIM_ROWS; ++row) {
    const int count = TO::CANIMS_LENGTHS[row] / 6;
    if (count == 0) continue;
    for (int side : {0, 1}) {
      // Side 0 mirrors the row by turning the sign of yaw and roll. Pitch and height are the same
      // for both sides and are compared without the factor.
      const int m = side == 0 ? -1 : 1;
      int end = 0;
      for (int k = 0; k < count; ++k) {
        end += TO::CANIMS[row][6 * k];
        const int* kf = TO::CANIMS[row] + 6 * k;
        // Marks the object as not animating, since some rows are refused while one is running. The
        // clock is then set to the keyframe's end and a step of 0 works out the pose there without
        // moving on.
        o->collisionAnim = -1;
        o->playBumpAnim(row, side);
        o->collisionClock = end;
        o->updateCannedCollision(0);
        EXPECT_EQ(o->collisionPitch, kf[1]) << row << " " << k << " " << side;
        EXPECT_EQ(o->collisionYaw, m * kf[2]) << row << " " << k << " " << side;
        EXPECT_EQ(o->collisionRoll, m * kf[3]) << row << " " << k << " " << side;
        EXPECT_EQ(o->collisionYTrans, kf[5]) << row << " " << k << " " << side;
      }
      EXPECT_FALSE(o->isAnimatingCollision()) << row;
    }
  }
  // Halfway through the first keyframe of row 5: half its values.
  o->collisionAnim = -1;
  o->playBumpAnim(5, 1);
  // The first keyframe is 4096 long, so 2048 is its middle: a yaw of -28000 gives -14000 and a
  // pitch of 9000 gives 4500.
  o->collisionClock = 2048;
  o->updateCannedCollision(0);
  EXPECT_EQ(o->collisionYaw, -14000);
  EXPECT_EQ(o->collisionPitch, 4500);
}

// The yaw in row 5 starts out negative. Side 1 keeps that sign and side 0 turns it, and the
// sideways slide follows the same side as the yaw.
TEST_F(Update, AMirroredRowFiveSlidesAndYawsPositively) {
  onStrip();
  for (int side : {0, 1}) {
    TO* o = make(3, STRAIGHT + side * ONE);
    o->playBumpAnim(5, side);
    for (int i = 0; i < 8; ++i) o->updateCollision(DT);
    if (side == 0) {
      EXPECT_GT(o->lateralPos, 0);
      EXPECT_GT(o->collisionYaw, 0);
    } else {
      EXPECT_LT(o->lateralPos, 0);
      EXPECT_LT(o->collisionYaw, 0);
    }
  }
}

TEST_F(Update, PlayBumpAnimAcceptance) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  o->startDramaticCrash(16);
  EXPECT_EQ(o->getCollisionAnim(), 16);
  EXPECT_TRUE(o->isCrashing());
  // A dramatic crash that is running refuses other rows, so row 16 must still be in place.
  o->playBumpAnim(3, 1);
  EXPECT_EQ(o->getCollisionAnim(), 16);

  o->collisionAnim = -1;
  o->playBumpAnim(1, 1);
  o->updateCollision(DT);
  o->updateCollision(DT);
  EXPECT_EQ(o->collisionClock, 2 * T);
  o->playBumpAnim(1, 0);  // row 1 again: restarts
  EXPECT_EQ(o->collisionClock, 0);
  EXPECT_EQ(o->collisionSide, 0);
  EXPECT_EQ(o->collisionDecel, ONE / 2);

  o->playBumpAnim(5, 1);
  EXPECT_EQ(o->collisionDecel, ONE / 2);  // kept while one runs
  o->updateCollision(DT);
  o->playBumpAnim(5, 0);  // row 5 again: ignored
  EXPECT_EQ(o->collisionClock, T);
  EXPECT_EQ(o->collisionSide, 1);
  // The ignored call leaves the cooldown alone as well. It still shows the 1000 ms of the first
  // call less one frame.
  EXPECT_EQ(o->collisionCooldown, 1000 - DT);

  o->collisionAnim = -1;
  o->playBumpAnim(6, 1);
  EXPECT_EQ(o->collisionDecel, 0);  // none running: 0
  o->playBumpAnim(15, 1);
  // Row 15 brings its own 30.0 although row 6 is still running, unlike row 5 above, which kept the
  // value it found.
  EXPECT_EQ(o->collisionDecel, 30 * ONE);

  // A dramatic crash ends the nitro and tells the race for the player.
  TO* p = player(STRAIGHT, 5 * ONE);
  p->setBoosting(true);
  // Lowered to 1.0 first, so that the 3.0 expected below can only come from the refill when the
  // crash ends the nitro.
  p->boostTime = ONE;
  p->startDramaticCrash(17);
  EXPECT_FALSE(p->isBoosting());
  EXPECT_EQ(p->boostTime, 3 * ONE);
  EXPECT_EQ(p->collisionStopFrom, 2 * ONE);
  EXPECT_EQ(p->collisionStopAt, 2 * ONE);
  EXPECT_EQ(scene->take(), Lines{"boost stopped"});
}

TEST_F(Update, HitObstaclePicksRowsTenToFifteenBySeed) {
  onStrip();
  TO* o = make(19, STRAIGHT);
  for (int i = 0; i < 12; ++i) {
    seed(500 + static_cast<uint64_t>(i));
    o->collisionAnim = -1;
    o->hitObstacle(1);
    // Draws of 0 to 5 map to rows 10 to 15. The seed is set again on each pass, so game and mirror
    // start level whatever else was drawn before.
    EXPECT_EQ(o->getCollisionAnim(), 10 + mirror.nextInt(6)) << i;
  }
}

TEST_F(Update, SpinOutsSpeedUpAndRunDownWithTheRigThenRestoreTheSoundGroups) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  CarModel* model = loadedCar();
  o->setCarModel(model);
  const AnimationManager3D& clips = engine->animationManager3D;
  ASSERT_GT(clips.getClipCount(), 21);
  const int rigMs = (clips.clipEnds[21] - clips.clipStarts[21]) * AnimPlayer3D::FRAME_TIME;
  o->speed = 10 * ONE;
  o->playBumpAnim(3, 1);
  // 0x14CCC is 1.3, so the car jumps from 10.0 to 13.0 as the spin starts, before the run-down
  // begins.
  EXPECT_EQ(o->speed, MathExt::Fmul(10 * ONE, 0x14CCC));
  EXPECT_TRUE(model->isAnimRigAnimating());
  EXPECT_EQ(o->collisionStopAt, 3 * ONE / 2);
  sounds->take();
  int frames = 0;
  int previous = o->speed;
  const double start = D(o->speed);
  while (o->getFlags(TO::FLAG_RIG_ANIM) && frames < 500) {
    model->animRigUpdate(DT);  // the presentation's rig step
    o->updateCollision(DT);
    ++frames;
    EXPECT_LE(o->speed, previous);
    previous = o->speed;
    // A straight line down to 0 at 1.5 s (within a frame's share).
    if (o->getFlags(TO::FLAG_RIG_ANIM)) {
      // Halfway checks follow from the formula: at 0.5 s a start of 13.0 should be down to 13.0 x
      // 1.0 / 1.5 = 8.67. One frame is about 2.1 percent of the 1.5 s, which the 3 percent
      // tolerance covers.
      EXPECT_NEAR(D(o->speed), std::max(0.0, start * (1.5 - D(o->collisionClock)) / 1.5), start * 0.03) << frames;
    }
  }
  // The rig's own length decides the end.
  EXPECT_NEAR(frames * DT, rigMs, 2 * DT);
  EXPECT_GT(o->speed, 0);  // the demo's rig clips last a second
  EXPECT_EQ(o->getCollisionAnim(), -1);
  EXPECT_TRUE(o->getFlags(TO::FLAG_RECENTERING));
  Lines restored;
  // The end of a spin sets all twelve sound groups back to 100, in order of their number and with
  // no other sound line between.
  for (int g = 0; g < 12; ++g) restored.push_back("volume " + str(g) + " 100");
  EXPECT_EQ(sounds->take(), restored);

  // Without a model there is no rig to wait for: it ends at once.
  TO* bare = make(3, STRAIGHT + 3 * ONE);
  bare->playBumpAnim(19, 1);
  bare->updateCollision(DT);
  EXPECT_FALSE(bare->isAnimatingCollision());
  EXPECT_FALSE(bare->getFlags(TO::FLAG_RIG_ANIM));
  EXPECT_TRUE(bare->getFlags(TO::FLAG_RECENTERING));
  EXPECT_EQ(sounds->take(), restored);
}

TEST_F(Update, APlayerSpunOutBlinksAfterTheRig) {
  onStrip();
  TO* p = player(STRAIGHT, 4 * ONE);
  p->playBumpAnim(4, 1);  // no model: ends at the first step
  p->updateCollision(DT);
  EXPECT_EQ(p->blinkTime, 1080);
}

TEST_F(Update, ACarKnockedBackwardsRecentresAtOnce) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  o->playBumpAnim(5, 1);
  o->collisionYaw = -ONE;
  o->speed = -ONE;
  o->updateCollision(DT);
  EXPECT_FALSE(o->isAnimatingCollision());
  EXPECT_TRUE(o->getFlags(TO::FLAG_RECENTERING));
  EXPECT_NE(o->collisionYaw, -ONE);  // the recentering's first frame ran
  // Not with a run-down window (rows 3 and 4).
  TO* s = make(3, STRAIGHT + ONE);
  // The fields are set by hand to give row 6 a stop time, which it would not get in normal play
  // from this test. With that time present, a negative speed no longer cuts the animation short.
  s->collisionStopAt = 3 * ONE / 2;
  s->collisionAnim = 6;
  s->setFlags(TO::FLAG_CANNED_ANIM);
  s->speed = -ONE;
  s->updateCollision(DT);
  EXPECT_TRUE(s->isAnimatingCollision());
}

TEST_F(Update, TheRollReturnsToZeroOutsideAnimations) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  o->collisionRoll = 3000;
  o->updateCollision(DT);
  // One frame takes off 2112, leaving 888. The next would overshoot to -1224, so the roll has to
  // stop at 0.
  EXPECT_EQ(o->collisionRoll, 3000 - MathExt::Fmul(ONE, T));
  o->updateCollision(DT);
  EXPECT_EQ(o->collisionRoll, 0);
}

TEST_F(Update, RotatedSizes) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  EXPECT_EQ(o->getRotatedWidth(), 0);  // no model
  CarModel* model = loadedCar();
  o->setCarModel(model);
  const int hw = model->getBoundingWidth() / 2;
  const int hl = model->getBoundingHeight() / 2;
  ASSERT_GT(hw, 0);
  ASSERT_GT(hl, hw);
  o->collisionYaw = 0;
  EXPECT_NEAR(o->getRotatedWidth(), 2 * hw, 4);
  EXPECT_NEAR(o->getRotatedLength(), 2 * hl, 4);
  struct Row {
    int yaw;
    int k;
  };
  // The sign of the yaw does not matter. Up to 6553, about 0.1 rad, the width is the plain rotated
  // box; from 6554 on it is also scaled by 0xD999, or 0.85. The length is not scaled in either
  // case.
  for (const Row& row : {Row{3000, ONE}, Row{6553, ONE}, Row{6554, 0xD999}, Row{-20000, 0xD999}}) {
    o->collisionYaw = row.yaw;
    const int a = std::abs(row.yaw);
    const double w = 2 * std::abs((D(hw) * std::cos(D(a)) + D(hl) * std::sin(D(a))) * D(row.k));
    const double l = 2 * std::abs(D(hl) * std::cos(D(a)) - D(hw) * std::sin(D(a)));
    EXPECT_NEAR(D(o->getRotatedWidth()), w, 0.002) << row.yaw;
    EXPECT_NEAR(D(o->getRotatedLength()), l, 0.002) << row.yaw;
  }
  // Across the track the box is turned: width and length swap.
  o->collisionYaw = 0;
  o->setDirection(3);
  EXPECT_NEAR(o->getRotatedWidth(), 2 * hl, 4);
  EXPECT_NEAR(o->getRotatedLength(), 2 * hw, 4);
  o->setDirection(2);
  EXPECT_NEAR(o->getRotatedWidth(), 2 * hl, 4);
  // The ragdoll's spin counts for civilians.
  TO* c = make(5, STRAIGHT + ONE);
  c->setCarModel(model);
  c->setRagdollYawF(20000);
  o->setDirection(0);
  o->collisionYaw = 20000;
  EXPECT_EQ(c->getRotatedWidth(), o->getRotatedWidth());
}

TEST_F(Update, OnCollisionByType) {
  onStrip();
  TO* p = player(STRAIGHT, 5 * ONE);
  TO* other = make(19, STRAIGHT + ONE, ONE / 4);

  scene->slipstreamPhase = 2;
  p->onCollision(other);
  EXPECT_EQ(scene->take(), Lines{"slipstream stop"});
  EXPECT_EQ(p->getLatestCollisionObject(), other);
  EXPECT_EQ(p->getTimeSinceLastCollision(), 0);
  p->onCollision(other);  // not boosting: nothing to stop
  EXPECT_EQ(scene->take(), Lines{});

  TO* racer = make(3, STRAIGHT + 2 * ONE);
  racer->onCollision(other);
  EXPECT_EQ(racer->lateralDelay, 500);

  scene->eventType = eventdata::TYPE_BOUNTY;
  TO* civ = make(5, STRAIGHT + 3 * ONE);
  scene->take();
  civ->onCollision(p);
  EXPECT_EQ(scene->take(), Lines{"bounty 5"});
  EXPECT_EQ(civ->getState(), 6);
  EXPECT_TRUE(civ->isBraking());
  EXPECT_EQ(civ->targetSpeed, 0);
  EXPECT_EQ(civ->brakeStart, 20 * ONE);
  EXPECT_EQ(civ->brakeRamp, 8 * ONE);
  // State 6 marks a civilian that is already stopping, so a repeated contact must not report the
  // bounty again.
  civ->onCollision(p);  // already stopping: no second score
  EXPECT_EQ(scene->take(), Lines{});
  TO* parked = make(7, STRAIGHT + 4 * ONE);
  scene->eventType = 0;
  parked->onCollision(p);
  EXPECT_EQ(scene->take(), Lines{});
  EXPECT_EQ(parked->getState(), 6);

  TO* cop = make(11, STRAIGHT + 5 * ONE);
  cop->setFlags(TO::FLAG_RAMMING);
  // A nearly expired timer shows that the contact itself sets the full 3000 when it ends the
  // ramming.
  cop->actionTimer = 5;
  cop->onCollision(p);
  EXPECT_FALSE(cop->getFlags(TO::FLAG_RAMMING));
  EXPECT_EQ(cop->actionTimer, 3000);

  // A chaser or racer takes the other's lateral as its target when it lies
  // between its position and its target.
  struct Row {
    double own, target, others;
    double expected;
  };
  // Going from 0.5 to -0.5, another car at 0.0 lies on the way and becomes the target, while one
  // at -0.8 lies beyond it and changes nothing. The next two rows repeat this in the other
  // direction, and the last has no way left to go.
  for (const Row& row : {Row{0.5, -0.5, 0.0, 0.0}, Row{0.5, -0.5, -0.8, -0.5}, Row{-0.5, 0.5, 0.2, 0.2},
                         Row{-0.5, 0.5, 0.7, 0.5}, Row{0.2, 0.2, 0.2, 0.2}}) {
    for (TO* o : {cop, racer}) {
      o->lateralPos = F(row.own);
      o->targetLateralPos = F(row.target);
      other->lateralPos = F(row.others);
      o->onCollision(other);
      EXPECT_EQ(o->targetLateralPos, F(row.expected)) << o->getObjectType() << " " << row.others;
    }
  }
  // The player and civilians keep theirs.
  p->targetLateralPos = F(-0.5);
  p->lateralPos = F(0.5);
  other->lateralPos = 0;
  p->onCollision(other);
  EXPECT_EQ(p->targetLateralPos, F(-0.5));
}

TEST_F(Update, DamageFollowsTheDamageFactor) {
  onStrip();
  TO* o = make(3, STRAIGHT);
  o->damageFactor = ONE / 2;
  o->inflictDamage(10 * ONE);
  EXPECT_EQ(o->getHealthPercentageF(), 95 * ONE);
  o->inflictDamage(200 * ONE);
  // 200 x 0.5 = 100 is taken from 95, and the result is kept at -5 rather than cut off at 0. The
  // check for zero health therefore has to accept negative values.
  EXPECT_EQ(o->getHealthPercentageF(), -5 * ONE);
  EXPECT_TRUE(o->hasZeroHealth());
  o->damageFactor = 0;
  o->health = 100 * ONE;
  o->inflictDamage(50 * ONE);
  EXPECT_EQ(o->getHealthPercentageF(), 100 * ONE);
  // The demo's effect type has a multiplier of 0: never damaged.
  TO* fx = make(43, STRAIGHT);
  fx->inflictDamage(50 * ONE);
  EXPECT_EQ(fx->getHealthPercentageF(), 100 * ONE);
}
