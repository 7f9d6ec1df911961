// Effects on a generated car model: lights, nitro, smoke, the health bar and
// markers, the body rig and the footprint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Anim3D.h"
#include "CarModelFixture.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace {

using cartest::CarModelTest;
using cartest::Held;
using cartest::ONE;
using M = CarModel;

// Checks what the effect calls leave in a loaded car's scene graph, not what is drawn. A test
// calls load, which launches the game on a generated bundle, with an optional edit of it, and
// fills model. It then hands template nodes to the model's add methods and reads the results back
// through getSlot. Lights, flames and smoke are placed from numbered locator nodes, so their
// expected positions come from the same model through locator and are compared in 16.16 with what
// at reads. The add call has to come before its setters are tested, because until then the slots
// are empty.
std::vector<int> at(m3g::Node* n) {
  int t[3];
  n->getTranslationx(t);
  return {t[0], t[1], t[2]};
}

// A failed lookup is reported with its id but does not stop the test: the zeros set here are
// returned and the comparisons that follow go on with them.
std::vector<int> locator(CarModel* m, int id) {
  int l[3] = {0, 0, 0};
  EXPECT_TRUE(m->getLocatorTranslation(l, id)) << id;
  return {l[0], l[1], l[2]};
}

class CarEffects : public CarModelTest {
 protected:
  // The edit goes to launch, ahead of the model's construction, so loadInGameCar reads the altered
  // files. The assertion leaves load alone when it fails; the calling test still runs on.
  void load(int car = cartest::SALOON, const std::function<void(const demodata::Bundle&)>& edit = nullptr) {
    launch(edit);
    model.reset(new CarModel());
    model->loadInGameCar(car);
    ASSERT_TRUE(model->isLoaded());
  }
  Held<CarModel> model;
};

TEST_F(CarEffects, LocatorsAreReadAtThePartScale) {
  load();
  const demodata::CarShape s = demodata::demoCarShape(cartest::SALOON);
  midp::array<int> out(3);
  // Sevens mark the output, so a lookup that fails for id 999 and still writes would be noticed.
  out[0] = out[1] = out[2] = 7;
  EXPECT_FALSE(model->getLocatorTranslation(out, 999));
  EXPECT_EQ(out[0], 7);
  ASSERT_TRUE(model->getLocatorTranslation(out, 29));
  m3g::Node* head = m3g::m3g_cast<m3g::Node>(model->chassis->find(29));
  int raw[3];
  head->getTranslationx(raw);
  // The part scale is 0.1 in 16.16 cut down to 6553, so a raw coordinate of 2.0 (131072) comes out
  // as 13106 and not 13107. Exact equality holds because the test multiplies the same way as the
  // model is expected to.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], MathExt::Fmul(raw[i], 6553)) << i;
  // The tolerance covers that lost fraction of the scale: it costs about 0.6 of a 16.16 unit per
  // model unit of length, well inside 40.
  EXPECT_NEAR(out[2], (s.length + 0.2f) * 0.1f * ONE, 40);
}

TEST_F(CarEffects, LightsComeInMirroredPairsAndScale) {
  load();
  Held<m3g::Node> glow(demodata::buildHeadlightGlow()), brake(demodata::buildBrakeLightGlow());
  model->setVisibilityHeadlights(false);  // nothing yet
  model->addHeadlights(glow.get());
  model->addBrakeLights(brake.get());
  EXPECT_EQ(glow->getParent(), nullptr);  // the template stays the caller's
  struct Case {
    int a, b, locator;
  };
  // One locator serves both lamps of a pair: A sits on it and B at the same y and z with x
  // negated. Heads and brakes differ just in slots and locator, so they share the checks.
  for (const Case& c : {Case{M::SLOT_HEAD_A, M::SLOT_HEAD_B, 29}, Case{M::SLOT_BRAKE_A, M::SLOT_BRAKE_B, 27}}) {
    m3g::Node* a = model->getSlot(c.a);
    m3g::Node* b = model->getSlot(c.b);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getParent(), model->getSlot(M::SLOT_CHASSIS));
    EXPECT_EQ(b->getParent(), model->getSlot(M::SLOT_CHASSIS));
    const std::vector<int> l = locator(model.get(), c.locator);
    EXPECT_EQ(at(a), l);
    EXPECT_EQ(at(b), std::vector<int>({-l[0], l[1], l[2]}));
    EXPECT_FLOAT_EQ(b->getScale()[0], 6553.0f / 65536);
  }
  // Heads go off and brakes on, so a setter that reached the other pair would be seen. The B lamps
  // are read to show that the second of a pair follows too.
  model->setVisibilityHeadlights(false);
  model->setVisibilityBrakes(true);
  EXPECT_FALSE(model->getSlot(M::SLOT_HEAD_B)->isRenderingEnabled());
  EXPECT_TRUE(model->getSlot(M::SLOT_BRAKE_B)->isRenderingEnabled());
  // The first factor is for the headlights and the second for the brake lights, both on top of the
  // part scale: 2 x 6553 = 13106, and half of 6553 is 3276 after truncation.
  model->setLightScales(2 * ONE, ONE / 2);
  EXPECT_FLOAT_EQ(model->getSlot(M::SLOT_HEAD_A)->getScale()[2], 13106.0f / 65536);
  EXPECT_FLOAT_EQ(model->getSlot(M::SLOT_BRAKE_B)->getScale()[2], 3276.0f / 65536);
}

TEST_F(CarEffects, NitroFlamesSitAtTheExhaustsAndFlicker) {
  load();
  Held<m3g::Node> flame(demodata::buildNitroFlame());
  model->addNitro(flame.get());
  m3g::Node* group = model->getSlot(M::SLOT_NITRO);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getParent(), model->getSlot(M::SLOT_CHASSIS));
  m3g::Node* a = model->getSlot(M::SLOT_FLAME_A);
  m3g::Node* b = model->getSlot(M::SLOT_FLAME_B);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getParent(), group);
  EXPECT_EQ(b->getParent(), group);
  EXPECT_EQ(at(a), locator(model.get(), 30));
  EXPECT_EQ(at(b), locator(model.get(), 31));
  EXPECT_FLOAT_EQ(b->getScale()[0], 6553.0f / 65536);
  // The flames flicker with the world time given.
  auto length = [](m3g::Node* n) { return m3g::m3g_cast<m3g::Group>(n)->getChild(0)->getScale()[2]; };
  model->animateNitro(0);
  const float s0 = length(a);
  // The length is the z scale of a flame's first child. The test asks for growth between times 0
  // and 100 and for both flames to agree, and leaves the exact curve open.
  model->animateNitro(100);
  EXPECT_GT(length(a), s0);
  EXPECT_FLOAT_EQ(length(b), length(a));
  model->setVisibilityNitro(false);
  EXPECT_FALSE(group->isRenderingEnabled());
}

TEST_F(CarEffects, AChassisWithoutTheSecondExhaustGetsOneFlame) {
  // Node 31 is the locator of the second flame. The chassis is written back without it before the
  // model loads, so addNitro finds one exhaust.
  load(cartest::SALOON, [](const demodata::Bundle& bundle) {
    cartest::writeChassis(bundle, cartest::SALOON, [](m3g::Group* root) { cartest::removeNode(root, 31); });
  });
  Held<m3g::Node> flame(demodata::buildNitroFlame());
  model->addNitro(flame.get());
  ASSERT_NE(model->getSlot(M::SLOT_FLAME_A), nullptr);
  EXPECT_EQ(model->getSlot(M::SLOT_FLAME_B), nullptr);
  EXPECT_EQ(m3g::m3g_cast<m3g::Group>(model->getSlot(M::SLOT_NITRO))->getChildCount(), 1);
  // Nothing is asserted after this call: it has to get by with slot B null, and a crash would be
  // the failure.
  model->animateNitro(100);
}

TEST_F(CarEffects, TheHealthBarShowsTheLevelAndScalesWithTheMarkers) {
  load();
  model->setHealthLevel(50);  // nothing yet
  Held<m3g::Node> bar(demodata::buildHealthBar());
  model->addHealthbar(bar.get());
  m3g::Node* copy = model->getSlot(M::SLOT_HEALTHBAR);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getParent(), model->getSlot(M::SLOT_CAR));
  // 163840 is 2.5 in 16.16, the height given to the bar as soon as it is added, before any marker
  // scale is set.
  EXPECT_EQ(at(copy), std::vector<int>({0, 163840, 0}));
  // The level is the x scale of the copy's second child. Alpha, further down, is read from the
  // first child, so the order of children in the template matters to this test.
  auto level = [&]() { return m3g::m3g_cast<m3g::Group>(copy)->getChild(1)->getScale()[0]; };
  EXPECT_FLOAT_EQ(level(), 1.0f);
  struct Case {
    int health;
    float level;
  };
  // The level is health over 100, so 75 gives 0.75. That case follows 0 on purpose of order: a bar
  // shrunk to nothing must be able to grow again.
  for (const Case& c : {Case{100, 1.0f}, Case{50, 0.5f}, Case{0, 0.0f}, Case{75, 0.25f + 0.5f}}) {
    model->setHealthLevel(c.health);
    EXPECT_NEAR(level(), c.level, 1e-4f) << c.health;
  }
  model->setHealthbarAlpha(ONE / 2);
  EXPECT_EQ(m3g::m3g_cast<m3g::Group>(copy)->getChild(0)->getAlphaFactorx(), ONE / 2);
  model->setVisibilityHealthbar(false);
  EXPECT_FALSE(copy->isRenderingEnabled());

  // Marker scales: 1.0 is the part scale at 2.5; 2.0 twice it, just under 3.
  model->setMarkerScales(ONE);
  EXPECT_FLOAT_EQ(copy->getScale()[0], 6553.0f / 65536);
  EXPECT_EQ(at(copy), std::vector<int>({0, 163840, 0}));
  model->setMarkerScales(2 * ONE);
  EXPECT_FLOAT_EQ(copy->getScale()[1], 13106.0f / 65536);
  EXPECT_EQ(at(copy)[1], 196607);
}

TEST_F(CarEffects, MarkersAreHiddenCopiesOneOfWhichRidesAboveTheCar) {
  load();
  model->setCarMarker(0);  // no markers: nothing
  midp::array<m3g::Node*> list(8);
  for (int p = 0; p < 8; ++p) {
    // The array holds plain pointers, so the test takes a reference on each template and gives it
    // back once the copies are made. The markers are used long after that, so they must not depend
    // on the templates.
    list[p] = demodata::buildRaceMarker(p);
    list[p]->_incRef();
  }
  model->addCarMarkers(list);
  ASSERT_EQ(model->markers.length, 8);
  for (int p = 0; p < 8; ++p) {
    EXPECT_NE(model->markers[p], list[p]);
    EXPECT_EQ(model->markers[p]->m_userID, 3000 + p);
    EXPECT_FALSE(model->markers[p]->isRenderingEnabled());
    EXPECT_FLOAT_EQ(model->markers[p]->getScale()[0], 6553.0f / 65536);
  }
  for (int p = 0; p < 8; ++p) midp::DECREF(list[p]);

  model->setCarMarker(2);
  m3g::Node* third = model->markers[2];
  EXPECT_EQ(model->getSlot(M::SLOT_MARKER), third);
  EXPECT_EQ(third->getParent(), model->getSlot(M::SLOT_CAR));
  // Height 2.5 as for the health bar, and -32768 is half a unit back along z.
  EXPECT_EQ(at(third), std::vector<int>({0, 163840, -32768}));
  EXPECT_FALSE(third->isRenderingEnabled());  // status bit 64 clear
  model->setVisibilityCarMarker(true);
  EXPECT_TRUE(third->isRenderingEnabled());
  EXPECT_TRUE(model->getStatus() & M::STATUS_MARKER);
  // The same marker again: only its visibility is applied.
  third->setTranslationx(0, 0, 0);
  third->setRenderingEnable(false);
  model->setCarMarker(2);
  EXPECT_EQ(at(third), std::vector<int>({0, 0, 0}));
  EXPECT_TRUE(third->isRenderingEnabled());
  // Another one takes its place.
  model->setCarMarker(5);
  // The replaced marker leaves the graph but is still read here, so the markers array has to keep
  // it alive. Its neighbour shows at once because the status bit set earlier carries over to the
  // new marker.
  EXPECT_EQ(third->getParent(), nullptr);
  EXPECT_EQ(model->getSlot(M::SLOT_MARKER), model->markers[5]);
  EXPECT_TRUE(model->markers[5]->isRenderingEnabled());
  model->setMarkerScales(2 * ONE);
  // A scale change also moves the marker in use: y goes to 196607, one unit short of 3.0, and z
  // keeps its half unit.
  EXPECT_EQ(at(model->markers[5]), std::vector<int>({0, 196607, -32768}));
  // An index outside the markers does nothing.
  testing::internal::CaptureStdout();
  // Eight is one past the last index, 7. Output must be captured before the call, as the message
  // is the sign that the index was refused; for -1 just the unchanged slot is checked.
  model->setCarMarker(8);
  model->setCarMarker(-1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no marker 8"), std::string::npos);
  EXPECT_EQ(model->getSlot(M::SLOT_MARKER), model->markers[5]);
}

TEST_F(CarEffects, SmokeStartsLoopsAndEndsPerSide) {
  load();
  model->updateSmoke(40, true, true, true, true);  // nothing yet
  Held<m3g::Node> a(demodata::buildSmokePuff(0)), b(demodata::buildSmokePuff(1)), c(demodata::buildSmokePuff(2));
  model->addSmoke(a.get(), b.get(), c.get());
  const std::vector<int> l = locator(model.get(), 34);
  // Slots come in left and right pairs, the even index at negative x. The middle pair sits lower,
  // at about 0.1 against 0.25 for the others.
  const int heights[6] = {16384, 16384, 6553, 6553, 16384, 16384};
  for (int i = 0; i < 6; ++i) {
    m3g::Node* n = model->getSlot(M::SLOT_SMOKE_FIRST + i);
    ASSERT_NE(n, nullptr) << i;
    EXPECT_EQ(n->getParent(), model->getSlot(M::SLOT_WHEELS));
    EXPECT_EQ(at(n), std::vector<int>({i % 2 == 0 ? -l[0] : l[0], heights[i], l[2]})) << i;
    EXPECT_FALSE(n->isRenderingEnabled());
    ASSERT_NE(model->smokeAnims[i], nullptr);
    EXPECT_EQ(model->smokeAnims[i]->node, n);
  }
  auto shown = [&](int slot) { return model->getSlot(slot)->isRenderingEnabled(); };
  // Slot numbers start at 36 and smokeAnims at 0, so the first smoke slot is subtracted: slot 38
  // is animation 2.
  auto clip = [&](int slot) { return model->smokeAnims[slot - M::SLOT_SMOKE_FIRST]->clip; };
  // Left: 36 and 38 play their start clips...
  model->updateSmoke(40, true, false, false, false);
  EXPECT_EQ(clip(36), 2);
  EXPECT_EQ(clip(38), 47);
  EXPECT_TRUE(shown(36));
  EXPECT_TRUE(shown(38));
  for (int slot : {37, 39, 40, 41}) EXPECT_FALSE(shown(slot)) << slot;
  // ...then loop.
  for (int i = 0; i < 12; ++i) model->updateSmoke(40, true, false, false, false);
  EXPECT_EQ(clip(36), 1);
  EXPECT_EQ(clip(38), 48);
  EXPECT_TRUE(shown(36));
  // Another 1200 of time must not end or restart a loop while its flag stays set.
  for (int i = 0; i < 30; ++i) model->updateSmoke(40, true, false, false, false);
  EXPECT_EQ(clip(36), 1);
  EXPECT_TRUE(shown(38));
  // The alternative: 36 and 38 end while 40 starts.
  model->updateSmoke(40, true, false, true, false);
  EXPECT_EQ(clip(36), 3);
  EXPECT_EQ(clip(38), 49);
  EXPECT_EQ(clip(40), 5);
  EXPECT_TRUE(shown(40));
  // The same 480 lets the end clips finish, and a finished puff hides itself. Slot 40 meanwhile
  // goes from its start clip to its loop.
  for (int i = 0; i < 12; ++i) model->updateSmoke(40, true, false, true, false);
  EXPECT_FALSE(shown(36));
  EXPECT_FALSE(shown(38));
  EXPECT_EQ(clip(40), 4);
  EXPECT_TRUE(shown(40));
  // The right side alone, then everything hidden and stopped.
  model->updateSmoke(40, false, true, false, false);
  EXPECT_EQ(clip(37), 2);
  EXPECT_EQ(clip(39), 47);
  EXPECT_EQ(clip(40), 6);
  // Slots 37, 39 and 40 are still playing here, so hiding must cut them off without waiting for
  // their end clips.
  model->hideSmoke();
  for (int slot = 36; slot <= 41; ++slot) {
    EXPECT_FALSE(shown(slot)) << slot;
    EXPECT_FALSE(model->smokeAnims[slot - 36]->isAnimating()) << slot;
  }
  // One transform turns them all.
  model->setSmokeAngles(90 * ONE, 0);
  float p[4] = {0, 0, 1, 1};
  ASSERT_NE(model->getSlot(41)->getTransform(), nullptr);
  model->getSlot(41)->getTransform()->transform(p, 4);
  EXPECT_NEAR(p[0], 1.0f, 1e-4f);
  EXPECT_NEAR(p[2], 0.0f, 1e-4f);
}

TEST_F(CarEffects, TheRigPlaysClipsAndTurnsTheBodyAndTheShadow) {
  load();
  EXPECT_FALSE(model->isAnimRigAnimating());
  EXPECT_EQ(model->getAnimRigYaw(), 0);
  // Spin clip 20: a full turn over its 24 frames at normal speed.
  model->animRigStart(20, 128);
  EXPECT_TRUE(model->isAnimRigAnimating());
  EXPECT_EQ(model->animRig->clip, 20);
  const demodata::DemoClip spin = demodata::demoClip(20);
  // A quarter of the clip is 6 of its 24 frames, which at an even turn is 90 degrees.
  const int quarter = (spin.endMs() - spin.startMs()) / 4;
  model->animRigUpdate(quarter);
  EXPECT_NEAR(MathExt::fixed16ToFloat(model->getAnimRigYaw()), 90.0f, 1.5f);
  // The shadow turns by the same angle: 2 acos(w) of a quarter turn.
  EXPECT_NEAR(MathExt::fixed16ToFloat(model->getAnimatedShadowYawF()), 3.14159265f / 2, 0.01f);
  model->animRigUpdate(quarter);
  // A half turn can come out as +180 or -180, so the sign is dropped.
  EXPECT_NEAR(std::fabs(MathExt::fixed16ToFloat(model->getAnimRigYaw())), 180.0f, 1.5f);
  // At a half turn w is 0 and 2 acos(0) is pi; at the quarter turn before, w was 0.7071, giving pi
  // / 2.
  EXPECT_NEAR(MathExt::fixed16ToFloat(model->getAnimatedShadowYawF()), 3.14159265f, 0.01f);
  // At half speed a quarter of the clip takes twice as long.
  model->animRigStart(20, 64);
  model->animRigUpdate(2 * quarter);
  EXPECT_NEAR(MathExt::fixed16ToFloat(model->getAnimRigYaw()), 90.0f, 1.5f);
  // Played once: it stops at the end, back at rest.
  model->animRigUpdate(10000);
  EXPECT_FALSE(model->isAnimRigAnimating());
  model->animRigReset();
  EXPECT_FALSE(model->isAnimRigAnimating());
  EXPECT_EQ(model->animRig->getAnimTime(), 0);
  EXPECT_NEAR(model->getAnimRigYaw(), 0, 200);
}

TEST_F(CarEffects, AShadowRigWithoutAnOrientationTrackGivesNoYaw) {
  load(cartest::SALOON, [](const demodata::Bundle& bundle) {
    m3g::Group* rig = demodata::buildCarRig();
    rig->_incRef();
    m3g::Object3D* shadow = rig->find(13);
    // Tracks are removed from the last to the first, since a removal shifts the ones after it and
    // a rising index would skip some.
    for (int i = shadow->getAnimationTrackCount() - 1; i >= 0; --i)
      if (shadow->getAnimationTrack(i)->getProperty() == m3g::AnimationProperty::ORIENTATION)
        shadow->removeAnimationTrack(shadow->getAnimationTrack(i));
    EXPECT_TRUE(cartest::writeRoot(bundle, CarModel::RIG_RESOURCE, rig));
    midp::DECREF(rig);
  });
  // The clip is running when the yaw is read, so the zero comes from the missing track and not
  // from an idle rig.
  model->animRigStart(20, 128);
  model->animRigUpdate(200);
  testing::internal::CaptureStdout();
  EXPECT_EQ(model->getAnimatedShadowYawF(), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no orientation track"), std::string::npos);
}

TEST_F(CarEffects, TheFootprintIsTheBoxOfItsMeshAndFollowsTheBodyKit) {
  load(cartest::HATCHBACK);
  const demodata::CarShape s = demodata::demoCarShape(cartest::HATCHBACK);
  // The product is taken in float, widened to double for the second factor and cut toward zero.
  // The boxes are compared for equality, so the order and the types matter.
  auto units = [](float f) { return static_cast<int>(static_cast<double>(f * 6553.0f) * 0.128); };
  const int* box = model->getBoundingBox();
  // The pointer itself is compared: callers get the model's own array, laid out as least x, least
  // z, greatest x, greatest z.
  EXPECT_EQ(box, model->boundingBox);
  EXPECT_EQ(box[0], units(-(s.width + 0.2f)));
  EXPECT_EQ(box[1], units(-(s.length + 0.8f)));
  EXPECT_EQ(box[2], units(s.width + 0.2f));
  EXPECT_EQ(box[3], units(s.length + 0.8f));
  EXPECT_EQ(model->getBoundingWidth(), box[2] - box[0]);
  EXPECT_EQ(model->getBoundingHeight(), box[3] - box[1]);
  EXPECT_EQ(model->boundingBoxBodykit[2], units(s.width + 0.9f));
  // The body kit's box while slot 12 renders: shown at level 0, not at 1.
  model->setVisibilityBodykit(true);
  model->setLOD(0);
  EXPECT_EQ(model->getBoundingBox(), model->boundingBoxBodykit);
  // The pointer box still refers to the plain footprint, so it serves as the measure after the
  // switch.
  EXPECT_GT(model->getBoundingWidth(), box[2] - box[0]);
  model->setLOD(1);
  EXPECT_EQ(model->getBoundingBox(), model->boundingBox);

  // A known mesh: positions scaled and biased; truncation toward zero.
  auto* va = new m3g::VertexArray(3, 3, m3g::VertexArray::FLOAT);
  const float p[9] = {1, 0, 2, -3, 5, 0.5f, 2, 1, -1};
  va->set(0, 3, p);
  auto* vb = new m3g::VertexBuffer();
  const float bias[3] = {0.5f, 0, -1};
  vb->setPositions(va, 2.0f, bias);
  Held<m3g::Mesh> mesh(new m3g::Mesh(vb, nullptr, nullptr));
  int out[4];
  CarModel::getBoundingBoxFromMesh(mesh.get(), out);
  // x: 0.5 + 2 * (1, -3, 2) = 2.5, -5.5, 4.5; z: -1 + 2 * (2, 0.5, -1) = 3, 0, -3.
  EXPECT_EQ(out[0], units(-5.5f));
  EXPECT_EQ(out[1], units(-3.0f));
  EXPECT_EQ(out[2], units(4.5f));
  EXPECT_EQ(out[3], units(3.0f));
  EXPECT_EQ(out[0], -4613);  // -5.5 x 6553 x 0.128 = -4613.3
  // No positions: a zero box.
  Held<m3g::Mesh> bare(new m3g::Mesh(new m3g::VertexBuffer(), nullptr, nullptr));
  testing::internal::CaptureStdout();
  // The array still holds the last mesh's values, so the zeros show that the box was written and
  // not left alone.
  CarModel::getBoundingBoxFromMesh(bare.get(), out);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no positions"), std::string::npos);
  for (int v : out) EXPECT_EQ(v, 0);
}

TEST_F(CarEffects, ThePoliceLightBarAdvancesWithAnimateLights) {
  load(cartest::POLICE);
  ASSERT_NE(model->lightBarAnim, nullptr);
  const int t = model->lightBarAnim->getAnimTime();
  model->animateLights(120);
  // The step is measured from the time found after loading, so the clip's own start time does not
  // matter.
  EXPECT_EQ(model->lightBarAnim->getAnimTime(), t + 120);
  Held<CarModel> other(new CarModel());
  other->loadInGameCar(cartest::COUPE);
  other->animateLights(120);  // none: nothing happens
  EXPECT_EQ(other->lightBarAnim, nullptr);
}

}  // namespace
