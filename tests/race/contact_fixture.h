// The contact and traffic tests' setting: the game launched headless on the
// generated bundle with recorded sounds, and a race scene of the test's own
// (never started, so nothing of its loading runs) on a closed circle of a
// track, with track objects the test places and orders itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "support/RaceHarness.h"

namespace contacttest {

constexpr int ONE = 1 << 16;
constexpr int F(double v) { return toFixed16(v); }
using T = TrackObject;
using S = SceneGame;

struct Pair {
  int a, b, kind;
  bool operator==(const Pair& o) const { return a == o.a && b == o.b && kind == o.kind; }
};

struct Made {
  int type, appearance, distance, lateral;
};

// The race scene with its object creation recorded; the objects are made
// as the tests place theirs (the car pools of a loaded race are not here).
class RecordingRace : public SceneGame {
 public:
  using SceneGame::SceneGame;
  TrackObject* createObject(int type, int appearance, int distance, int lateral) override {
    made.push_back({type, appearance, distance, lateral});
    return make ? make(type, distance, lateral) : nullptr;
  }
  std::vector<Made> made;
  std::function<TrackObject*(int type, int distance, int lateral)> make;
};

class ContactTest : public ::testing::Test {
 protected:
  static constexpr int NODES = 72;
  static constexpr double RADIUS = 100.0;

  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    ASSERT_NE(engine, nullptr);
    if (engine->jukebox) engine->jukebox->suspend();
    delete engine->jukebox;
    engine->jukebox = nullptr;
    delete engine->mediaManager;
    engine->mediaManager = media = new testsupport::RecordingMediaManager();
    // A car to race (a fresh career owns none).
    engine->rmsSetActiveCarIndex(0);
    engine->setCarNowRacingParameters();
    seed(12345);
    scene = new RecordingRace(engine, engine->animationManager3D);
    scene->_incRef();
    scene->make = [this](int type, int distance, int lateral) {
      TrackObject* o = put(type, 0, 0);
      if (o) o->setLocation(distance, lateral);
      return o;
    };
  }
  void TearDown() override {
    if (scene) midp::DECREF(scene);
    scene = nullptr;
    game.terminate();
  }

  void seed(uint64_t s) { midp::JRandomTestAccess::seed(engine->random) = s; }

  // The scene's spline as a closed circle (about 628 units round), a node
  // every 5 degrees; node flags and lighting flags by node when given, a
  // section every 8 nodes.
  void track(const std::vector<int>& flags = {}, const std::vector<int>& lighting = {}) {
    NonUniformSpline* s = scene->spline;
    for (int i = 0; i < NODES; ++i) {
      const double a = 2.0 * M_PI * i / NODES;
      s->addNode(F(RADIUS * std::cos(a)), 0, F(RADIUS * std::sin(a)), 0, i < static_cast<int>(flags.size()) ? flags[i] : 0,
                 i < static_cast<int>(lighting.size()) ? lighting[i] : 0, i / 8);
    }
    s->buildSpline(true);
  }
  int length() const { return scene->spline->getMaxDistance(); }
  int nodeAt(double distance) const { return scene->spline->getNodeAtDistance(F(distance)); }

  // The next free pool object made a `type` at a place, at rest there since
  // the last frame. Cars get a model of demo car 0 sized 1.0 wide and 2.0
  // long.
  TrackObject* put(int type, double distance, double lateral, double speed = 0.0) {
    TrackObject* o = nullptr;
    for (int i = 0; i < scene->trackObjects.length && !o; ++i)
      if (!scene->trackObjects[i]->isInitialised()) o = scene->trackObjects[i];
    if (!o || !o->init(type)) return nullptr;
    if (o->getFlags(T::FLAG_CAR)) {
      auto* model = new CarModel();
      model->loadInGameCar(0);
      o->setCarModel(model);
      size(o, 1.0, 2.0);
    }
    place(o, distance, lateral);
    o->setSpeedF(F(speed));
    o->setVisible(true);
    if (type == T::TYPE_PLAYER) scene->playerCar = o;
    return o;
  }
  // A car's outline box: width across, length along.
  static void size(TrackObject* o, double width, double length) {
    CarModel* m = o->getCarModel();
    const int box[4] = {-F(width / 2), -F(length / 2), F(width / 2), F(length / 2)};
    for (int i = 0; i < 4; ++i) m->boundingBox[i] = m->boundingBoxBodykit[i] = box[i];
  }
  static void place(TrackObject* o, double distance, double lateral) {
    o->setLocation(F(distance), F(lateral));
    o->prevDistance = o->getSplineDistance();
    o->prevLateralPos = o->getLateralPosF();
  }

  // What the frame does before the contact pass: each object's lead over
  // the player and the track order (every pool object by distance, the
  // free ones after).
  void refresh() {
    TrackObject* p = scene->playerCar;
    std::vector<TrackObject*> all;
    for (int i = 0; i < scene->trackObjects.length; ++i) {
      TrackObject* o = scene->trackObjects[i];
      o->distanceFromPlayer = p && o != p && o->isInitialised() ? p->getSplineDistanceTo(o) : 0;
      all.push_back(o);
    }
    std::stable_sort(all.begin(), all.end(), [](TrackObject* a, TrackObject* b) {
      if (a->isInitialised() != b->isInitialised()) return a->isInitialised();
      return a->isInitialised() && a->getSplineDistance() < b->getSplineDistance();
    });
    for (size_t i = 0; i < all.size(); ++i) scene->trackOrder[static_cast<int>(i)] = all[i];
  }
  // One detection pass.
  std::vector<Pair> detect() {
    refresh();
    scene->updateCollisionsAndProximity();
    return pairs();
  }
  std::vector<Pair> pairs() const {
    std::vector<Pair> list;
    for (int r = 0; r < scene->collisionPairCount; ++r)
      list.push_back({scene->collisionPairsA[r][0], scene->collisionPairsA[r][1], scene->collisionPairsA[r][2]});
    return list;
  }
  // The lists change roles as at the end of a frame.
  void nextFrame() {
    std::swap(scene->collisionPairsA, scene->collisionPairsB);
    for (int r = 0; r < S::MAX_COLLISION_PAIRS && scene->collisionPairsA[r][0] >= 0; ++r)
      scene->collisionPairsA[r][0] = scene->collisionPairsA[r][1] = -1;
  }

  static int health(const TrackObject* o) { return o->getHealthPercentageF(); }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  testsupport::RecordingMediaManager* media = nullptr;
  RecordingRace* scene = nullptr;
};

}  // namespace contacttest
