// The game launched headless on the generated bundle (optionally with files
// changed first), for the car model tests: cars are loaded on the test's
// thread, and frames drawn through a recording scene with a fixed camera.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Areas.h"
#include "Cars3D.h"
#include "GameTables.h"
#include "common/RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/World.h"
#include "platform/image/Png.h"
#include "support/GameHarness.h"

namespace cartest {

constexpr int ONE = 1 << 16;

// Holds one reference for the test.
template <class T>
struct Held {
  explicit Held(T* p = nullptr) : p(p) {
    if (p) p->_incRef();
  }
  ~Held() { reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void reset(T* next = nullptr) {
    if (next) next->_incRef();
    if (p) midp::DECREF(p);
    p = next;
  }
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p;
};

// Writes one M3G root into the bundle under a resource's file name.
inline bool writeRoot(const demodata::Bundle& bundle, int resource, m3g::Object3D* root) {
  root->_incRef();
  const midp::array<signed char> file = m3g::M3GWriter::write({root});
  midp::DECREF(root);
  return bundle.writeResource(resource, file);
}

// Removes the node with the user id from a built tree.
inline void removeNode(m3g::Group* root, int userId) {
  auto* n = m3g::m3g_cast<m3g::Node>(root->find(userId));
  ASSERT_NE(n, nullptr) << userId;
  auto* parent = m3g::m3g_cast<m3g::Group>(n->getParent());
  ASSERT_NE(parent, nullptr) << userId;
  parent->removeChild(n);
}

// Car c's generated chassis, changed, written over its file.
inline void writeChassis(const demodata::Bundle& bundle, int car, const std::function<void(m3g::Group*)>& change) {
  m3g::Group* root = demodata::buildChassis(car);
  root->_incRef();
  change(root);
  EXPECT_TRUE(writeRoot(bundle, demodata::demoCars()[static_cast<size_t>(car)].chassis, root));
  midp::DECREF(root);
}

// Car records of the demo by shape.
constexpr int COUPE = 0;
constexpr int HATCHBACK = 1;
constexpr int SALOON = 2;
constexpr int POLICE = demodata::DEMO_POLICE_CAR;
constexpr int VAN = 26;

// The menu scene's backdrop colour (RecordingScene).
constexpr unsigned int BACKDROP = 0x3060C0;

class CarModelTest : public ::testing::Test {
 protected:
  // Launches the game; `edit` changes the bundle first.
  void launch(const std::function<void(const demodata::Bundle&)>& edit = nullptr) {
    game.copyBundle(DEMO_BUNDLE_PATH);
    if (edit) edit(demodata::Bundle(game.bundleFolder()));
    enginetest::recordScenes(log, &scene);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    ASSERT_NE(engine, nullptr);
    game.frame();
    ASSERT_NE(scene, nullptr);
    scene->logFrames = false;
  }

  ResourceManager& resources() const { return engine->resourceManager; }
  m3g::Appearance* library(int entry) const { return engine->appearanceLibrary[entry]; }

  // One frame showing `root` (a model's render group, or null for none) on
  // a plain backdrop, seen by the fixed camera: from the front right, a
  // little above, 9 units away, the landscape screen's long side across.
  platform::gl::Frame draw(m3g::Node* root) {
    Held<m3g::World> world(new m3g::World());
    // Over the scene's backdrop: only the depth is cleared.
    auto* keep = new m3g::Background();
    keep->setColorClearEnable(false);
    world->setBackground(keep);
    auto* camera = new m3g::Camera();
    camera->setPerspective(34.0f, 320.0f / 480.0f, 0.5f, 100.0f);
    m3g::Transform place;
    AppEngine::helperCreateLookAtTransform(&place, 7 * ONE, 3 * ONE, 5 * ONE, 0, ONE / 2, 0);
    place.postRotate(90.0f, 0, 0, 1);
    camera->setTransform(&place);
    world->addChild(camera);
    world->setActiveCamera(camera);
    if (root) world->addChild(root);
    scene->onRender = [&world](midp::Graphics* g) {
      m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
      g3d->bindTarget(g);
      g3d->setViewport(0, 0, 320, 480);
      g3d->render(world.get());
      g3d->releaseTarget();
    };
    game.frame();
    scene->onRender = nullptr;
    if (root) world->removeChild(root);
    platform::gl::Frame f = game.lastFrame();
    if (const char* dump = std::getenv("CAR_FRAMES_DIR")) {
      static int n = 0;
      platform::image::writePngFile(std::string(dump) + "/frame" + std::to_string(n++) + ".png", f.rgba.data(), f.width,
                                    f.height);
    }
    return f;
  }

  enginetest::SceneLog log;
  enginetest::RecordingScene* scene = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

// The first mesh at or below a node, depth first in child order, and its
// first submesh's appearance.
inline m3g::Mesh* firstMesh(m3g::Node* n) {
  if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(n)) return mesh;
  if (auto* group = m3g::m3g_cast<m3g::Group>(n))
    for (int i = 0; i < group->getChildCount(); ++i)
      if (m3g::Mesh* m = firstMesh(group->getChild(i))) return m;
  return nullptr;
}

inline m3g::Appearance* firstAppearance(m3g::Node* n) {
  m3g::Mesh* m = firstMesh(n);
  return m ? m->getAppearance(0) : nullptr;
}

}  // namespace cartest
