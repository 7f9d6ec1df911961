// A car model assembled from the generated bundle: its slot table, scales,
// rig, chassis height, levels of detail, the reflection and menu variants,
// the police light bar, reloading, failing loads and what it borrows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "CarModelFixture.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"

namespace {

using cartest::firstAppearance;
using cartest::firstMesh;
using cartest::CarModelTest;
using cartest::Held;
using cartest::ONE;
using M = CarModel;

// Loads car models from a generated bundle and checks the node tree that results, slot by slot.
// Each fixture test calls launch() first, optionally with an edit of the bundle, then makes an
// empty model, runs one of the loaders on it and reads slots, status bits and appearances back.
// Models sit in Held, which keeps a reference for the length of the test, and several tests
// compare reference counts to prove what a model gives back. The failure tests run one body over a
// table of broken bundles and bad car indices. The last test makes models with no game running at
// all.
float scaleOf(m3g::Node* n, int axis = 0) { return n->getScale()[axis]; }

// The first mesh at or below n, and its appearance.
bool hasTrack(m3g::Object3D* o, int property) {
  // Looks only at the tracks on the object itself, not at those of its children, so a rig node has
  // to be found first and passed in. An object with no tracks gives false.
  for (int i = 0; i < o->getAnimationTrackCount(); ++i)
    if (o->getAnimationTrack(i)->getProperty() == property) return true;
  return false;
}

// Walks the whole slot table after an in-game load. Before the load the model must report index -1
// and no render group, so the later checks can't pass on leftovers.
TEST_F(CarModelTest, AnInGameCarFillsItsSlotsUnderTheirParentsAtTheirScales) {
  launch();
  Held<CarModel> model(new CarModel());
  EXPECT_EQ(model->getCarIndex(), -1);
  EXPECT_FALSE(model->isLoaded());
  EXPECT_EQ(model->getRenderGroup(), nullptr);
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  EXPECT_EQ(model->getCarIndex(), cartest::COUPE);
  EXPECT_EQ(model->getStatus(), M::STATUS_LOADED);
  EXPECT_EQ(model->wheelItem, 0);

  // The rig's own nodes serve as parents in the table below, so they are looked up before it is
  // built. The asserts stop the test here, because a null parent in a table row would be taken to
  // mean "use parentSlot".
  m3g::Node* rigBody = model->getSlot(M::SLOT_RIG_BODY);
  ASSERT_NE(rigBody, nullptr);
  m3g::Node* rigRoot = model->getSlot(M::SLOT_RIG);
  m3g::Node* rigShadow = m3g::m3g_cast<m3g::Node>(rigRoot->find(M::RIG_SHADOW_NODE));
  ASSERT_NE(rigShadow, nullptr);
  // The scales are 16.16 fixed-point numbers over 65536: about 0.128, 7.8125, 0.1 and 0.781. The
  // inner scale undoes the rig's, as 0.128 x 7.8125 is about 1. The shadow hangs straight from a
  // rig node with no inner group above it, so its scale is already inner times part: 7.8125 x 0.1
  // is about 0.781.
  const float car = 8388.0f / 65536, inner = 511999.0f / 65536, part = 6553.0f / 65536,
              shadow = 51195.0f / 65536;
  struct Case {
    // A row names its parent in one of two ways: by node for the rig's inner nodes, or by slot
    // number for the rest. The slot number is read only when parent is null, which is why rows
    // with a node can carry -1 there.
    int slot;
    m3g::Node* parent;  // null: the slot's node given below
    int parentSlot;
    int userId;  // -1: a group of the model's own
    float scale;
  };
  // Rows with user id -1 skip the id check. The four wheel rows share user id 50 and differ only
  // in their mounts, so a swap of two wheels shows up in the parent check alone.
  const Case cases[] = {
      {M::SLOT_CAR, nullptr, M::SLOT_ROOT, -1, car},
      {M::SLOT_RIG, nullptr, M::SLOT_CAR, 10, car},
      {M::SLOT_RIG_BODY, rigRoot, -1, 12, 1.0f},
      {M::SLOT_BODY_MOTION, rigBody, -1, -1, inner},
      {M::SLOT_CHASSIS, nullptr, M::SLOT_BODY_MOTION, -1, 1.0f},
      {M::SLOT_HIGH_BODY, nullptr, M::SLOT_CHASSIS, 22, part},
      {M::SLOT_PART_24, nullptr, M::SLOT_CHASSIS, 24, part},
      {M::SLOT_PART_23, nullptr, M::SLOT_CHASSIS, 23, part},
      {M::SLOT_PART_129, nullptr, M::SLOT_CHASSIS, 129, part},
      {M::SLOT_PART_21, nullptr, M::SLOT_CHASSIS, 21, part},
      {M::SLOT_PART_20, nullptr, M::SLOT_CHASSIS, 20, part},
      {M::SLOT_BODYKIT_HIGH, nullptr, M::SLOT_CHASSIS, 25, part},
      {M::SLOT_LOW_BODY, nullptr, M::SLOT_CHASSIS, 127, part},
      {M::SLOT_BODYKIT_LOW, nullptr, M::SLOT_CHASSIS, 126, part},
      {M::SLOT_WHEELS, rigRoot, -1, -1, inner},
      {M::SLOT_MOUNT_FRONT_A, nullptr, M::SLOT_WHEELS, -1, 1.0f},
      {M::SLOT_MOUNT_FRONT_B, nullptr, M::SLOT_WHEELS, -1, 1.0f},
      {M::SLOT_MOUNT_REAR_A, nullptr, M::SLOT_WHEELS, -1, 1.0f},
      {M::SLOT_MOUNT_REAR_B, nullptr, M::SLOT_WHEELS, -1, 1.0f},
      {M::SLOT_SHADOW, rigShadow, -1, 20, shadow},
      // The stock wheels (the car's own wheel 50) and the stock spoiler.
      {M::SLOT_WHEEL_FIRST, nullptr, M::SLOT_MOUNT_REAR_B, 50, part},
      {M::SLOT_WHEEL_FIRST + 1, nullptr, M::SLOT_MOUNT_REAR_A, 50, part},
      {M::SLOT_WHEEL_FIRST + 2, nullptr, M::SLOT_MOUNT_FRONT_A, 50, part},
      {M::SLOT_WHEEL_FIRST + 3, nullptr, M::SLOT_MOUNT_FRONT_B, 50, part},
      {M::SLOT_SPOILER, nullptr, M::SLOT_HIGH_BODY, 150, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    m3g::Node* n = model->getSlot(c.slot);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getParent(), c.parent ? c.parent : model->getSlot(c.parentSlot));
    if (c.userId >= 0) {
      EXPECT_EQ(n->m_userID, c.userId);
    }
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(scaleOf(n, axis), c.scale) << axis;
  }
  EXPECT_EQ(model->getRenderGroup(), model->getSlot(M::SLOT_ROOT));
  EXPECT_EQ(model->getRenderGroup()->getParent(), nullptr);
  for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(scaleOf(model->getSlot(M::SLOT_ROOT), s), 1.0f);
  // The mounts on one side are turned half a turn about y.
  for (int slot : {M::SLOT_MOUNT_FRONT_B, M::SLOT_MOUNT_REAR_B}) {
    // Orientation is a quaternion in the order x, y, z, w, in fixed point. Half a turn about y has
    // y = sin 90 = 1 and w = cos 90 = 0. The tolerance of 2 is in units of 1/65536 and takes up
    // rounding.
    const int* q = model->getSlot(slot)->getOrientationx();
    EXPECT_NEAR(q[1], ONE, 2) << slot;
    EXPECT_NEAR(q[3], 0, 2) << slot;
  }
  EXPECT_EQ(model->getSlot(M::SLOT_MOUNT_FRONT_A)->getOrientationx()[3], ONE);
  // No vinyl; the effect slots stay empty.
  for (int slot : {19, 20, 21, 22, 23, 24, 25, 31, 34, 35, 36, 37, 38, 39, 40, 41})
    EXPECT_EQ(model->getSlot(slot), nullptr) << slot;
  // The parts left the chassis; its locators stay there.
  for (int id : {22, 23, 24, 25, 126, 127, 129, 20, 21})
    EXPECT_EQ(model->chassis->find(id), nullptr) << id;
  // These ids must survive on the chassis although the parts around them were moved out to slots.
  // A loader that emptied the chassis completely would pass the loop above and fail here.
  for (int id : {36, 37, 27, 29, 30, 31, 32, 34}) EXPECT_NE(model->chassis->find(id), nullptr) << id;
  // A stopped rig player on the rig.
  ASSERT_NE(model->animRig, nullptr);
  // The player works on the rig's root, the same node that fills the rig slot, and stands still
  // until something starts it.
  EXPECT_EQ(model->animRig->node, rigRoot);
  EXPECT_FALSE(model->animRig->isAnimating());
  EXPECT_EQ(model->lightBarAnim, nullptr);
}

// The chassis height is written into the translation of the rig's body node. A translation track
// on that node would overwrite it whenever the rig is animated, so the model drops that one track
// and keeps the orientation track.
TEST_F(CarModelTest, TheRigBodyLosesItsTranslationTrackAndCarriesTheChassisHeight) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::SALOON);
  ASSERT_TRUE(model->isLoaded());
  m3g::Node* rigBody = model->getSlot(M::SLOT_RIG_BODY);
  EXPECT_FALSE(hasTrack(rigBody, m3g::AnimationProperty::TRANSLATION));
  EXPECT_TRUE(hasTrack(rigBody, m3g::AnimationProperty::ORIENTATION));
  m3g::Node* rigShadow = m3g::m3g_cast<m3g::Node>(model->getSlot(M::SLOT_RIG)->find(M::RIG_SHADOW_NODE));
  EXPECT_TRUE(hasTrack(rigShadow, m3g::AnimationProperty::TRANSLATION));
  // The cached rig keeps its track for the next car.
  m3g::Node* fresh = resources().cachedLoadM3GNode(M::RIG_RESOURCE);
  ASSERT_NE(fresh, nullptr);
  // Removing the track must touch the model's own copy of the rig only. If it reached the cached
  // one, this freshly loaded node would lack the track too.
  EXPECT_TRUE(hasTrack(fresh->find(M::RIG_BODY_NODE), m3g::AnimationProperty::TRANSLATION));
  midp::DECREF(fresh);

  // Part 36 stands 3.0 up: 0.3 x 1.1.
  const int expected = MathExt::Fmul(MathExt::Fmul(3 * ONE, 6553), 72089);
  // In fixed point the sum runs 196608 x 6553 / 65536 = 19659, then 19659 x 72089 / 65536, about
  // 21625. That is 0.33 of ONE within the tolerance of 20 used below.
  EXPECT_EQ(model->getDefaultChassisYF(), expected);
  EXPECT_EQ(model->getChassisYF(), expected);
  EXPECT_NEAR(expected, 0.33 * ONE, 20);
  int t[3];
  rigBody->getTranslationx(t);
  // The node lies inside the rig's scale of about 0.128, so the height is multiplied by 7.8125
  // before it is stored. A height of 0.33 is stored as about 2.58, which the rig's scale brings
  // back to 0.33.
  EXPECT_NEAR(t[1], MathExt::Fmul(expected, 511999), 1);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[2], 0);

  // Raised, lowered for a moment, back.
  model->setChassisYF(ONE / 2);
  rigBody->getTranslationx(t);
  EXPECT_NEAR(t[1], MathExt::Fmul(ONE / 2, 511999), 1);
  EXPECT_NEAR(t[1], 3.9062 * ONE, 8);
  // The temporary height moves the node but is not remembered: getChassisYF() still gives the half
  // set before.
  model->setTempChassisYF(ONE / 4);
  EXPECT_EQ(model->getChassisYF(), ONE / 2);
  rigBody->getTranslationx(t);
  EXPECT_NEAR(t[1], MathExt::Fmul(ONE / 4, 511999), 1);
  // Reset returns to the last height given to setChassisYF(), here a half, and not to the default
  // of 0.33 taken from the chassis.
  model->resetChassisYF();
  rigBody->getTranslationx(t);
  EXPECT_NEAR(t[1], MathExt::Fmul(ONE / 2, 511999), 1);
  EXPECT_EQ(model->getDefaultChassisYF(), expected);
}

// Rendering switches of the detail slots at each level: low body, high
// body, 7, 10, 8, 11, shadow, wheels.
struct Detail {
  // One row holds the complete expected state for a level, named by slot number: p7 is PART_24, p8
  // is PART_23, p10 is PART_21 and p11 is PART_20.
  int level;
  bool low, high, p7, p10, p8, p11, shadow, wheels;
};
// High and low body exclude each other: the high one shows at level 0 only, the low one at 1 to 3,
// and neither at 4. The wheels go as early as level 1, while the shadow stays on through level 2.
const Detail kDetail[] = {
    {0, false, true, true, true, true, true, true, true},    {1, true, false, true, true, false, false, true, false},
    {2, true, false, false, false, false, false, true, false}, {3, true, false, false, false, false, false, false, false},
    {4, false, false, false, false, false, false, false, false},
};

// The order of this list is fixed: the expected vectors and the got[] indices in the tests follow
// it. A slot with no node reads as false, so a missing part looks the same as one switched off.
std::vector<bool> detailOf(CarModel* m) {
  std::vector<bool> out;
  for (int slot : {M::SLOT_LOW_BODY, M::SLOT_HIGH_BODY, M::SLOT_PART_24, M::SLOT_PART_21, M::SLOT_PART_23,
                   M::SLOT_PART_20, M::SLOT_SHADOW, M::SLOT_WHEELS})
    out.push_back(m->getSlot(slot) && m->getSlot(slot)->isRenderingEnabled());
  return out;
}

TEST_F(CarModelTest, LevelsOfDetailSwitchTheirSlotsAndOtherLevelsOnlyTheBodyKit) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::HATCHBACK);
  ASSERT_TRUE(model->isLoaded());
  // Loaded at level 0, body kit hidden.
  EXPECT_EQ(detailOf(model.get()), std::vector<bool>({false, true, true, true, true, true, true, true}));
  for (const Detail& d : kDetail) {
    SCOPED_TRACE(d.level);
    // Levels are set one after another on the same model, so each call has to switch slots on as
    // well as off. Going from 0 to 1, for example, hides the high body and brings up the low one.
    model->setLOD(d.level);
    EXPECT_EQ(detailOf(model.get()), std::vector<bool>({d.low, d.high, d.p7, d.p10, d.p8, d.p11, d.shadow, d.wheels}));
    // The body-kit slots are filled at load time even though the kit isn't shown. While the status
    // lacks the body-kit bit, they must stay hidden at every level in the table.
    for (int slot : {M::SLOT_BODYKIT_HIGH, M::SLOT_BODYKIT_LOW, M::SLOT_PART_129})
      EXPECT_FALSE(model->getSlot(slot)->isRenderingEnabled()) << slot;
  }
  // Level 7 after level 1: nothing but the body-kit slots.
  model->setLOD(1);
  const std::vector<bool> level1 = detailOf(model.get());
  // Two kit slots are switched on by hand first, since they are already off and the checks after
  // setLOD(7) would otherwise prove nothing. The plain slots must still match the snapshot taken
  // at level 1.
  model->getSlot(M::SLOT_BODYKIT_HIGH)->setRenderingEnable(true);
  model->getSlot(M::SLOT_PART_129)->setRenderingEnable(true);
  model->setLOD(7);
  EXPECT_EQ(detailOf(model.get()), level1);
  EXPECT_FALSE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  EXPECT_FALSE(model->getSlot(M::SLOT_PART_129)->isRenderingEnabled());

  // With the body kit shown its slots follow the plain ones, slot 8 off.
  model->status |= M::STATUS_BODYKIT;
  model->setLOD(0);
  // With the kit on, level 0 shows the high kit and part 129 takes the place of part 23. Level 1
  // swaps the high kit for the low one and hides part 129 again.
  EXPECT_TRUE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  EXPECT_FALSE(model->getSlot(M::SLOT_BODYKIT_LOW)->isRenderingEnabled());
  EXPECT_TRUE(model->getSlot(M::SLOT_PART_129)->isRenderingEnabled());
  EXPECT_FALSE(model->getSlot(M::SLOT_PART_23)->isRenderingEnabled());
  model->setLOD(1);
  EXPECT_FALSE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  EXPECT_TRUE(model->getSlot(M::SLOT_BODYKIT_LOW)->isRenderingEnabled());
  EXPECT_FALSE(model->getSlot(M::SLOT_PART_129)->isRenderingEnabled());
}

// With both parts 23 and 129 gone from the chassis, setLOD() must leave slots 7, 10 and 11 as they
// are, while the bodies, shadow and wheels still follow the level.
TEST_F(CarModelTest, ACarWithoutParts23And129LeavesSlots7_10And11Alone) {
  launch([](const demodata::Bundle& bundle) {
    cartest::writeChassis(bundle, cartest::COUPE, [](m3g::Group* root) {
      cartest::removeNode(root, 23);
      cartest::removeNode(root, 129);
    });
  });
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  EXPECT_EQ(model->getSlot(M::SLOT_PART_23), nullptr);
  EXPECT_EQ(model->getSlot(M::SLOT_PART_129), nullptr);
  // Switched off by hand: no level turns them back on.
  for (int slot : {M::SLOT_PART_24, M::SLOT_PART_21, M::SLOT_PART_20}) model->getSlot(slot)->setRenderingEnable(false);
  // Slot 10 is left on and slots 7 and 11 off, so both directions are tested. The table would turn
  // slot 7 on at level 0 and slot 10 off at level 2, and neither may happen here. Slot 8 has no
  // node, so got[4] is not checked.
  model->getSlot(M::SLOT_PART_21)->setRenderingEnable(true);
  for (const Detail& d : kDetail) {
    SCOPED_TRACE(d.level);
    model->setLOD(d.level);
    const std::vector<bool> got = detailOf(model.get());
    EXPECT_EQ(got[0], d.low);
    EXPECT_EQ(got[1], d.high);
    EXPECT_FALSE(got[2]);  // slot 7
    EXPECT_TRUE(got[3]);   // slot 10
    EXPECT_FALSE(got[5]);  // slot 11
    EXPECT_EQ(got[6], d.shadow);
    EXPECT_EQ(got[7], d.wheels);
  }
}

TEST_F(CarModelTest, AppearancesAndTexturesComeFromTheLibraryAndTheCarsTextures) {
  launch();
  Held<CarModel> model(new CarModel());
  const int car = 3;
  model->loadInGameCar(car);
  ASSERT_TRUE(model->isLoaded());
  struct Case {
    int slot, entry;
  };
  // The library keeps four consecutive entries for each car, starting at 29. For car 3 the offset
  // is 12, so the body uses entry 41, parts 23 and 129 use 42, part 20 uses 43 and the high body
  // kit uses 44.
  for (const Case& c : {Case{M::SLOT_HIGH_BODY, 29}, Case{M::SLOT_PART_24, 29}, Case{M::SLOT_PART_21, 29},
                        Case{M::SLOT_LOW_BODY, 29}, Case{M::SLOT_BODYKIT_LOW, 29}, Case{M::SLOT_PART_23, 30},
                        Case{M::SLOT_PART_129, 30}, Case{M::SLOT_PART_20, 31}, Case{M::SLOT_BODYKIT_HIGH, 32}})
    EXPECT_EQ(firstAppearance(model->getSlot(c.slot)), library(c.entry + 4 * car)) << c.slot;
  m3g::Image2D* body = resources().cachedLoadM3GImage2D(engine->getCarTextureResID(car));
  m3g::Image2D* kit = resources().cachedLoadM3GImage2D(engine->getCarTextureBodykitResID(car));
  ASSERT_NE(body, nullptr);
  // If both ids gave the same image, the texture checks below couldn't tell the body's texture
  // from the kit's.
  ASSERT_NE(kit, body);
  ASSERT_NE(library(29 + 4 * car)->getTexture(0), nullptr);
  EXPECT_EQ(library(29 + 4 * car)->getTexture(0)->getImage(), body);
  EXPECT_EQ(library(30 + 4 * car)->getTexture(0)->getImage(), body);
  EXPECT_EQ(library(32 + 4 * car)->getTexture(0)->getImage(), kit);
  // The shadow: library entry 1 with the master texture.
  m3g::Appearance* shadow = firstAppearance(model->getSlot(M::SLOT_SHADOW));
  EXPECT_EQ(shadow, library(M::APPEARANCE_SHADOW));
  EXPECT_EQ(shadow->getTexture(0)->getImage(), resources().cachedLoadM3GImage2D(M::MASTER_TEXTURE));
  // The parts given their own appearances are committed; the bodies wait
  // for commit().
  auto mesh = [&](int slot) { return firstMesh(model->getSlot(slot)); };
  for (int slot : {M::SLOT_PART_23, M::SLOT_PART_129, M::SLOT_PART_20, M::SLOT_LOW_BODY, M::SLOT_BODYKIT_LOW})
    EXPECT_FALSE(mesh(slot)->isEditable()) << slot;
  // These four still take changes after loading, so colour can be applied until commit() closes
  // them. A mesh that stops being editable after commit() is how the test sees that the call
  // reached it.
  for (int slot : {M::SLOT_HIGH_BODY, M::SLOT_PART_24, M::SLOT_PART_21, M::SLOT_BODYKIT_HIGH})
    EXPECT_TRUE(mesh(slot)->isEditable()) << slot;
  model->commit();
  for (int slot : {M::SLOT_HIGH_BODY, M::SLOT_PART_24, M::SLOT_PART_21, M::SLOT_BODYKIT_HIGH})
    EXPECT_FALSE(mesh(slot)->isEditable()) << slot;
  // Painted with the car's colour through white light.
  const int paint = engine->getCarDefaultColor(car);
  EXPECT_EQ(model->getCarColor(), paint);
  // The expected value comes from the model's own colourProduct(), so the rounding of that product
  // is the same on both sides. Part 23 is not painted and keeps plain white.
  EXPECT_EQ(mesh(M::SLOT_HIGH_BODY)->getVertexBuffer()->getDefaultColor(), CarModel::colourProduct(paint, M::WHITE));
  EXPECT_EQ(mesh(M::SLOT_PART_23)->getVertexBuffer()->getDefaultColor(), M::WHITE);
}

TEST_F(CarModelTest, AReflectionModelIsMirroredWithoutShadowInTheReflectionAppearances) {
  launch();
  Held<CarModel> model(new CarModel());
  const int car = 5;
  model->loadMenuCar(car, true, true);
  ASSERT_TRUE(model->isLoaded());
  // Passing true for both arguments adds the reflection and option bits to those that a menu car
  // has anyway. The status is compared as a whole, so a stray extra bit fails too.
  EXPECT_EQ(model->getStatus(), M::STATUS_LOADED | M::STATUS_MENU | M::STATUS_REFLECTION | M::STATUS_OPTION);
  m3g::Node* root = model->getRenderGroup();
  EXPECT_FLOAT_EQ(scaleOf(root, 0), 1.0f);
  // The mirror image is made by a y scale of -1 on the root, so everything below it is flipped at
  // once and no other node needs a change.
  EXPECT_FLOAT_EQ(scaleOf(root, 1), -1.0f);
  EXPECT_FLOAT_EQ(scaleOf(root, 2), 1.0f);
  EXPECT_EQ(model->getSlot(M::SLOT_SHADOW), nullptr);
  // Reflection appearances are entries 21 to 24 whatever the car, in the same body, part, part,
  // kit order as the normal set. With the per-car offset, car 5 would use 49 instead of 21.
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_HIGH_BODY)), library(21));
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_PART_23)), library(22));
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_PART_129)), library(22));
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_PART_20)), library(23));
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_BODYKIT_HIGH)), library(24));
  // Every level leaves the missing shadow alone.
  for (int level = 0; level <= 4; ++level) model->setLOD(level);
  EXPECT_EQ(model->getSlot(M::SLOT_SHADOW), nullptr);
}

TEST_F(CarModelTest, MenuModelsAreAtFullSizeAndLockedOnesWearTheLockedTexture) {
  launch();
  // All three models are alive together and share one appearance library, so loading one must not
  // disturb what is checked on another.
  Held<CarModel> race(new CarModel()), menu(new CarModel()), locked(new CarModel());
  race->loadInGameCar(7);
  menu->loadMenuCar(7, false, false);
  ASSERT_TRUE(race->isLoaded());
  ASSERT_TRUE(menu->isLoaded());
  EXPECT_EQ(menu->getStatus(), M::STATUS_LOADED | M::STATUS_MENU);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(scaleOf(race->getSlot(M::SLOT_CAR), axis), 8388.0f / 65536) << axis;
    // The menu car drops only the outer 0.128 scale. The rig below it keeps its own, which is why
    // the chassis height is the same for both models.
    EXPECT_FLOAT_EQ(scaleOf(menu->getSlot(M::SLOT_CAR), axis), 1.0f) << axis;
  }
  // Everything inside is the same.
  EXPECT_FLOAT_EQ(scaleOf(menu->getSlot(M::SLOT_RIG)), scaleOf(race->getSlot(M::SLOT_RIG)));
  EXPECT_EQ(menu->getChassisYF(), race->getChassisYF());

  locked->loadMenuLockedCar(8, false, false);
  ASSERT_TRUE(locked->isLoaded());
  EXPECT_EQ(locked->getStatus(), M::STATUS_LOADED | M::STATUS_MENU | M::STATUS_LOCKED);
  EXPECT_FLOAT_EQ(scaleOf(locked->getSlot(M::SLOT_CAR)), 1.0f);
  m3g::Image2D* lockedImage = resources().cachedLoadM3GImage2D(M::LOCKED_TEXTURE);
  ASSERT_NE(lockedImage, nullptr);
  EXPECT_EQ(firstAppearance(locked->getSlot(M::SLOT_HIGH_BODY))->getTexture(0)->getImage(), lockedImage);
  EXPECT_EQ(firstAppearance(locked->getSlot(M::SLOT_BODYKIT_HIGH))->getTexture(0)->getImage(), lockedImage);
  // Its parts keep the chassis appearance.
  EXPECT_EQ(firstAppearance(locked->getSlot(M::SLOT_PART_23)), library(29 + 4 * 8));
  // A locked car uses the first of its four entries, 29 + 32 = 61, for these parts too. An
  // unlocked car 8 would use 62 for part 23 and 63 for part 20.
  EXPECT_EQ(firstAppearance(locked->getSlot(M::SLOT_PART_20)), library(29 + 4 * 8));
  // Painted white whatever its colour.
  EXPECT_EQ(firstMesh(locked->getSlot(M::SLOT_HIGH_BODY))->getVertexBuffer()->getDefaultColor(),
            CarModel::colourProduct(M::WHITE, M::WHITE));
}

TEST_F(CarModelTest, OnlyThePoliceCarCarriesALoopingLightBar) {
  launch();
  Held<CarModel> police(new CarModel()), other(new CarModel());
  police->loadInGameCar(cartest::POLICE);
  // Car 22 serves as the plain car for comparison: it must have no player, and its chassis group
  // gives the child count that the police car exceeds by one.
  other->loadInGameCar(22);
  ASSERT_TRUE(police->isLoaded());
  ASSERT_TRUE(other->isLoaded());
  EXPECT_EQ(other->lightBarAnim, nullptr);
  AnimPlayer3D* bar = police->lightBarAnim;
  ASSERT_NE(bar, nullptr);
  // The player is already running clip 0 when the load returns; the test never starts it.
  EXPECT_EQ(bar->clip, 0);
  EXPECT_TRUE(bar->isAnimating());
  EXPECT_TRUE(bar->flags & AnimPlayer3D::FLAG_LOOPING);
  ASSERT_NE(bar->node, nullptr);
  EXPECT_EQ(bar->node->getParent(), police->getSlot(M::SLOT_CHASSIS));
  EXPECT_EQ(bar->node->m_userID, 9);
  EXPECT_FLOAT_EQ(scaleOf(bar->node), 6553.0f / 65536);
  // The only extra node under the chassis group.
  auto* chassis = m3g::m3g_cast<m3g::Group>(police->getSlot(M::SLOT_CHASSIS));
  auto* plain = m3g::m3g_cast<m3g::Group>(other->getSlot(M::SLOT_CHASSIS));
  EXPECT_EQ(chassis->getChildCount(), plain->getChildCount() + 1);
  // Object appearance 15 (opaque) with the master texture, committed.
  m3g::Appearance* a = firstAppearance(bar->node);
  EXPECT_EQ(a, library(AppEngine::OBJECT_APPEARANCE_OPAQUE));
  // Red and blue take turns over the loop and come round again.
  auto* group = m3g::m3g_cast<m3g::Group>(bar->node);
  // The children are picked by position, red at 1 and blue at 2, so the count is asserted before
  // they are read.
  ASSERT_EQ(group->getChildCount(), 3);
  m3g::Node* red = group->getChild(1);
  m3g::Node* blue = group->getChild(2);
  EXPECT_TRUE(red->isRenderingEnabled());
  EXPECT_FALSE(blue->isRenderingEnabled());
  // After a step of 240 blue has taken over; a further 200 brings red back. The player must still
  // be animating then, where one that played its clip once would have stopped.
  bar->updateAnim(240);
  EXPECT_FALSE(red->isRenderingEnabled());
  EXPECT_TRUE(blue->isRenderingEnabled());
  bar->updateAnim(200);
  EXPECT_TRUE(bar->isAnimating());
  EXPECT_TRUE(red->isRenderingEnabled());
  EXPECT_FALSE(blue->isRenderingEnabled());
}

TEST_F(CarModelTest, PlacementTransformsMoveTheirSlots) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  m3g::Node* car = model->getSlot(M::SLOT_CAR);
  model->setCarTranslationx(ONE, 2 * ONE, -3 * ONE);
  EXPECT_FLOAT_EQ(car->getTranslation()[2], -3.0f);
  model->setCarYawx(90 * ONE);
  const int* q = car->getOrientationx();
  // A quarter turn about y gives y = sin 45 and w = cos 45, both 0.7071, or 46341 in fixed point.
  // The angle is passed in fixed-point degrees.
  EXPECT_NEAR(q[1], 46341, 3);
  EXPECT_NEAR(q[3], 46341, 3);
  // The drift yaw turns about a point 1.5 ahead: that point stays put, the
  // car's origin swings out to the side.
  model->setCarDriftYawx(90 * ONE);
  // The drift yaw is held in the node's general matrix, apart from its translation and
  // orientation. The move to -3 and the yaw set above therefore have no part in the numbers below.
  ASSERT_NE(car->getTransform(), nullptr);
  float pivot[4] = {0, 0, 1.5f, 1}, origin[4] = {0, 0, 0, 1};
  car->getTransform()->transform(pivot, 4);
  // Seen from the pivot the origin is at z = -1.5. A quarter turn about y takes that to x = -1.5,
  // z = 0, and adding the pivot back gives (-1.5, 0, 1.5).
  car->getTransform()->transform(origin, 4);
  EXPECT_NEAR(pivot[0], 0.0f, 1e-3f);
  EXPECT_NEAR(pivot[2], 1.5f, 1e-3f);
  EXPECT_NEAR(origin[0], -1.5f, 1e-3f);
  EXPECT_NEAR(origin[2], 1.5f, 1e-3f);

  m3g::Transform t;
  t.postTranslate(0, 1, 0);
  model->setCarTransform(&t);
  model->setCarChassisTransform(&t);
  EXPECT_NE(model->getSlot(M::SLOT_BODY_MOTION)->getTransform(), nullptr);
  EXPECT_NE(model->getSlot(M::SLOT_CHASSIS)->getTransform(), nullptr);

  // Effects hang under the car group or the chassis group, not copied, and
  // never in two groups at once.
  auto* fx = new m3g::Group();
  model->addEffectOrigin(fx);
  EXPECT_EQ(fx->getParent(), car);
  // A node can have only one parent in M3G, so the second call has to take the effect out of the
  // car group before adding it to the chassis. The child count of 1 below confirms it left.
  model->addEffectChassis(fx);
  EXPECT_EQ(fx->getParent(), model->getSlot(M::SLOT_CHASSIS));
  const int carChildren = m3g::m3g_cast<m3g::Group>(car)->getChildCount();
  EXPECT_EQ(carChildren, 1);  // the rig alone

  // Visibility of everything and of the car group.
  model->setVisibilityAll(false);
  EXPECT_FALSE(model->getVisibilityAll());
  model->setVisibilityAll(true);
  model->setVisibilityCar(false);
  EXPECT_FALSE(car->isRenderingEnabled());
  // Hiding the car group leaves the root's own switch alone, so the two visibilities can be set
  // independently.
  EXPECT_TRUE(model->getVisibilityAll());

  model->setActive(true);
  EXPECT_TRUE(model->isActive());
  model->setActive(false);
  EXPECT_FALSE(model->isActive());
  // Active is a separate mark from loaded: switching it off must not unload the car.
  EXPECT_TRUE(model->isLoaded());
}

TEST_F(CarModelTest, ReleasingEmptiesTheModelAndAnotherCarLoadsIntoIt) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::POLICE);
  ASSERT_TRUE(model->isLoaded());
  // The extra reference keeps the old root alive past releaseCar(). Without it the count could not
  // be read afterwards. A count of 1 then means that the model has let go of it completely.
  Held<m3g::Group> oldRoot(model->getRenderGroup());
  model->setActive(true);
  model->releaseCar();
  EXPECT_FALSE(model->isLoaded());
  EXPECT_FALSE(model->isActive());
  EXPECT_EQ(model->getCarIndex(), -1);
  EXPECT_EQ(model->getRenderGroup(), nullptr);
  EXPECT_EQ(model->chassis, nullptr);
  EXPECT_EQ(model->animRig, nullptr);
  EXPECT_EQ(model->lightBarAnim, nullptr);
  // The old root is the test's alone now.
  EXPECT_EQ(oldRoot->getRefCount(), 1);
  oldRoot.reset();
  // Everything is a no-op while unloaded.
  model->setLOD(0);
  model->setVisibilityAll(true);
  EXPECT_FALSE(model->getVisibilityAll());
  model->setCarYawx(ONE);
  model->setChassisYF(ONE);
  model->setWheelRotation(ONE);
  model->setWheelSteeringAngle(ONE);
  model->setCarColor(0);
  model->commit();
  // A second release on an empty model must be harmless, as the loaders release before they load.
  model->releaseCar();

  model->loadMenuCar(cartest::VAN, false, false);
  ASSERT_TRUE(model->isLoaded());
  EXPECT_EQ(model->getCarIndex(), cartest::VAN);
  EXPECT_EQ(model->lightBarAnim, nullptr);
  // A loader releases the car before it.
  Held<m3g::Group> vanRoot(model->getRenderGroup());
  model->loadInGameCar(cartest::HATCHBACK);
  EXPECT_EQ(vanRoot->getRefCount(), 1);
  EXPECT_EQ(model->getCarIndex(), cartest::HATCHBACK);
  // The status is exactly the loaded bit, so the menu bit from the van must not carry over into
  // the in-game car.
  EXPECT_EQ(model->getStatus(), M::STATUS_LOADED);
}

TEST_F(CarModelTest, BorrowedTexturesAndTheShadowAreGivenBack) {
  launch();
  m3g::Image2D* master = resources().cachedLoadM3GImage2D(M::MASTER_TEXTURE);
  ASSERT_NE(master, nullptr);
  midp::array<m3g::Object3D*> fx = resources().cachedLoadM3GObject3D(44, ResourceManager::KIND_ALL);
  ASSERT_GT(fx.length, 20);
  // The counts are taken after the test's own loads, so whatever the cache and the test hold is in
  // both the first and the later readings and cancels out.
  const int masterRefs = master->getRefCount();
  const int shadowRefs = fx[20]->getRefCount();
  const int barRefs = fx[9]->getRefCount();
  {
    Held<CarModel> model(new CarModel());
    model->loadInGameCar(cartest::POLICE);
    ASSERT_TRUE(model->isLoaded());
    // The source shadow's duplicate is gone: only the slot's copy is left,
    // and the cached roots hold what they held.
    EXPECT_EQ(fx[20]->getRefCount(), shadowRefs);
    EXPECT_EQ(fx[9]->getRefCount(), barRefs);
    // The release comes first and the model itself goes at the end of the scope, so the counts
    // after the block cover both.
    model->releaseCar();
  }
  // The master texture is held by the cache (and by textures made of it
  // while the library's appearances keep them).
  AppEngine::flushAppearanceLibrary();
  EXPECT_EQ(master->getRefCount(), masterRefs);
  EXPECT_EQ(fx[20]->getRefCount(), shadowRefs);
}

// ---- Loads that fail ----

struct Failure {
  const char* name;
  int car;
  // Changes the bundle for this case. It is empty for the bad car indices, which need no damage to
  // the files.
  std::function<void(const demodata::Bundle&)> edit;
  std::string line;  // what the printed line names
  bool rig;          // the rig is gone: no car loads
};

class CarModelFailures : public CarModelTest, public ::testing::WithParamInterface<int> {};

// The table is built anew on every call: for the number of cases, for each name and in the test
// itself. Only the index links them, so the order and size must not vary between calls.
std::vector<Failure> failures() {
  using demodata::Bundle;
  // Each id is captured by value, because the returned edit runs long after this helper's call has
  // ended.
  auto without = [](int id) {
    return [id](const Bundle& b) { cartest::writeChassis(b, cartest::SALOON, [id](m3g::Group* r) { cartest::removeNode(r, id); }); };
  };
  auto rigWithout = [](int id) {
    return [id](const Bundle& b) {
      m3g::Group* rig = demodata::buildCarRig();
      // A reference is taken before the rig is altered and written, and the DECREF at the end
      // gives it up, so the rig stays alive in between.
      rig->_incRef();
      cartest::removeNode(rig, id);
      EXPECT_TRUE(cartest::writeRoot(b, CarModel::RIG_RESOURCE, rig));
      midp::DECREF(rig);
    };
  };
  return {
      {"no part 22", cartest::SALOON, without(22), "user id 22", false},
      {"no part 36", cartest::SALOON, without(36), "user id 36", false},
      {"no node 37", cartest::SALOON, without(37), "user id 37", false},
      {"no part 127", cartest::SALOON, without(127), "user id 127", false},
      {"no chassis file", cartest::SALOON,
       [](const Bundle& b) {
         std::remove(b.path(demodata::resourceName(demodata::demoCars()[cartest::SALOON].chassis)).c_str());
       },
       "car_sport03.m3g", false},
      {"a damaged chassis file", cartest::SALOON,
       [](const Bundle& b) {
         // The file is present but its content can't be read as M3G, which tests another path than
         // the missing file above: opening works and parsing has to fail.
         const std::vector<uint8_t> junk(40, 0x5A);
         b.writeResource(demodata::demoCars()[cartest::SALOON].chassis, junk);
       },
       "car_sport03.m3g", false},
      {"no rig file", cartest::SALOON, [](const Bundle& b) { std::remove(b.path("animrig_car.m3g").c_str()); },
       "animrig_car.m3g", true},
      {"no rig node 12", cartest::SALOON, rigWithout(12), "user id 12", true},
      {"no rig node 13", cartest::SALOON, rigWithout(13), "user id 13", true},
      {"car index past the table", 28, nullptr, "index 28", false},
      {"negative car index", -1, nullptr, "index -1", false},
  };
}

TEST_P(CarModelFailures, StopTheLoadCleanly) {
  const Failure f = failures()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(f.name);
  launch(f.edit);
  Held<CarModel> model(new CarModel());
  // Another car first: the failing load releases it.
  if (!f.rig) {
    // A loaded coupe makes the checks below meaningful: they show that the failed load cleared a
    // model that was full. With a broken rig the coupe couldn't load either, so this is skipped.
    model->loadInGameCar(cartest::COUPE);
    ASSERT_TRUE(model->isLoaded());
  }
  // Capturing begins after the coupe is loaded, so the text holds only what the failing load
  // prints.
  testing::internal::CaptureStdout();
  model->loadMenuCar(f.car, false, false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(model->isLoaded());
  EXPECT_EQ(model->getCarIndex(), -1);
  EXPECT_EQ(model->getStatus(), 0);
  EXPECT_EQ(model->getRenderGroup(), nullptr);
  EXPECT_EQ(model->chassis, nullptr);
  EXPECT_EQ(model->animRig, nullptr);
  // Two things must be in the output: the car that failed, by the index asked for, and the piece
  // that caused it. For car 28 these are "car 28 not loaded" and "index 28".
  EXPECT_NE(out.find("CarModel: car " + std::to_string(f.car) + " not loaded"), std::string::npos) << out;
  EXPECT_NE(out.find(f.line), std::string::npos) << out;
  // Operations on the unloaded model do nothing; the next load works.
  model->setLOD(2);
  model->setCarTranslationx(0, 0, 0);
  model->loadInGameCar(cartest::COUPE);
  // The coupe doesn't depend on the damaged saloon chassis, so it loads after those failures.
  // Every car needs the rig, so with that broken this load must fail as well.
  EXPECT_EQ(model->isLoaded(), !f.rig);
}

INSTANTIATE_TEST_SUITE_P(EachMissingPiece, CarModelFailures,
                         ::testing::Range(0, static_cast<int>(failures().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = failures()[static_cast<size_t>(info.param)].name;
                           // GoogleTest accepts only letters, digits and underscores here, so "no
                           // part 22" becomes "no_part_22". The names must still differ after
                           // that. The cast matters because isalnum is undefined for negative char
                           // values.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(CarModelClass, IsNamedAndMakesEmptyModels) {
  Held<CarModel> model(new CarModel());
  midp::Class* cls = model->getClass();
  // The class object is held for as long as it is used and given back at the end. The name string
  // and the new instance, in contrast, are deleted directly by the test.
  cls->_incRef();
  midp::String* name = cls->getName();
  EXPECT_STREQ(name->c_str(), "game.CarModel");
  delete name;
  auto* made = static_cast<CarModel*>(cls->newInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getCarIndex(), -1);
  // An empty model has wheel item -1, while the first test finds 0 after an in-game load. The
  // vinyl item starts at 0 instead.
  EXPECT_EQ(made->wheelItem, -1);
  EXPECT_EQ(made->vinylItem, 0);
  EXPECT_EQ(made->paintColor, M::WHITE);
  EXPECT_EQ(made->modulationColor, M::WHITE);
  EXPECT_FALSE(made->isLoaded());
  EXPECT_FALSE(made->isActive());
  delete made;
  midp::DECREF(cls);
  // Loading without a running game fails cleanly.
  testing::internal::CaptureStdout();
  // This test uses no fixture and never calls launch(), so the loader has no engine to ask and
  // must report the failure rather than crash.
  model->loadInGameCar(0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("not loaded"), std::string::npos);
  EXPECT_FALSE(model->isLoaded());
}

}  // namespace
