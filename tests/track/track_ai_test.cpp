// The racers' AI (rubber band, lanes, overtaking, nitro) and the chasers'
// (engaging, closing in, ramming, going out of action, spreading), at 33 ms
// frames with the seeded generator.
#include <gtest/gtest.h>

#include <climits>

#include "TrackObjectFixture.h"
#include "iphone/microedition/MathExt.h"

using namespace trackobjtest;
using TO = TrackObject;
using M = MathExt;

namespace {

class PursuitScene : public RecordingScene {
 public:
  using RecordingScene::RecordingScene;
  void startPursuit(TrackObject* o) override {
    ++pursuits;
    SceneGameStandIn::startPursuit(o);
  }
  int pursuits = 0;
};

// Every sound played keeps playing.
class PlayingLog : public SoundLog {
 public:
  bool isMediaPlaying(int, int) const override { return true; }
};

class AI : public TrackObjectTest {
 protected:
  void SetUp() override {
    TrackObjectTest::SetUp();
    delete engine->mediaManager;
    engine->mediaManager = sounds = new PlayingLog();
    onStrip(std::vector<int>(80, 0));
  }
  void onStrip(const std::vector<int>& ratings) {
    delete scene;
    scene = pursuit = new PursuitScene(strip(ratings));
  }
  void onCircuit() {
    delete scene;
    scene = pursuit = new PursuitScene(demodata::buildDemoSpline(demodata::demoCircuit()));
  }
  TO* player(int distance = 100 * ONE, int lateral = 0) {
    TO* p = makePlayer(distance, lateral);
    threeGears(p);
    return p;
  }
  TO* make(int type, int distance, int lateral = 0) {
    TO* o = scene->createObject(type, -1, distance, lateral);
    EXPECT_NE(o, nullptr) << type;
    return o;
  }
  TO* racer(int difficulty, int d) {
    TO* r = make(TO::TYPE_RACER, 100 * ONE + d);
    r->setDifficulty(difficulty);
    r->distanceFromPlayer = d;
    return r;
  }
  PursuitScene* pursuit = nullptr;
};

// ---- Rubber band ----

TEST_F(AI, TargetSpeedFollowsTheRubberBand) {
  player();
  struct Row {
    const char* name;
    int difficulty;
    double d;
    int event;      // the scene's event type
    int lifeTime;   // ms
    int lateral;    // the racer's lateral position
    int want;
  };
  const int half = ONE / 2;
  const auto P = [](int i, int dif) {
    TO probe(nullptr);
    probe.setDifficulty(dif);
    return probe.aiParams[i];
  };
  const Row rows[] = {
      {"far behind, easy", 0, -30, 0, 0, 0, M::Fmul(F(6.25), F(1.19))},
      {"behind, hard", ONE, -10, 0, 0, 0, M::Fmul(F(15.625), F(2.19))},
      {"close ahead", 0, 0.9, 0, 0, 0, F(6.25)},
      {"highway battle", 0, -30, 7, 0, 0, F(6.25)},
      {"close behind, aside", half, -3, 0, 0, F(0.6), M::Fmul(P(15, half), P(11, half))},
      {"close behind, in line", half, -3, 0, 0, F(0.4), P(15, half)},
      {"far ahead, early", 0, 29, 0, 0, 0, M::Fmul(F(6.25), F(1.19))},
      {"far ahead, late", 0, 29, 0, 30000, 0, M::Fmul(F(6.25), F(0.85))},
      {"halfway behind", 0, -18, 0, 0, 0,
       M::Fmul(F(6.25), M::minMaxFactorF(F(1.01), F(1.19), M::linearstepF(F(6.0), F(30.0), F(18.0))))},
  };
  for (const Row& r : rows) {
    scene->eventType = r.event;
    TO* o = racer(r.difficulty, F(r.d));
    o->lifeTime = r.lifeTime;
    o->lateralPos = r.lateral;
    o->updateTypeEnemy(DT);
    EXPECT_EQ(o->targetSpeed, r.want) << r.name;
    o->destroy();
  }
}

TEST_F(AI, EventFourEasesRacersAhead) {
  player();
  engine->getCurrentEvent()->type = 4;
  struct Row {
    double d;
    float factor;
  };
  const Row rows[] = {{46, 0}, {9.0, 0.6f}, {4.75, 0.8f}, {0.9, 1.0f - 0.4f * (0.4f / 8.5f)}};
  for (const Row& r : rows) {
    TO* o = racer(0, F(r.d));
    o->lifeTime = 30000;
    o->updateTypeEnemy(DT);
    if (r.factor == 0) {
      EXPECT_EQ(o->targetSpeed, F(1.875));
    } else {
      // Within 1.0 ahead the racer is close and keeps its base speed.
      const int band = r.d < 1.0 ? F(6.25)
                                 : M::Fmul(F(6.25), M::minMaxFactorF(F(0.9), F(0.85),
                                                                     M::linearstepF(F(1.0), F(20.0), F(r.d))));
      const float k = (M::fixed16ToFloat(F(r.d)) - 0.5f) / 8.5f;
      EXPECT_EQ(o->targetSpeed, static_cast<int>(static_cast<float>(band) * (1.0f - 0.4f * std::min(k, 1.0f))))
          << r.d;
      EXPECT_NEAR(o->targetSpeed, band * r.factor, 2.0) << r.d;
    }
    o->destroy();
  }
}

TEST_F(AI, StartAdvantageRunsOut) {
  player();
  TO* o = racer(0, -F(2));
  ASSERT_TRUE(o->getFlags(TO::FLAG_START_ADVANTAGE));
  for (int i = 0; i < 60; ++i) o->updateTypeEnemy(DT);
  EXPECT_TRUE(o->getFlags(TO::FLAG_START_ADVANTAGE));  // 1980 ms
  o->updateTypeEnemy(DT);
  EXPECT_FALSE(o->getFlags(TO::FLAG_START_ADVANTAGE));
}

// ---- Lanes ----

TEST_F(AI, TheLaneIsHeldThenRandomThenInsideInCorners) {
  std::vector<int> ratings(80, 0);
  for (int i = 20; i < 30; ++i) ratings[static_cast<size_t>(i)] = 2;
  for (int i = 40; i < 50; ++i) ratings[static_cast<size_t>(i)] = -2;
  onStrip(ratings);
  player(50 * ONE);
  TO* o = racer(0, 0);
  o->setLocation(100 * ONE, -F(0.7));
  o->lateralDelay = 200;
  o->targetLateralPos = 1234;
  seed(31);
  for (int i = 0; i < 7; ++i) {  // 231 ms: the delay runs out on the seventh
    o->updateTypeEnemy(DT);
    EXPECT_EQ(o->targetLateralPos, 1234) << i;
  }
  o->updateTypeEnemy(DT);
  const int lane = mirror.nextInt(2 * 57016 + 1) - 57016;
  const int hold = mirror.nextInt(3001) + 1000;
  EXPECT_EQ(o->laneTarget, lane);
  EXPECT_EQ(o->laneHoldTimer, hold);
  EXPECT_EQ(o->targetLateralPos, lane);
  EXPECT_TRUE(o->getFlags(TO::FLAG_RANDOM_LANE));
  // Held while the timer runs (the update counts it down), then drawn anew.
  o->laneHoldTimer = 10;
  o->updateTypeEnemy(DT);
  EXPECT_EQ(o->targetLateralPos, lane);
  o->laneHoldTimer = -1;
  o->updateTypeEnemy(DT);
  EXPECT_EQ(o->targetLateralPos, mirror.nextInt(2 * 57016 + 1) - 57016);

  // The inside line: level with the player (f = 0) the middle of the two
  // bounds (0.8 and 1.4 at difficulty 0).
  const int m = F(0.8) + ((F(1.4) - F(0.8)) >> 1);
  o->setLocation(250 * ONE, 0);
  o->distanceFromPlayer = 0;
  o->updateTypeEnemy(DT);
  ASSERT_GT(o->getSplineCurvature(), 0);
  EXPECT_EQ(o->targetLateralPos, TO::ROAD_EDGE - m);
  EXPECT_FALSE(o->getFlags(TO::FLAG_RANDOM_LANE));
  o->setLocation(450 * ONE, 0);
  o->updateTypeEnemy(DT);
  ASSERT_LT(o->getSplineCurvature(), 0);
  EXPECT_EQ(o->targetLateralPos, m - TO::ROAD_EDGE);
  // Far ahead the line moves to the inner bound.
  o->distanceFromPlayer = F(25);
  o->updateTypeEnemy(DT);
  EXPECT_EQ(o->targetLateralPos, F(1.4) - TO::ROAD_EDGE);
}

// ---- Overtaking ----

TEST_F(AI, AvoidancePicksASideAndFlipsForASecondCar) {
  player(50 * ONE);
  TO* o = racer(0, 0);
  o->setLocation(100 * ONE, 0);
  o->speed = F(6);
  TO* slow = make(TO::TYPE_RACER, 102 * ONE, -F(0.4));
  slow->speed = F(4);
  TO* beside = make(TO::TYPE_RACER, 103 * ONE, F(0.3));
  for (TO* c : {o, slow, beside}) c->updateWorldPos();

  // Null proximity with the flag set: nothing changes.
  o->setRacerProximity(nullptr);
  o->avoidSide = 2;
  EXPECT_EQ(o->updateAvoidance(DT), o->lateralPos);
  EXPECT_EQ(o->avoidSide, 2);
  o->avoidSide = 0;

  // One slow car on the lower side: pass above it.
  o->setRacerProximity(slow);
  EXPECT_EQ(o->updateAvoidance(DT), -F(0.4) + F(0.4));
  EXPECT_EQ(o->avoidSide, 2);
  // A second car on that side flips to below (line -0.8, inside the band).
  o->avoidSide = 0;
  o->avoidTarget = nullptr;
  o->setCivilainProximity(beside);
  EXPECT_EQ(o->updateAvoidance(DT), -F(0.4) - F(0.4));
  EXPECT_EQ(o->avoidSide, 1);
  EXPECT_FALSE(o->isBraking());

  // Flipped beyond the band: follow the car's speed and brake.
  slow->lateralPos = -F(0.5);
  o->avoidSide = 0;
  o->avoidTarget = nullptr;
  o->targetSpeed = F(9);
  o->updateAvoidance(DT);
  EXPECT_EQ(o->avoidSide, 1);
  EXPECT_EQ(o->targetSpeed, slow->speed);
  EXPECT_TRUE(o->isBraking());

  // A faster car well ahead going the same way is left alone.
  o->setBraking(false);
  o->civilianProximity = nullptr;
  o->avoidSide = 0;
  o->avoidTarget = nullptr;
  slow->speed = F(8);
  slow->setLocation(110 * ONE, -F(0.4));
  slow->updateWorldPos();
  EXPECT_EQ(o->updateAvoidance(DT), o->lateralPos);
  EXPECT_EQ(o->avoidSide, 0);
}

TEST_F(AI, AvoidanceBrakesBeforeACarInLine) {
  player(50 * ONE);
  TO* o = racer(0, 0);
  o->setLocation(100 * ONE, 0);
  o->speed = F(10);
  TO* slow = make(TO::TYPE_RACER, 100 * ONE + F(2), 0);
  slow->speed = F(2);
  for (TO* c : {o, slow}) c->updateWorldPos();
  // Without models the cars have no extent and never overlap.
  o->setRacerProximity(slow);
  o->updateAvoidance(DT);
  EXPECT_FALSE(o->isBraking());
  // With them: 2.0 at a closing speed of 8.0 is 0.25 s away.
  Held<CarModel> car(new CarModel());
  car->loadInGameCar(0);
  ASSERT_TRUE(car->isLoaded());
  ASSERT_GT(car->getBoundingWidth(), 0);
  o->setCarModel(car.get());
  slow->setCarModel(car.get());
  o->avoidSide = 0;
  o->updateAvoidance(DT);
  EXPECT_TRUE(o->isBraking());
  // 6.0 away is 0.75 s: no braking.
  o->setBraking(false);
  slow->setLocation(106 * ONE, 0);
  slow->updateWorldPos();
  o->updateAvoidance(DT);
  EXPECT_FALSE(o->isBraking());
  o->setCarModel(nullptr);
  slow->setCarModel(nullptr);
}

// ---- Nitro ----

TEST_F(AI, NitroWaitsFiveSecondsAndCoolsDown) {
  player();
  TO* o = racer(ONE, -F(3));
  seed(5);
  std::vector<int> starts, ends;
  bool was = false;
  for (int ms = 0; ms < 400000; ms += DT) {
    o->lifeTime = ms;
    o->updateAIBoost(DT);
    const bool now = o->isBoosting();
    if (now && !was) starts.push_back(ms);
    if (!now && was) ends.push_back(ms);
    was = now;
  }
  ASSERT_GE(starts.size(), 2u);
  EXPECT_GE(starts[0], 5000);
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_NEAR(ends[i] - starts[i], 4000, DT);
    if (i + 1 < starts.size()) {
      EXPECT_GE(starts[i + 1] - ends[i], 10000);
    }
  }
  // Level with the player, never.
  TO* level = racer(ONE, 0);
  for (int ms = 0; ms < 60000; ms += DT) {
    level->lifeTime = ms;
    level->updateAIBoost(DT);
    EXPECT_FALSE(level->isBoosting());
  }
}

// ---- A race on the circuit ----

TEST_F(AI, AHardRacerCatchesAPlayerAtEightAndAnEasyOneDoesNot) {
  onCircuit();
  for (int dif : {ONE, 0}) {
    TO* p = player(200 * ONE);
    p->speed = F(8);
    TO* r = make(TO::TYPE_RACER, 180 * ONE, 0);
    r->setNumGears(3);
    r->setGearData(table({4 * ONE, 3 * ONE, 2 * ONE}), table({0, 12 * ONE, 24 * ONE}),
                   table({14 * ONE, 26 * ONE, 40 * ONE}));
    r->setDifficulty(dif);
    int closest = INT_MAX;
    for (int frame = 0; frame < 30 * 30; ++frame) {
      p->setSplineDistance(p->getSplineDistance() + M::Fmul(F(8), T));
      r->update(DT);
      if (r->getDistanceFromPlayerF() < 0) closest = std::min(closest, -r->getDistanceFromPlayerF());
    }
    if (dif == ONE) {
      EXPECT_LT(closest, F(7.6)) << "hard";
    } else {
      EXPECT_GT(closest, F(7.6)) << "easy";
      EXPECT_LT(M::Fmul(F(6.25), F(1.19)), F(8));
    }
    r->destroy();
    p->destroy();
  }
}

// ---- Chasers ----

TEST_F(AI, ACopEngagesOnceWithinTwelve) {
  TO* p = player(100 * ONE);
  TO* c = make(TO::TYPE_COP, 100 * ONE + F(12.5));
  ASSERT_EQ(c->getState(), 1);
  ASSERT_NE(c->policeGroup, -1);
  sounds->take();
  c->updateTypeAttacker(DT);
  EXPECT_EQ(c->getState(), 1);
  EXPECT_EQ(c->targetSpeed, F(2.5));
  EXPECT_EQ(pursuit->pursuits, 0);
  p->setSplineDistance(100 * ONE + F(0.5));
  c->updateTypeAttacker(DT);
  EXPECT_EQ(c->getState(), 8);
  EXPECT_EQ(pursuit->pursuits, 1);
  EXPECT_TRUE(c->getFlags(TO::FLAG_IN_PURSUIT));
  EXPECT_TRUE(c->siren == 124 || c->siren == 125) << c->siren;
  EXPECT_EQ(sounds->count("play " + str(c->policeGroup) + " " + str(c->siren) + " 100"), 1);
  // Back to waiting and engaging again: no second pursuit.
  c->stateTransition(1);
  c->updateTypeAttacker(DT);
  EXPECT_EQ(pursuit->pursuits, 1);
  // Outside the main state nobody engages.
  TO* other = make(TO::TYPE_COP, 100 * ONE + F(5));
  scene->mainState = 0;
  other->updateTypeAttacker(DT);
  EXPECT_EQ(other->getState(), 1);
}

TEST_F(AI, RamsAfterTheSkillsTimeCloseBehind) {
  TO* p = player(100 * ONE);
  p->speed = F(5);
  TO* c = make(TO::TYPE_COP, 100 * ONE + F(0.2));
  c->eventSkill = ONE / 2;
  c->stateTransition(8);
  int frame = 0;
  while (c->getState() == 8 && frame < 200) {
    c->updateTypeAttacker(DT);
    ++frame;
  }
  EXPECT_EQ(frame, 54);  // 1782 ms >= 1750
  EXPECT_EQ(c->getState(), 9);
  // While ramming it steers at the target for 1500 ms, then decides.
  p->lateralPos = F(0.3);
  c->updateTypeAttacker(DT);
  EXPECT_EQ(c->targetLateralPos, F(0.3));
  // A collision sends it back to closing in.
  c->setColliding(true);
  c->updateTypeAttacker(DT);
  EXPECT_EQ(c->getState(), 8);
  c->setColliding(false);
  EXPECT_EQ(c->targetCloseTime, 0);
}

TEST_F(AI, OutOfActionFallsSilentStopsAndIsRemoved) {
  TO* p = player(100 * ONE);
  TO* c = make(TO::TYPE_COP, 100 * ONE + F(3));
  c->activateSiren(DT);
  const int g = c->policeGroup, s = c->siren;
  c->stateTransition(6);
  c->setFlags(TO::FLAG_CANNED_ANIM);
  sounds->take();
  c->updateTypeAttacker(DT);
  EXPECT_EQ(sounds->count("stop " + str(g) + " " + str(s)), 1);
  EXPECT_EQ(c->siren, -1);
  EXPECT_EQ(c->getState(), 6);
  c->unsetFlags(TO::FLAG_CANNED_ANIM);
  c->speed = F(3);
  c->updateTypeAttacker(DT);
  EXPECT_EQ(c->getState(), 7);
  EXPECT_EQ(c->speed, 0);
  // Stopped ahead of the player: it stays.
  c->distanceFromPlayer = F(3);
  for (int i = 0; i < 100; ++i) {
    c->stateTime += DT;
    c->updateTypeAttacker(DT);
  }
  EXPECT_TRUE(c->isInitialised());
  // Passed: removed 2000 ms into the state.
  p->setSplineDistance(110 * ONE);
  c->stateTransition(7);
  c->distanceFromPlayer = -F(7);
  int frame = 0;
  while (c->isInitialised() && frame < 200) {
    c->stateTime += DT;
    c->updateTypeAttacker(DT);
    ++frame;
  }
  EXPECT_EQ(frame, 61);  // 2013 ms
  EXPECT_EQ(sounds->count("free " + str(g) + " -1"), 1);
}

TEST_F(AI, ChaseTargetsByPlaceAndEvent) {
  TO* p = player(100 * ONE, F(0.5));
  p->speed = F(8);
  const int top = p->getTopGearMaxSpeed();
  ASSERT_EQ(top, 10 * ONE);
  TO* c = make(TO::TYPE_COP, 100 * ONE);
  const float ts = static_cast<float>(F(8));
  const int keep = 12345;
  struct Row {
    double rel;  // the target's distance ahead of the chaser
    int event;
    bool boosting;
    int want;
    bool lateral;  // the target line set beside the target
  };
  const Row rows[] = {
      {-2.0, 3, false, static_cast<int>(ts * 0.9f * 1.0f), false},
      {-2.0, 4, false, F(3.0), false},
      {-2.0, 0, false, keep, false},
      {-0.1, 0, false, static_cast<int>(1.0f * (1.2f * ts)), true},
      {-0.1, 0, true, static_cast<int>(0.5f * (1.2f * ts)), true},
      {1.0, 0, false, static_cast<int>(1.0f * 1.5f * static_cast<float>(top)), true},
      {4.0, 0, false, static_cast<int>(1.2f * ts), false},
      {7.0, 0, false, static_cast<int>(1.5f * static_cast<float>(top)), false},
  };
  for (const Row& r : rows) {
    engine->getCurrentEvent()->type = r.event;
    p->setFlag(TO::FLAG_BOOSTING, r.boosting);
    c->setLocation(100 * ONE - F(r.rel), 0);
    c->targetSpeed = keep;
    c->targetLateralPos = 777;
    c->updateTargetChase(DT, false);
    EXPECT_EQ(c->targetSpeed, r.want) << r.rel << " " << r.event << " " << r.boosting;
    EXPECT_EQ(c->targetLateralPos, r.lateral ? F(0.5) - F(0.8) : 777) << r.rel;
  }
  // Just ahead and faster than 1.2 x the target's top: brake.
  c->setLocation(100 * ONE - F(1), 0);
  c->speed = 13 * ONE;
  c->updateTargetChase(DT, false);
  EXPECT_TRUE(c->isBraking());
  // Off the road the line is the middle.
  c->setFlags(TO::FLAG_OFF_ROAD);
  c->updateTargetChase(DT, false);
  EXPECT_EQ(c->targetLateralPos, 0);
}

TEST_F(AI, PursuersAheadOfTheTargetSpreadApart) {
  player(100 * ONE, F(0.1));
  TO* a = make(TO::TYPE_COP, 104 * ONE, 0);
  TO* b = make(TO::TYPE_COP, 105 * ONE, F(0.2));
  scene->startPursuit(a);
  scene->startPursuit(b);
  a->updateTypeAttackerForward();
  b->updateTypeAttackerForward();
  EXPECT_EQ(a->targetLateralPos, F(0.1) + M::Fmul(-(ONE / 2 - F(0.2)), 4 * ONE));
  EXPECT_EQ(b->targetLateralPos, F(0.1) + M::Fmul(ONE / 2 - F(0.2), 4 * ONE));
  EXPECT_NEAR(b->targetLateralPos - a->targetLateralPos, F(2.4), 8);
  // Behind the target no push.
  a->setLocation(90 * ONE, 0);
  a->updateTypeAttackerForward();
  EXPECT_EQ(a->targetLateralPos, F(0.1));
}

TEST_F(AI, ClosingToAnOffset) {
  TO* p = player(100 * ONE);
  p->speed = F(6);
  TO* c = make(TO::TYPE_COP, 100 * ONE + F(3));
  c->setNumGears(3);
  c->setGearData(table({ONE, ONE, ONE}), table({0, 3 * ONE, 6 * ONE}), table({4 * ONE, 7 * ONE, 9 * ONE}));
  c->speed = F(5);
  c->chaseOffset = F(2);
  // rel -3, off -1: the target's speed plus rel / reach; eta -1 s: no brake.
  c->updateToOffset(DT, F(2));
  EXPECT_EQ(c->targetSpeed, F(6) + M::Fdiv(-F(3), F(2)));
  EXPECT_FALSE(c->isBraking());
  // Right at the offset: the target's speed.
  c->chaseOffset = F(3) + 100;
  c->updateToOffset(DT, F(2));
  EXPECT_EQ(c->targetSpeed, F(6));
  // Far from the offset ahead of it, never above the own top speed.
  c->setLocation(97 * ONE, 0);
  c->chaseOffset = F(10);
  c->updateToOffset(DT, F(2));
  EXPECT_EQ(c->targetSpeed, 9 * ONE);
  // A braking target behind: stop.
  c->setLocation(103 * ONE, 0);
  p->setBraking(true);
  c->updateToOffset(DT, F(2));
  EXPECT_EQ(c->targetSpeed, 0);
  EXPECT_TRUE(c->isBraking());
}

}  // namespace
