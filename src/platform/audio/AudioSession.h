// The application's audio session: how its sound mixes with other audio, the
// sample rate it prefers, whether it may sound at all (active), and the
// interruptions that silence it. Every call returns a status (0 when it
// worked). While inactive, the OpenAL Soft output devices registered with
// the session are paused.
//
// A desktop has no phone calls or alarms: interruptions come from headless
// scripts and tests (beginInterruption / endInterruption). Tests can also
// make any call fail with a chosen status.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class RunLoop;

namespace audio {

using Status = int32_t;

constexpr uint32_t fourCharCode(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

constexpr Status kNoError = 0;
constexpr Status kErrorNotInitialized = -1;
constexpr Status kErrorAlreadyInitialized = -2;
constexpr Status kErrorUnknownProperty = -3;
constexpr Status kErrorBadPropertySize = -4;
constexpr Status kErrorBadValue = -5;

// Properties.
constexpr uint32_t kPropertyAudioRouteChange = 1;            // listen only
constexpr uint32_t kPropertyOtherAudioIsPlaying = 2;         // read: uint32_t, 0 or 1
constexpr uint32_t kPropertyAudioCategory = 3;               // read and write: uint32_t category
constexpr uint32_t kPropertyPreferredHardwareSampleRate = 4;  // read and write: double, Hz

// Categories: ambient sound mixes with other audio; solo ambient sound
// silences it.
constexpr uint32_t kCategoryAmbientSound = fourCharCode("ambi");
constexpr uint32_t kCategorySoloAmbientSound = fourCharCode("solo");

// Interruption states handed to the interruption listener.
constexpr unsigned long kEndInterruption = 0;
constexpr unsigned long kBeginInterruption = 1;

using InterruptionListener = void (*)(void* userData, unsigned long state);
using PropertyListener = void (*)(void* userData, unsigned long property, unsigned long size, const void* data);

class AudioSession {
 public:
  // The calls a test can make fail.
  enum class Call { Initialize, AddPropertyListener, GetProperty, SetProperty, SetActive };

  static AudioSession& shared();

  // Listeners are called on `loop` (the main loop when null).
  Status initialize(RunLoop* loop, InterruptionListener listener, void* userData);
  Status addPropertyListener(uint32_t property, PropertyListener listener, void* userData);
  // `size` holds the room at `data` and receives the size written.
  Status getProperty(uint32_t property, uint32_t* size, void* data);
  Status setProperty(uint32_t property, uint32_t size, const void* data);
  Status setActive(bool active);

  bool isInitialized() const;
  bool isActive() const;
  uint32_t category() const;
  double preferredSampleRate() const;

  // The platform's interruption: begin makes the session inactive and tells
  // the interruption listener (state 1); end tells it (state 0), and the
  // application activates the session again. Delivered on the session's loop.
  void beginInterruption();
  void endInterruption();

  // Output devices paused while the session is inactive (any thread).
  void addOutputDevice(ALCdevice* device);
  void removeOutputDevice(ALCdevice* device);

  // Tests: from now on `call` fails with `status` (0 makes it work again);
  // for GetProperty and SetProperty only for `property` (0: every property).
  void setFailure(Call call, Status status, uint32_t property = 0);
  // Tests: what other audio the desktop reports as playing.
  void setOtherAudioPlaying(bool playing);
  // Back to the state at start-up: not initialised, inactive, no listeners,
  // no failures, no devices.
  void reset();

 private:
  struct Failure {
    Call call;
    uint32_t property;
    Status status;
  };
  struct Listener {
    uint32_t property;
    PropertyListener listener;
    void* userData;
  };

  Status failureLocked(Call call, uint32_t property) const;
  void pauseDevicesLocked(bool pause);
  void deliverInterruption(unsigned long state);

  mutable std::mutex m_lock;
  bool m_initialized = false;
  bool m_active = false;
  bool m_otherAudioPlaying = false;
  uint32_t m_category = kCategorySoloAmbientSound;
  double m_preferredSampleRate = 44100.0;
  RunLoop* m_loop = nullptr;
  InterruptionListener m_interruption = nullptr;
  void* m_interruptionData = nullptr;
  std::vector<Listener> m_listeners;
  std::vector<Failure> m_failures;
  std::vector<ALCdevice*> m_devices;
};

}  // namespace audio
}  // namespace platform
