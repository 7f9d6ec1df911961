// One full race frame at 480x320 on the headless GL context (Mesa's
// software rasteriser on one thread): the race scene's update (the
// simulation of its pool of 40 track objects, camera, effects, HUD update),
// then its paint (the 3D race view, the HUD with the minimap, the present).
// The game runs headless on the generated bundle with frames run by hand at
// 33 ms; the race is loaded in lockstep and timed in its racing state,
// restarted when it ends, its pool topped up with traffic and obstacles to
// all 40 objects every 15 frames (untimed). Reports the mean and the 99th percentile of the
// frame, the objects in use, and the race's peak resident memory above the
// engine's before the race.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/window/HeadlessHost.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kDt = 33;
constexpr int kFrames = 1500;

// Resident and peak resident memory of the process, in kB.
long statusKb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kb = std::strtol(line + n, nullptr, 10);
  std::fclose(f);
  return kb;
}

SceneGame* race(AppEngine* e) { return e ? dynamic_cast<SceneGame*>(e->currentScene) : nullptr; }

// Frames until the race is in `state`; false after `limit`.
bool runUntil(AppEngine* e, int state, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (race(e) && race(e)->raceState == state) return true;
    e->runFrame(kDt);
  }
  return race(e) && race(e)->raceState == state;
}

// Fills the race's free pool slots with traffic and roadside obstacles
// around the player (from 6 behind to 60 ahead), as a busy race holds it.
void fillPool(SceneGame* s) {
  TrackObject* p = s->playerCar;
  if (!p) return;
  const int start = p->getSplineDistance(), length = s->spline ? s->spline->getMaxDistance() : 0;
  for (int i = 0, made = 0; i < TrackObject::POOL_SIZE; ++i) {
    if (s->trackObjects[i]->isInitialised()) continue;
    int d = start - (6 << 16) + made * (2 << 16);
    if (length > 0) d = ((d % length) + length) % length;
    const int kind = made % 5;
    const int type = kind == 4 ? TrackObject::TYPE_OBSTACLE_FIRST + made % 8
                               : (kind == 3 ? TrackObject::TYPE_CIVILIAN_ONCOMING : TrackObject::TYPE_CIVILIAN);
    const int lateral = kind == 4 ? (made % 2 ? 1 : -1) * 104858 : (kind == 3 ? -45875 : 45875);
    s->createObject(type, -1, d, lateral);
    ++made;
  }
}

void BM_RaceFrame(benchmark::State& state) {
  // One rasteriser thread: the figure of one core.
  setenv("LP_NUM_THREADS", "1", 1);
  platform::fs::setBundleFolder(DEMO_BUNDLE_PATH);
  platform::HeadlessHost host;
  midp::RuntimeAppDelegate delegate;
  platform::audio::AudioSession::shared().reset();
  AppEngine::setManualFrames(true);
  AppEngine::setSceneFactory([](AppEngine* e, int id) -> Scene* {
    if (id == AppEngine::SCENE_MENU) return newSceneMenu(e);
    if (id != AppEngine::SCENE_GAME) return nullptr;
    auto* s = new SceneGame(e, e->animationManager3D);
    s->lockstepLoading = true;
    return s;
  });
  auto app = std::make_unique<platform::Application>(host, delegate);
  app->launch();
  AppEngine* engine = AppEngine::getCanvas();
  if (app->hasExited() || !engine) {
    state.SkipWithError("the game did not start (no OpenGL ES)");
    return;
  }
  // The career's first car, as a fresh career has it.
  engine->rmsSetActiveCarIndex(0);
  engine->setCarNowRacingParameters();
  engine->runFrame(kDt);
  const long before = statusKb("VmRSS:");
  engine->changeScene(AppEngine::SCENE_GAME, -1);
  if (!runUntil(engine, SceneGame::MAIN_STATE, 2000)) {
    state.SkipWithError("the race did not reach its racing state");
    app->finish();
    return;
  }
  std::vector<double> frames;
  frames.reserve(kFrames);
  long long objects = 0;
  int restarts = 0;
  for (auto _ : state) {
    while (static_cast<int>(frames.size()) < kFrames) {
      SceneGame* s = race(engine);
      if (!s || s->raceState != SceneGame::MAIN_STATE) {
        // The race ended: its retry starts it again.
        if (!s || restarts++ > 20) break;
        s->stateTransition(1);
        if (!runUntil(engine, SceneGame::MAIN_STATE, 2000)) break;
        continue;
      }
      if (frames.size() % 15 == 0) fillPool(s);
      for (int i = 0; i < s->trackObjects.length; ++i) objects += s->trackObjects[i]->isInitialised();
      const auto t0 = std::chrono::steady_clock::now();
      engine->runFrame(kDt);
      const auto t1 = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  if (frames.empty()) {
    state.SkipWithError("no racing frame");
    app->finish();
    return;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : frames) sum += v;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["mean_ms"] = sum / static_cast<double>(frames.size());
  state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
  state.counters["objects_in_use"] = static_cast<double>(objects) / static_cast<double>(frames.size());
  state.counters["restarts"] = restarts;
  state.counters["engine_rss_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["race_peak_MB"] = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
  app->finish();
  AppEngine::setSceneFactory(nullptr);
  AppEngine::setManualFrames(false);
}
BENCHMARK(BM_RaceFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
