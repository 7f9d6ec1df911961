// The runtime on this platform: memory queries, timers on the main run loop,
// the audio session around the application's lifecycle, and the launch hook.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <cstdint>

#include "iphone/microedition/Runtime.h"
#include "iphone/microedition/Timer.h"

namespace midp {

class RuntimeIPhone : public Runtime {
 public:
  RuntimeIPhone() : otherAudioPlaying(true), savedContext(nullptr) {}
  ~RuntimeIPhone() override = default;

  // Bytes of memory still available, at most the largest int; 0 when the
  // system cannot say.
  int freeMemory() override;
  // Bytes of physical memory, at most the largest int; 0 when the system cannot say.
  int totalMemory() override;
  bool eventLoop() override;
  // Registers t and runs its task once, delay ms from now, on the main thread.
  void scheduleTimer(Timer* t, long delay) override;
  // Registers t and runs its task every period ms on the main thread.
  void scheduleTimer(Timer* t, long delay, long period) override;
  void scheduleTimerAtFixedRate(Timer* t, long delay, long period) override;

  // A byte count as an int, saturated at the largest int.
  static int saturateToInt(uint64_t bytes);

  // Under the audio lock: reads whether other audio plays, sets the session's
  // category (mixing with that audio, or solo), the preferred sample rate of
  // 22,050 Hz and the session active, then makes the OpenAL context saved by
  // the last teardown current again. A failed step is logged; the next
  // steps still run.
  void resumeAudio();
  // Under the audio lock: saves the current OpenAL context, makes none
  // current, deactivates the session and counts other audio as playing.
  void tearDownAudio();
  // Any thread.
  bool isOtherAudioPlaying() const { return otherAudioPlaying.load(); }

  // The launch hook: the accelerometer's filter at 0.12, the game's MIDlet
  // made current with the display, the runtime's 100 ms task scheduled. The
  // argument (the platform application) is not used.
  void applicationDidFinishLaunching(void* application);
  // Asks the platform to open the link (http and https only); the result is ignored.
  void launchBrowser(const char* url);

  // Written on the main thread, read by the game's threads.
  std::atomic<bool> otherAudioPlaying;
  // The OpenAL context current at the last teardown (main thread, audio lock).
  ALCcontext* savedContext;
};

// The runtime's own task, every 100 ms on the main thread: keeps the screen
// from dimming and updates the media player registry.
class RuntimeTimerTask : public TimerTask {
 public:
  void run() override;
};

}  // namespace midp
