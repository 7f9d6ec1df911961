// The track object's record: init by type, destroy, the asset references,
// the collision and slipstream tests, and the stand-in race scene's pool.
#include <gtest/gtest.h>

#include "TrackObjectFixture.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

using namespace trackobjtest;
using TO = TrackObject;
using Lines = std::vector<std::string>;

namespace {

// Short names so that a row of the table below fits on one line. A row ORs them into the exact
// flag word expected after init.
constexpr int CAR = TO::FLAG_CAR;
constexpr int CIV = TO::FLAG_CIVILIAN;
constexpr int COP = TO::FLAG_COP;
constexpr int RACER = TO::FLAG_RACER;
constexpr int OBS = TO::FLAG_OBSTACLE;
constexpr int VIS = TO::FLAG_VISIBLE;
constexpr int AI = TO::FLAG_AI;
constexpr int ADV = TO::FLAG_START_ADVANTAGE;
constexpr int EFF = TO::FLAG_EFFECT;
constexpr int RAG = TO::FLAG_RAGDOLL;
constexpr int LINE = TO::FLAG_CROSSED_LINE;
constexpr int CHASE = TO::FLAG_CHASER;

// One expected outcome of init. The flags are compared for equality, so a bit too many fails a row
// just as a missing one does.
struct TypeRow {
  int type;
  bool ok;
  // The type read back afterwards. It differs from the requested one in two cases: 12 is stored as
  // 11, and a refused type leaves -1.
  int finalType;
  int flags;
  Lines calls;  // the scene's counter calls (and asset releases) of init
  // The state when init is called directly on the object. Creation through the scene can move it
  // on: type 13 is left in 2 here but comes out of createObject in 1.
  short state;
};

std::vector<TypeRow> typeTable() {
  std::vector<TypeRow> rows = {
      {0, true, 0, CAR | VIS, {"racer+"}, 0},
      {1, true, 1, CAR | RACER | AI, {"racer+"}, 0},
      {2, true, 2, 0, {}, 0},
      {3, true, 3, CAR | RACER | AI | ADV, {"racer+"}, 0},
      {4, true, 4, CAR | RACER, {"racer+"}, 0},
      {5, true, 5, CAR | CIV | AI | RAG, {"civ+"}, 0},
      {6, true, 6, CAR | CIV | AI | RAG, {"civ+"}, 0},
      {7, true, 7, CAR | CIV | RAG, {}, 0},
      {8, true, 8, CAR | CIV | RAG, {}, 0},
      {9, true, 9, CAR | CIV | AI | RAG, {"lat+"}, 0},
      {10, true, 10, 0, {}, 10},
      {11, true, 11, CAR | COP | AI | LINE | CHASE, {"cop+"}, 2},
      {12, true, 11, CAR | COP | AI | LINE | CHASE, {"cop+"}, 2},
  };
  // These chase like the cops in rows 11 and 12 but carry no COP flag and raise no counter, hence
  // the empty call list.
  for (int t = 13; t <= 18; ++t) rows.push_back({t, true, t, CAR | AI | LINE | CHASE, {}, 2});
  for (int t = 19; t <= 41; ++t) rows.push_back({t, true, t, OBS, {}, 0});
  // A refused init still logs an asset release, so the call list isn't empty even though no
  // counter moved. The 0 is the slot the test uses.
  rows.push_back({42, false, -1, 0, {"assets 0"}, 0});
  rows.push_back({43, true, 43, EFF, {}, 0});
  rows.push_back({44, true, 44, OBS, {}, 0});
  rows.push_back({45, false, -1, 0, {"assets 0"}, 0});
  rows.push_back({46, false, -1, 0, {"assets 0"}, 0});
  rows.push_back({-2, false, -1, 0, {"assets 0"}, 0});
  return rows;
}

}  // namespace

TEST_F(TrackObjectTest, InitByTypeSetsFlagsCountersAndState) {
  for (const TypeRow& row : typeTable()) {
    // A new scene for each row, so the call log starts empty and slot 0 has no past. The object
    // has to be fetched after this, from the new scene.
    makeScene(true);
    TO* o = scene->object(0);
    EXPECT_EQ(o->init(row.type), row.ok) << row.type;
    EXPECT_EQ(o->getObjectType(), row.finalType) << row.type;
    EXPECT_EQ(o->flags, row.flags) << row.type;
    // take() hands back the calls logged since the last take and empties the log, so the
    // comparison covers this init alone, order included.
    EXPECT_EQ(scene->take(), row.calls) << row.type;
    EXPECT_EQ(o->getState(), row.state) << row.type;
    EXPECT_EQ(o->isInitialised(), row.ok) << row.type;
  }
}

TEST_F(TrackObjectTest, InitResetsTheRecordAndTakesThePlayerAndTheHealthMultiplier) {
  // The player has to be initialised before the other object, because init copies the current
  // player into playerCar. The player's own field points at itself.
  TO* player = makePlayer();
  TO* o = scene->object(1);
  // Fill the slot with values unlike any default, so a field that init forgets to reset shows up
  // below.
  o->speed = 9 * ONE;
  o->health = 3;
  o->lapsCompleted = 4;
  o->brakeDecel = 77;
  o->collisionAnim = 5;
  o->leftWall = 0;
  o->hornCooldown = 321;  // not reset: kept from the last use
  ASSERT_TRUE(o->init(TO::TYPE_PLAIN));
  EXPECT_EQ(o->speed, 0);
  EXPECT_EQ(o->health, 100 * ONE);
  EXPECT_EQ(o->lapsCompleted, -1);
  EXPECT_EQ(o->brakeDecel, -1);
  // The brake defaults of a plain object. Types with their own set-up replace them, such as 10 *
  // ONE for a cop's brakeStart.
  EXPECT_EQ(o->brakeStart, 6 * ONE);
  EXPECT_EQ(o->brakeRamp, ONE);
  EXPECT_EQ(o->collisionAnim, -1);
  EXPECT_EQ(o->laneHoldTimer, -1);
  EXPECT_EQ(o->leftWall, -135658);
  EXPECT_EQ(o->rightWall, 135658);
  EXPECT_EQ(o->boostTime, 3 * ONE);
  EXPECT_EQ(o->numGears, 1);
  EXPECT_EQ(o->objectRefId, -1);
  EXPECT_EQ(o->hornCooldown, 321);
  EXPECT_EQ(o->playerCar, player);
  EXPECT_EQ(player->playerCar, player);

  // damageFactor = 0xFFFF / multiplier: the demo gives obstacles 0.5, the
  // effect 0 (no division), cars 1.0; a table edit shows 0 for a car too.
  ASSERT_TRUE(o->init(19));
  // Halving the multiplier doubles the factor: 0xFFFF / 0.5 is about 131070.
  EXPECT_EQ(o->damageFactor, MathExt::Fdiv(0xFFFF, ONE / 2));
  ASSERT_TRUE(o->init(43));
  EXPECT_EQ(o->damageFactor, 0);
  ASSERT_TRUE(o->init(2));
  EXPECT_EQ(o->damageFactor, 0xFFFF);
  // The same type gave 0xFFFF just above, so the edited table entry is the one thing that can turn
  // the factor to 0. A zero multiplier has to be caught before the division.
  engine->objectTable.healthMultiplier[2] = 0;
  ASSERT_TRUE(o->init(2));
  EXPECT_EQ(o->damageFactor, 0);
}

TEST_F(TrackObjectTest, SetUpValuesByType) {
  TO* player = makePlayer();
  // Set before the init below, which derives the enemy's speeds from the player's: 5 + 1.25 = 6.25
  // to start with and 5 + 1.875 = 6.875 as the target.
  player->speed = 5 * ONE;
  TO* o = scene->object(1);

  ASSERT_TRUE(o->init(TO::TYPE_TUTORIAL_ENEMY));
  EXPECT_EQ(o->speed, 5 * ONE + F(1.25));
  EXPECT_EQ(o->targetSpeed, 5 * ONE + F(1.875));

  // seed() puts the engine's random generator and mirror at the same point. The test then has to
  // draw from mirror with the same bounds and in the same order as init does, or every later value
  // drifts apart.
  seed(777);
  ASSERT_TRUE(o->init(TO::TYPE_RACER));
  // The bound is exclusive, so the delay lies between 2000 and 3000 inclusive.
  EXPECT_EQ(o->lateralDelay, 2000 + mirror.nextInt(1001));
  EXPECT_EQ(o->lateralPos, -45875);
  EXPECT_EQ(o->startBoostTime, 2000);
  EXPECT_EQ(o->brakeStart, 6 * ONE);

  for (int type : {5, 6, 7, 8, 9}) {
    seed(1000 + type);
    ASSERT_TRUE(o->init(type));
    // The appearance is the first draw for a civilian, one of four cars. It must stay ahead of the
    // lateral speed draw below.
    EXPECT_EQ(o->getAppearance(), TO::CIVILIAN_CARS[mirror.nextInt(4)]) << type;
    if (type == 9) {
      // Type 9 makes a second draw, which gives a sideways speed from 2 * ONE up to and including
      // 3 * ONE.
      EXPECT_EQ(o->lateralSpeed, 2 * ONE + mirror.nextInt(ONE + 1));
    }
    // Types 7 and 8 stand still, so they get no top speed and no acceleration. Type 9 gets both
    // but still starts with speed and target speed 0, which is why the two speed checks name types
    // 5 and 6 instead of using this flag.
    const bool moving = type != 7 && type != 8;
    EXPECT_EQ(o->gearMax, moving ? 245760 : 0) << type;
    EXPECT_EQ(o->acceleration, moving ? 40960 : 0) << type;
    EXPECT_EQ(o->speed, type == 5 || type == 6 ? 245760 : 0) << type;
    EXPECT_EQ(o->targetSpeed, type == 5 || type == 6 ? 245760 : 0) << type;
    // Indexed by type - 5, so type 9 reads element 4 and expects direction 3.
    const int dir[] = {0, 1, 0, 1, 3};
    EXPECT_EQ(o->getDirection(), dir[type - 5]) << type;
    EXPECT_EQ(o->brakeStart, type == 6 ? 6 * ONE : 5 * ONE) << type;
    EXPECT_EQ(o->brakeRamp, type == 6 ? ONE : 8 * ONE) << type;
  }
  // Types 5 and 6 start on opposite sides of the centre line, at +45875 and -45875.
  ASSERT_TRUE(o->init(5));
  EXPECT_EQ(o->lateralPos, 45875);
  EXPECT_EQ(o->targetLateralPos, 45875);
  EXPECT_EQ(o->actionTimer, 3000);
  ASSERT_TRUE(o->init(6));
  EXPECT_EQ(o->lateralPos, -45875);
  EXPECT_EQ(o->lateralSpeed, F(0.2));

  // Skill is clamped to the range 0 to ONE: 1.5 comes out as ONE here, and the -5 set further down
  // comes out as 0.
  engine->getCurrentEvent()->skill = 3 * ONE / 2;
  ASSERT_TRUE(o->init(TO::TYPE_COP));
  EXPECT_EQ(o->getAppearance(), 20);
  EXPECT_EQ(o->getState(), 2);
  EXPECT_EQ(o->getTargetCar(), player);
  EXPECT_EQ(o->targetSpeed, 245760);  // entering state 2
  // 0xB333 is 45875 in decimal, the same as lateralPos on the next line, so the cop starts already
  // at its target position.
  EXPECT_EQ(o->targetLateralPos, 0xB333);
  EXPECT_EQ(o->lateralPos, 45875);
  EXPECT_EQ(o->brakeStart, 10 * ONE);
  EXPECT_EQ(o->chaseBrakeStart, F(0.3));
  EXPECT_EQ(o->eventSkill, ONE);
  engine->getCurrentEvent()->skill = -5;
  ASSERT_TRUE(o->init(TO::TYPE_COP_ALT));
  EXPECT_EQ(o->eventSkill, 0);
  EXPECT_EQ(o->targetCloseTime, 0);

  ASSERT_TRUE(o->init(14));
  EXPECT_EQ(o->getAppearance(), engine->getObjectCarType(14));
  EXPECT_EQ(o->getTargetCar(), player);

  // Through the scene a chaser goes on into state 1.
  o->destroy();
  // The arguments are type, appearance, spline distance and lateral position; -1 keeps the
  // appearance that init picked. The lateral position goes into the target as well, so the new
  // object doesn't start by steering away from where it was placed.
  TO* made = scene->createObject(13, -1, 50 * ONE, ONE / 4);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getState(), 1);
  EXPECT_EQ(made->getSplineDistance(), 50 * ONE);
  EXPECT_EQ(made->lateralPos, ONE / 4);
  EXPECT_EQ(made->targetLateralPos, ONE / 4);
}

TEST_F(TrackObjectTest, PlayerTakesTheActiveCarOrTheHotCarAndLoadsItsSounds) {
  // Has to come before makePlayer, since the player's init reads the active car index.
  engine->rmsSetActiveCarIndex(3);
  sounds->take();
  TO* player = makePlayer();
  EXPECT_EQ(player->getAppearance(), 3);
  // The leading 3 is the sound group, not the car index set above, which happens to be 3 too.
  // Three engine sounds depend on the car; 49, 47 and 48 are fixed. The order of loading is part
  // of the check.
  const Lines loaded = {"load 3 " + str(engine->getCarEngineSoundHi(3)), "load 3 " + str(engine->getCarEngineSoundMed(3)),
                        "load 3 " + str(engine->getCarEngineSoundLo(3)), "load 3 49", "load 3 47", "load 3 48"};
  EXPECT_EQ(sounds->take(), loaded);

  // A hot-car event lends its own car.
  bool found = false;
  // Look for any hot-car event in the loaded data instead of relying on fixed indices. found is
  // read back through the current event, so it also proves that the two setters selected it.
  for (int s = 0; s < engine->sectors.length && !found; ++s) {
    for (int e = 0; e < engine->sectors[s].events.length && !found; ++e) {
      if (engine->sectors[s].events[e].type != eventdata::TYPE_HOT_CAR) continue;
      engine->setCurrentRaceSectorIndex(s);
      engine->setCurrentRaceEventIndex(e);
      found = engine->getCurrentEventType() == eventdata::TYPE_HOT_CAR;
    }
  }
  ASSERT_TRUE(found);
  // The active car is still 3, so getting 7 after a new init shows that the event's car takes
  // precedence.
  engine->getCurrentEvent()->playerCar = 7;
  player->destroy();
  ASSERT_TRUE(player->init(TO::TYPE_PLAYER));
  EXPECT_EQ(player->getAppearance(), 7);
}

namespace {

// A type and the calls its destroy must log: first the lowered counter, if init raised one, then
// the asset release.
struct DestroyRow {
  int type;
  Lines calls;
};

}  // namespace

TEST_F(TrackObjectTest, DestroyLowersTheCountersAndReleasesTheAssets) {
  const std::vector<DestroyRow> rows = {
      {0, {"racer-", "assets 0"}}, {1, {"racer-", "assets 0"}}, {3, {"racer-", "assets 0"}},
      {4, {"racer-", "assets 0"}}, {5, {"civ-", "assets 0"}},   {6, {"civ-", "assets 0"}},
      {7, {"assets 0"}},           {9, {"lat-", "assets 0"}},   {11, {"cop-", "assets 0"}},
      {13, {"assets 0"}},          {19, {"assets 0"}},          {43, {"assets 0"}},
  };
  for (const DestroyRow& row : rows) {
    makeScene(true);
    TO* o = scene->object(0);
    // Kept for the end of the test: destroy clears the record but must not give up the slot's
    // tracker on the spline.
    const int tracker = o->tracker;
    ASSERT_TRUE(o->init(row.type));
    o->setLocation(30 * ONE, 0);
    o->latestCollisionObject = o;
    // Held keeps a reference of the test's own. The counts are thus 2 while the object holds the
    // asset too and 1 once it has let go, and they can still be read after destroy.
    Held<CarModel> model(new CarModel());
    Held<AnimPlayer3D> clip(new AnimPlayer3D(engine->animationManager3D));
    Held<m3g::Group> a(new m3g::Group());
    Held<m3g::Group> b(new m3g::Group());
    midp::array<m3g::Node*> nodes(2);
    nodes[0] = a.get();
    nodes[1] = b.get();
    o->setCarModel(model.get());
    o->setAnimPlayer3D(clip.get());
    o->setNodes(nodes);
    EXPECT_EQ(a->getRefCount(), 2);
    // Throw away what init and the setters logged, so that the logs read below hold the calls of
    // destroy alone.
    scene->take();
    sounds->take();
    // Read now, because destroy resets the field to -1.
    const int group = o->policeGroup;  // a cop's siren group, when it has one

    o->destroy();
    EXPECT_EQ(scene->take(), row.calls) << row.type;
    EXPECT_FALSE(o->isInitialised()) << row.type;
    EXPECT_EQ(o->flags, 0);
    EXPECT_EQ(o->getState(), 0);
    EXPECT_EQ(o->getLatestCollisionObject(), nullptr);
    EXPECT_EQ(o->getCarModel(), nullptr);
    EXPECT_EQ(o->getAnimPlayer3D(), nullptr);
    EXPECT_EQ(o->getNodes().length, 0);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(model->getRefCount(), 1);
    EXPECT_FALSE(model->isActive());
    EXPECT_EQ(clip->getRefCount(), 1);
    // The tracker stays the object's, where it was.
    EXPECT_EQ(o->tracker, tracker);
    EXPECT_EQ(o->getSplineDistance(), 30 * ONE);
    // The player frees its six sounds one by one, a cop with a siren group frees the whole group
    // (sound -1), and the others free nothing. The player's expected list is built after destroy,
    // so it relies on the appearance surviving it.
    const Lines freed = row.type == 0 ? Lines{"free 3 " + str(engine->getCarEngineSoundHi(o->getAppearance())),
                                              "free 3 " + str(engine->getCarEngineSoundMed(o->getAppearance())),
                                              "free 3 " + str(engine->getCarEngineSoundLo(o->getAppearance())),
                                              "free 3 49", "free 3 47", "free 3 48"}
                      : group != -1 ? Lines{"free " + str(group) + " -1"}
                                    : Lines{};
    EXPECT_EQ(sounds->take(), freed) << row.type;
  }
}

TEST_F(TrackObjectTest, ACopHandsItsSirenGroupBackAndItsSlotKeepsNoneOfIt) {
  TO* player = makePlayer();
  TO* cop = scene->object(1);
  ASSERT_TRUE(cop->init(TO::TYPE_COP));
  // Init may leave the cop without a siren group; the test then borrows one, so the rest has
  // something to hand back.
  if (cop->policeGroup == -1) cop->policeGroup = scene->getFreePoliceGroup();
  const int group = cop->policeGroup;
  ASSERT_GE(group, 6);
  ASSERT_LE(group, 9);
  cop->siren = 5;
  sounds->take();
  cop->destroy();
  EXPECT_EQ(sounds->take(), Lines{"free " + str(group) + " -1"});
  // The groups 6 to 9 map to the elements 0 to 3, so group 8 is element 2.
  EXPECT_FALSE(scene->policeGroupTaken[group - 6]);
  EXPECT_EQ(cop->policeGroup, -1);
  EXPECT_EQ(cop->siren, -1);
  // Taking the group again stands for another borrower. The slot's next user must not free it.
  EXPECT_EQ(scene->getFreePoliceGroup(), group);

  // Reuse the slot for a type without a siren. A group number left over from the cop would make
  // the destroy below free a group that now belongs to someone else.
  ASSERT_TRUE(cop->init(TO::TYPE_CIVILIAN));
  EXPECT_EQ(cop->policeGroup, -1);
  EXPECT_EQ(cop->siren, -1);
  EXPECT_EQ(cop->getTargetCar(), nullptr);
  sounds->take();
  cop->destroy();
  EXPECT_EQ(sounds->take(), Lines{});
  EXPECT_TRUE(scene->policeGroupTaken[group - 6]);  // still lent to whoever took it
  (void)player;
}

TEST_F(TrackObjectTest, CopDiedLeavesThePursuitAndCrashes) {
  makePlayer();
  TO* cop = scene->createObject(TO::TYPE_COP, -1, 20 * ONE, 0);
  ASSERT_NE(cop, nullptr);
  scene->startPursuit(cop);
  ASSERT_EQ(scene->getPursuers()[0], cop);
  scene->take();
  cop->copDied();
  // The pursuit has to end before the death is counted; the order of the two calls is part of the
  // check. Both carry 1, the cop's slot, as the player sits in slot 0.
  EXPECT_EQ(scene->take(), (Lines{"stop pursuit 1", "cop died 1"}));
  EXPECT_FALSE(cop->getFlags(TO::FLAG_IN_PURSUIT));
  EXPECT_TRUE(cop->isCrashing());
  EXPECT_EQ(scene->getPursuers()[0], nullptr);
  EXPECT_EQ(scene->copsTakenDown, 1);
  EXPECT_EQ(scene->copsToTakeDown, 0);
  // Not in pursuit: no pursuit call.
  cop->copDied();
  EXPECT_EQ(scene->take(), Lines{"cop died 1"});
}

TEST_F(TrackObjectTest, CanCollideTable) {
  TO* player = makePlayer();
  Held<CarModel> car(new CarModel());
  car->loadInGameCar(0);
  ASSERT_TRUE(car->isLoaded());
  Held<CarModel> unloaded(new CarModel());
  Held<m3g::Group> node(new m3g::Group());
  // The second element stays null on purpose: it is the first node that decides, and a null entry
  // must do no harm.
  midp::array<m3g::Node*> nodes(2);
  nodes[0] = node.get();

  // change is applied after init and may be null. Type -1 means the slot is left destroyed.
  struct Row {
    const char* name;
    int type;
    std::function<void(TO*)> change;
    bool collides;
  };
  // Rows come in near pairs that differ in one condition, so a failure points at that condition.
  // The last two show that a knock in progress takes an obstacle out of collisions but not a car.
  const std::vector<Row> rows = {
      {"a visible car", 5, [&](TO* o) { o->setCarModel(car.get()); }, true},
      {"free", -1, nullptr, false},
      {"effect", 43, nullptr, false},
      {"effect flag on a car", 5, [](TO* o) { o->setFlags(TO::FLAG_EFFECT); }, false},
      {"follower", 10, nullptr, false},
      {"type 44", 44, nullptr, false},
      {"obstacle 19", 19, nullptr, true},
      {"state 7", 5, [](TO* o) { o->stateTransition(7); }, false},
      {"invisible", 5, [](TO* o) { o->setVisible(false); }, false},
      {"hidden first node", 19, [&](TO* o) {
         o->setNodes(nodes);
         node->setRenderingEnable(false);
       },
       false},
      {"shown first node", 19, [&](TO* o) {
         o->setNodes(nodes);
         node->setRenderingEnable(true);
       },
       true},
      {"hidden model", 5, [&](TO* o) {
         o->setCarModel(car.get());
         car->setVisibilityAll(false);
       },
       false},
      {"model not loaded", 5, [&](TO* o) { o->setCarModel(unloaded.get()); }, false},
      {"obstacle mid-knock", 19, [](TO* o) { o->setFlags(TO::FLAG_CANNED_ANIM); }, false},
      {"car mid-knock", 5, [](TO* o) { o->setFlags(TO::FLAG_CANNED_ANIM); }, true},
  };
  for (const Row& row : rows) {
    // The model is shared by the rows, so the one that hides it would spoil later ones. The node
    // needs no reset, as the rows that use it set its visibility themselves.
    car->setVisibilityAll(true);
    TO* o = scene->object(5);
    o->destroy();
    if (row.type >= 0) {
      ASSERT_TRUE(o->init(row.type)) << row.name;
    }
    // Also done for the free slot, so that row is refused for being free and not for being
    // invisible. Obstacles need it as well, because their init doesn't set the visible flag.
    o->setVisible(true);
    if (row.change) row.change(o);
    EXPECT_EQ(o->canCollide(), row.collides) << row.name;
  }
  (void)player;
}

TEST_F(TrackObjectTest, CausesSlipstreamTable) {
  TO* player = makePlayer();
  player->speed = 8 * ONE;
  Held<CarModel> car(new CarModel());
  car->loadInGameCar(0);
  ASSERT_TRUE(car->isLoaded());
  Held<m3g::Group> node(new m3g::Group());
  midp::array<m3g::Node*> nodes(1);
  nodes[0] = node.get();

  struct Row {
    const char* name;
    int type;
    int speed;
    std::function<void(TO*)> change;
    bool gives;
  };
  // One unit above the limit. The comparison is strict: exactly 5.625 gives no slipstream, this
  // value does.
  const int fast = F(5.625) + 1;
  // A giver has to be a car, fast enough, not oncoming, and visible through either a model or a
  // node. Each refused row breaks one of these.
  const std::vector<Row> rows = {
      {"fast racer with a model", 3, fast, [&](TO* o) { o->setCarModel(car.get()); }, true},
      {"at 5.625", 3, F(5.625), [&](TO* o) { o->setCarModel(car.get()); }, false},
      {"oncoming", 3, fast, [&](TO* o) {
         o->setCarModel(car.get());
         o->setDirection(1);
       },
       false},
      {"hidden model", 3, fast, [&](TO* o) {
         o->setCarModel(car.get());
         car->setVisibilityAll(false);
       },
       false},
      {"no model, no node", 3, fast, nullptr, false},
      {"a shown node", 5, fast, [&](TO* o) { o->setNodes(nodes); }, true},
      {"not a car", 19, fast, [&](TO* o) { o->setNodes(nodes); }, false},
  };
  for (const Row& row : rows) {
    car->setVisibilityAll(true);
    node->setRenderingEnable(true);
    TO* o = scene->object(5);
    o->destroy();
    ASSERT_TRUE(o->init(row.type)) << row.name;
    // After init, which writes a speed of its own; type 5, for instance, would otherwise run at
    // 245760.
    o->speed = row.speed;
    if (row.change) row.change(o);
    EXPECT_EQ(o->causesSlipstream(), row.gives) << row.name;
  }
  // The player never gives one.
  player->setCarModel(car.get());
  // The speed of 8 * ONE and the shown model would do for another car, so this checks the
  // exclusion of the player itself.
  EXPECT_FALSE(player->causesSlipstream());
}

TEST_F(TrackObjectTest, JustCollidedIsRaisedOnTheFirstFrameOfAContactOnly) {
  TO* o = scene->object(2);
  ASSERT_TRUE(o->init(5));
  // updateAnimRig marks the frame boundary here: it turns the current contact into the previous
  // frame's, which setColliding compares against.
  o->updateAnimRig(DT);
  o->setColliding(true);
  EXPECT_TRUE(o->isColliding());
  EXPECT_TRUE(o->justCollided());
  o->updateAnimRig(DT);  // the next frame
  o->setColliding(true);
  EXPECT_TRUE(o->isColliding());
  EXPECT_FALSE(o->justCollided());
  o->setColliding(false);
  EXPECT_FALSE(o->isColliding());
  EXPECT_FALSE(o->justCollided());
  // A whole frame without contact has to pass before a new contact counts as a first one again.
  o->updateAnimRig(DT);
  o->setColliding(true);
  EXPECT_TRUE(o->justCollided());
}

TEST_F(TrackObjectTest, SetCarModelSwapsTheActiveFlagsAndTheReferences) {
  TO* o = scene->object(3);
  ASSERT_TRUE(o->init(5));
  Held<CarModel> first(new CarModel());
  Held<CarModel> second(new CarModel());
  o->setCarModel(first.get());
  EXPECT_TRUE(first->isActive());
  // One reference is the test's, the other the object's.
  EXPECT_EQ(first->getRefCount(), 2);
  o->setCarModel(second.get());
  EXPECT_FALSE(first->isActive());
  EXPECT_TRUE(second->isActive());
  EXPECT_EQ(first->getRefCount(), 1);
  EXPECT_EQ(second->getRefCount(), 2);
  // The delicate case: switching the old model off after the new one is on would leave it
  // inactive, and releasing before retaining could free a model that nobody else holds.
  o->setCarModel(second.get());  // the same model again stays active and held once
  EXPECT_TRUE(second->isActive());
  EXPECT_EQ(second->getRefCount(), 2);
  o->setCarModel(nullptr);
  EXPECT_FALSE(second->isActive());
  EXPECT_EQ(second->getRefCount(), 1);

  // A new model left with the object is freed with it (sanitizers).
  o->setCarModel(new CarModel());
  Held<AnimPlayer3D> clip(new AnimPlayer3D(engine->animationManager3D));
  o->setAnimPlayer3D(clip.get());
  // Setting the same clip twice must not add a second reference.
  o->setAnimPlayer3D(clip.get());
  EXPECT_EQ(clip->getRefCount(), 2);
}

TEST_F(TrackObjectTest, SetNodesHoldsEachNodeOnceAndLetsTheOldOnesGo) {
  TO* o = scene->object(3);
  ASSERT_TRUE(o->init(19));
  Held<m3g::Group> a(new m3g::Group());
  Held<m3g::Group> b(new m3g::Group());
  midp::array<m3g::Node*> first(3);
  first[0] = a.get();
  first[1] = b.get();  // element 2 stays null
  o->setNodes(first);
  // The null element is skipped, so three entries give two held nodes.
  EXPECT_EQ(o->heldNodes.size(), 2);
  EXPECT_EQ(a->getRefCount(), 2);
  midp::array<m3g::Node*> second(1);
  second[0] = b.get();
  // Node b is in both arrays and must come out with one reference from the object, neither lost
  // nor doubled.
  o->setNodes(second);
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(b->getRefCount(), 2);
  // Because the array is shared, a later change the caller makes to its elements shows through
  // getNodes too.
  EXPECT_EQ(o->getNodes().data, second.data);  // shared, not copied
  // init empties them.
  ASSERT_TRUE(o->init(19));
  EXPECT_EQ(b->getRefCount(), 1);
  EXPECT_EQ(o->getNodes().length, 0);
}

TEST_F(TrackObjectTest, StartAnimRigClearsTheDrivingAndAnimationFlags) {
  TO* o = scene->object(3);
  ASSERT_TRUE(o->init(3));
  // Start with every bit but the sign bit set, so the result shows exactly which ones are cleared.
  o->setFlags(0x7FFFFFFF);
  o->startAnimRig(21, 128);
  // The mask holds six bits; what must remain is 0x7BFAD9FF.
  EXPECT_EQ(o->flags, 0x7FFFFFFF & ~0x4052600);
}

TEST_F(TrackObjectTest, StateTransitionEntryAndExitActions) {
  TO* target = makePlayer();
  // An odd value that can be recognised later, when the cop copies its target's lateral position
  // on the way from state 4 to 8.
  target->lateralPos = ONE / 3;
  TO* o = scene->createObject(11, -1, 10 * ONE, ONE / 2);
  ASSERT_NE(o, nullptr);
  o->stateTime = 500;
  // Throwaway values: entering state 4 must leave them alone, and leaving it must put back the
  // cop's own 10 * ONE and ONE.
  o->brakeStart = 2;
  o->brakeRamp = 3;
  o->stateTransition(4);
  EXPECT_EQ(o->stateTime, 0);
  EXPECT_EQ(o->actionTimer, 3000);
  EXPECT_EQ(o->laneHoldTimer, 4000);
  EXPECT_EQ(o->brakeStart, 2);
  o->stateTransition(8);  // leaving 4
  EXPECT_EQ(o->brakeStart, 10 * ONE);
  EXPECT_EQ(o->brakeRamp, ONE);
  EXPECT_EQ(o->targetLateralPos, ONE / 3);
  // Non-zero so that clearing both timers on leaving state 8 can be seen.
  o->targetCloseTime = 900;
  o->attackTime = 40;
  o->stateTransition(9);  // leaving 8
  EXPECT_EQ(o->targetCloseTime, 0);
  EXPECT_EQ(o->attackTime, 0);
  o->speed = 4 * ONE;
  o->lateralPos = -ONE / 5;
  // State 7 stops the car and makes its present position the target, so it doesn't go on steering
  // towards an old one.
  o->stateTransition(7);
  EXPECT_EQ(o->speed, 0);
  EXPECT_EQ(o->targetLateralPos, -ONE / 5);
  // The same entry values as those a cop gets from init, which also ends in state 2.
  o->stateTransition(2);
  EXPECT_EQ(o->targetSpeed, 245760);
  EXPECT_EQ(o->targetLateralPos, 0xB333);
  o->startDying();
  EXPECT_EQ(o->getState(), 6);
}

TEST_F(TrackObjectTest, DistancesAndQueries) {
  TO* a = scene->object(0);
  TO* b = scene->object(1);
  ASSERT_TRUE(a->init(5));
  ASSERT_TRUE(b->init(6));
  a->setLocation(100 * ONE, 0);
  b->setLocation(112 * ONE, 0);
  // The distance is signed: positive when the other object lies further along the spline.
  EXPECT_EQ(a->getSplineDistanceTo(b), 12 * ONE);
  EXPECT_EQ(b->getSplineDistanceTo(a), -12 * ONE);
  EXPECT_TRUE(TO::isOppositeDirection(a, b));
  EXPECT_FALSE(TO::isOppositeDirection(a, a));
  a->worldPos[0] = 3 * ONE;
  // A large height on one side alone. The distance still has to come out as the 3-4-5 triangle of
  // x and z, so the height is ignored.
  a->worldPos[1] = 50 * ONE;
  a->worldPos[2] = 0;
  b->worldPos[0] = 0;
  b->worldPos[2] = 4 * ONE;
  EXPECT_EQ(a->worldDistTo(b), MathExt::Fmag2(3 * ONE, 4 * ONE));
  // Checks the plain value as well, with a small tolerance because the magnitude is computed in
  // fixed point.
  EXPECT_NEAR(a->worldDistTo(b), 5 * ONE, 16);
  // Types 7 and 8 carry the civilian flag yet don't count here, so this test isn't the same as
  // reading the flag.
  for (int t = -1; t <= 45; ++t) EXPECT_EQ(TO::isCivilian(t), t == 5 || t == 6 || t == 9) << t;
  // The ragdoll yaw is added only while the ragdoll flag is up. Type 5 gets that flag from init;
  // clearing it below leaves the collision yaw alone.
  a->setRagdollYawF(ONE / 8);
  a->collisionYaw = ONE;
  EXPECT_EQ(a->getCollisionYawF(), ONE + ONE / 8);
  a->unsetFlags(TO::FLAG_RAGDOLL);
  EXPECT_EQ(a->getCollisionYawF(), ONE);
  b->steeringYaw = 100;
  EXPECT_EQ(b->getSteeringYawF(), -100);
  // The smallest step above zero still counts as alive.
  a->health = 1;
  EXPECT_FALSE(a->hasZeroHealth());
  a->health = 0;
  EXPECT_TRUE(a->hasZeroHealth());
  // Difficulty is clamped to 0 to ONE, as the event skill is.
  a->setDifficulty(2 * ONE);
  EXPECT_EQ(a->difficulty, ONE);
  a->setDifficulty(-1);
  EXPECT_EQ(a->difficulty, 0);
}

TEST_F(TrackObjectTest, TheMarkerGoesWithItsObject) {
  Held<m3g::Mesh> mesh(new m3g::Mesh(new m3g::VertexBuffer(), new m3g::IndexBuffer(), new m3g::Appearance()));
  {
    // The inner scope ends the object's life, and its destructor has to drop the marker's
    // reference to the mesh.
    TO o(nullptr);  // outside any pool
    ASSERT_NE(o.getMiniMapNode(), nullptr);
    o.getMiniMapNode()->setMesh(mesh.get());
    EXPECT_EQ(mesh->getRefCount(), 2);
  }
  EXPECT_EQ(mesh->getRefCount(), 1);
}

TEST(MiniMapNode, SettersActOnlyWithAMesh) {
  // Without a mesh each setter must do nothing, and above all not dereference the null pointer.
  MiniMapNode empty;
  empty.setTranslationx(ONE, ONE);
  empty.setOrientationx(ONE);
  empty.setRenderingEnable(false);
  empty.setColor(0);
  EXPECT_EQ(empty.getMesh(), nullptr);

  // Kept as a plain pointer to read the colour at the end; it is valid for as long as the mesh
  // holds the buffer.
  auto* vb = new m3g::VertexBuffer();
  Held<m3g::Mesh> mesh(new m3g::Mesh(vb, new m3g::IndexBuffer(), new m3g::Appearance()));
  MiniMapNode marker;
  marker.setMesh(mesh.get());
  marker.setTranslationx(3 * ONE, -2 * ONE);
  int t[3];
  mesh->getTranslationx(t);
  // The marker scales its position by 64: 3 becomes 192 and -2 becomes -128. z is always written
  // as 0.
  EXPECT_EQ(t[0], 3 * ONE * 64);
  EXPECT_EQ(t[1], -2 * ONE * 64);
  EXPECT_EQ(t[2], 0);
  marker.setOrientationx(90 * ONE);
  Held<m3g::Mesh> turned(new m3g::Mesh());
  // The angle is negated and turned about the z axis. A second mesh turned that way gives the
  // expected values, so the test doesn't depend on how an orientation is stored.
  turned->setOrientationx(-90 * ONE, 0, 0, ONE);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh->getOrientationx()[i], turned->getOrientationx()[i]) << i;
  marker.setRenderingEnable(false);
  EXPECT_FALSE(mesh->isRenderingEnabled());
  marker.setColor(0xFF00FFB6);
  // The colour goes to the vertex buffer's default colour. The constant is above the int range,
  // hence the cast.
  EXPECT_EQ(vb->getDefaultColor(), static_cast<int>(0xFF00FFB6));
}

TEST_F(TrackObjectTest, ThePoolRunsZeroToThirtyNineOnItsTrackers) {
  // Slot number, ID and tracker must agree, so an object can be found from its tracker and the
  // other way round.
  for (int i = 0; i < TO::POOL_SIZE; ++i) {
    EXPECT_EQ(scene->object(i)->getID(), i);
    EXPECT_EQ(scene->object(i)->tracker, i);
    EXPECT_EQ(scene->object(i)->getSpline(), scene->getTrackSpline());
  }
  EXPECT_EQ(scene->getTrackSpline()->getTrackingCount(), 40);
}

TEST_F(TrackObjectTest, CreateObjectTakesTheFirstFreeSlotWithinTheLimits) {
  // The player takes slot 0, so the first free one is 1.
  makePlayer();
  std::vector<std::string> log;
  // The hook runs once the type is set, as the logged type shows.
  scene->loadAssets = [&](TO* o) { log.push_back("assets for " + str(o->getID()) + " type " + str(o->getObjectType())); };
  TO* a = scene->createObject(19, -1, 5 * ONE, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getID(), 1);
  EXPECT_EQ(log, Lines{"assets for 1 type 19"});
  // A refused type must leave its slot free: the car created next gets slot 2.
  EXPECT_EQ(scene->createObject(42, -1, 0, 0), nullptr);
  EXPECT_FALSE(scene->object(2)->isInitialised());
  TO* car = scene->createObject(3, 9, 0, 0);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->getAppearance(), 9);
  EXPECT_EQ(car->getID(), 2);

  // The civilian limit stops types 5 and 6, not 9; a third crossing
  // civilian is refused.
  scene->civilianLimit = 2;
  // Types 5 and 6 share one counter, so one of each already reaches the limit of 2.
  EXPECT_NE(scene->createObject(5, -1, 0, 0), nullptr);
  EXPECT_NE(scene->createObject(6, -1, 0, 0), nullptr);
  EXPECT_EQ(scene->createObject(5, -1, 0, 0), nullptr);
  EXPECT_EQ(scene->createObject(6, -1, 0, 0), nullptr);
  EXPECT_NE(scene->createObject(9, -1, 0, 0), nullptr);
  EXPECT_NE(scene->createObject(9, -1, 0, 0), nullptr);
  EXPECT_EQ(scene->createObject(9, -1, 0, 0), nullptr);
  // Refused creations must not have raised either counter.
  EXPECT_EQ(scene->civCount, 2);
  EXPECT_EQ(scene->latCivCount, 2);

  // A freed slot is taken again first.
  car->destroy();
  TO* again = scene->createObject(2, -1, 0, 0);
  // Slot 2 is the lowest free one, although higher slots are free as well.
  EXPECT_EQ(again, car);

  // With every slot taken nothing more is made.
  while (scene->createObject(19, -1, 0, 0)) {
  }
  for (int i = 0; i < TO::POOL_SIZE; ++i) EXPECT_TRUE(scene->object(i)->isInitialised()) << i;
  // A full pool refuses every kind alike, whatever limits the type has of its own.
  for (int type : {0, 2, 11, 19, 43}) EXPECT_EQ(scene->createObject(type, -1, 0, 0), nullptr) << type;
}

TEST_F(TrackObjectTest, PursuerSlotsAndPoliceGroups) {
  // Groups are lent lowest first, and -1 says that none is left.
  EXPECT_EQ(scene->getFreePoliceGroup(), 6);
  EXPECT_EQ(scene->getFreePoliceGroup(), 7);
  EXPECT_EQ(scene->getFreePoliceGroup(), 8);
  EXPECT_EQ(scene->getFreePoliceGroup(), 9);
  EXPECT_EQ(scene->getFreePoliceGroup(), -1);
  // Just 8 comes back; 5 and 10 lie outside 6 to 9 and must be ignored without touching the array.
  scene->setFreePoliceGroup(8);
  scene->setFreePoliceGroup(5);
  scene->setFreePoliceGroup(10);
  EXPECT_EQ(scene->getFreePoliceGroup(), 8);
  EXPECT_EQ(scene->getFreePoliceGroup(), -1);
  // Return all groups, so the cops below don't start with none available.
  for (int g = 6; g <= 9; ++g) scene->setFreePoliceGroup(g);

  TO* player = makePlayer();
  std::vector<TO*> cops;
  // Five cops for four pursuer slots.
  for (int i = 0; i < 5; ++i) cops.push_back(scene->createObject(11, -1, (10 + i) * ONE, 0));
  for (TO* c : cops) scene->startPursuit(c);
  EXPECT_EQ(scene->pursuerCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->getPursuers()[i], cops[static_cast<size_t>(i)]);
  // The fifth is flagged but not entered.
  EXPECT_TRUE(cops[4]->getFlags(TO::FLAG_IN_PURSUIT));
  // Stopping leaves a hole at index 1 and doesn't move the others up; the next start fills that
  // hole.
  scene->stopPursuit(cops[1]);
  EXPECT_EQ(scene->getPursuers()[1], nullptr);
  EXPECT_EQ(scene->pursuerCount, 3);
  scene->startPursuit(cops[4]);
  EXPECT_EQ(scene->getPursuers()[1], cops[4]);

  // Another pursuer closing in on the target.
  EXPECT_FALSE(scene->isOtherAttackerAttacking(player, cops[0]));
  // State 8 is what counts as attacking. The first argument is the target, the second the one who
  // asks.
  cops[2]->stateTransition(8);
  EXPECT_TRUE(scene->isOtherAttackerAttacking(player, cops[0]));
  // The asking cop doesn't count itself, and the next line asks about a target that nobody is
  // chasing.
  EXPECT_FALSE(scene->isOtherAttackerAttacking(player, cops[2]));
  EXPECT_FALSE(scene->isOtherAttackerAttacking(cops[0], cops[3]));

  EXPECT_EQ(scene->copCount, 5);
  // Destroying a cop lowers the count and raises the changed mark.
  cops[0]->destroy();
  EXPECT_EQ(scene->copCount, 4);
  EXPECT_TRUE(scene->copCountChanged);
}
