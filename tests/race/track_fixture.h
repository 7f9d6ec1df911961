// A race scene on the launched engine, not made current, for the track's
// loading, visibility and objects: fixture worlds and track-data files go
// into the bundle copy under the names of a district's world (65) and a
// track-data file (365), fixture spline pieces into the engine's table.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/race/TrackDataFile.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"
#include "support/GameHarness.h"

namespace trackfixture {

constexpr int ONE = 0x10000;
constexpr int TRACK_ID = 365;  // "hillside_circuit.bin"
constexpr int WORLD_ID = 65;   // "hillside.m3g"

// World children of the fixture world.
constexpr int CHILD_OPAQUE = 0;     // no compositing mode
constexpr int CHILD_ADD = 1;        // ALPHA_ADD
constexpr int CHILD_ALPHA = 2;      // ALPHA
constexpr int CHILD_REPLACE = 3;    // REPLACE
constexpr int CHILD_EMPTY = 4;      // a group without a mesh
constexpr int CHILD_BARE_MESH = 5;  // a mesh, not a group holding one
constexpr int WORLD_CHILDREN = 6;

inline int key(int value) { return TrackDataWriter::keyOf(value); }
inline int fx(double v) { return static_cast<int>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }

// A one-triangle mesh with blending (-1: no compositing mode), count 0.
inline m3g::Mesh* triangle(int blending) {
  auto* vb = new m3g::VertexBuffer();
  auto* pos = new m3g::VertexArray(3, 3, m3g::VertexArray::SHORT);
  const short p[9] = {0, 0, 0, 10, 0, 0, 0, 0, 10};
  pos->set(0, 3, p);
  vb->setPositions(pos, 1.0f, static_cast<const float*>(nullptr));
  auto* look = new m3g::Appearance();
  if (blending >= 0) {
    auto* mode = new m3g::CompositingMode();
    mode->setBlending(blending);
    look->setCompositingMode(mode);
  }
  midp::array<int> lengths(1);
  lengths[0] = 3;
  return new m3g::Mesh(vb, new m3g::TriangleStripArray(0, lengths), look);
}

inline midp::array<signed char> fixtureWorldFile(bool asWorld = true) {
  m3g::Group* root = asWorld ? new m3g::World() : new m3g::Group();
  const int blendings[4] = {-1, m3g::CompositingMode::ALPHA_ADD, m3g::CompositingMode::ALPHA,
                            m3g::CompositingMode::REPLACE};
  for (int b : blendings) {
    auto* holder = new m3g::Group();
    holder->addChild(triangle(b));
    root->addChild(holder);
  }
  root->addChild(new m3g::Group());
  root->addChild(triangle(-1));
  root->_incRef();
  const midp::array<signed char> file = m3g::M3GWriter::write({root});
  midp::DECREF(root);
  return file;
}

// Spline pieces: 0 a straight of 20 along +z (nodes at 0 and 10), 1 a corner turning towards -x
// with rating 2, 2 a straight of 100 nodes (for the node limit).
inline SplineTable fixtureSplines() {
  SplineTable t;
  t.boundingBoxes = midp::array2D<int>(3, 4);
  t.nodes = midp::array<midp::array<midp::array<int> > >(3);
  const int boxes[3][4] = {{-3 * ONE, -ONE, 3 * ONE, 21 * ONE}, {-12 * ONE, -ONE, 3 * ONE, 14 * ONE},
                           {-3 * ONE, -ONE, 3 * ONE, 100 * ONE}};
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k < 4; ++k) t.boundingBoxes[s][k] = boxes[s][k];
  t.nodes[0] = midp::array2D<int>(2, 4);
  t.nodes[0][1][2] = 10 * ONE;
  const int corner[3][4] = {{0, 0, 0, 2}, {-2 * ONE, 0, 9 * ONE, 2}, {-7 * ONE, 0, 13 * ONE, 2}};
  t.nodes[1] = midp::array2D<int>(3, 4);
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 4; ++k) t.nodes[1][n][k] = corner[n][k];
  t.nodes[2] = midp::array2D<int>(100, 4);
  for (int n = 0; n < 100; ++n) t.nodes[2][n][2] = n * ONE;
  return t;
}

inline TrackDataWriter::Section straight(float x, float z, int yaw = 0, int flags = 0,
                                         std::vector<TrackDataWriter::Mesh> meshes = {{1, CHILD_OPAQUE}}) {
  return {x, z, yaw, flags, key(0), meshes};
}

// A launched engine and a race scene made on it with a race world, ready
// for loadTrack; with fixtures, the fixture world and splines replace the
// bundle's (else the demo tracks load as they are).
class TrackScene {
 public:
  explicit TrackScene(bool fixtures = true) : m_fixtures(fixtures) { game.copyBundle(DEMO_BUNDLE_PATH); }
  ~TrackScene() { midp::releaseRef(scene); }

  bool launch() {
    if (!game.launch()) return false;
    engine = game.engine();
    // A career without a car races the first one, as the menus would give.
    if (engine->rmsGetActiveCarIndex() < 0) engine->rmsSetActiveCarIndex(0);
    if (m_fixtures) {
      engine->splineTable = fixtureSplines();
      writeFile(WORLD_ID, fixtureWorldFile());
    }
    newScene();
    return true;
  }
  // A fresh scene (the previous one released).
  void newScene(int trackFlags = 1) {
    midp::releaseRef(scene);
    scene = new SceneGame(engine, engine->animationManager3D);
    scene->_incRef();
    scene->trackFlags = static_cast<signed char>(trackFlags);
    midp::setRef(scene->raceWorld, new m3g::World());
  }

  void writeFile(int id, const midp::array<signed char>& bytes) {
    std::ofstream out(game.bundleFolder() + "/" + ResourceManager::getFileName(id), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.elements()), bytes.length);
  }
  // Writes the file and loads it; the lines loading printed.
  std::string load(const midp::array<signed char>& trackFile) {
    writeFile(TRACK_ID, trackFile);
    testing::internal::CaptureStdout();
    scene->loadTrack(TRACK_ID, WORLD_ID);
    return testing::internal::GetCapturedStdout();
  }
  std::string load(const TrackDataWriter& w) { return load(w.toByteArray()); }
  // Loads demo track `track` (0-29) from the bundle into a fresh scene.
  bool loadDemo(int track) {
    engine->loadTrack(track);
    newScene(engine->getTrackFlags(track));
    scene->loadTrack(engine->getTrackDataResID(), engine->getTrackEnvironmentResID());
    return !scene->trackRefused;
  }
  // A pool object made the player's car at a distance, laps as given.
  TrackObject* player(int distance, int laps = 0) {
    TrackObject* p = scene->trackObjects[SceneGame::POOL_SIZE - 1];
    if (!p->isInitialised()) p->init(TrackObject::TYPE_PLAYER);
    scene->playerCar = p;
    p->setLocation(distance, 0);
    p->setNumLapsCompleted(laps);
    return p;
  }
  int objectsInUse() const {
    int n = 0;
    for (int i = 0; i < scene->trackObjects.length; ++i) n += scene->trackObjects[i]->isInitialised();
    return n;
  }

  // What a refused track leaves: nothing.
  void expectNothingBuilt() const {
    EXPECT_TRUE(scene->trackRefused);
    EXPECT_EQ(scene->numTrackSections, 0);
    EXPECT_EQ(scene->trackRoot, nullptr);
    EXPECT_EQ(scene->trackSectionGroups.length, 0);
    EXPECT_EQ(scene->placementType.length, 0);
    EXPECT_EQ(scene->spline->getNodeCount(), 0);
    EXPECT_EQ(scene->raceWorld->getChildCount(), 0);
  }

  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  SceneGame* scene = nullptr;

 private:
  bool m_fixtures;
};

}  // namespace trackfixture
