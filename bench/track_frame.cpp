// One race frame of a full field of 40 track objects on the demo circuit:
// every object's update at 33 ms, then the pairwise contact test with its
// collision responses. The game runs headless on the generated bundle for
// its tables and generator; the field is rebuilt (untimed) every 90
// frames, as traffic leaves it. Reports the mean and the 99th percentile
// of the frame's time, without and with car models.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGame.h"
#include "DemoTracks.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/StandInField.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kDt = 33;
constexpr int kFrames = 3000;
constexpr int kRebuild = 90;

void BM_TrackFrame(benchmark::State& state) {
  const bool models = state.range(0) != 0;
  bench::HeadlessGame game(DEMO_BUNDLE_PATH);
  AppEngine* engine = game.launch(state);
  if (!engine) return;
  engine->rmsSetActiveCarIndex(0);
  engine->setCarNowRacingParameters();
  auto scene = std::make_unique<SceneGameStandIn>(demodata::buildDemoSpline(demodata::demoCircuit()));
  standin::FieldContacts contacts;
  bench::FrameTimes frames(kFrames);
  long long hits = 0, pairs = 0, objects = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      if (f % kRebuild == 0) standin::buildField(scene.get(), 40 << 16, models);
      const bench::Stopwatch frame;
      for (int i = 0; i < TrackObject::POOL_SIZE; ++i) {
        TrackObject* o = scene->object(i);
        if (o && o->isInitialised()) {
          o->update(kDt);
          ++objects;
        }
      }
      hits += contacts.run(scene.get());
      frames.add(frame.us());
      pairs += contacts.pairsTested();
    }
  }
  state.counters["mean_us"] = frames.mean();
  state.counters["p99_us"] = frames.percentile(99);
  state.counters["objects_per_frame"] = static_cast<double>(objects) / static_cast<double>(frames.size());
  state.counters["pairs_per_frame"] = static_cast<double>(pairs) / static_cast<double>(frames.size());
  state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(frames.size());
  scene.reset();
  game.finish();
}
BENCHMARK(BM_TrackFrame)->Arg(0)->Arg(1)->ArgName("models")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
