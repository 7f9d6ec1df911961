// Upgrades and paint on a generated car model: the colour product, wheels,
// spoilers, the body kit, vinyls and reflections.
#include <gtest/gtest.h>

#include <string>

#include "CarModelFixture.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace {

using cartest::firstAppearance;
using cartest::firstMesh;
using cartest::CarModelTest;
using cartest::Held;
using cartest::ONE;
using M = CarModel;

// Gives the image in texture unit 0, or null when the node has no appearance or that unit is
// empty. The tests compare the result by pointer, so a match means the very object the resource
// cache hands out.
m3g::Image2D* imageOf(m3g::Node* n) {
  m3g::Appearance* a = firstAppearance(n);
  return a && a->getTexture(0) ? a->getTexture(0)->getImage() : nullptr;
}

// Reads the default colour stored in the slot's first mesh. A slot without a mesh gives 0, which
// none of the colours expected below equals, so a missing part fails the comparison instead of
// crashing.
int colourOf(CarModel* m, int slot) {
  m3g::Mesh* mesh = firstMesh(m->getSlot(slot));
  return mesh ? mesh->getVertexBuffer()->getDefaultColor() : 0;
}

// Item indices of the demo tuner shop's visual groups.
constexpr int WHEELS_STOCK = 0;  // -1: the car's own
// The names carry the id the item leads to, while the value is only the index within its group:
// index 2 of the wheel group leads to wheel 51.
constexpr int WHEELS_51 = 2;
constexpr int SPOILER_WING = 1;  // 151
constexpr int SPOILER_TALL = 2;  // 152
constexpr int VINYL_NONE = 0;    // -1
// Index 2 leads to vinyl 5, which sits in texture 310 + 5 / 4 = 311 at row 128 * (5 % 4) = 128.
constexpr int VINYL_5 = 2;
constexpr int VINYL_10 = 3;
constexpr int VINYL_12 = 4;

// Each channel, alpha included, is paint x light >> 8. Half paint under half light gives 0x80 *
// 0x80 >> 8 = 0x40, and an alpha of 1 under full light drops to 0. The function is static, so this
// test needs no engine.
TEST(CarColour, TheProductOfPaintAndLightDropsEveryChannelBelowFull) {
  struct Case {
    int paint, light, product;
  };
  const Case cases[] = {
      {M::WHITE, M::WHITE, static_cast<int>(0xFEFEFEFEu)},
      {static_cast<int>(0xFF102030u), M::WHITE, static_cast<int>(0xFE0F1F2Fu)},
      {static_cast<int>(0x01FF8000u), M::WHITE, static_cast<int>(0x00FE7F00u)},
      {static_cast<int>(0xFF804020u), static_cast<int>(0xFF808080u), static_cast<int>(0xFE402010u)},
      {static_cast<int>(0xFFFFFFFFu), 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CarModel::colourProduct(c.paint, c.light), c.product) << std::hex << c.paint << " " << c.light;
  // c x 255 >> 8 is c - 1 for every c from 1 to 255.
  for (int c = 1; c < 256; ++c) EXPECT_EQ(CarModel::colourProduct(c << 16, 0xFF0000) >> 16, c - 1) << c;
}

// Painted parts get the product of paint and light, plain parts the light alone. Both setters run
// after the load, so they have to recolour parts that are already in place.
TEST_F(CarModelTest, PaintAndLightColourThePaintedAndThePlainParts) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  // Their product is 0xFE70100C: FF by FF gives FE, E0 by 80 gives 70, 20 by 80 gives 10 and 10 by
  // C0 gives 0C.
  const int red = static_cast<int>(0xFFE02010u), dusk = static_cast<int>(0xFF8080C0u);
  model->setCarColor(red);
  model->setModulationColor(dusk);
  for (int slot : {M::SLOT_HIGH_BODY, M::SLOT_BODYKIT_HIGH, M::SLOT_SPOILER, M::SLOT_LOW_BODY, M::SLOT_BODYKIT_LOW})
    EXPECT_EQ(colourOf(model.get(), slot), CarModel::colourProduct(red, dusk)) << slot;
  // These take the light exactly as set, without the loss of one step that a product with white
  // would bring.
  for (int slot : {14, 15, 16, 17, M::SLOT_PART_23, M::SLOT_PART_129, M::SLOT_PART_20, M::SLOT_PART_24, M::SLOT_PART_21})
    EXPECT_EQ(colourOf(model.get(), slot), dusk) << slot;
  // The getters return the values as they were set, not the product written to the meshes.
  EXPECT_EQ(model->getCarColor(), red);
  EXPECT_EQ(model->getModulationColor(), dusk);

  // A locked model paints white whatever its colour, its spoiler too.
  Held<CarModel> locked(new CarModel());
  locked->loadMenuLockedCar(cartest::COUPE, false, false);
  ASSERT_TRUE(locked->isLoaded());
  locked->setCarColor(red);
  // Fitted after the colour was set, so the spoiler has to pick up its paint while loading. White
  // paint under white light is 0xFEFEFEFE.
  locked->loadSpoiler(SPOILER_WING);
  for (int slot : {M::SLOT_HIGH_BODY, M::SLOT_SPOILER})
    EXPECT_EQ(colourOf(locked.get(), slot), static_cast<int>(0xFEFEFEFEu)) << slot;
  // The colour is still remembered on a locked model, although it is not shown.
  EXPECT_EQ(locked->getCarColor(), red);
}

TEST_F(CarModelTest, WheelsFollowTheItemTheCarAndTheModel) {
  launch();
  // The inputs are the car, the kind of model and the shop item. Expected are the wheel's user id,
  // the resource id of its texture and the index of its appearance in the library.
  struct Case {
    const char* name;
    int car;
    bool locked, reflection;
    int item;
    int wheel, texture, entry;
  };
  // Stock wheels depend on the car, 50 for the coupe and 53 for car 3, and wear texture 327 with
  // entry 26. Shop wheels wear 326 with entry 25, and so does wheel 54, which the police car keeps
  // whatever the item. A locked model changes only the texture, to 163; a reflection model changes
  // only the entry, to 18.
  const Case cases[] = {
      {"stock", cartest::COUPE, false, false, WHEELS_STOCK, 50, 327, 26},
      {"stock of car 3", 3, false, false, WHEELS_STOCK, 53, 327, 26},
      {"an item", cartest::COUPE, false, false, WHEELS_51, 51, 326, 25},
      {"police, any item", cartest::POLICE, false, false, WHEELS_51, 54, 326, 25},
      {"civilian, stock", cartest::VAN, false, false, WHEELS_STOCK, 54, 326, 25},
      {"locked", cartest::COUPE, true, false, WHEELS_51, 51, 163, 25},
      {"locked stock", cartest::COUPE, true, false, WHEELS_STOCK, 50, 163, 26},
      {"reflection", cartest::COUPE, false, true, WHEELS_51, 51, 326, 18},
      {"reflection stock", cartest::COUPE, false, true, WHEELS_STOCK, 50, 327, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held<CarModel> model(new CarModel());
    if (c.locked)
      model->loadMenuLockedCar(c.car, c.reflection, false);
    else
      model->loadMenuCar(c.car, c.reflection, false);
    ASSERT_TRUE(model->isLoaded());
    model->loadWheels(c.item);
    EXPECT_EQ(model->wheelItem, c.item);
    // The order matters: wheel slot w hangs under mounts[w], so the first two wheels are the rear
    // ones.
    const int mounts[4] = {M::SLOT_MOUNT_REAR_B, M::SLOT_MOUNT_REAR_A, M::SLOT_MOUNT_FRONT_A, M::SLOT_MOUNT_FRONT_B};
    for (int w = 0; w < 4; ++w) {
      m3g::Node* wheel = model->getSlot(M::SLOT_WHEEL_FIRST + w);
      ASSERT_NE(wheel, nullptr);
      EXPECT_EQ(wheel->m_userID, c.wheel);
      EXPECT_EQ(wheel->getParent(), model->getSlot(mounts[w]));
      EXPECT_FLOAT_EQ(wheel->getScale()[0], 6553.0f / 65536);
      // One wheel a mount: the old ones went.
      EXPECT_EQ(m3g::m3g_cast<m3g::Group>(model->getSlot(mounts[w]))->getChildCount(), 1);
    }
    // Compared by pointer: the wheel wears the shared library entry itself, not a copy as the
    // vinyl decal does.
    EXPECT_EQ(firstAppearance(model->getSlot(14)), library(c.entry));
    EXPECT_EQ(imageOf(model->getSlot(14)), resources().cachedLoadM3GImage2D(c.texture));
    EXPECT_FALSE(firstMesh(model->getSlot(14))->isEditable());
  }
}

TEST_F(CarModelTest, AWheelTheDataLacksKeepsTheWheelsFitted) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  model->loadWheels(WHEELS_51);
  m3g::Node* fitted = model->getSlot(14);
  engine->upgradeTypes[1].groups[5].items[3].thirdValue = 99;
  // Item 3 now leads to wheel 99, and 17 and -1 find no wheel either. The table was edited after
  // the car was loaded, so this relies on loadWheels looking the item up at each call.
  for (int item : {3, 17, -1}) {
    SCOPED_TRACE(item);
    // Captured anew for each item, so every failed load has to print its own message.
    testing::internal::CaptureStdout();
    model->loadWheels(item);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CarModel: car 0"), std::string::npos) << out;
    // The same node, not just one with the same id: the failed load must not take the old wheels
    // off or rebuild them. wheelItem stays on the last item that worked.
    EXPECT_EQ(model->getSlot(14), fitted);
    EXPECT_EQ(model->wheelItem, WHEELS_51);
  }
}

TEST_F(CarModelTest, SpoilersReplaceEachOtherUnderTheHighBody) {
  launch();
  Held<CarModel> model(new CarModel());
  // For car 4 the chassis appearance expected below is entry 29 + 4 * 4 = 45.
  const int car = 4;
  model->loadInGameCar(car);
  ASSERT_TRUE(model->isLoaded());
  // The stock one: the chassis appearance and the body texture.
  m3g::Node* stock = model->getSlot(M::SLOT_SPOILER);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->m_userID, 150);
  EXPECT_EQ(firstAppearance(stock), library(29 + 4 * car));
  model->loadSpoiler(SPOILER_TALL);
  m3g::Node* tall = model->getSlot(M::SLOT_SPOILER);
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->m_userID, 152);
  EXPECT_EQ(tall->getParent(), model->getSlot(M::SLOT_HIGH_BODY));
  EXPECT_EQ(stock->getParent(), nullptr);
  EXPECT_EQ(firstAppearance(tall), library(27));
  EXPECT_EQ(imageOf(tall), resources().cachedLoadM3GImage2D(297));
  // The body it came from keeps its own texture.
  EXPECT_EQ(imageOf(model->getSlot(M::SLOT_HIGH_BODY)), resources().cachedLoadM3GImage2D(engine->getCarTextureResID(car)));
  // The new spoiler takes the car's current paint on loading, here under white light.
  EXPECT_EQ(colourOf(model.get(), M::SLOT_SPOILER), CarModel::colourProduct(model->getCarColor(), M::WHITE));
  // The high body's level of detail takes it along.
  model->setLOD(1);
  // Only the high body is switched off. The spoiler is its child, so it disappears with it and
  // needs no switch of its own.
  EXPECT_FALSE(model->getSlot(M::SLOT_HIGH_BODY)->isRenderingEnabled());
  // An id the chassis lacks leaves none.
  engine->upgradeTypes[1].groups[2].items[1].thirdValue = 999;
  // Unlike wheels, where a failed load keeps the old set, a spoiler that can't be found leaves the
  // slot empty. The child count shows that the tall one was removed from the body as well as from
  // the slot.
  model->loadSpoiler(SPOILER_WING);
  EXPECT_EQ(model->getSlot(M::SLOT_SPOILER), nullptr);
  EXPECT_EQ(m3g::m3g_cast<m3g::Group>(model->getSlot(M::SLOT_HIGH_BODY))->getChildCount(), 1);

  // A reflection model's spoiler wears entry 20, a locked one the locked
  // texture.
  Held<CarModel> mirror(new CarModel()), locked(new CarModel());
  mirror->loadMenuCar(car, true, false);
  mirror->loadSpoiler(SPOILER_TALL);
  EXPECT_EQ(firstAppearance(mirror->getSlot(M::SLOT_SPOILER)), library(20));
  locked->loadMenuLockedCar(car, false, false);
  locked->loadSpoiler(SPOILER_TALL);
  EXPECT_EQ(imageOf(locked->getSlot(M::SLOT_SPOILER)), resources().cachedLoadM3GImage2D(163));
}

TEST_F(CarModelTest, VinylsComeFromTheirTexturesAtTheirRows) {
  launch();
  // Each texture holds four vinyls in rows of 128, so vinyl 12, the last, starts texture 313 at
  // row 0.
  for (int v = 0; v < M::VINYL_COUNT; ++v) {
    EXPECT_EQ(M::VINYL_TEX_DATA[v][0], 310 + v / 4) << v;
    EXPECT_EQ(M::VINYL_TEX_DATA[v][1], 128 * (v % 4)) << v;
  }
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::SALOON);
  ASSERT_TRUE(model->isLoaded());
  struct Case {
    int item, texture;
    float shift;
  };
  // The decals replace each other with no removal between them, and the shifts go 0.25, 0, 0.5, so
  // one left over from the vinyl before would be noticed. A row of 128 is a shift of 0.25.
  for (const Case& c : {Case{VINYL_5, 311, 0.25f}, Case{VINYL_12, 313, 0.0f}, Case{VINYL_10, 312, 0.5f}}) {
    SCOPED_TRACE(c.item);
    model->setVinyls(c.item);
    EXPECT_EQ(model->vinylItem, c.item);
    m3g::Node* decal = model->getSlot(M::SLOT_VINYL);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->m_userID, 128);
    EXPECT_EQ(decal->getParent(), model->getSlot(M::SLOT_CHASSIS));
    EXPECT_FLOAT_EQ(decal->getScale()[1], 6553.0f / 65536);
    m3g::Appearance* a = firstAppearance(decal);
    ASSERT_NE(a, nullptr);
    // A private copy of entry 28.
    EXPECT_NE(a, library(28));
    EXPECT_EQ(a->getCompositingMode()->getBlending(), library(28)->getCompositingMode()->getBlending());
    EXPECT_EQ(a->getTexture(0)->getImage(), resources().cachedLoadM3GImage2D(c.texture));
    // This shift belongs to one car's decal. Written into the shared entry 28, it would reach
    // whatever else wears that entry.
    EXPECT_FLOAT_EQ(a->getTexture(0)->getTranslation()[1], c.shift);
    // Only one decal at a time.
    int decals = 0;
    auto* chassis = m3g::m3g_cast<m3g::Group>(model->getSlot(M::SLOT_CHASSIS));
    for (int i = 0; i < chassis->getChildCount(); ++i) decals += chassis->getChild(i)->m_userID == 128 ? 1 : 0;
    EXPECT_EQ(decals, 1);
  }
  model->setVinyls(VINYL_NONE);
  EXPECT_EQ(model->getSlot(M::SLOT_VINYL), nullptr);
  // A vinyl outside the thirteen removes it.
  model->setVinyls(VINYL_5);
  engine->upgradeTypes[1].groups[4].items[1].thirdValue = 13;
  testing::internal::CaptureStdout();
  // Valid numbers run from 0 to 12, so 13 is the first one past the table. The decal of vinyl 5
  // must go even though nothing replaces it.
  model->setVinyls(1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no vinyl 13"), std::string::npos);
  EXPECT_EQ(model->getSlot(M::SLOT_VINYL), nullptr);
}

TEST_F(CarModelTest, TheBodyKitSwapsPartsDecalAndWheelMounts) {
  launch();
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::HATCHBACK);
  ASSERT_TRUE(model->isLoaded());
  EXPECT_FALSE(model->isBodykitShown());
  // Reads the mount's translation as integers, so the positions below can be compared exactly.
  auto mountAt = [&](int slot) {
    int t[3];
    model->getSlot(slot)->getTranslationx(t);
    return std::vector<int>{t[0], t[1], t[2]};
  };
  // Both mounts of an axle come from one locator: mount A takes its x, mount B the negated x, and
  // both get the same offsets in y and z. An ASSERT in here leaves only the lambda, not the test.
  auto expectMounts = [&](int front, int rear) {
    for (int pass = 0; pass < 2; ++pass) {
      int l[3];
      ASSERT_TRUE(model->getLocatorTranslation(l, pass == 0 ? front : rear));
      const int a = pass == 0 ? M::SLOT_MOUNT_FRONT_A : M::SLOT_MOUNT_REAR_A;
      const int b = pass == 0 ? M::SLOT_MOUNT_FRONT_B : M::SLOT_MOUNT_REAR_B;
      EXPECT_EQ(mountAt(a), std::vector<int>({l[0], l[1] + 34075, l[2] - 1259}));
      EXPECT_EQ(mountAt(b), std::vector<int>({-l[0], l[1] + 34075, l[2] - 1259}));
    }
  };
  expectMounts(32, 34);

  // Vinyl item 0 is not re-applied.
  model->setVisibilityBodykit(true);
  EXPECT_TRUE(model->isBodykitShown());
  EXPECT_EQ(model->getSlot(M::SLOT_VINYL), nullptr);
  EXPECT_TRUE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  EXPECT_FALSE(model->getSlot(M::SLOT_PART_23)->isRenderingEnabled());
  EXPECT_TRUE(model->getSlot(M::SLOT_PART_129)->isRenderingEnabled());
  // The kit has wheel locators of its own, 132 and 134 in place of 32 and 34, so showing it must
  // move the mounts too.
  expectMounts(132, 134);
  model->setVisibilityBodykit(false);

  // Vinyl item 3: the decal moves from shell 128 to 130 and back.
  model->setVinyls(VINYL_10);
  m3g::Node* plain = model->getSlot(M::SLOT_VINYL);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_userID, 128);
  model->setVisibilityBodykit(true);
  m3g::Node* kit = model->getSlot(M::SLOT_VINYL);
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->m_userID, 130);
  // The same state again: the part switches, not the vinyl.
  model->getSlot(M::SLOT_PART_23)->setRenderingEnable(true);
  model->setVisibilityBodykit(true);
  // Part 23 was switched on by hand above, so finding it hidden again proves the repeated call
  // still sets the switches. The unchanged decal pointer proves it did not rebuild the vinyl.
  EXPECT_EQ(model->getSlot(M::SLOT_VINYL), kit);
  EXPECT_FALSE(model->getSlot(M::SLOT_PART_23)->isRenderingEnabled());
  model->setVisibilityBodykit(false);
  EXPECT_EQ(model->getSlot(M::SLOT_VINYL)->m_userID, 128);
  EXPECT_FALSE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  EXPECT_TRUE(model->getSlot(M::SLOT_PART_23)->isRenderingEnabled());
  expectMounts(32, 34);
}

TEST_F(CarModelTest, ACarWithoutABodyKitKeepsItHidden) {
  launch([](const demodata::Bundle& bundle) {
    // Node 132 is the front wheel locator used with the kit. Without it the mounts have no place
    // to go, so the kit is refused.
    cartest::writeChassis(bundle, cartest::COUPE, [](m3g::Group* root) { cartest::removeNode(root, 132); });
  });
  Held<CarModel> model(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  int before[3];
  model->getSlot(M::SLOT_MOUNT_FRONT_A)->getTranslationx(before);
  testing::internal::CaptureStdout();
  model->setVisibilityBodykit(true);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("stays hidden"), std::string::npos);
  EXPECT_FALSE(model->isBodykitShown());
  EXPECT_FALSE(model->getSlot(M::SLOT_BODYKIT_HIGH)->isRenderingEnabled());
  int after[3];
  model->getSlot(M::SLOT_MOUNT_FRONT_A)->getTranslationx(after);
  // The refusal must come before the wheels are touched, or they would stand where a hidden kit
  // wants them.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]);
}

TEST_F(CarModelTest, ReflectionsGoOnTheReflectivePartsAndFollowTheCamera) {
  launch();
  // Any image will do here, since the test checks where the texture goes and not how it looks.
  Held<m3g::Image2D> env(resources().cachedLoadM3GImage2D(326));
  Held<CarModel> model(new CarModel()), locked(new CarModel());
  model->loadInGameCar(cartest::COUPE);
  ASSERT_TRUE(model->isLoaded());
  model->addReflections(env.get());
  m3g::Texture2D* tex = model->reflectionTexture;
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->getImage(), env.get());
  EXPECT_EQ(tex->getBlending(), m3g::Texture2D::FUNC_ADD);
  EXPECT_EQ(tex->getLevelFilter(), m3g::Texture2D::FILTER_NEAREST);
  EXPECT_EQ(tex->getImageFilter(), m3g::Texture2D::FILTER_LINEAR);
  // The reflection sits in texture unit 1, beside the part's own texture in unit 0, and all these
  // parts share one texture object. Turning its transform once therefore turns the reflection on
  // each of them.
  for (int slot : {M::SLOT_HIGH_BODY, M::SLOT_PART_24, M::SLOT_PART_21, M::SLOT_BODYKIT_HIGH, M::SLOT_SPOILER})
    EXPECT_EQ(firstAppearance(model->getSlot(slot))->getTexture(1), tex) << slot;
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_PART_23))->getTexture(1), nullptr);
  // A new spoiler is given it too.
  model->loadSpoiler(SPOILER_WING);
  EXPECT_EQ(firstAppearance(model->getSlot(M::SLOT_SPOILER))->getTexture(1), tex);

  // The map turns with the camera.
  m3g::Transform camera;
  camera.postRotate(30, 0, 1, 0);
  model->updateHemisphereMap(&camera);
  ASSERT_NE(tex->getTransform(), nullptr);
  float m[16];
  tex->getTransform()->get(m);
  // Asks only that the turned camera moves this element off 0.5; the exact matrix is left open.
  EXPECT_NE(m[0], 0.5f);

  // Replaced, then taken off by the release.
  Held<m3g::Texture2D> old(tex);
  model->addReflections(env.get());
  EXPECT_NE(model->reflectionTexture, tex);
  // The handle keeps the first texture alive past its replacement. A count of 1 means only that
  // handle is left, so the model and every appearance have let go of it.
  EXPECT_EQ(old->getRefCount(), 1);
  model->releaseCar();
  EXPECT_EQ(model->reflectionTexture, nullptr);

  locked->loadMenuLockedCar(cartest::COUPE, false, false);
  locked->addReflections(env.get());
  // A locked model ignores the call altogether: no texture is made and unit 1 of the body stays
  // empty.
  EXPECT_EQ(locked->reflectionTexture, nullptr);
  EXPECT_EQ(firstAppearance(locked->getSlot(M::SLOT_HIGH_BODY))->getTexture(1), nullptr);
}

}  // namespace
