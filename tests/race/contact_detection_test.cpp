// The contact pass: who is tested against whom, how a contact is classed
// over the frames it lasts, the pair list's limits, the obstacles answered
// at once, the proximity links and the push that parts a pair.
#include "contact_fixture.h"

using namespace contacttest;

namespace {

class ContactDetection : public ContactTest {
 protected:
  void SetUp() override {
    ContactTest::SetUp();
    track();
  }
};

TEST_F(ContactDetection, ANewContactKeepsItsKindWithoutTheNewBitWhileItLasts) {
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0);
  TrackObject* r = put(T::TYPE_RACER, 100.5, 0.8);
  // Beside each other before the move, touching after it.
  r->prevLateralPos = F(1.2);
  EXPECT_EQ(detect(), (std::vector<Pair>{{p->getID(), r->getID(), 0x3}}));
  EXPECT_TRUE(p->isColliding() && r->isColliding());
  EXPECT_EQ(scene->lapFlags & 0x1, 0x1);
  for (int frame = 2; frame <= 3; ++frame) {
    nextFrame();
    EXPECT_EQ(detect(), (std::vector<Pair>{{p->getID(), r->getID(), 0x2}})) << "frame " << frame;
  }
  // A frame apart makes the next contact new again.
  nextFrame();
  place(r, 100.5, 2.5);
  EXPECT_TRUE(detect().empty());
  nextFrame();
  place(r, 100.5, 0.8);
  r->prevLateralPos = F(1.2);
  EXPECT_EQ(detect(), (std::vector<Pair>{{p->getID(), r->getID(), 0x3}}));
}

TEST_F(ContactDetection, TheDistanceFiltersComeBeforeTheOutlines) {
  struct Case {
    const char* what;
    double distance, lateral;  // the second car, from the first
    double pairAt;             // where the pair is, from the player
    bool touch;
  };
  const Case cases[] = {
      {"lateral gap 1.6 of wide cars", 0, 1.6, 30, false},
      {"lateral gap 1.45 of wide cars", 0, 1.45, 30, true},
      {"6.0 behind the player", 0.5, 0.2, -6.0, false},
      {"5.0 behind the player", 0.5, 0.2, -4.5, true},
      {"far ahead of the player", 0.5, 0.2, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    put(T::TYPE_PLAYER, 300, -3.0);
    TrackObject* a = put(T::TYPE_RACER, 300 + c.pairAt, 0);
    TrackObject* b = put(T::TYPE_RACER, 300 + c.pairAt + c.distance, c.lateral);
    size(a, 3.5, 2.0);
    size(b, 3.5, 2.0);
    nextFrame();
    const std::vector<Pair> got = detect();
    EXPECT_EQ(got.size(), c.touch ? 1u : 0u);
  }
}

TEST_F(ContactDetection, AlreadyDeepAlongTheTrackIsASideContact) {
  struct Case {
    int depth;  // how far into each other along the track, 16.16
    int kind;
  };
  for (const Case c : {Case{299, 0x9}, Case{300, 0x5}, Case{ONE, 0x5}}) {
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0);
    TrackObject* r = put(T::TYPE_RACER, 100, 0);
    // Half the two lengths apart is just touching.
    const int touching = (p->getRotatedLength() + r->getRotatedLength()) / 2;
    r->setLocation(F(100) + touching - c.depth, 0);
    r->prevDistance = r->getSplineDistance();
    nextFrame();
    nextFrame();
    EXPECT_EQ(detect(), (std::vector<Pair>{{p->getID(), r->getID(), c.kind}})) << c.depth;
  }
}

TEST_F(ContactDetection, TwentyPairsAFrameAndTheListEnds) {
  std::vector<TrackObject*> cars;
  for (int i = 0; i < 22; ++i) cars.push_back(put(T::TYPE_RACER, 20 + 10 * i, 0));
  for (int i = 0; i < 21; ++i) scene->registerCollisionPair(cars[i], cars[i + 1]);
  scene->registerCollisionPair(cars[1], cars[0]);  // already there
  ASSERT_EQ(scene->collisionPairCount, 20);
  const std::vector<Pair> got = pairs();
  EXPECT_EQ(got.front().a, cars[0]->getID());
  EXPECT_EQ(got.back().b, cars[20]->getID());
  // The 21st is not recorded, though both were marked colliding.
  EXPECT_TRUE(cars[21]->isColliding());

  // A frame with fewer pairs ends its list after the last.
  nextFrame();
  nextFrame();
  scene->collisionPairsA[1][0] = 7;
  put(T::TYPE_PLAYER, 400, 0);
  TrackObject* r = put(T::TYPE_RACER, 400.5, 0.3);
  EXPECT_EQ(detect().size(), 1u);
  EXPECT_EQ(scene->collisionPairsA[0][1], r->getID());
  EXPECT_EQ(scene->collisionPairsA[1][0], -1);
}

TEST_F(ContactDetection, TheLastInTrackOrderIsTestedAgainstTheFirst) {
  const double end = length() / 65536.0;
  put(T::TYPE_PLAYER, end - 2.0, -3.0);
  // Five cars between, in order after the first: its own walk ends on them.
  for (int i = 0; i < 5; ++i) put(T::TYPE_RACER, 100 + 50 * i, 0);
  TrackObject* last = put(T::TYPE_RACER, end - 0.5, 0);
  TrackObject* first = put(T::TYPE_RACER, 0.3, 0.1);
  const std::vector<Pair> got = detect();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a, last->getID());
  EXPECT_EQ(got[0].b, first->getID());
}

TEST_F(ContactDetection, AnObstacleIsAnsweredAtOnceWithoutAPair) {
  const int barrier = 21;
  engine->objectTable.weight[barrier] = ONE / 4;
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0, 6.0);
  TrackObject* o = put(barrier, 101, 0.1);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(detect().empty());
  EXPECT_EQ(p->getSpeedF(), MathExt::Fmul(F(6.0), ONE - ONE / 4));
  EXPECT_EQ(o->getSpeedF(), MathExt::Fmul(p->getSpeedF(), 0x11999));
  EXPECT_EQ(media->count(4, 131), 1);
  EXPECT_EQ(media->stops(4, 131), 1);
  EXPECT_TRUE(p->isAnimatingCollision());
  EXPECT_TRUE(o->isColliding());
}

TEST_F(ContactDetection, ProximityLinksToTheNearestCarAhead) {
  put(T::TYPE_PLAYER, 90, 1.3);
  // Traffic takes a car just ahead in its lane, not one beyond 6.4.
  TrackObject* civ = put(T::TYPE_CIVILIAN, 100, 0.7);
  TrackObject* ahead = put(T::TYPE_RACER, 104, 0.4);
  put(T::TYPE_RACER, 107, 0.6);
  // A cop links a civilian and a racer, the laterally closest of each.
  TrackObject* cop = put(T::TYPE_COP, 200, 0);
  TrackObject* civA = put(T::TYPE_CIVILIAN, 203, 0.5);
  TrackObject* civB = put(T::TYPE_CIVILIAN, 202, -0.3);
  TrackObject* racerA = put(T::TYPE_RACER, 201, 0.6);
  TrackObject* racerB = put(T::TYPE_RACER, 205, -0.2);
  // Oncoming traffic looks back down the track order.
  TrackObject* oncoming = put(T::TYPE_CIVILIAN_ONCOMING, 300, -0.7);
  TrackObject* behind = put(T::TYPE_RACER, 297, -0.5);
  put(T::TYPE_RACER, 299.5, 0.6);  // too far across
  detect();
  EXPECT_EQ(civ->getRacerProximity(), ahead);
  EXPECT_EQ(cop->getCivilianProximity(), civB);
  EXPECT_EQ(cop->getRacerProximity(), racerB);
  EXPECT_NE(civA, nullptr);
  EXPECT_NE(racerA, nullptr);
  EXPECT_EQ(oncoming->getRacerProximity(), behind);
}

// Pushing apart: two aligned 1.0 x 2.0 boxes, head-on 0.5 deep or side by
// side 0.4 deep.
class ContactSeparation : public ContactDetection {
 protected:
  void pair(bool side, TrackObject*& a, TrackObject*& b, bool aPlayer = false, bool bPlayer = false) {
    a = put(aPlayer ? T::TYPE_PLAYER : T::TYPE_RACER, side ? 100 : 102, side ? 0.6 : 0);
    b = put(bPlayer ? T::TYPE_PLAYER : T::TYPE_RACER, side ? 100 : 100.5, 0);
  }
  static double at(const TrackObject* o, bool side) {
    return (side ? o->getLateralPosF() : o->getSplineDistance()) / 65536.0;
  }
};

TEST_F(ContactSeparation, AlignedBoxesMoveByHalfTheDepthEach) {
  TrackObject *a, *b;
  pair(false, a, b);
  scene->separateCollisionPair(a, b, 0x11);
  EXPECT_NEAR(at(a, false), 102.25, 0.001);
  EXPECT_NEAR(at(b, false), 100.25, 0.001);

  for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
  pair(true, a, b);
  scene->separateCollisionPair(a, b, 0x5);
  EXPECT_NEAR(at(a, true), 0.8, 0.001);
  EXPECT_NEAR(at(b, true), -0.2, 0.001);
}

TEST_F(ContactSeparation, ACrashingCarMovesAloneUnlessItIsThePlayersInAHeadOn) {
  struct Case {
    const char* what;
    bool side, crashA, crashB, aPlayer, bPlayer;
    int moveA, moveB;  // in halves of the depth
  };
  const Case cases[] = {
      {"head-on, none crashing", false, false, false, false, false, 1, -1},
      {"head-on, both crashing", false, true, true, false, false, 1, -1},
      {"head-on, A crashing", false, true, false, false, false, 2, 0},
      {"head-on, A the crashing player", false, true, false, true, false, 1, -1},
      {"head-on, B crashing", false, false, true, false, false, 0, -2},
      {"head-on, B the crashing player", false, false, true, false, true, 1, -1},
      {"side, A crashing", true, true, false, false, false, 2, 0},
      {"side, A the crashing player", true, true, false, true, false, 2, 0},
      {"side, B crashing", true, false, true, false, false, 0, -2},
      {"side, B the crashing player", true, false, true, false, true, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    TrackObject *a, *b;
    pair(c.side, a, b, c.aPlayer, c.bPlayer);
    if (c.crashA) a->setFlags(T::FLAG_CRASHING);
    if (c.crashB) b->setFlags(T::FLAG_CRASHING);
    const double a0 = at(a, c.side), b0 = at(b, c.side);
    const double half = c.side ? 0.2 : 0.25;
    scene->separateCollisionPair(a, b, c.side ? 0x5 : 0x11);
    EXPECT_NEAR(at(a, c.side) - a0, c.moveA * half, 0.001);
    EXPECT_NEAR(at(b, c.side) - b0, c.moveB * half, 0.001);
  }
}

}  // namespace
