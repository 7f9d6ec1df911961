// The camera, view and effects tests' setting: the game launched headless
// on the generated bundle with a recording sound manager, and a race scene
// of the test's own, loaded step by step but not entered, so that the test
// sets the race state, the player's car and the spline itself.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "DemoTracks.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "support/RaceHarness.h"

namespace cameratest {

constexpr int ONE = 1 << 16;
inline int F(double v) { return static_cast<int>(std::lround(v * 65536.0)); }
inline double D(int v) { return v / 65536.0; }
inline int degrees(double d) { return F(d * 3.14159265358979323846 / 180.0); }

class RaceSceneTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (scene) {
      midp::DECREF(scene);
      scene = nullptr;
    }
    game.terminate();
  }

  // The game on an event of `eventType` (on the first track of
  // `environment` when not -1), and a scene loaded through its 13 steps.
  void launch(int eventType = 0, int environment = -1) {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    if (engine->jukebox) engine->jukebox->suspend();
    delete engine->jukebox;
    engine->jukebox = nullptr;
    delete engine->mediaManager;
    engine->mediaManager = media = new testsupport::RecordingMediaManager();
    engine->rmsSetActiveCarIndex(0);
    engine->setCarNowRacingParameters();
    midp::JRandomTestAccess::seed(engine->random) = 12345;
    ASSERT_TRUE(testsupport::pickEventOfType(engine, eventType));
    if (environment >= 0) {
      ASSERT_TRUE(testsupport::pickTrackInEnvironment(engine, environment));
    }
    scene = new SceneGame(engine, engine->animationManager3D);
    scene->_incRef();
    for (int i = 0; i <= SceneGame::LOAD_STEPS && scene->loaderStatus.load() != SceneGame::LOADER_FINISHED; ++i)
      scene->updateLoadingState(100);
    ASSERT_NE(scene->camera, nullptr);
    // The demo circuit unless the track gave a spline.
    if (!scene->spline->isBuilt() || scene->spline->getNodeCount() < 2) {
      // The pool's trackers run on the scene's own spline: it is filled.
      const demodata::DemoTrack& t = demodata::demoCircuit();
      for (const demodata::TrackNode& n : t.nodes)
        scene->spline->addNode(n.x, n.y, n.z, n.cornerRating, n.flags, n.lightingFlags, n.section);
      scene->spline->buildSpline(t.closed);
    }
    scene->raceState = 3;
  }

  // The player's car from the pool at a spline distance, placed in the
  // world, with the track heading the camera follows.
  TrackObject* placePlayer(int distance = 100 << 16, int lateral = 0) {
    TrackObject* p = scene->createObject(TrackObject::TYPE_PLAYER, -1, distance, lateral);
    if (!p) {
      p = scene->trackObjects[0];
      p->init(TrackObject::TYPE_PLAYER);
      p->setLocation(distance, lateral);
    }
    p->updateWorldPos();
    scene->playerCar = p;
    scene->trackYaw = 0;
    return p;
  }

  // A track object of a type taken from the pool (cars need a free model).
  TrackObject* placeObject(int type, int distance, int lateral = 0) {
    TrackObject* o = scene->createObject(type, -1, distance, lateral);
    if (o) o->updateWorldPos();
    return o;
  }

  // Puts the player's car's world position at (x, y, z) units.
  void moveCar(TrackObject* car, double x, double y, double z) {
    car->worldPos[0] = F(x);
    car->worldPos[1] = F(y);
    car->worldPos[2] = F(z);
  }

  // The chase camera alone: no shot, no zoom, no shake, steady view.
  void chaseOnly(float fov = 75.0f) {
    scene->cameraAnimActive = scene->cameraAnimHold = false;
    scene->zoomFocusActive = false;
    scene->cameraAnchorDistance = -1;
    scene->shakeTime = 0;
    for (int& o : scene->shakeOffset) o = 0;
    scene->fovFilter->setSteadyState(fov);
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  testsupport::RecordingMediaManager* media = nullptr;
  SceneGame* scene = nullptr;
};

}  // namespace cameratest
