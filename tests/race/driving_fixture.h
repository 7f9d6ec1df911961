// The driving and rules tests' setting: the engine launched headless on the
// generated bundle with a recording sound manager, and a race scene that is
// never started or loaded: its spline is a shape of the test's own, and the
// test places the player and its rivals in the pool itself.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "support/RaceHarness.h"

namespace drivingtest {

constexpr int ONE = 1 << 16;
inline int F(double v) { return static_cast<int>(std::lround(v * 65536.0)); }

// A race scene that records the objects it is asked to create and makes
// them from the pool as the track would, without assets.
class RecordingSceneGame : public SceneGame {
 public:
  RecordingSceneGame(AppEngine* e, AnimationManager3D& c) : SceneGame(e, c) {}
  TrackObject* createObject(int type, int appearance, int distance, int lateral) override {
    created.push_back({type, appearance, distance, lateral});
    for (int i = 0; i < trackObjects.length; ++i) {
      TrackObject* o = trackObjects[i];
      if (o->isInitialised()) continue;
      if (!o->init(type)) return nullptr;
      o->setLocation(distance, lateral);
      return o;
    }
    return nullptr;
  }
  struct Created {
    int type, appearance, distance, lateral;
  };
  std::vector<Created> created;
};

class DrivingTest : public ::testing::Test {
 protected:
  static constexpr double RADIUS = 30.0;
  static constexpr int NODES = 24;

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
    engine->rmsSetActiveCarIndex(0);
    engine->setCarNowRacingParameters();
    midp::JRandomTestAccess::seed(engine->random) = 12345;
  }
  void TearDown() override {
    midp::releaseRef(scene);
    game.terminate();
  }

  // A scene for the first event of `type`, on a closed circle (lapped) or
  // an open 200-unit strip along +z (point to point), in race state 6.
  void makeScene(int type, bool lapped = true) {
    ASSERT_TRUE(testsupport::pickEventOfType(engine, type)) << type;
    midp::releaseRef(scene);
    midp::setRef(scene, new RecordingSceneGame(engine, engine->animationManager3D));
    NonUniformSpline* s = scene->spline;
    if (lapped) {
      for (int i = 0; i < NODES; ++i) {
        const double a = 2.0 * M_PI * i / NODES;
        s->addNode(F(RADIUS * std::sin(a)), 0, F(RADIUS * std::cos(a)), 0, 0, 0, 0);
      }
    } else {
      for (int i = 0; i <= 20; ++i) s->addNode(0, 0, i * 10 * ONE, 0, 0, 0, 0);
    }
    s->buildSpline(lapped);
    scene->trackFlags = lapped ? 1 : 2;
    scene->raceLaps = 3;
    scene->steerRate = F(2.0);
    scene->steerMax = F(1.0);
    scene->steerCentreRate = F(4.0);
    scene->raceState = SceneGame::MAIN_STATE;
  }

  // Pool object `id` made a `type` at (distance, lateral).
  TrackObject* place(int id, int type, int distance, int lateral = 0) {
    TrackObject* o = scene->trackObjects[id];
    if (o->isInitialised()) o->destroy();
    EXPECT_TRUE(o->init(type));
    o->setLocation(distance, lateral);
    if (type == TrackObject::TYPE_PLAYER) {
      scene->playerCar = o;
      for (int i = 0; i < scene->trackObjects.length; ++i) scene->trackObjects[i]->playerCar = o;
    } else {
      o->playerCar = scene->playerCar;
    }
    return o;
  }
  // A player at `distance` and racers at the given distances in pool slots
  // 1, 2, ..., with the race-order list made as the field makes it.
  void field(int playerDistance, const std::vector<int>& racers) {
    place(0, TrackObject::TYPE_PLAYER, playerDistance);
    for (size_t i = 0; i < racers.size(); ++i) place(static_cast<int>(i) + 1, TrackObject::TYPE_RACER, racers[i]);
    scene->raceOrderCars = midp::array<TrackObject*>(static_cast<int>(racers.size()) + 1);
    scene->initTrackObjectOrderArrays();
  }
  int length() const { return scene->spline->getMaxDistance(); }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  testsupport::RecordingMediaManager* media = nullptr;  // owned by the engine
  RecordingSceneGame* scene = nullptr;
};

}  // namespace drivingtest
