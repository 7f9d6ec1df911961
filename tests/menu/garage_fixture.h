// The garage on the real engine and the generated bundle, frames run by
// hand on recording scenes: a SceneMenuGarage of the test's own, loaders the
// test holds back until it opens their gate, and frames that draw the
// garage's render group through a showroom viewpoint.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenuGarage.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/World.h"
#include "platform/image/Png.h"
#include "support/GLTestContext.h"
#include "support/GameHarness.h"

namespace garagetest {

constexpr int ONE = 1 << 16;
constexpr int BACKDROP = 0x3060C0;

// A loader whose thread waits until the test opens its gate.
class GatedLoad : public ThreadedMenuCarLoad {
 public:
  GatedLoad(int car, m3g::Image2D* image) : ThreadedMenuCarLoad(car, image) {}
  void run() override {
    {
      std::unique_lock<std::mutex> hold(lock);
      wake.wait(hold, [this] { return open; });
    }
    ThreadedMenuCarLoad::run();
  }
  void release() {
    {
      std::lock_guard<std::mutex> hold(lock);
      open = true;
    }
    wake.notify_all();
  }
  // Opens the gate and waits until the load has finished.
  void finish() {
    release();
    if (isStarted()) join();
  }
  std::mutex lock;
  std::condition_variable wake;
  bool open = false;
};

// Every gated loader the garage made, in order, each referenced.
inline std::vector<GatedLoad*>& gatedLoads() {
  static std::vector<GatedLoad*> list;
  return list;
}

inline ThreadedMenuCarLoad* makeGated(int car, m3g::Image2D* image) {
  auto* l = new GatedLoad(car, image);
  l->_incRef();
  gatedLoads().push_back(l);
  return l;
}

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

// Whether n hangs (directly) in group g.
inline bool hangsIn(m3g::Node* n, m3g::Group* g) { return n && g && n->getParent() == g; }

// The car group's translation z of a model.
inline int carZ(CarModel* m) {
  int t[3] = {0, 0, 0};
  if (m3g::Node* car = m ? m->getSlot(CarModel::SLOT_CAR) : nullptr) car->getTranslationx(t);
  return t[2];
}

// Every image textured on a mesh below n.
inline void imagesBelow(m3g::Node* n, std::vector<m3g::Image2D*>& out) {
  if (!n) return;
  if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(n)) {
    for (int s = 0; s < mesh->getSubmeshCount(); ++s)
      if (m3g::Appearance* a = mesh->getAppearance(s))
        for (int unit = 0; unit < 2; ++unit)
          if (m3g::Texture2D* t = a->getTexture(unit))
            if (t->getImage()) out.push_back(t->getImage());
  }
  if (auto* group = m3g::m3g_cast<m3g::Group>(n))
    for (int i = 0; i < group->getChildCount(); ++i) imagesBelow(group->getChild(i), out);
}

class GarageTest : public ::testing::Test {
 protected:
  void SetUp() override { SceneMenuGarage::loaderFactory = nullptr; }
  void TearDown() override {
    // The garage waits for a started loader: every gate opens first.
    for (GatedLoad* l : gatedLoads()) l->release();
    garage.reset();
    for (GatedLoad* l : gatedLoads()) {
      l->finish();
      midp::DECREF(l);
    }
    gatedLoads().clear();
    SceneMenuGarage::loaderFactory = nullptr;
  }

  void launch() {
    game.copyBundle(DEMO_BUNDLE_PATH);
    enginetest::recordScenes(log, &scene);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    ASSERT_NE(engine, nullptr);
    game.frame();
    ASSERT_NE(scene, nullptr);
    scene->logFrames = false;
    garage = std::make_unique<SceneMenuGarage>();
  }

  void gated() { SceneMenuGarage::loaderFactory = &makeGated; }
  GatedLoad* gate(size_t i) const { return i < gatedLoads().size() ? gatedLoads()[i] : nullptr; }

  // One frame of the garage's render group seen from (ex, ey, ez) towards
  // (tx, ty, tz) (16.16 garage units, scaled by 8 as the showroom does).
  platform::gl::Frame draw(int ex, int ey, int ez, int tx, int ty, int tz) {
    m3g::Transform place;
    AppEngine::helperCreateLookAtTransform(&place, ex * 8, ey * 8, ez * 8, tx * 8, ty * 8, tz * 8);
    place.postRotate(90.0f, 0, 0, 1);
    return drawWith(&place);
  }

  // The same through a camera transform (already turned for the portrait
  // framebuffer).
  platform::gl::Frame drawWith(const m3g::Transform* place) {
    Held<m3g::World> world(new m3g::World());
    auto* keep = new m3g::Background();
    keep->setColorClearEnable(false);
    world->setBackground(keep);
    auto* camera = new m3g::Camera();
    camera->setPerspective(40.0f, 320.0f / 480.0f, 0.2f, 200.0f);
    camera->setTransform(place);
    world->addChild(camera);
    world->setActiveCamera(camera);
    m3g::Group* set = garage->getRenderGroup();
    if (set) world->addChild(set);
    scene->onRender = [&world](midp::Graphics* g) {
      m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
      g3d->bindTarget(g);
      g3d->setViewport(0, 0, 320, 480);
      g3d->render(world.get());
      g3d->releaseTarget();
    };
    game.frame();
    scene->onRender = nullptr;
    if (set) world->removeChild(set);
    platform::gl::Frame f = game.lastFrame();
    if (const char* dump = std::getenv("GARAGE_FRAMES_DIR")) {
      static int n = 0;
      platform::image::writePngFile(std::string(dump) + "/garage" + std::to_string(n++) + ".png", f.rgba.data(),
                                    f.width, f.height);
    }
    return f;
  }

  enginetest::SceneLog log;
  enginetest::RecordingScene* scene = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  std::unique_ptr<SceneMenuGarage> garage;
};

}  // namespace garagetest
