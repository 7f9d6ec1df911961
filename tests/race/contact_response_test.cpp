// What a contact does: the damage tables, who can be damaged, the flip, the
// takedown, the crash sounds, the speeds of a head-on contact, obstacles by
// weight and the collision shake.
#include <set>

#include "contact_fixture.h"

using namespace contacttest;
using M = MathExt;

namespace {

// Fixture for calling the scene's response methods directly, without a detection pass, so the
// tests pass the contact kind themselves: 0x9 and 0x3 are a new head-on and a new side contact,
// 0x8 and 0x2 the same contacts continuing. The low bit therefore marks a new contact.
class ContactResponse : public ContactTest {
 protected:
  void SetUp() override {
    // The base set-up must run first, because it creates the scene whose spline track() fills; the
    // track must be there before put() places anything on it.
    ContactTest::SetUp();
    track();
  }
  // Frees the pool between table rows so that put() can hand the slots out again; pointers from an
  // earlier row must not be used afterwards. Scene settings such as eventType, driftState and
  // shakeTime are not reset here, so a test that varies them sets them in its own loop.
  void clear() {
    for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->destroy();
    scene->playerCar = nullptr;
  }
  // The health a damage takes from a car (its multiplier applied).
  static int taken(const TrackObject* o, double damage) { return M::Fmul(F(damage), o->damageFactor); }
  // The sounds of group 4 played since the last call.
  std::vector<int> crashSounds() {
    std::vector<int> list;
    for (auto& p : media->played)
      if (p.first == 4) list.push_back(p.second);
    // Emptying the record makes a call with an ignored result useful: it drops whatever was played
    // while the cars were being placed.
    media->clearPlayed();
    return list;
  }
};

// The other car stands still, so the player's speed is the whole speed difference. Damage grows in
// proportion up to a difference of 8.0 and stays there: 4.0 gives half, 12.0 no more than 8.0. The
// factors multiply, as for the chasedown racer: 15.0 * 0.5 * 2.5 = 18.75, before the car's own
// damageFactor.
TEST_F(ContactResponse, HeadOnDamageByEventSpeedBoostAndFlip) {
  struct Case {
    const char* what;
    int event;
    int other;  // the car ahead of the player
    double dv;
    double damage;
    // These default to false, so a row names them only as far as the last one it needs.
    bool boost = false, oncoming = false, gentleEvent = false;
  };
  const Case cases[] = {
      {"cop takeout, full", 3, T::TYPE_COP, 8.0, 80.0},
      {"cop takeout, half", 3, T::TYPE_COP, 4.0, 40.0},
      {"cop takeout, capped", 3, T::TYPE_COP, 12.0, 80.0},
      {"circuit", 0, T::TYPE_COP, 8.0, 15.0},
      {"career event 23", 0, T::TYPE_COP, 8.0, 15.0 * 0.7, false, false, true},
      {"chasedown racer, half", 4, T::TYPE_RACER, 4.0, 15.0 * 0.5 * 2.5},
      {"boosting", 0, T::TYPE_COP, 8.0, 15.0 * 2.5, true},
      {"flipping over an oncoming cop", 0, T::TYPE_COP, 8.0, 15.0 * 3.5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    scene->eventType = c.event;
    // The sector and event are the same in all rows and only the mode differs, so the 0.7 of the
    // gentle row is shown to depend on the mode as well.
    engine->career.raceMode = c.gentleEvent ? 2 : 1;
    engine->career.currentRaceSector = 2;
    engine->career.currentRaceEvent = 7;
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0, c.dv);
    TrackObject* o = put(c.other, 102, 0);
    if (c.boost) p->setFlags(T::FLAG_BOOSTING);
    // The cop is at rest, so turning it round leaves the speed difference at 8.0 and only the flip
    // can raise the damage.
    if (c.oncoming) o->setDirection(1);
    const int before = health(o);
    scene->resolveCar2CarDamage(p, o, 0x9);
    const double d = c.damage;
    // 16.16 products: within a few units of the exact figure.
    EXPECT_NEAR(before - health(o), taken(o, d), 8);
    // None of the rows is a hot car event, so the player stays whole even when it does the
    // ramming.
    EXPECT_EQ(health(p), T::FULL_HEALTH);
  }
  // In a hot car event the player takes 8.0 at full speed difference.
  clear();
  // Here the roles turn round: the same contact hurts the player and leaves the cop at full
  // health.
  scene->eventType = 5;
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0, 8.0);
  TrackObject* o = put(T::TYPE_COP, 102, 0);
  scene->resolveCar2CarDamage(p, o, 0x9);
  EXPECT_EQ(T::FULL_HEALTH - health(p), taken(p, 8.0));
  EXPECT_EQ(health(o), T::FULL_HEALTH);
}

TEST_F(ContactResponse, SideDamageGrowsWithTheLateralSpeedPast0_2) {
  scene->eventType = 3;
  for (const auto& [dl, share] : {std::pair{0.2, 0.0}, std::pair{0.1, 0.0}, std::pair{1.1, 0.5}, std::pair{2.0, 1.0},
                                  std::pair{3.0, 1.0}}) {
    clear();
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0);
    TrackObject* cop = put(T::TYPE_COP, 100, 0.6);
    p->setLateralSpeedF(F(dl));
    scene->resolveCar2CarDamage(p, cop, 0x3);
    // The tolerance is wider than for head-on damage because the rounding of 0.2 and of the speed
    // is multiplied by 80; 128 units are about 0.002.
    EXPECT_NEAR(T::FULL_HEALTH - health(cop), taken(cop, 80.0 * share), 128) << dl;
  }
}

// The place along the track matters only for head-on contacts: a car behind the player is then
// spared, while a side contact from the same place still counts. The level chasedown row fixes the
// border: a distance of 0 is not behind.
TEST_F(ContactResponse, WhoCanBeDamaged) {
  struct Case {
    const char* what;
    int event, type;
    double distance;  // from the player's 100
    bool headOn, can;
  };
  const Case cases[] = {
      {"player in a hot car", 5, T::TYPE_PLAYER, 0, true, true},
      {"player in a circuit", 0, T::TYPE_PLAYER, 0, false, false},
      {"chasedown racer, side, behind", 4, T::TYPE_RACER, -3, false, true},
      {"chasedown racer, head-on, behind", 4, T::TYPE_RACER, -3, true, false},
      {"chasedown racer, head-on, level", 4, T::TYPE_RACER, 0, true, true},
      {"racer in a circuit", 0, T::TYPE_RACER, 3, false, false},
      {"civilian", 3, T::TYPE_CIVILIAN, 3, false, false},
      {"cop in a hot car", 5, T::TYPE_COP, 3, false, false},
      {"cop, head-on, behind its target", 3, T::TYPE_COP, -3, true, false},
      {"cop, head-on, ahead of its target", 3, T::TYPE_COP, 3, true, true},
      {"cop, side, behind its target", 3, T::TYPE_COP, -3, false, true},
  };
  for (const Case& c : cases) {
    clear();
    scene->eventType = c.event;
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0);
    // For the player rows the player itself is asked about; a second put() of that type would
    // replace scene->playerCar.
    TrackObject* o = c.type == T::TYPE_PLAYER ? p : put(c.type, 100 + c.distance, 0.5);
    EXPECT_EQ(scene->carCanBeDamaged(o, c.headOn), c.can) << c.what;
  }
}

// The limits are exclusive, so the rows come in pairs at and just above them: 7.5 for oncoming
// cars, 6.25 for crossing ones. Drifting lowers the oncoming limit to 5.0, which is why 5.02 flips
// only in that row. A car going the same way or a bounty event rules the flip out even at 9.0.
TEST_F(ContactResponse, TheFlipNeedsSpeedAgainstOncomingOrCrossingCars) {
  struct Case {
    const char* what;
    int event, type, direction;
    double speed;
    bool drifting, flips;
  };
  const Case cases[] = {
      {"oncoming at 7.5", 0, T::TYPE_RACER, 1, 7.5, false, false},
      {"oncoming above 7.5", 0, T::TYPE_RACER, 1, 7.52, false, true},
      {"oncoming above 5.0, drifting", 0, T::TYPE_RACER, 1, 5.02, true, true},
      {"oncoming above 5.0", 0, T::TYPE_RACER, 1, 5.02, false, false},
      {"crossing at 6.25", 0, T::TYPE_CIVILIAN_CROSSING, 3, 6.25, false, false},
      {"crossing above 6.25", 0, T::TYPE_CIVILIAN_CROSSING, 3, 6.27, false, true},
      {"same direction", 0, T::TYPE_RACER, 0, 9.0, false, false},
      {"oncoming in a bounty", 6, T::TYPE_RACER, 1, 9.0, false, false},
  };
  for (const Case& c : cases) {
    clear();
    scene->eventType = c.event;
    // Set in both cases, since clear() would let the drift of one row run on into the next.
    scene->driftState = c.drifting ? 1 : 0;
    // The result is not needed: put() stores the player in the scene, and causesFlip() is given
    // only the other car.
    put(T::TYPE_PLAYER, 100, 0, c.speed);
    TrackObject* o = put(c.type, 103, 0.5);
    o->setDirection(c.direction);
    EXPECT_EQ(scene->causesFlip(o), c.flips) << c.what;
  }
}

TEST_F(ContactResponse, ACopTakenDownFromItsRightIsPushedLeftAndCounted) {
  scene->eventType = 3;
  TrackObject* p = put(T::TYPE_PLAYER, 100, 0.6, 1.0);
  TrackObject* cop = put(T::TYPE_COP, 100, 0, 1.0);
  // Health of 1.0 against a full side damage of 80.0 before the multiplier, so this one contact is
  // enough.
  cop->health = ONE;
  // Negative is to the left: from 0.6 the player moves toward the cop at 0, and the kill force
  // pushes the cop on the same way.
  p->setLateralSpeedF(F(-2.0));
  const int before = scene->copsSinceTakedown;
  scene->collisionResponseCar2Car(cop, p, 0x3);
  EXPECT_TRUE(cop->hasZeroHealth());
  EXPECT_EQ(cop->getLateralForceF(), -T::LAT_FORCE_KILL_MAGNITUDE_F);
  EXPECT_EQ(cop->getState(), 6);
  EXPECT_TRUE(cop->isCrashing());
  EXPECT_EQ(scene->takedowns, 1);
  EXPECT_EQ(scene->copsSinceTakedown, before - 1);
  EXPECT_TRUE(scene->zoomFocusActive);
  EXPECT_EQ(scene->zoomFocusTarget, cop);
  // One of three animations may be chosen, so the test accepts them all.
  const std::set<int> secondHalf = {19, 16, 17};
  EXPECT_EQ(secondHalf.count(cop->getCollisionAnim()), 1u) << cop->getCollisionAnim();
  // A crashing car takes no further response.
  const int lateral = cop->getLateralForceF();
  // The pair may still touch in later frames; a second response would count the same cop twice.
  scene->collisionResponseCar2Car(cop, p, 0x3);
  EXPECT_EQ(scene->takedowns, 1);
  EXPECT_EQ(cop->getLateralForceF(), lateral);

  // Full health is no takedown, whatever the car.
  TrackObject* racer = put(T::TYPE_RACER, 200, 0, 1.0);
  TrackObject* p2 = p;
  // In this event type a racer cannot be damaged, so the contact leaves its health full and no
  // takedown can follow.
  scene->eventType = 0;
  scene->collisionResponseCar2Car(racer, p2, 0x3);
  EXPECT_NE(racer->getState(), 6);
  EXPECT_FALSE(racer->isCrashing());
}

// A closing speed of 8.0 would cost a cop the full 80.0 if the player were the one hitting it, so
// unchanged health shows that the pairing decides.
TEST_F(ContactResponse, TwoCopsTouchingInACopTakeoutTakeNoDamage) {
  scene->eventType = 3;
  put(T::TYPE_PLAYER, 50, 0);
  TrackObject* a = put(T::TYPE_COP, 100, 0, 8.0);
  TrackObject* b = put(T::TYPE_COP, 102, 0);
  scene->collisionResponseCar2Car(a, b, 0x9);
  EXPECT_EQ(health(a), T::FULL_HEALTH);
  EXPECT_EQ(health(b), T::FULL_HEALTH);
}

TEST_F(ContactResponse, CrashSoundsByKindAndSpeedOnlyForNewContactsOfThePlayer) {
  struct Case {
    const char* what;
    int kind;
    double dv, dl;
    // An empty set means that no sound may be played.
    std::set<int> sounds;
  };
  // The side rows are one 16.16 unit apart: 0x6666 is 0.4 rounded down and already gives the
  // louder pair, 0x6665 still the quieter one.
  const Case cases[] = {
      {"head-on at 4.0", 0x9, 4.0, 0, {114, 115}},
      {"head-on below 4.0", 0x9, 3.9, 0, {110, 111}},
      {"side above 0.4", 0x3, 0, 0x6666 / 65536.0, {116, 117}},
      {"side at 0.4", 0x3, 0, 0x6665 / 65536.0, {112, 113}},
      {"continuing head-on", 0x8, 4.0, 0, {}},
      {"continuing side", 0x2, 0, 1.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Repeated because a contact plays one of two sounds, and each one played must belong to the
    // set.
    for (int r = 0; r < 4; ++r) {
      clear();
      // Both cars share a base speed of 3.0, so only dv separates them and the side rows have no
      // head-on difference at all.
      TrackObject* p = put(T::TYPE_PLAYER, 100, 0, 3.0 + c.dv);
      TrackObject* o = put(T::TYPE_RACER, 102, 0.3, 3.0);
      p->setLateralSpeedF(F(c.dl));
      crashSounds();
      scene->collisionResponseCar2Car(p, o, c.kind);
      const std::vector<int> got = crashSounds();
      ASSERT_EQ(got.size(), c.sounds.size() ? 1u : 0u);
      if (!got.empty()) {
        EXPECT_EQ(c.sounds.count(got[0]), 1u) << got[0];
      }
    }
  }
  // Cars without the player make no sound.
  clear();
  put(T::TYPE_PLAYER, 50, 0);
  TrackObject* a = put(T::TYPE_RACER, 100, 0, 9.0);
  TrackObject* b = put(T::TYPE_RACER, 102, 0);
  crashSounds();
  scene->collisionResponseCar2Car(a, b, 0x9);
  EXPECT_TRUE(crashSounds().empty());
}

TEST_F(ContactResponse, HeadOnSpeedsWithAndWithoutCivilians) {
  struct Case {
    const char* what;
    int typeB, directionB;
    double sa, sb;
    double wantA, wantB;
  };
  const Case cases[] = {
      {"same direction", T::TYPE_RACER, 0, 6.0, 4.0, 3.2, 4.3},
      {"same direction, both slow", T::TYPE_RACER, 0, 0.6, 0.1, 0.6, 0.1},
      {"opposite", T::TYPE_RACER, 1, 5.0, 2.0, 1.5, -5.0},
      {"civilian ahead", T::TYPE_CIVILIAN, 0, 6.0, 3.0, 0.6, 3.66},
      {"oncoming civilian", T::TYPE_CIVILIAN_ONCOMING, 1, 6.0, 3.0, 0.6, -3.6},
      {"civilian, small difference", T::TYPE_CIVILIAN, 0, 5.0, 3.0, 5.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    // The player is kept out of the pair, as a contact with it follows a rule of its own, checked
    // at the end.
    put(T::TYPE_PLAYER, 50, 0);
    TrackObject* a = put(T::TYPE_RACER, 100, 0, c.sa);
    TrackObject* b = put(c.typeB, 102, 0.3, c.sb);
    b->setDirection(c.directionB);
    scene->resolveHeadonCollision(a, b, 0x9);
    EXPECT_NEAR(a->getSpeedF() / 65536.0, c.wantA, 0.002);
    EXPECT_NEAR(b->getSpeedF() / 65536.0, c.wantB, 0.002);
    // The civilian is at 0.3, to the right of the other car at 0, so it is pushed further right,
    // which is positive.
    if (c.typeB != T::TYPE_RACER && std::abs(c.sa - c.sb) >= 3.0) {
      EXPECT_GT(b->getLateralForceF(), 0);
    }
  }
  // Against the player driving the other way nothing changes.
  clear();
  TrackObject* p = put(T::TYPE_PLAYER, 102, 0, 2.0);
  TrackObject* a = put(T::TYPE_RACER, 100, 0, 5.0);
  p->setDirection(1);
  scene->resolveHeadonCollision(a, p, 0x9);
  EXPECT_EQ(a->getSpeedF(), F(5.0));
  EXPECT_EQ(p->getSpeedF(), F(2.0));
}

TEST_F(ContactResponse, ObstaclesByWeightAndTheirSounds) {
  struct Case {
    int type;
    int weight;
    std::set<int> sounds;
  };
  const Case cases[] = {
      {19, ONE, {132, 133, 134}},
      {21, 0, {131}},
      {28, ONE / 2, {127, 128, 129}},
      {40, ONE / 2, {130}},
      {25, ONE / 2, {110, 111, 112, 113, 114, 115, 116, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    clear();
    // The weight is the share of speed the car loses. With 0.5, 6.0 falls to 3.0 and the obstacle
    // leaves at 1.1 times that, 3.3; with 0 the car keeps 6.0, and with 1.0 both stand still.
    engine->objectTable.weight[c.type] = c.weight;
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0, 6.0);
    TrackObject* o = put(c.type, 101, 0);
    ASSERT_NE(o, nullptr);
    crashSounds();
    // A shake still running from the row before would block the new one and leave its strength in
    // place.
    scene->shakeTime = 0;
    scene->collisionResponseCar2Obstacle(p, o);
    const int speed = M::Fmul(F(6.0), ONE - c.weight);
    EXPECT_EQ(p->getSpeedF(), speed);
    EXPECT_EQ(o->getSpeedF(), M::Fmul(speed, 0x11999));
    // The player's car plays its bump only against some weight.
    EXPECT_EQ(p->isAnimatingCollision(), c.weight > 0);
    const std::vector<int> got = crashSounds();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(c.sounds.count(got[0]), 1u) << got[0];
    EXPECT_EQ(scene->shakeStrength, M::Fmul(0xCCC, c.weight));
  }
}

TEST_F(ContactResponse, AHotCarTakesAtLeast3FromAnObstacle) {
  const int type = 25;
  for (const auto& [event, speed, weight, damage] :
       {std::tuple{5, 1.0, 0.1, 3.0}, std::tuple{5, 7.0, 1.0, 20.0}, std::tuple{5, 14.0, 0.5, 10.0},
        std::tuple{0, 7.0, 1.0, 0.0}}) {
    clear();
    scene->eventType = event;
    engine->objectTable.weight[type] = F(weight);
    TrackObject* p = put(T::TYPE_PLAYER, 100, 0, speed);
    TrackObject* o = put(type, 101, 0);
    scene->resolveObject2CarDamage(p, o);
    EXPECT_NEAR(T::FULL_HEALTH - health(p), taken(p, damage), 32) << event << " " << speed << " " << weight;
  }
}

TEST_F(ContactResponse, ANewShakeOnlyAfterTheLastEnded) {
  scene->shakeTime = 0;
  scene->startCollisionShake(ONE / 2);
  EXPECT_EQ(scene->shakeTime, 32768);
  EXPECT_EQ(scene->shakeStrength, M::Fmul(0xCCC, ONE / 2));
  // Any time left means that a shake is running: the stronger request is dropped whole, changing
  // neither time nor strength.
  scene->shakeTime = 100;
  scene->startCollisionShake(ONE);
  EXPECT_EQ(scene->shakeTime, 100);
  EXPECT_EQ(scene->shakeStrength, M::Fmul(0xCCC, ONE / 2));
  scene->shakeTime = 0;
  // Strength is capped at a weight of 1.0, so 3.0 gives 0xCCC and not three times as much.
  scene->startCollisionShake(3 * ONE);
  EXPECT_EQ(scene->shakeStrength, 0xCCC);
}

}  // namespace
