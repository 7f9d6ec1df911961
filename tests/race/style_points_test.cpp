// Style points by category, the lap awards, near misses and the horn.
#include <vector>

#include "race/style_fixture.h"

namespace styletest {
namespace {

using StylePointsTest = StyleTest;

// The first half reads styleAward alone. The second calls registerStylePoints and checks the three
// places where an award shows up: the race total, the category's row and the message queue. Row -1
// with no label and no points stands for a category without an award.
TEST_F(StylePointsTest, CategoryTableWithTutorialAndBountySuppressed) {
  track();
  player();
  struct Row {
    int category, row, label, points;
  } table[] = {{0, 0, 365, 500}, {2, 2, 367, 1000}, {4, 4, 360, 350}, {5, 5, 361, 200},
               {7, 7, 362, 200}, {8, 6, 363, 300},  {6, -1, 0, 0},     {9, -1, 0, 0}};
  for (const Row& r : table) {
    const S::StyleAward a = scene->styleAward(r.category);
    EXPECT_EQ(a.row, r.row) << r.category;
    EXPECT_EQ(a.label, r.label) << r.category;
    EXPECT_EQ(a.points, r.points) << r.category;
  }
  // Category 1 has no fixed price: its points are the running drift score with the fraction
  // dropped, so 812.9 pays 812.
  scene->driftScore = F(812.9);
  EXPECT_EQ(scene->styleAward(1).points, 812);
  EXPECT_EQ(scene->styleAward(1).label, 359);

  struct Event {
    int type;
    int expected;
  } events[] = {{0, 500 + 350 + 200 + 300}, {9, 0}, {6, 500 + 300}};
  for (const Event& e : events) {
    scene->eventType = e.type;
    scene->raceStylePoints = 0;
    scene->clearMessageQueue();
    // The rows have to start from zero for each event type, or the points of type 0 would still
    // stand in them when type 9 expects none.
    scene->stylePointStats.init(e.type);
    for (int c : {0, 4, 5, 8, 6}) scene->registerStylePoints(c);
    EXPECT_EQ(scene->raceStylePoints, e.expected) << e.type;
    // Indexed by row, not by category: category 8 pays into row 6, so its 300 stands there.
    // Category 6 has no row, which is why five calls queue only four messages.
    const int rows[8] = {500, 0, 0, 0, 350, 200, 300, 0};
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(scene->stylePointStats.entries[r].value, e.type == 9 ? 0 : e.type == 6 && (r == 4 || r == 5) ? 0 : rows[r])
          << e.type << " row " << r;
    EXPECT_EQ(messages().size(), e.type == 0 ? 4u : e.type == 6 ? 2u : 0u) << e.type;
  }
}

TEST_F(StylePointsTest, CleanBrakeFreeLeadingFastLapPostsFourInOrder) {
  track();
  TrackObject* p = player(0.0, 9.0);
  TrackObject* second = put(T::TYPE_RACER, length() * 0.75 / ONE, 0.0);
  // The race order runs from last to first, so the leader sits at the highest index and the
  // runner-up just below it.
  scene->raceOrderCars = midp::array<TrackObject*>(2);
  scene->raceOrderCars[0] = second;
  scene->raceOrderCars[1] = p;
  scene->eventType = 0;
  p->setRacePos(0);
  p->incNumLapsCompleted();
  p->incNumLapsCompleted();
  // A lap of the ~628 circle in 60 s: above 8.75 per second.
  p->setCurrentLapTime(60000);
  scene->lapFlags = 0;
  // A short touch of the brake still leaves the brake-free award, label 362 for 200 points.
  scene->brakingTime = 120;
  scene->resolveStylePointsOnFinishedLap();
  EXPECT_EQ(messages(), (std::vector<int>{365, 362, 366, 367}));
  EXPECT_EQ(scene->raceStylePoints, 500 + 200 + 6000 + 1000);
  EXPECT_EQ(scene->lapFlags, 0);
  EXPECT_EQ(scene->brakingTime, 0);

  // Collided, braked, second and slow: nothing; a sprint pays no laps.
  scene->clearMessageQueue();
  scene->raceStylePoints = 0;
  // 0x1 is the bit a contact sets. At 80 s the lap averages about 7.9 per second, under the 8.75
  // that the 60 s lap beats with about 10.5.
  scene->lapFlags = 0x5;
  p->setRacePos(1);
  p->setCurrentLapTime(80000);
  scene->resolveStylePointsOnFinishedLap();
  scene->eventType = 1;
  p->setRacePos(0);
  p->setCurrentLapTime(60000);
  scene->resolveStylePointsOnFinishedLap();
  EXPECT_EQ(scene->raceStylePoints, 0);
}

TEST_F(StylePointsTest, LeadAmountReadsTheRunnerUpBeforeTheLeader) {
  track();
  TrackObject* p = player(0.0);
  const double L = static_cast<double>(length()) / ONE;
  TrackObject* last = put(T::TYPE_RACER, L * 0.1, 0.0);
  TrackObject* runnerUp = put(T::TYPE_RACER, L * 0.25, 0.0);
  scene->raceOrderCars = midp::array<TrackObject*>(3);
  scene->raceOrderCars[0] = last;
  scene->raceOrderCars[1] = runnerUp;
  scene->raceOrderCars[2] = p;
  // The lead is the gap back to the runner-up around the closed lap, at 24000 points for a whole
  // lap. From 0 back to 0.25 is 0.75 of a lap, so 18000; with only the car at 0.1 behind, 0.9
  // gives 21600.
  const int three = scene->styleAward(3).points;
  EXPECT_NEAR(three, 18000, 2);
  scene->raceOrderCars = midp::array<TrackObject*>(2);
  scene->raceOrderCars[0] = last;
  scene->raceOrderCars[1] = p;
  EXPECT_NEAR(scene->styleAward(3).points, 21600, 2);
  // Alone in the race order: no lead award.
  scene->raceOrderCars = midp::array<TrackObject*>(1);
  scene->raceOrderCars[0] = p;
  EXPECT_EQ(scene->styleAward(3).points, 0);
}

TEST_F(StylePointsTest, NearMissPaysByTheLastTouch) {
  track();
  TrackObject* p = player(50.0, 8.0);
  TrackObject* car = put(T::TYPE_CIVILIAN, 50.3, 0.4, 3.0);
  TrackObject* other = put(T::TYPE_CIVILIAN, 30.0, 2.0, 3.0);
  ASSERT_NE(car, nullptr);
  struct Case {
    const char* what;
    int sinceTouch;
    TrackObject* touched;
    double targetSpeed;
    int points;
  } cases[] = {
      {"untouched", 5000, nullptr, 3.0, 350}, {"touched it", 2999, car, 3.0, 200},
      {"touched another", 2999, other, 3.0, 0}, {"touched it long ago", 3000, car, 3.0, 350},
      {"too little speed difference", 5000, nullptr, 4.7, 0},
  };
  // The player does 8.0, so a target at 3.0 differs by 5.0 and pays, while 4.7 leaves 3.3 and does
  // not. A touch counts only while it is under 3000 ms old: with this car it lowers 350 to 200,
  // with another car it takes the award away.
  for (const Case& c : cases) {
    scene->raceStylePoints = 0;
    scene->nearMissTarget = nullptr;
    scene->hornCar = car;  // no horn draws
    car->setSpeedF(F(c.targetSpeed));
    place(car, 50.3, 0.4);
    scene->setNearMissTarget(car);
    ASSERT_EQ(scene->nearMissTarget, car) << c.what;
    p->timeSinceCollision = c.sinceTouch;
    p->latestCollisionObject = c.touched;
    // Still within 1.0: held.
    place(car, 50.9, 0.4);
    scene->updateNearMissStylePoints();
    EXPECT_EQ(scene->nearMissTarget, car) << c.what;
    // Now 1.1 behind the player, the car is let go, and this is the moment the award is decided.
    place(car, 48.9, 0.4);
    scene->updateNearMissStylePoints();
    EXPECT_EQ(scene->nearMissTarget, nullptr) << c.what;
    EXPECT_EQ(scene->raceStylePoints, c.points) << c.what;
  }
  // Too far across or along: no target.
  scene->nearMissTarget = nullptr;
  // Each placement breaks one limit only: first 0.53 across at an accepted 0.3 along, then 0.51
  // along with no sideways gap.
  place(car, 50.3, 0.53);
  scene->setNearMissTarget(car);
  place(car, 50.51, 0.0);
  scene->setNearMissTarget(car);
  EXPECT_EQ(scene->nearMissTarget, nullptr);
}

TEST_F(StylePointsTest, HornChoicesFollowTheSeededDraws) {
  track();
  player(50.0, 8.0);
  TrackObject* car = put(T::TYPE_CIVILIAN, 50.2, 0.0, 3.0);
  for (uint64_t s : {1ull, 2ull, 3ull, 77ull, 901ull}) {
    seed(s);
    const int chance = engine->rand(0, 100);
    const int pick = engine->rand(0, 100);
    const int expected = chance >= 70 ? -1 : pick < 34 ? 142 : pick < 67 ? 141 : 140;
    // Seeding again with the same value makes the scene repeat the two draws just taken. A first
    // draw of 69 honks and 70 stays silent; a second draw of 34 then picks sound 141.
    seed(s);
    scene->eventType = 0;
    scene->nearMissTarget = nullptr;
    scene->hornCar = nullptr;
    scene->hornSoundId = -1;
    media->clearPlayed();
    scene->setNearMissTarget(car);
    EXPECT_EQ(scene->hornSoundId, expected) << s;
    EXPECT_EQ(scene->hornCar, expected == -1 ? nullptr : car) << s;
    if (expected != -1) {
      EXPECT_EQ(media->count(10, expected), 1) << s;
      // While one honks no other car does.
      scene->nearMissTarget = nullptr;
      scene->setNearMissTarget(car);
      EXPECT_EQ(media->count(10, expected), 1) << s;
    }
    // Bounty: never.
    seed(s);
    // The seed is the same as before and no car is honking, so a draw that honks in event type 0
    // is silenced by the event type alone.
    scene->eventType = 6;
    scene->nearMissTarget = nullptr;
    scene->hornCar = nullptr;
    scene->setNearMissTarget(car);
    EXPECT_EQ(scene->hornCar, nullptr) << s;
  }
}

}  // namespace
}  // namespace styletest
