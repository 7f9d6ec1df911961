// The frame thread: on a fixed 33 ms schedule it runs one frame of the
// engine (keys, update, paint). A frame that ends early sleeps for the rest
// of its period; after a longer one the schedule restarts from now and the
// update gets the real elapsed time.
#pragma once

#include <atomic>

#include "iphone/microedition/Thread.h"

class AppEngine;

// The frame thread's time: a monotonic millisecond clock and a sleep.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual long long currentTimeMillis() = 0;
  virtual void sleep(long ms) = 0;
  // The process's steady clock and a real sleep.
  static FrameClock& system();
};

class AppEngineThread : public midp::Thread {
 public:
  static constexpr int FRAME_MS = 33;

  // Holds one reference to the engine; the schedule starts now.
  explicit AppEngineThread(AppEngine* engine);
  // Releases the engine if still held.
  ~AppEngineThread() override;

  // Passes until stopRequested.
  void run() override;
  // One pass: the timing (with its sleep), then the engine's frame.
  void pass();
  // The timing of one pass: sleeps as the schedule asks and returns dt.
  int schedule();
  // Drops the reference to the engine (after the thread has stopped).
  void releaseEngine();

  // The clock every frame thread uses; null restores the system clock.
  static void setClock(FrameClock* clock);
  static FrameClock& clock();

  long long lastFrameTime;  // frame thread (or the test running the passes)
  AppEngine* engine;
  std::atomic<bool> stopRequested;

 private:
  static std::atomic<FrameClock*> s_clock;
};
