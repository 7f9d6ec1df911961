// The garage's car loads: both models of a car (the car and its mirror
// image, with the garage's reflection) loaded on the calling thread, and
// the menu's frame (garage update and a render of the whole set) alone and
// while a loader thread builds car after car. The game is launched headless on
// the generated bundle with frames run by hand on a scene that shows only
// the garage.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/menu/SceneMenuGarage.h"
#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/World.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/window/HeadlessHost.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kCars = 20;
constexpr int ONE = 1 << 16;

// A scene that shows the garage from the car select's viewpoint.
class GarageScene : public Scene {
 public:
  explicit GarageScene(AppEngine* e) : Scene(e) {}
  void start(int) override {}
  void pause() override {}
  void resume() override {}
  void end() override {}
  void processKeys(int, int) override {}
  void pointerDragged(int, int, int) override {}
  void pointerPressed(int, int, int, int) override {}
  void pointerReleased(int, int, int) override {}
  void update(int dt) override {
    if (garage) garage->update(dt);
  }
  void render(midp::Graphics* g) override {
    g->setColor(0x203060);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
    m3g::Group* set = garage ? garage->getRenderGroup() : nullptr;
    if (!set) return;
    auto* world = new m3g::World();
    world->_incRef();
    auto* keep = new m3g::Background();
    keep->setColorClearEnable(false);
    world->setBackground(keep);
    auto* camera = new m3g::Camera();
    camera->setPerspective(40.0f, 320.0f / 480.0f, 0.2f, 200.0f);
    m3g::Transform place;
    AppEngine::helperCreateLookAtTransform(&place, -68812 * 8, 13107 * 8, 0, 0, 6553 * 8, 0);
    place.postRotate(90.0f, 0, 0, 1);
    camera->setTransform(&place);
    world->addChild(camera);
    world->setActiveCamera(camera);
    world->addChild(set);
    m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
    g3d->bindTarget(g);
    g3d->setViewport(0, 0, 320, 480);
    g3d->render(world);
    g3d->releaseTarget();
    world->removeChild(set);
    midp::DECREF(world);
  }
  SceneMenuGarage* garage = nullptr;
};

struct Game {
  Game() {
    platform::fs::setBundleFolder(DEMO_BUNDLE_PATH);
    platform::audio::AudioSession::shared().reset();
    AppEngine::setManualFrames(true);
    AppEngine::setSceneFactory([this](AppEngine* e, int) -> Scene* {
      scene = new GarageScene(e);
      return scene;
    });
    app = std::make_unique<platform::Application>(host, delegate);
    app->launch();
    engine = app->hasExited() ? nullptr : AppEngine::getCanvas();
    if (engine) engine->runFrame(33);
  }
  ~Game() {
    if (app) app->finish();
    AppEngine::setSceneFactory(nullptr);
    AppEngine::setManualFrames(false);
  }
  platform::HeadlessHost host;
  midp::RuntimeAppDelegate delegate;
  std::unique_ptr<platform::Application> app;
  AppEngine* engine = nullptr;
  GarageScene* scene = nullptr;
};

void BM_GarageCarLoad(benchmark::State& state) {
  Game game;
  if (!game.engine || !game.scene) {
    state.SkipWithError("the game did not start (no OpenGL ES)");
    return;
  }
  SceneMenuGarage garage;
  garage.load();
  int car = 0;
  for (auto _ : state) {
    auto* load = new ThreadedMenuCarLoad(car, garage.currentReflectionImage());
    load->_incRef();
    load->loadCar();
    if (!load->getCarModel()->isLoaded()) state.SkipWithError("a demo car does not load");
    midp::DECREF(load);
    car = (car + 1) % kCars;
  }
}
BENCHMARK(BM_GarageCarLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One menu frame of the parked car, with and without loads running on a
// loader thread all the while (each a ThreadedMenuCarLoad body of the next
// car, back to back).
void garageFrames(benchmark::State& state, bool loading) {
  Game game;
  if (!game.engine || !game.scene) {
    state.SkipWithError("the game did not start (no OpenGL ES)");
    return;
  }
  auto garage = std::make_unique<SceneMenuGarage>();
  garage->load();
  garage->loadCar(0);
  game.scene->garage = garage.get();
  m3g::Image2D* image = garage->currentReflectionImage();
  std::atomic<bool> stop{false};
  std::atomic<long> loads{0};
  std::thread loader;
  if (loading)
    loader = std::thread([&] {
      int car = 1;
      while (!stop.load()) {
        auto* load = new ThreadedMenuCarLoad(car, image);
        load->_incRef();
        load->run();
        midp::DECREF(load);
        car = car % (kCars - 1) + 1;
        ++loads;
      }
    });
  for (auto _ : state) game.engine->runFrame(33);
  stop = true;
  if (loader.joinable()) loader.join();
  if (loading) state.counters["loads_per_frame"] = static_cast<double>(loads.load()) / state.iterations();
  game.scene->garage = nullptr;
  garage.reset();
}

void BM_GarageFrame(benchmark::State& state) { garageFrames(state, false); }
void BM_GarageFrameDuringBackgroundLoad(benchmark::State& state) { garageFrames(state, true); }
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GarageFrameDuringBackgroundLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
