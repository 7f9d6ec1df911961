// The game's start-up on the generated bundle, headless: from the launch of
// the application (the MIDlet made, the engine constructed and started, the
// frame thread started) to the first presented frame of the first scene.
// Each iteration launches and terminates a whole application; the peak
// resident memory of the process is reported alongside.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <thread>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/microedition/iphone/EAGLView.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/gl/GLContext.h"
#include "platform/window/HeadlessHost.h"
#include "platform/window/Window.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

namespace {

unsigned long presents(platform::Application& app) {
  if (!app.keyWindow()) return 0;
  auto* view = dynamic_cast<midp::EAGLView*>(app.keyWindow()->frontView());
  return view && view->getContext() ? view->getContext()->presentCount() : 0;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  platform::fs::setBundleFolder(DEMO_BUNDLE_PATH);
  platform::HeadlessHost host;
  midp::RuntimeAppDelegate delegate;
  for (auto _ : state) {
    platform::audio::AudioSession::shared().reset();
    auto app = std::make_unique<platform::Application>(host, delegate);
    app->launch();
    if (app->hasExited()) {
      state.SkipWithError("no OpenGL ES");
      break;
    }
    while (presents(*app) == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    state.PauseTiming();
    app->finish();
    app.reset();
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
