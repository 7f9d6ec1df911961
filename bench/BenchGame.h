// What the game's benchmark programs share: the game launched on the
// headless host with the generated bundle, and the frame times of a timed
// loop with their mean and percentiles.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSession.h"
#include "platform/fs/FileSystem.h"
#include "platform/window/HeadlessHost.h"

namespace bench {

// The game on the headless host. Settings that must precede the launch
// (scene factory, manual frames, environment) go between construction and
// launch(); finish() ends the game, and the destructor does if it was not.
class HeadlessGame {
 public:
  explicit HeadlessGame(const char* bundle) {
    platform::fs::setBundleFolder(bundle);
    platform::audio::AudioSession::shared().reset();
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;
  ~HeadlessGame() { finish(); }

  // The engine, or null with the benchmark skipped when the game did not
  // start (no OpenGL ES).
  AppEngine* launch(benchmark::State& state) {
    m_app = std::make_unique<platform::Application>(m_host, m_delegate);
    m_app->launch();
    AppEngine* engine = AppEngine::getCanvas();
    if (m_app->hasExited() || !engine) {
      state.SkipWithError("the game did not start (no OpenGL ES)");
      m_app.reset();
      return nullptr;
    }
    return engine;
  }
  void finish() {
    if (m_app) m_app->finish();
    m_app.reset();
  }

 private:
  platform::HeadlessHost m_host;
  midp::RuntimeAppDelegate m_delegate;
  std::unique_ptr<platform::Application> m_app;
};

// Time since construction or the last restart.
class Stopwatch {
 public:
  void restart() { m_start = std::chrono::steady_clock::now(); }
  double ms() const { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count(); }
  double us() const { return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count(); }

 private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One value per timed frame, in any unit.
class FrameTimes {
 public:
  explicit FrameTimes(size_t expected) { m_values.reserve(expected); }
  void add(double v) { m_values.push_back(v); }
  size_t size() const { return m_values.size(); }
  bool empty() const { return m_values.empty(); }
  double sum() const {
    double s = 0;
    for (double v : m_values) s += v;
    return s;
  }
  double mean() const { return m_values.empty() ? 0.0 : sum() / static_cast<double>(m_values.size()); }
  // The sorted value at size * percent / 100 (the median at 50).
  double percentile(int percent) const {
    if (m_values.empty()) return 0.0;
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, sorted.size() * static_cast<size_t>(percent) / 100)];
  }

 private:
  std::vector<double> m_values;
};

}  // namespace bench
