// A movie player for the engine tests that plays nothing.
#pragma once

#include <atomic>

#include "iphone/microedition/media/Player.h"

namespace enginetest {

// A movie that starts at once and stops when the test says.
class FakeMovie : public midp::Player {
 public:
  midp::Control* getControl(midp::String*) const override { return nullptr; }
  bool isExclusive() const override { return true; }
  void update(bool) override {}
  void close() override { closed = true; }
  long long getDuration() const override { return 0; }
  long long getMediaTime() const override { return 0; }
  void realize() override { state.store(REALIZED); }
  long long setMediaTime(long long) override { return 0; }
  void start() override {
    state.store(STARTED);
    notifyListeners(midp::PlayerListener::STARTED, nullptr);
  }
  void stop() override {
    ++stops;
    state.store(REALIZED);
  }
  midp::Class* getClass() const override { return nullptr; }
  void end() { notifyListeners(midp::PlayerListener::STOPPED, nullptr); }
  std::atomic<bool> closed{false};
  std::atomic<int> stops{0};
};

}  // namespace enginetest
