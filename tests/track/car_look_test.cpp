// The car's look on the road at 33 ms frames: the lamps' tint by lighting
// flags and place in the section, the player's body roll, the wheels'
// turn, and the smoke and dust the player's tyres raise.
#include <gtest/gtest.h>

#include <string>

#include "Cars3D.h"
#include "TrackObjectFixture.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/MathExt.h"

using namespace trackobjtest;
using TO = TrackObject;
using M = MathExt;

namespace {

// Drives one track object at a time through its per-frame look updates and compares colours,
// angles and flags with values worked out here. onNodes lays out a straight spline node by node
// and puts a new scene on it, so it has to run before any object is created. Tests then make
// objects through the scene, attach the shared car model where one is needed, set speed, flags and
// steering directly, and call a single update method. This scene turns the tyre flags it is told
// into a short text, which the smoke test compares.
class SkidScene : public RecordingScene {
 public:
  using RecordingScene::RecordingScene;
  // Words are added in a fixed order and keep a trailing space, so an expected text must end with
  // one too. Nothing is passed on to the base class; the first argument is not recorded.
  void updatePlayerCarSkidSoundEffects(int, bool spin, bool a, bool b, bool low, bool high) override {
    last = std::string(spin ? "spin " : "") + (a ? "A " : "") + (b ? "B " : "") + (low ? "low " : "") +
           (high ? "high " : "");
    ++calls;
  }
  std::string last;
  int calls = 0;
};

// Channels of a and b mixed by the sine of f's quarter turn.
int expectBlend(int a, int b, int f) {
  // At f = 0.5 the angle is 45 degrees and w about 0.707; at 1 it is the full quarter turn and b
  // alone counts. Past 2 the sine turns negative, and the clamp leaves pure a.
  int w = M::Fsin(M::Fmul(f, 102943));
  if (w < 0) w = 0;
  int out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Both products are truncated before they are added, so blending a channel with itself can
    // lose one: 100 at f = 0.5 gives 29 + 70 = 99.
    const int c = M::Fmul((a >> shift) & 0xFF, ONE - w) + M::Fmul((b >> shift) & 0xFF, w);
    out |= c << shift;
  }
  // Alpha is set to full. The channels are joined as unsigned, because the top bit does not fit a
  // positive int.
  return static_cast<int>(0xFF000000u | static_cast<unsigned>(out));
}

class Look : public TrackObjectTest {
 protected:
  // Nodes every 10 units with the given lighting flags and sections.
  void onNodes(const std::vector<int>& lighting, const std::vector<int>& sections, const std::vector<int>& ratings) {
    // The spline is handed over with no reference of its own and the scene takes it. Sections must
    // be at least as long as lighting, as it is indexed without a check; missing ratings count as
    // 0.
    auto* s = new NonUniformSpline();
    for (size_t i = 0; i < lighting.size(); ++i)
      s->addNode(0, 0, static_cast<int>(i) * 10 * ONE, i < ratings.size() ? ratings[i] : 0, 0, lighting[i],
                 sections[i]);
    s->buildSpline(false);
    delete scene;
    // Both names refer to one object, owned through scene. TearDown deletes it there, so skid must
    // not be deleted as well.
    scene = skid = new SkidScene(s);
  }
  CarModel* car() {
    // The model is loaded on first use and shared by later calls in the same test. The reference
    // is taken by hand because p is filled after construction, and the holder's destructor gives
    // it back.
    if (!model.get()) {
      model.p = new CarModel();
      model.p->_incRef();
      model->loadInGameCar(0);
    }
    return model.get();
  }
  Held<CarModel> model;
  SkidScene* skid = nullptr;
};

TEST_F(Look, LampTintsByFlagsAndPlace) {
  // Every flag set on four nodes (one 40-unit section each).
  struct Row {
    const char* name;
    int flags;
    double d;  // distance into the section (of 40)
    int want;
  };
  const int q = ONE / 2;  // f = 0.5 at a quarter of a 0.5 period
  // A section holds two lamps 20 units apart, rising over 10 units and falling over the next 10,
  // so 5 units in gives f = 5 / 10 = 0.5. The tunnel has four lamps, and 2.5 / 5 gives the same.
  // In the pattern rows f runs past 1: 15 / 10 = 1.5, whose sine at 135 degrees weighs as much as
  // at 45.
  const Row rows[] = {
      {"dark at the section's start", 0x40, 0, static_cast<int>(0xFF646464)},
      {"none", 0, 5, -1},
      {"halfway up the first lamp", 0x40, 5, expectBlend(0x646464, 0x6EB9FF, q)},
      // No lamp: A blended with itself (the products' truncation shows).
      {"first lamp out", 0x2040, 5, expectBlend(0x646464, 0x646464, q)},
      {"second lamp out keeps the first", 0x4040, 5, expectBlend(0x646464, 0x6EB9FF, q)},
      {"second half of the lamp", 0x40, 15, expectBlend(0x6EB9FF, 0x646464, q)},
      {"tunnel, four lamps", 0x402, 2.5, expectBlend(0xFFFFFF, 0x646464, q)},
      {"flash at the start", 0x20, 2.5, expectBlend(0xFFFFFF, 0xFFAF7F, q)},
      {"flash at the end", 0x20, 32.5, expectBlend(0xFFFFFF, 0xFFAF7F, q)},
      {"flash fading", 0x20, 7.5, expectBlend(0xFFFFFF, 0xFFAF7F, q)},
      {"no flash mid-section", 0x20, 20, static_cast<int>(0xFFFFFFFF)},
      {"pattern 17, first lamp", 0x20040, 15, expectBlend(0xC8C8C8, 0x787878, 3 * ONE / 2)},
      {"pattern 17, second lamp", 0x20040, 35, expectBlend(0xFFFFFF, 0x646464, 3 * ONE / 2)},
      {"pattern 17, early phase", 0x20040, 5, expectBlend(0xFFFFFF, 0x787878, q)},
      {"white first lamp start", 0x48, 5, expectBlend(0xFFFFFF, 0x6EB9FF, q)},
      {"white last lamp end", 0x50, 35, expectBlend(0x6EB9FF, 0xFFFFFF, q)},
  };
  for (const Row& r : rows) {
    // The fifth node opens section 1 at distance 40, which gives section 0 its length. A row with
    // no section after it would have no such end to measure against.
    onNodes({r.flags, r.flags, r.flags, r.flags, r.flags}, {0, 0, 0, 0, 1}, {});
    TO* o = scene->createObject(TO::TYPE_RACER, -1, TO::fixed(r.d), 0);
    ASSERT_NE(o, nullptr);
    o->setCarModel(car());
    // An arbitrary tint is set first, so a row where the update wrote nothing would fail, the
    // plain white one included.
    car()->setModulationColor(0x12345678);
    o->updateTrackLighting();
    EXPECT_EQ(static_cast<unsigned>(car()->getModulationColor()), static_cast<unsigned>(r.want)) << r.name;
    // The next row deletes the scene while the model lives on, so the object lets go of it first.
    o->setCarModel(nullptr);
  }
}

TEST_F(Look, SectionsOutOfOrderClampThePlace) {
  // Section 1 (40-50) is followed by section 2's start at 20: no length.
  onNodes({0x40, 0x40, 0x40, 0x40, 0x40, 0x40}, {0, 0, 2, 2, 1, 1}, {});
  TO* o = scene->createObject(TO::TYPE_RACER, -1, 45 * ONE, 0);
  o->setCarModel(car());
  o->updateTrackLighting();
  // The place is clamped to 0, where f is 0 and the dark colour stands unmixed, as in the first
  // row of the lamp table.
  EXPECT_EQ(static_cast<unsigned>(car()->getModulationColor()), 0xFF646464u);
  o->setCarModel(nullptr);
}

TEST_F(Look, BodyRollEasesInAndBackToZero) {
  std::vector<int> ratings(30, 0);
  for (int i = 0; i < 10; ++i) ratings[static_cast<size_t>(i)] = 2;
  onNodes(std::vector<int>(30, 0), std::vector<int>(30, 0), ratings);
  TO* p = makePlayer(20 * ONE);
  p->setRollOffset(0x800);
  p->setRollSlope(0x1000);
  p->setRollSteer(0x400);
  p->speed = 8 * ONE;
  p->speedFactor = ONE / 10;
  // The goal is the rating times the slope plus the offset, scaled by speed: 2 x 0x1000 + 0x800 =
  // 10240, times about 0.8, is 8191, negated for a positive rating.
  const int g = -M::Fmul(M::Fmul(2 << 16, 0x1000) + 0x800, M::Fmul(8 * ONE, ONE / 10));
  // One frame moves the roll by about 633 units at the fast rate and 211 at the slow one. Reaching
  // 8191 takes 13 frames, so the 40 below are ample and also show that the roll holds at its goal.
  const int fast = M::Fmul(TO::fixed(0.3), T), slow = M::Fmul(TO::fixed(0.1), T);
  p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), -fast);
  for (int i = 0; i < 40; ++i) p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), g);
  // On the straight: back at the slow rate, stopping exactly at 0.
  p->setLocation(200 * ONE, 0);
  p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), g + slow);
  // The way back needs about 39 frames at the slow rate; the rest prove that the roll does not
  // swing past zero.
  for (int i = 0; i < 200; ++i) p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), 0);
  // Steering leans the car by rollSteer, one way per mask, with tilt only.
  scene->steeringMask = SceneGameServices::STEER_MASK_A;
  scene->tilt = TO::fixed(0.1);
  p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), 0);
  // With the same mask, a tilt of 0.1 left the roll at 0 and -0.3 brings the full 0x400. The sign
  // of the roll follows the mask, since the other mask below gives -0x400 at the same tilt.
  scene->tilt = -TO::fixed(0.3);
  for (int i = 0; i < 40; ++i) p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), 0x400);
  scene->steeringMask = SceneGameServices::STEER_MASK_B;
  for (int i = 0; i < 200; ++i) p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), -0x400);
  // At rest nothing leans.
  p->speed = 0;
  for (int i = 0; i < 200; ++i) p->updateCornerRoll(DT);
  EXPECT_EQ(p->getCornerRollF(), 0);
}

TEST_F(Look, WheelsTurnWithSpeed) {
  onNodes(std::vector<int>(10, 0), std::vector<int>(10, 0), {});
  TO* o = scene->createObject(TO::TYPE_RACER, -1, 20 * ONE, 0);
  struct Row {
    int speed;
    int want;  // degrees, 16.16
  };
  // The angle adds up from row to row, so their order matters. Speed 2 turns 33 degrees in 33 ms
  // and speed 8 turns 132: 33 + 132 = 165, then 297, which wraps to -63. Speed 0 leaves it there.
  const Row rows[] = {{2 * ONE, 33 * ONE}, {8 * ONE, 165 * ONE}, {8 * ONE, (165 + 132 - 360) * ONE}, {0, -63 * ONE}};
  for (const Row& r : rows) {
    o->speed = r.speed;
    o->updateWheelRotation(DT);
    EXPECT_EQ(o->wheelAngle, r.want) << r.speed;
  }
}

TEST_F(Look, SmokeAndDustFollowTheTyres) {
  std::vector<int> ratings(30, 0);
  for (int i = 0; i < 10; ++i) ratings[static_cast<size_t>(i)] = 2;
  for (int i = 10; i < 20; ++i) ratings[static_cast<size_t>(i)] = -2;
  onNodes(std::vector<int>(30, 0), std::vector<int>(30, 0), ratings);
  // Distance 250 lies past both corners, on nodes rated 0. The rows use 50 for the corner rated 2
  // and 150 for the one rated -2.
  TO* p = makePlayer(250 * ONE);
  p->speedFactor = ONE / 10;
  // The dust rows need a nonzero environment for the current track; the last case sets it to 0 to
  // show the difference.
  engine->trackTable.trackEnvironment[engine->currentTrack] = 3;
  struct Row {
    const char* name;
    int distance;
    int speed;
    int lateral;
    int flags;
    int anim;
    int mask;
    int drift;
    const char* want;
  };
  const int off = TO::FLAG_OFF_ROAD, acc = TO::FLAG_ACCELERATING;
  // Rows come in near pairs around a limit: a corner raises smoke at speed 6 but not at 5,
  // wheelspin happens at 1 but not at 3. Off the road, a lateral of 1.5 gives one of low and high
  // by its sign, and 1.8 gives both.
  const Row rows[] = {
      {"cruising", 250, 6 * ONE, 0, 0, -1, 0, 0, ""},
      {"spin-out", 250, 3 * ONE, 0, 0, 3, 0, 0, "A B "},
      {"slow spin-out", 250, ONE, 0, 0, 4, 0, 0, ""},
      {"crashing", 250, 6 * ONE, 0, TO::FLAG_CRASHING | acc, -1, 0, 0, ""},
      {"off high", 250, 3 * ONE, TO::fixed(1.5), off, -1, 0, 0, "high "},
      {"off low", 250, 3 * ONE, -TO::fixed(1.5), off, -1, 0, 0, "low "},
      {"far off", 250, 3 * ONE, TO::fixed(1.8), off, -1, 0, 0, "low high "},
      {"off at rest", 250, 0, TO::fixed(1.8), off, -1, 0, 0, ""},
      {"wheelspin", 250, ONE, 0, acc, -1, 0, 0, "spin A B "},
      {"braking: no wheelspin", 250, ONE, 0, acc | TO::FLAG_BRAKING, -1, 0, 0, ""},
      {"fast enough: no wheelspin", 250, 3 * ONE, 0, acc, -1, 0, 0, ""},
      {"drift", 250, 3 * ONE, 0, 0, -1, 0, 2, "A B "},
      {"right corner steering", 50, 6 * ONE, 0, 0, -1, SceneGameServices::STEER_MASK_B, 0, "A "},
      {"right corner, other way", 50, 6 * ONE, 0, 0, -1, SceneGameServices::STEER_MASK_A, 0, ""},
      {"left corner steering", 150, 6 * ONE, 0, 0, -1, SceneGameServices::STEER_MASK_A, 0, "B "},
      {"corner too slow", 150, 5 * ONE, 0, 0, -1, SceneGameServices::STEER_MASK_A, 0, ""},
  };
  for (const Row& r : rows) {
    p->setLocation(r.distance * ONE, r.lateral);
    p->speed = r.speed;
    // Flags are built afresh, so nothing carries over from the row before.
    p->flags = TO::FLAG_CAR | TO::FLAG_VISIBLE | r.flags;
    p->collisionAnim = r.anim;
    scene->steeringMask = r.mask;
    scene->driftState = r.drift;
    const int before = skid->calls;
    p->updateWheelSmoke(DT);
    // The scene is told exactly once per update, also when there is nothing to report and the text
    // is empty.
    EXPECT_EQ(skid->calls, before + 1);
    EXPECT_EQ(skid->last, r.want) << r.name;
  }
  // Without an environment, no dust.
  engine->trackTable.trackEnvironment[engine->currentTrack] = 0;
  // This is the place and speed of the far-off row, which gave both low and high.
  p->setLocation(250 * ONE, TO::fixed(1.8));
  p->speed = 3 * ONE;
  p->flags = TO::FLAG_CAR | off;
  p->collisionAnim = -1;
  p->updateWheelSmoke(DT);
  EXPECT_EQ(skid->last, "");
}

TEST_F(Look, MarkersByTypeAndFlash) {
  onNodes(std::vector<int>(10, 0), std::vector<int>(10, 0), {});
  TO* p = makePlayer(20 * ONE);
  scene->playerYaw = TO::fixed(1.5707963);
  struct Row {
    int type;
    int flash;
    bool shown;
    unsigned colour;
    int layer;
  };
  // A cop's colour changes at half of the 200 ms cycle: 99 is still red, 100 is blue. For hidden
  // types the colour and layer are not compared. The player's layer 1 is drawn after the others'
  // 0.
  const Row rows[] = {
      {TO::TYPE_PLAYER, 0, true, 0xFF00FFB6u, 1},       {TO::TYPE_COP, 99, true, 0xFFFF0000u, 0},
      {TO::TYPE_COP, 100, true, 0xFF06AED2u, 0},        {15, 0, true, 0xFFEE1200u, 0},
      {TO::TYPE_TUTORIAL_ENEMY, 0, true, 0xFFEE1200u, 0}, {TO::TYPE_REMOTE_RACER, 0, true, 0xFFEE1200u, 0},
      {TO::TYPE_RACER, 0, true, 0xFFEEEE00u, 0},        {TO::TYPE_CIVILIAN, 0, false, 0, 0},
      {TO::TYPE_OBSTACLE_FIRST, 0, false, 0, 0},
  };
  for (const Row& r : rows) {
    TO* o = r.type == TO::TYPE_PLAYER ? p : scene->createObject(r.type, -1, 30 * ONE, TO::fixed(0.5));
    ASSERT_NE(o, nullptr) << r.type;
    auto* vb = new m3g::VertexBuffer();
    auto* look = new m3g::Appearance();
    // Layer 5 matches no row, so the update has to set the layer itself.
    look->setLayer(5);
    Held<m3g::Mesh> mesh(new m3g::Mesh(vb, new m3g::IndexBuffer(), look));
    o->getMiniMapNode()->setMesh(mesh.get());
    o->flashTime = r.flash;
    // The map node is placed from the world position, so that has to be brought up to date first.
    o->updateWorldPos();
    o->updateMiniMapNodes();
    EXPECT_EQ(mesh->isRenderingEnabled(), r.shown) << r.type;
    if (r.shown) {
      EXPECT_EQ(static_cast<unsigned>(vb->getDefaultColor()), r.colour) << r.type << " " << r.flash;
      EXPECT_EQ(look->getLayer(), r.layer) << r.type;
      int t[3];
      mesh->getTranslationx(t);
      EXPECT_EQ(t[0], o->getWorldXF() * 64) << r.type;
      // The map is flat: world z becomes the node's y. The player's yaw set above does not turn
      // this position.
      EXPECT_EQ(t[1], o->getWorldZF() * 64) << r.type;
    }
    o->getMiniMapNode()->setMesh(nullptr);
  }
  // Over the 200 ms cycle a cop's marker alternates.
  TO* cop = scene->createObject(TO::TYPE_COP, -1, 40 * ONE, 0);
  auto* vb = new m3g::VertexBuffer();
  Held<m3g::Mesh> mesh(new m3g::Mesh(vb, new m3g::IndexBuffer(), new m3g::Appearance()));
  cop->getMiniMapNode()->setMesh(mesh.get());
  cop->stateTransition(3);
  int red = 0, blue = 0;
  for (int i = 0; i < 30; ++i) {
    // Steps of 33 down from 200 show 200, 167, 134 and 101 as blue, then 68, 35 and 2 as red,
    // before the time goes negative and starts over. Thirty frames hold about four such rounds, so
    // both counts pass 5 with room to spare.
    cop->flashTime -= DT;
    if (cop->flashTime < 0) cop->flashTime = 200;
    cop->updateMiniMapNodes();
    (static_cast<unsigned>(vb->getDefaultColor()) == 0xFFFF0000u ? red : blue)++;
  }
  EXPECT_GT(red, 5);
  EXPECT_GT(blue, 5);
  cop->getMiniMapNode()->setMesh(nullptr);
}

TEST_F(Look, TheRigDrivesSpeedBrakesAndChassis) {
  onNodes(std::vector<int>(40, 0), std::vector<int>(40, 0), {});
  makePlayer(10 * ONE);
  TO* o = scene->createObject(TO::TYPE_RACER, -1, 20 * ONE, 0);
  o->setCarModel(car());
  AnimPlayer3D* rig = car()->animRig;
  ASSERT_NE(rig, nullptr);
  Held<m3g::Node> glow(demodata::buildBrakeLightGlow());
  car()->addBrakeLights(glow.get());
  ASSERT_NE(car()->getSlot(CarModel::SLOT_BRAKE_A), nullptr);
  const auto brakes = [this] { return car()->getSlot(CarModel::SLOT_BRAKE_A)->isRenderingEnabled(); };

  // Clip 22 (frames 2200-2274): slow to 2218, braking to a stop to 2237,
  // then away to full speed; it keeps its last pose.
  o->startAnimRig(22, AnimPlayer3D::NORMAL_SPEED);
  int frames = 0, moved = 0;
  // The frame limit keeps a clip that never ends from hanging the test.
  while (car()->isAnimRigAnimating() && frames < 200) {
    const int before = o->getSplineDistance();
    o->updateAnimRig(DT);
    ++frames;
    // The update that ends the clip is left out of the speed and brake checks.
    if (!car()->isAnimRigAnimating()) break;
    const int f = rig->animTime / rig->frameTime;
    if (f <= 2218) {
      EXPECT_EQ(o->speed, TO::FROM_SLOW_SPEED) << f;
      EXPECT_FALSE(brakes()) << f;
    } else if (f <= 2237) {
      // Speed falls in a straight line from the fast value at frame 2219 to 0 at 2237, since 18 /
      // 18 takes all of it away.
      EXPECT_EQ(o->speed, TO::FROM_FAST_SPEED - TO::FROM_FAST_SPEED * (f - 2219) / 18) << f;
      EXPECT_TRUE(brakes()) << f;
    } else {
      // At 2238 the added part is 0, so the speed jumps from a standstill to the fast value, then
      // climbs over 36 frames to 0x96000 at 2274.
      EXPECT_EQ(o->speed, TO::FROM_FAST_SPEED + (0x96000 - TO::FROM_FAST_SPEED) * (f - 2238) / 36) << f;
      EXPECT_FALSE(brakes()) << f;
    }
    if (o->getSplineDistance() > before) ++moved;
  }
  EXPECT_GT(moved, frames - 12);  // standing still only around the stop
  EXPECT_EQ(rig->animTime / rig->frameTime, 2274);  // the pose kept

  // Clip 16 (1600-1624): brake lights in its first half, no speed window,
  // the chassis eased up from a lowered height; reset at its end.
  const int lowered = car()->getDefaultChassisYF() - ONE / 4;
  // The chassis starts a quarter unit below its default height, which gives the easing something
  // to make up.
  car()->chassisY = lowered;
  o->speed = 3 * ONE;
  o->startAnimRig(16, AnimPlayer3D::NORMAL_SPEED);
  int t[3];
  std::vector<int> heights;
  frames = 0;
  while (car()->isAnimRigAnimating() && frames < 200) {
    const int at = o->getSplineDistance();
    o->updateAnimRig(DT);
    ++frames;
    // The car keeps its speed of 3 yet stays where it is: this clip does not carry it along the
    // track.
    EXPECT_EQ(o->getSplineDistance(), at);
    if (!car()->isAnimRigAnimating()) break;
    EXPECT_EQ(o->speed, 3 * ONE);
    const int f = rig->animTime / rig->frameTime;
    EXPECT_EQ(brakes(), f <= 1612) << f;
    car()->getSlot(CarModel::SLOT_RIG_BODY)->getTranslationx(t);
    heights.push_back(t[1]);
  }
  // More than four samples are needed for the first, middle and last heights to be different
  // frames. The body must be highest around the middle, lower at both ends.
  ASSERT_GT(heights.size(), 4u);
  EXPECT_LT(heights.front(), heights[heights.size() / 2]);
  EXPECT_LT(heights.back(), heights[heights.size() / 2]);
  // Clip 22 stayed on its last frame when it ended; this one goes back to its start time.
  EXPECT_EQ(rig->animTime, rig->startTime);  // reset
  o->setCarModel(nullptr);
}

}  // namespace
