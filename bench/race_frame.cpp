// One full race frame at 480x320 on the headless GL context (Mesa's
// software rasteriser on one thread): the race scene's update (the
// simulation of its pool of 40 track objects, camera, effects, HUD update),
// then its paint (the 3D race view, the HUD with the minimap, the present).
// The game runs headless on the generated bundle with frames run by hand at
// 33 ms and a seeded generator, in the career's first race of type 0; the
// race is loaded in lockstep and timed in its racing state, restarted when
// it ends, its pool topped up with traffic and obstacles to all 40 objects
// every 15 frames (untimed). Reports the mean and the 99th percentile of
// the frame (wall time and the process's CPU time, whose median is the
// figure least moved by other load), the objects in use, and the race's
// peak resident memory above the engine's before the race.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "BenchGame.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/JRandom.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace midp {
struct JRandomTestAccess {
  static uint64_t& seed(JRandom& r) { return r.m_seed; }
};
}  // namespace midp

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

// CPU time of every thread of the process (the game's and the
// rasteriser's), in ms: the frame's cost on one core, whatever else the
// machine runs.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Makes the first event of `type` the current one; false when there is none.
bool pickEventOfType(AppEngine* e, int type) {
  for (int s = 0; s < e->getNumSectorsInCareer() + 3; ++s)
    for (int k = 0; k < e->getEventCount(s); ++k)
      if (e->getEvent(s, k) && e->getEvent(s, k)->type == type) {
        e->setCurrentRaceSectorIndex(s);
        e->setCurrentRaceEventIndex(k);
        return true;
      }
  return false;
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
  bench::HeadlessGame game(DEMO_BUNDLE_PATH);
  AppEngine::setManualFrames(true);
  AppEngine::setSceneFactory([](AppEngine* e, int id) -> Scene* {
    if (id == AppEngine::SCENE_MENU) return newSceneMenu(e);
    if (id != AppEngine::SCENE_GAME) return nullptr;
    auto* s = new SceneGame(e, e->animationManager3D);
    s->lockstepLoading = true;
    return s;
  });
  const auto reset = [] {
    AppEngine::setSceneFactory(nullptr);
    AppEngine::setManualFrames(false);
  };
  AppEngine* engine = game.launch(state);
  if (!engine) {
    reset();
    return;
  }
  // The career's first car, as a fresh career has it, in the first plain
  // race (type 0) of the career.
  engine->rmsSetActiveCarIndex(0);
  if (!pickEventOfType(engine, 0)) {
    state.SkipWithError("the bundle has no race of type 0");
    game.finish();
    reset();
    return;
  }
  engine->setCarNowRacingParameters();
  // The engine's generator, seeded: the same race every run.
  midp::JRandomTestAccess::seed(engine->random) = 12345;
  engine->runFrame(kDt);
  const long before = statusKb("VmRSS:");
  engine->changeScene(AppEngine::SCENE_GAME, -1);
  if (!runUntil(engine, SceneGame::MAIN_STATE, 2000)) {
    state.SkipWithError("the race did not reach its racing state");
    game.finish();
    reset();
    return;
  }
  bench::FrameTimes frames(kFrames), cpu(kFrames);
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
      const bench::Stopwatch wall;
      const double c0 = processCpuMs();
      engine->runFrame(kDt);
      cpu.add(processCpuMs() - c0);
      frames.add(wall.ms());
    }
  }
  if (frames.empty()) {
    state.SkipWithError("no racing frame");
    game.finish();
    reset();
    return;
  }
  const double n = static_cast<double>(frames.size());
  state.counters["frames"] = n;
  state.counters["mean_ms"] = frames.mean();
  state.counters["p99_ms"] = frames.percentile(99);
  state.counters["cpu_mean_ms"] = cpu.mean();
  state.counters["cpu_median_ms"] = cpu.percentile(50);
  state.counters["cpu_p99_ms"] = cpu.percentile(99);
  state.counters["objects_in_use"] = static_cast<double>(objects) / n;
  state.counters["restarts"] = restarts;
  state.counters["engine_rss_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["race_peak_MB"] = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
  game.finish();
  reset();
}
BENCHMARK(BM_RaceFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
