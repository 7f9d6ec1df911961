// One race frame of a full field of 40 track objects on the demo circuit:
// every object's update at 33 ms, then the pairwise contact test with its
// collision responses. The game runs headless on the generated bundle for
// its tables and generator; the field is rebuilt (untimed) every 90
// frames, as traffic leaves it. Reports the mean and the 99th percentile
// of the frame's time, without and with car models.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "DemoTracks.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/common/race/StandInField.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/window/HeadlessHost.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

constexpr int kDt = 33;
constexpr int kFrames = 3000;
constexpr int kRebuild = 90;

void BM_TrackFrame(benchmark::State& state) {
  const bool models = state.range(0) != 0;
  platform::fs::setBundleFolder(DEMO_BUNDLE_PATH);
  platform::HeadlessHost host;
  midp::RuntimeAppDelegate delegate;
  platform::audio::AudioSession::shared().reset();
  auto app = std::make_unique<platform::Application>(host, delegate);
  app->launch();
  AppEngine* engine = AppEngine::getCanvas();
  if (app->hasExited() || !engine) {
    state.SkipWithError("the game did not start (no OpenGL ES)");
    return;
  }
  engine->rmsSetActiveCarIndex(0);
  engine->setCarNowRacingParameters();
  auto scene = std::make_unique<SceneGameStandIn>(demodata::buildDemoSpline(demodata::demoCircuit()));
  standin::FieldContacts contacts;
  std::vector<double> frames;
  frames.reserve(kFrames);
  long long hits = 0, pairs = 0, objects = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      if (f % kRebuild == 0) standin::buildField(scene.get(), 40 << 16, models);
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < TrackObject::POOL_SIZE; ++i) {
        TrackObject* o = scene->object(i);
        if (o && o->isInitialised()) {
          o->update(kDt);
          ++objects;
        }
      }
      hits += contacts.run(scene.get());
      const auto t1 = std::chrono::steady_clock::now();
      pairs += contacts.pairsTested();
      frames.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : frames) sum += v;
  state.counters["mean_us"] = sum / static_cast<double>(frames.size());
  state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
  state.counters["objects_per_frame"] = static_cast<double>(objects) / static_cast<double>(frames.size());
  state.counters["pairs_per_frame"] = static_cast<double>(pairs) / static_cast<double>(frames.size());
  state.counters["hits_per_frame"] = static_cast<double>(hits) / static_cast<double>(frames.size());
  scene.reset();
  app->finish();
}
BENCHMARK(BM_TrackFrame)->Arg(0)->Arg(1)->ArgName("models")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
