// The race's track loading (loadTrack) of the largest demo track: the
// district's world read and its meshes duplicated into every section, the
// spline laid through the pieces, the placements found in their sections.
// The game runs headless on the generated bundle; each iteration loads the
// track into a fresh race scene (made and released untimed).
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/World.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

void BM_LoadTrack(benchmark::State& state) {
  bench::HeadlessGame game(DEMO_BUNDLE_PATH);
  AppEngine* engine = game.launch(state);
  if (!engine) return;
  engine->rmsSetActiveCarIndex(0);
  // The track with the largest data file.
  int largest = 0, bytes = -1;
  for (int t = 0; t < engine->trackTable.trackCount(); ++t) {
    engine->loadTrack(t);
    const int n = ResourceManager::RESOURCE_FILESIZE_LIST[engine->getTrackDataResID()].load();
    if (n > bytes) bytes = n, largest = t;
  }
  engine->loadTrack(largest);
  int sections = 0, placements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* scene = new SceneGame(engine, engine->animationManager3D);
    scene->_incRef();
    scene->trackFlags = static_cast<signed char>(engine->getTrackFlags(largest));
    midp::setRef(scene->raceWorld, new m3g::World());
    state.ResumeTiming();
    scene->loadTrack(static_cast<short>(engine->getTrackDataResID()), engine->getTrackEnvironmentResID());
    state.PauseTiming();
    if (scene->trackRefused) state.SkipWithError("the track was refused");
    sections = scene->numTrackSections;
    placements = scene->placementType.length;
    midp::releaseRef(scene);
    state.ResumeTiming();
  }
  state.counters["track"] = largest;
  state.counters["file_bytes"] = bytes;
  state.counters["sections"] = sections;
  state.counters["placements"] = placements;
  game.finish();
}
BENCHMARK(BM_LoadTrack)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
