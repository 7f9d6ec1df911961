// The engine's scene-graph operations: the look-at and screen maths, the
// appearance library and the operations on every mesh below a node.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Areas.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "render/Scene3D.h"
#include "support/GameHarness.h"

namespace {

using enginetest::RecordingScene;
using enginetest::SceneLog;

// 1.0 in 16.16 fixed point, the format of the engine calls ending in x.
constexpr int kOne = 1 << 16;

// Holds one reference for the test.
template <class T>
struct Held {
  // New objects start with no references, so wrapping one makes its count 1; the reference counts
  // expected further down include this one. Null is accepted and stays null.
  explicit Held(T* p) : p(p) {
    if (p) p->_incRef();
  }
  ~Held() {
    if (p) midp::DECREF(p);
  }
  // A copy would release a reference that it had not taken.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p;
};

// Elements are compared row by row, so a translation sits at indices 3, 7 and 11. The wanted list
// must hold 16 values.
void expectMatrix(const m3g::Transform& t, const std::vector<float>& want) {
  float m[16];
  t.get(m);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[static_cast<size_t>(i)], 1e-4f) << "element " << i;
}

// An editable (uncommitted) quad mesh with appearance a (may be null).
m3g::Mesh* mesh(m3g::Appearance* a) {
  // The mesh comes back without a reference: the caller has to hold it or add it to a group.
  return new m3g::Mesh(render3d::quadVertices({-1, -1, 1, 1}, 0.0f, 0xFFFFFFFF, false), render3d::quadStrip(), a);
}

// Two by two opaque white texels; the tests care about which texture is set, not how it looks.
m3g::Texture2D* someTexture() { return render3d::texture(render3d::rgbaImage(2, 2, {~0u, ~0u, ~0u, ~0u})); }

TEST(EngineSceneGraph, LookAtMapsCameraSpaceToWorldSpace) {
  struct Case {
    const char* name;
    float eye[3], target[3];
    std::vector<float> matrix;
  };
  // The last column is the eye position and the third is the axis pointing backwards from the
  // target. Seen from -z both the x and z columns change sign, which is a half turn about y and
  // keeps the matrix a rotation.
  const Case cases[] = {
      {"down -z from the origin", {0, 0, 0}, {0, 0, -1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"from +z", {0, 0, 5}, {0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1}},
      {"from -z: turned about y", {0, 0, -5}, {0, 0, 0}, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -5, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m3g::Transform t;
    AppEngine::helperCreateLookAtTransform(&t, int(c.eye[0] * kOne), int(c.eye[1] * kOne), int(c.eye[2] * kOne),
                                           int(c.target[0] * kOne), int(c.target[1] * kOne), int(c.target[2] * kOne));
    expectMatrix(t, c.matrix);
  }
  // Anywhere: the camera's forward axis passes through the target, its up
  // axis leans to world up.
  m3g::Transform t;
  // The target is (3, 4, 0) away from the eye, a distance of 5, so the camera-space point five
  // units ahead must land on (4, 6, 3).
  AppEngine::helperCreateLookAtTransform(&t, 1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 6 * kOne, 3 * kOne);
  // With w = 0 the up vector is only turned, while the point with w = 1 is moved as well.
  float ahead[4] = {0, 0, -5, 1}, up[4] = {0, 1, 0, 0};
  t.transform(ahead, 4);
  t.transform(up, 4);
  EXPECT_NEAR(ahead[0], 4.0f, 1e-3f);
  EXPECT_NEAR(ahead[1], 6.0f, 1e-3f);
  EXPECT_NEAR(ahead[2], 3.0f, 1e-3f);
  EXPECT_GT(up[1], 0.0f);
  // Straight down or up: no NaN.
  for (int ty : {-3 * kOne, 3 * kOne}) {
    // The view direction is parallel to world up here, so their cross product has no length and
    // normalising it would divide by zero.
    AppEngine::helperCreateLookAtTransform(&t, 0, 0, 0, 0, ty, 0);
    float m[16];
    t.get(m);
    for (float v : m) EXPECT_FALSE(std::isnan(v));
  }
  // A null transform must be tolerated; returning from the call is the whole check.
  AppEngine::helperCreateLookAtTransform(nullptr, 0, 0, 0, 1, 1, 1);
}

TEST(EngineSceneGraph, PointsMoveBetweenSpacesIn1616) {
  m3g::Transform identity;
  midp::array<int> v(4);
  const int values[4] = {3 * kOne + 1234, -12345, 7, kOne};
  for (int i = 0; i < 4; ++i) v[i] = values[i];
  // The values pass through floats and back, so an error of up to two units of 1/65536 is allowed.
  AppEngine::transformx(&identity, v);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], values[i], 2) << i;

  Held<m3g::Group> group(new m3g::Group());
  auto* child = new m3g::Group();
  group->addChild(child);
  child->setTranslationx(kOne, 2 * kOne, 3 * kOne);
  midp::array<int> p(4);
  p[0] = p[1] = p[2] = 0;
  // The w of one is needed for the translation to apply. The child's origin then comes out at the
  // child's position within the group.
  p[3] = kOne;
  AppEngine::getTransformedPointx(child, group.get(), p);
  EXPECT_NEAR(p[0], kOne, 2);
  EXPECT_NEAR(p[1], 2 * kOne, 2);
  EXPECT_NEAR(p[2], 3 * kOne, 2);
}

TEST(EngineSceneGraph, AWorldPointAheadOfTheCameraIsMidScreen) {
  Held<m3g::Camera> camera(new m3g::Camera());
  camera->setPerspective(60.0f, 480.0f / 320.0f, 0.1f, 100.0f);
  m3g::Transform place;
  // The eye (2, 1, 10) and the target (-3, 1, -2) have the same height, so the view is level but
  // turned sideways.
  AppEngine::helperCreateLookAtTransform(&place, 2 * kOne, kOne, 10 * kOne, -3 * kOne, kOne, -2 * kOne);
  m3g::Transform toScreen;
  AppEngine::helperWorldToScreenPrepTrans(camera.get(), &place, &toScreen);
  float ahead[4] = {-3, 1, -2, 1};
  toScreen.transform(ahead, 4);
  // A positive w means the point lies in front of the camera. The division by w that follows gives
  // the screen position, with (0, 0) in the middle.
  ASSERT_GT(ahead[3], 0.0f);
  EXPECT_NEAR(ahead[0] / ahead[3], 0.0f, 1e-4f);
  EXPECT_NEAR(ahead[1] / ahead[3], 0.0f, 1e-4f);
  // Above the target is off the middle, along the screen's turned axis.
  float above[4] = {-3, 2, -2, 1};
  toScreen.transform(above, 4);
  // The screen is turned by a quarter: one unit up in the world moves the first coordinate and
  // leaves the second at zero.
  EXPECT_NEAR(above[1] / above[3], 0.0f, 1e-4f);
  EXPECT_GT(std::fabs(above[0] / above[3]), 0.05f);
}

TEST(EngineSceneGraph, ForwardersPassTheirValuesOn) {
  Held<m3g::Group> node(new m3g::Group());
  AppEngine::setScaleSafeByJSR184_CAR_SCALE(node.get());
  // 6553 is a tenth in 16.16 after truncation, slightly below 0.1.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(node->getScale()[i], 6553.0f / 65536.0f, 1e-6f);
  AppEngine::setScaleSafeByJSR184_CAR_SCALE(nullptr);
  AppEngine::setScaleSafex(nullptr, kOne);
  AppEngine::setScaleSafex(node.get(), 2 * kOne);
  EXPECT_FLOAT_EQ(node->getScale()[1], 2.0f);
  AppEngine::setScalex(node.get(), kOne, 2 * kOne, 3 * kOne);
  EXPECT_FLOAT_EQ(node->getScale()[2], 3.0f);
  AppEngine::setTranslationx(node.get(), kOne / 2, 0, -kOne);
  EXPECT_FLOAT_EQ(node->getTranslation()[0], 0.5f);
  EXPECT_FLOAT_EQ(node->getTranslation()[2], -1.0f);
  m3g::Transform t;
  // Each post call multiplies on the right, so the one added last acts on the point first: (1, 0,
  // 0) is rotated to (0, 1, 0), the scale leaves it there and the translation makes it (1, 1, 0).
  AppEngine::postTranslatex(&t, kOne, 0, 0);
  AppEngine::postScalex(&t, 2 * kOne, kOne, kOne);
  AppEngine::postRotatex(&t, 90 * kOne, 0, 0, kOne);
  float x[4] = {1, 0, 0, 1};
  t.transform(x, 4);
  // Turned onto y, scaled along x (nothing there), moved along x.
  EXPECT_NEAR(x[0], 1.0f, 1e-4f);
  EXPECT_NEAR(x[1], 1.0f, 1e-4f);
}

// A launched game with a library file and a car table of the given sizes.
struct Library : ::testing::Test {
  // The files and the scene recorder must be in place before the launch, since the library and car
  // table are expected to be ready right after it. With the generated bundle the number of cars
  // comes from that bundle and the first argument is not used.
  void launch(int cars, bool generated = false) {
    if (generated) {
      game.copyBundle(DEMO_BUNDLE_PATH);
    } else {
      const demodata::Bundle bundle(game.bundleFolder());
      ASSERT_TRUE(demodata::writeAppearances(bundle));
      CarFileWriter w;
      for (int c = 0; c < cars; ++c) w.add(CarRecord());
      const midp::array<signed char> file = w.toByteArray();
      // Resource 37 is the car table; the number of records in it sets how many cars the engine
      // reports.
      ASSERT_TRUE(bundle.writeResource(37, file));
    }
    enginetest::recordScenes(log, &scene);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
  }
  m3g::Appearance* entry(int i) const { return engine->appearanceLibrary[i]; }
  SceneLog log;
  RecordingScene* scene = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

TEST_F(Library, EachFurtherCarGetsItsOwnCopiesOfTheCarEntries) {
  launch(10);
  ASSERT_EQ(engine->getNumCars(), 10);
  // 33 entries come from the file, and each of the nine cars after the first adds four: 33 + 36 =
  // 69.
  ASSERT_EQ(engine->appearanceLibrary.length, 69);
  for (int i = 0; i < 69; ++i) ASSERT_NE(entry(i), nullptr) << i;
  for (int c = 1; c < 10; ++c)
    for (int k = 0; k < 4; ++k) {
      // Car c's four entries start at 29 + 4c: car 0 has 29 to 32, car 1 has 33 to 36 and car 9
      // ends the library at 68.
      m3g::Appearance* copy = entry(29 + k + 4 * c);
      EXPECT_NE(copy, entry(29 + k));
      EXPECT_EQ(copy->getLayer(), entry(29 + k)->getLayer());
      // Just the library holds the copy, so no mesh or other entry shares it yet.
      EXPECT_EQ(copy->getRefCount(), 1);
    }
  // Car 3's entry 30 is 42; the shared entries stay themselves.
  Held<m3g::Mesh> m(mesh(nullptr));
  AppEngine::helperApplyCarAppearance(m.get(), 30, 3);
  EXPECT_EQ(m->getAppearance(0), entry(42));
  AppEngine::helperApplyCarAppearance(m.get(), 20, 3);
  EXPECT_EQ(m->getAppearance(0), entry(20));
  AppEngine::helperApplyCarAppearance(m.get(), 18, 9);
  EXPECT_EQ(m->getAppearance(0), entry(18));
  // 24 is still shared, whatever the car. From 25 on the index moves by four per car, so 25 for
  // car 1 gives entry 29.
  AppEngine::helperApplyCarAppearance(m.get(), 24, 9);
  EXPECT_EQ(m->getAppearance(0), entry(24));
  AppEngine::helperApplyCarAppearance(m.get(), 25, 1);
  EXPECT_EQ(m->getAppearance(0), entry(29));
}

TEST_F(Library, AShortOrOddFileKeepsWhatItHas) {
  // 20 appearances and a group: no car entries to copy, entry 20 empty.
  midp::array<m3g::Object3D*> roots(21);
  for (int i = 0; i < 20; ++i) roots[i] = render3d::look(i % 2);
  // An object of the wrong type: its slot still counts towards the length but must read as null.
  roots[20] = new m3g::Group();
  // The array holds plain pointers, so the test keeps its own references while the writer runs and
  // drops them afterwards.
  for (int i = 0; i < 21; ++i) roots[i]->_incRef();
  game.writeBundleFile("appearance_library.m3g", [&] {
    const midp::array<signed char> file = m3g::M3GWriter::write(roots);
    return testsupport::Bytes(reinterpret_cast<const unsigned char*>(file.elements()),
                              reinterpret_cast<const unsigned char*>(file.elements()) + file.length);
  }());
  for (int i = 0; i < 21; ++i) midp::DECREF(roots[i]);
  CarFileWriter w;
  for (int c = 0; c < 10; ++c) w.add(CarRecord());
  const midp::array<signed char> cars = w.toByteArray();
  ASSERT_TRUE(demodata::Bundle(game.bundleFolder()).writeResource(37, cars));
  enginetest::recordScenes(log, &scene);
  ASSERT_TRUE(game.launch());
  engine = game.engine();
  // The length follows the file's 21 roots, not the usual 33, plus four for each of the nine
  // further cars.
  ASSERT_EQ(engine->appearanceLibrary.length, 21 + 36);
  EXPECT_NE(entry(19), nullptr);
  // Slot 20 is the group; the 36 slots after it stay null because entries 29 to 32, which they
  // would be copied from, are not in the file.
  for (int i = 20; i < 57; ++i) EXPECT_EQ(entry(i), nullptr) << i;
  // Applying a missing entry, or one past the end, changes nothing.
  Held<m3g::Appearance> own(render3d::look());
  Held<m3g::Mesh> m(mesh(own.get()));
  // The library has 57 slots, so 20 and 30 are empty ones, 57 is the first index past the end, and
  // -1 lies before the start.
  for (int index : {20, 30, 57, 1000, -1}) {
    AppEngine::helperApplyAppearance(m.get(), index);
    AppEngine::helperApplyUniqueAppearance(m.get(), index);
    EXPECT_EQ(m->getAppearance(0), own.get()) << index;
  }
  // Car 2's entries 29-32 would be 37-40; the shared 20 is empty too.
  for (int index : {20, 29, 32, 200}) {
    AppEngine::helperApplyCarAppearance(m.get(), index, 2);
    EXPECT_EQ(m->getAppearance(0), own.get()) << index;
  }
}

TEST_F(Library, TheGeneratedBundleBuildsTheWholeLibrary) {
  launch(0, true);
  EXPECT_EQ(engine->getNumCars(), 28);
  // 33 + 4 * 27 = 141 for the bundle's 28 cars.
  ASSERT_EQ(engine->appearanceLibrary.length, 141);
  for (int i = 0; i < 141; ++i) EXPECT_NE(entry(i), nullptr) << i;
  // The three entries that object appearances choose from, by blending, must carry the matching
  // modes themselves.
  EXPECT_EQ(entry(15)->getCompositingMode()->getBlending(), m3g::CompositingMode::REPLACE);
  EXPECT_EQ(entry(16)->getCompositingMode()->getBlending(), m3g::CompositingMode::ALPHA_ADD);
  EXPECT_EQ(entry(17)->getCompositingMode()->getBlending(), m3g::CompositingMode::ALPHA);

  // A quad given the additive entry brightens the scene's backdrop.
  game.frame();
  ASSERT_NE(scene, nullptr);
  scene->logFrames = false;
  // Over the backdrop: the depth cleared, the colour kept.
  auto* keep = new m3g::Background();
  keep->setColorClearEnable(false);
  Held<m3g::World> world(render3d::newWorld(keep));
  m3g::Mesh* m = mesh(nullptr);
  // With additive blending this grey is the exact amount added to each channel of the backdrop.
  m->getVertexBuffer()->setDefaultColor(static_cast<int>(0xFF404040u));
  world->addChild(m);
  AppEngine::helperApplyAppearance(m, AppEngine::OBJECT_APPEARANCE_ADDITIVE);
  // Committing ends editing, so the colour and appearance are set beforehand.
  AppEngine::helperCommitMesh(world.get());
  EXPECT_FALSE(m->isEditable());
  // The callback draws while the game has its graphics object ready. The target must be released
  // again before the callback returns, so that the game can go on using it.
  scene->onRender = [&](midp::Graphics* g) {
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    // The viewport is portrait although the frame read back is 480 by 320; the pixel checked below
    // is the middle of that landscape frame.
    g3d->setViewport(0, 0, 320, 480);
    g3d->render(world.get());
    g3d->releaseTarget();
  };
  game.frame();
  const unsigned int c = game.lastFrame().pixel(240, 160) & 0xFFFFFF;
  // The backdrop 0x3060C0 plus 0x404040.
  EXPECT_NEAR(int((c >> 16) & 255), 0x70, 10) << std::hex << c;
  EXPECT_NEAR(int((c >> 8) & 255), 0xA0, 10) << std::hex << c;
  // 0xC0 + 0x40 would be 0x100, so blue saturates at 0xFF.
  EXPECT_NEAR(int(c & 255), 0xFF, 10) << std::hex << c;
  // The callback refers to the local world, and the game outlives it as a member of the fixture,
  // so the callback is removed before the world goes.
  scene->onRender = nullptr;
}

TEST_F(Library, ObjectAppearancesFollowTheBlending) {
  launch(2);
  struct Case {
    int blending;  // -1 no compositing mode, -2 no appearance
    int entry;     // -1 left alone
  };
  // A missing appearance or compositing mode counts as opaque and gets entry 15. The two
  // modulating modes have no counterpart in the library, so those meshes keep what they have.
  const Case cases[] = {
      {-2, 15},
      {-1, 15},
      {m3g::CompositingMode::REPLACE, 15},
      {m3g::CompositingMode::ALPHA_ADD, 16},
      {m3g::CompositingMode::ALPHA, 17},
      {m3g::CompositingMode::MODULATE, -1},
      {m3g::CompositingMode::MODULATE_X2, -1},
  };
  Held<m3g::Texture2D> tex(someTexture());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blending);
    // Null for -2; for -1 an appearance is built without a compositing mode.
    Held<m3g::Appearance> old(c.blending == -2 ? nullptr : render3d::look(0, c.blending));
    if (old.get()) old->setTexture(0, tex.get());
    Held<m3g::Group> group(new m3g::Group());
    m3g::Mesh* m = mesh(old.get());
    group->addChild(m);
    AppEngine::helperApplyObjectAppearance(group.get());
    if (c.entry < 0) {
      EXPECT_EQ(m->getAppearance(0), old.get());
      continue;
    }
    EXPECT_EQ(m->getAppearance(0), entry(c.entry));
    // The old texture carried over; none without an old appearance.
    EXPECT_EQ(entry(c.entry)->getTexture(0), old.get() ? tex.get() : nullptr);
  }
}

TEST_F(Library, AppearancesCarryTheOldTextureOnSubmeshZeroOnly) {
  launch(2);
  Held<m3g::Texture2D> tex(someTexture());
  Held<m3g::Appearance> old(render3d::look());
  old->setTexture(0, tex.get());
  Held<m3g::Group> group(new m3g::Group());
  m3g::Mesh* a = mesh(old.get());
  m3g::Mesh* b = mesh(nullptr);
  group->addChild(a);
  group->addChild(b);
  // A nested group, to show that the helpers reach meshes deeper than the node's direct children.
  auto* sub = new m3g::Group();
  group->addChild(sub);
  m3g::Mesh* c = mesh(old.get());
  sub->addChild(c);
  AppEngine::helperApplyAppearance(group.get(), 3);
  // The meshes get the library's own object, not copies, so the texture taken over from one of
  // them shows on every mesh using that entry.
  for (m3g::Mesh* m : {a, b, c}) EXPECT_EQ(m->getAppearance(0), entry(3));
  EXPECT_EQ(entry(3)->getTexture(0), tex.get());

  // A unique copy is shared below the node, and is not the library's.
  AppEngine::helperApplyUniqueAppearance(group.get(), 5);
  m3g::Appearance* unique = a->getAppearance(0);
  EXPECT_NE(unique, entry(5));
  EXPECT_EQ(b->getAppearance(0), unique);
  EXPECT_EQ(c->getAppearance(0), unique);
  // One reference per mesh and none from the library, so the copy goes away with the last of them.
  EXPECT_EQ(unique->getRefCount(), 3);

  // Flushing leaves no texture referenced by the library.
  entry(7)->setTexture(1, tex.get());
  const int before = tex->getRefCount();
  AppEngine::flushAppearanceLibrary();
  for (int i = 0; i < engine->appearanceLibrary.length; ++i) {
    EXPECT_EQ(entry(i)->getTexture(0), nullptr) << i;
    EXPECT_EQ(entry(i)->getTexture(1), nullptr) << i;
  }
  // Two references go: entry 3's unit 0, carried over above, and entry 7's unit 1. Those of the
  // test, the old appearance and the unique copy are outside the library and stay.
  EXPECT_EQ(tex->getRefCount(), before - 2);
}

TEST(EngineSceneGraph, MeshOperationsVisitEveryMesh) {
  Held<m3g::Group> group(new m3g::Group());
  auto* additive = render3d::look(1, m3g::CompositingMode::ALPHA_ADD);
  auto* plain = render3d::look();
  m3g::Mesh* a = mesh(additive);
  m3g::Mesh* b = mesh(plain);
  m3g::Mesh* bare = mesh(nullptr);
  group->addChild(a);
  group->addChild(b);
  group->addChild(bare);
  group->addChild(new m3g::Camera());  // neither mesh nor group

  AppEngine::helperApplyColor(group.get(), 0x11223344);
  AppEngine::helperApplyAlphax(group.get(), kOne / 4);
  for (m3g::Mesh* m : {a, b, bare}) {
    EXPECT_EQ(m->getVertexBuffer()->getDefaultColor(), 0x11223344);
    EXPECT_EQ(m->getAlphaFactorx(), kOne / 4);
  }
  // Alpha factors multiply down the tree, so setting the group as well would give the meshes 1/16
  // instead of 1/4.
  EXPECT_EQ(group->getAlphaFactorx(), kOne);
  AppEngine::helperApplyColor(nullptr, 0);
  AppEngine::helperApplyAlphax(nullptr, 0);

  Held<m3g::Fog> fog(new m3g::Fog());
  AppEngine::helperApplyFog(group.get(), fog.get());
  // Fog on an additive mesh would add the fog's colour to whatever lies behind it, so such meshes
  // are left out. The bare mesh has no appearance to put fog on and must be passed over.
  EXPECT_EQ(additive->getFog(), nullptr);
  EXPECT_EQ(plain->getFog(), fog.get());

  // A texture on unit 0; a mesh without an appearance gets one.
  Held<m3g::Texture2D> tex(someTexture());
  AppEngine::helperApplyTexture(group.get(), tex.get());
  for (m3g::Mesh* m : {a, b, bare}) ASSERT_NE(m->getAppearance(0), nullptr);
  EXPECT_EQ(bare->getAppearance(0)->getTexture(0), tex.get());
  // From an image: a new modulating texture, nearest between levels,
  // linear within.
  Held<m3g::Image2D> img(render3d::rgbaImage(2, 2, {~0u, 0u, 0u, ~0u}));
  AppEngine::helperApplyTexture(group.get(), img.get());
  // Not held by the test: the appearances keep it alive, so it must not be used after their
  // textures are cleared below.
  m3g::Texture2D* made = a->getAppearance(0)->getTexture(0);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, tex.get());
  EXPECT_EQ(made->getImage(), img.get());
  EXPECT_EQ(made->getBlending(), m3g::Texture2D::FUNC_MODULATE);
  EXPECT_EQ(made->getLevelFilter(), m3g::Texture2D::FILTER_NEAREST);
  EXPECT_EQ(made->getImageFilter(), m3g::Texture2D::FILTER_LINEAR);
  EXPECT_EQ(made->getRefCount(), 3);  // the three meshes' appearances
  AppEngine::helperAdjustTextureCoords(group.get(), 0.25f);
  // The second call leaves the offset at 0.25, and so do the visits from three meshes sharing the
  // texture: the value is set, not added up.
  AppEngine::helperAdjustTextureCoords(group.get(), 0.25f);
  EXPECT_FLOAT_EQ(made->getTranslation()[1], 0.25f);
  // The cast picks the image overload, as a plain null would fit the texture one just as well.
  AppEngine::helperApplyTexture(group.get(), static_cast<m3g::Image2D*>(nullptr));
  for (m3g::Mesh* m : {a, b, bare}) EXPECT_EQ(m->getAppearance(0)->getTexture(0), nullptr);

  // Comes last, because the meshes stop being editable here.
  AppEngine::helperCommitMesh(group.get());
  for (m3g::Mesh* m : {a, b, bare}) EXPECT_FALSE(m->isEditable());
  AppEngine::helperCommitMesh(nullptr);
}

TEST(EngineSceneGraph, HemisphereMapsUseByteNormalsAsCoordinates) {
  Held<m3g::Group> group(new m3g::Group());
  m3g::Mesh* bytes = mesh(render3d::look());
  auto* normals = new m3g::VertexArray(4, 3, m3g::VertexArray::BYTE);
  // Four equal normals pointing along +z, with 127 standing for 1.
  const signed char n[12] = {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127};
  normals->set(0, 4, n);
  bytes->getVertexBuffer()->setNormals(normals);
  m3g::Mesh* shorts = mesh(render3d::look());
  auto* shortNormals = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
  shorts->getVertexBuffer()->setNormals(shortNormals);
  group->addChild(bytes);
  group->addChild(shorts);
  Held<m3g::Texture2D> tex(someTexture());
  // Both meshes get the map on unit 1, but just the byte normals are reused as its coordinates;
  // the mesh with short normals ends up with none on that unit.
  AppEngine::helperApplyHemisphereMappedTexture(group.get(), tex.get());
  EXPECT_EQ(bytes->getAppearance(0)->getTexture(1), tex.get());
  EXPECT_EQ(shorts->getAppearance(0)->getTexture(1), tex.get());
  float scaleBias[4] = {};
  EXPECT_EQ(bytes->getVertexBuffer()->getTexCoords(1, scaleBias), normals);
  // Scale and bias spread a signed byte over exactly -1 to 1: 127 gives (254 + 1) / 255 = 1 and
  // -128 gives (-256 + 1) / 255 = -1.
  EXPECT_FLOAT_EQ(scaleBias[0], 2.0f / 255.0f);
  EXPECT_FLOAT_EQ(scaleBias[1], 1.0f / 255.0f);
  EXPECT_FLOAT_EQ(scaleBias[2], 1.0f / 255.0f);
  EXPECT_EQ(shorts->getVertexBuffer()->getTexCoords(1, scaleBias), nullptr);
  AppEngine::helperApplyHemisphereMappedTexture(nullptr, tex.get());

  // The map's transform: s and t from the turned normal's x and z.
  m3g::Transform turn;
  AppEngine::helperTransformHemisphereMap(tex.get(), &turn);
  ASSERT_NE(tex->getTransform(), nullptr);
  // The rows give s = x / 2 + 1/2 and t = z / 2 + 1/2, which brings -1 to 1 into the texture's 0
  // to 1. A normal along +z lands at (0.5, 1).
  expectMatrix(*tex->getTransform(), {0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 1});
}

TEST(EngineSceneGraph, AnOrphanLivesUntilAfterTheNextFrame) {
  EXPECT_EQ(AppEngine::helperOrphan(nullptr), nullptr);
  Held<m3g::Group> alone(new m3g::Group());
  // Without a parent there is nothing to detach, so the node comes back with no extra reference
  // waiting for a frame.
  EXPECT_EQ(AppEngine::helperOrphan(alone.get()), alone.get());
  EXPECT_EQ(alone->getRefCount(), 1);

  SceneLog log;
  enginetest::recordScenes(log);
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  game.frame();
  Held<m3g::Group> parent(new m3g::Group());
  auto* child = new m3g::Group();
  parent->addChild(child);
  Held<m3g::Group> other(new m3g::Group());
  // Moved to another group at once: it lives on there.
  other->addChild(m3g::m3g_cast<m3g::Node>(AppEngine::helperOrphan(child)));
  EXPECT_EQ(parent->getChildCount(), 0);
  EXPECT_EQ(child->getParent(), other.get());
  game.frame();
  // The temporary reference is gone after the frame, leaving the new parent's.
  EXPECT_EQ(child->getRefCount(), 1);
  // Left alone: the next frame lets it go.
  auto* lone = new m3g::Group();
  lone->_incRef();
  parent->addChild(lone);
  AppEngine::helperOrphan(lone);
  // The test's own reference plus the temporary one; the parent's has already been given up.
  EXPECT_EQ(lone->getRefCount(), 2);
  game.frame();
  EXPECT_EQ(lone->getRefCount(), 1);
  midp::DECREF(lone);
}

TEST(EngineSceneGraphThreads, CarAppearancesChangeOnAnotherThreadWhileFramesRender) {
  // The scene draws whatever world is published, every frame.
  std::atomic<m3g::World*> shown{nullptr};
  SceneLog log;
  std::atomic<RecordingScene*> scene{nullptr};
  testsupport::GameHarness game(false);
  const demodata::Bundle bundle(game.bundleFolder());
  ASSERT_TRUE(demodata::writeAppearances(bundle));
  CarFileWriter w;
  for (int c = 0; c < 8; ++c) w.add(CarRecord());
  const midp::array<signed char> cars = w.toByteArray();
  ASSERT_TRUE(bundle.writeResource(37, cars));
  // Set before the launch, so that the first scene created is already one that draws the published
  // world.
  AppEngine::setSceneFactory([&](AppEngine* e, int id) -> Scene* {
    auto* s = new RecordingScene(e, id, log);
    s->logFrames = false;
    s->onRender = [&shown](midp::Graphics* g) {
      // Read once into a local, so the pointer tested is the one drawn. Until the world is
      // published the frames draw nothing here.
      m3g::World* world = shown.load();
      if (!world) return;
      m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
      g3d->bindTarget(g);
      g3d->setViewport(0, 0, 320, 480);
      g3d->render(world);
      g3d->releaseTarget();
    };
    scene.store(s);
    return s;
  });
  ASSERT_TRUE(game.launch());
  AppEngine* engine = game.engine();
  // The file's 33 entries plus four for each of the seven further cars.
  ASSERT_EQ(engine->appearanceLibrary.length, 33 + 28);

  // Each car's body, drawn with the library's own appearance.
  m3g::World* world = render3d::newWorld();
  world->_incRef();
  for (int c = 0; c < 8; ++c) {
    // The quads are 0.2 wide and 0.25 apart, so the eight span -1 to 0.95 without touching.
    const float x = -1.0f + 0.25f * c;
    auto* m = new m3g::Mesh(render3d::quadVertices({x, -0.5f, x + 0.2f, 0.5f}, 0.0f, 0xFFFFFFFF, true),
                            render3d::quadStrip(), engine->appearanceLibrary[29 + 4 * c]);
    m->commit();
    world->addChild(m);
  }
  Held<m3g::Texture2D> first(someTexture()), second(someTexture());
  // Publishing comes after the meshes are built, committed and added, because frames may draw the
  // world from this moment on.
  shown.store(world);
  // Taken before the loader starts, so frames presented during its work count towards the three
  // awaited below.
  const unsigned long presents = game.presentCount();

  // A loader thread puts car looks on its own models: each takes over the
  // model's texture into the shared appearance the frames draw.
  std::thread loader([&] {
    for (int i = 0; i < 400; ++i) {
      auto* look = render3d::look();
      // Alternating two textures makes the shared appearance's texture change between uses while
      // the frames are reading it.
      look->setTexture(0, i % 2 ? first.get() : second.get());
      Held<m3g::Mesh> model(mesh(look));
      // Entry 29 + 4 * (i % 8), the same objects the published quads are drawn with. The model
      // itself is private to this thread and is released at the end of the round.
      AppEngine::helperApplyCarAppearance(model.get(), 29, i % 8);
      AppEngine::helperApplyColor(model.get(), i);
      // Eight flushes over the 400 rounds, the first at round 0, clear the shared textures in
      // between.
      if (i % 50 == 0) AppEngine::flushAppearanceLibrary();
    }
  });
  loader.join();
  // Gives the frames up to 2000 waits of a millisecond or more, so a stalled game fails the check
  // below instead of hanging the test.
  for (int i = 0; i < 2000 && game.presentCount() < presents + 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(game.presentCount(), presents + 3);
  // The game is stopped before the world is released, since a frame could otherwise still be
  // drawing it.
  game.terminate();
  midp::DECREF(world);
}

}  // namespace
