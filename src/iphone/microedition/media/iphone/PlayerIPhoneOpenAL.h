// Sound effects from memory through OpenAL: one buffer and one source per
// player, on one device and context shared by all of them.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <mutex>

#include "iphone/microedition/media/Player.h"

namespace platform {
class Clock;
}
namespace platform::audio {
class AudioFile;
}

namespace midp {

class PlayerIPhoneOpenAL : public Player, public PitchControl, public PositionControl, public VolumeControl {
 public:
  // Takes over the open file.
  explicit PlayerIPhoneOpenAL(platform::audio::AudioFile* file);
  ~PlayerIPhoneOpenAL() override;

  Control* getControl(String* name) const override;
  bool isExclusive() const override { return false; }
  // Returns a one-shot sound that has finished to REALIZED.
  void update(bool exclusivePlaying) override;
  MIDP_OBJECT_CLASS
  // Frees source, buffer and file; the state stays.
  void close() override;
  long long getDuration() const override { return 0; }
  long long getMediaTime() const override { return 0; }
  void prefetch() override;
  void realize() override;
  // Only the sign counts, and only once a source exists: negative loops.
  void setLoopCount(int count) override;
  long long setMediaTime(long long) override { return 0; }
  void start() override;
  void stop() override;

  void setPitchFactor(float factor) override;
  float getPitchFactor() const override;
  void setPosition(float x, float y, float z) override;
  void setVelocity(float x, float y, float z) override;
  void setReferenceDistance(float distance) override;
  void setRolloffFactor(float factor) override;
  // Gain = level * 0.01 (not clamped).
  void setVolume(int level) override;
  int getVolume() const override;

  // Makes the shared device and context when missing. After the device
  // failed to open it is tried again at most once a second; each streak of
  // failures prints one line.
  static void createShared();
  // Destroys them (the registry does, while a movie plays); the next use
  // tries the device at once.
  static void destroyShared();
  // The clock that paces the device tries; null restores the system clock.
  static void setDeviceClock(platform::Clock* clock);
  // Read without the lock.
  static bool doesSharedContextExist();
  // Only while a shared context exists.
  static void setListenerPosition(float x, float y, float z);
  static void setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
  static void setListenerVelocity(float x, float y, float z);

  // The shared device, for tests that render a loopback device.
  static ALCdevice* sharedDevice();

  // file, buffer and context change only under the audio lock.
  platform::audio::AudioFile* file;
  ALuint buffer;
  // Also read by the unlocked setters and the registry's update.
  std::atomic<ALuint> source;
  // The shared context the buffer and source were made in.
  ALCcontext* context;
  // Guarded by m_vectorsLock: set on the frame thread, read by locked
  // operations on any thread.
  float position[3];
  float velocity[3];

  static ALCdevice* s_sharedDevice;
  static std::atomic<ALCcontext*> s_sharedContext;
  using MixerOutputRateProc = ALvoid (*)(const ALdouble);
  static MixerOutputRateProc alcMacOSXMixerOutputRate;

 private:
  // Rebuilds buffer and source when the shared context changed; under the
  // audio lock.
  void checkContext();
  // True while the source belongs to the current context: a context made
  // after a destroyed one may reuse its names (and even its address).
  bool hasLiveSource() const;

  void applyVectors(ALuint to);
  // Keeps x, y, z in `kept` (position or velocity) and gives them to the
  // live source as `param`.
  void setSourceVector(float* kept, int param, float x, float y, float z);

  // Which shared context `context` was: each new context gets a new number.
  std::atomic<unsigned> m_contextGeneration;
  mutable std::mutex m_vectorsLock;
  static std::atomic<unsigned> s_contextGeneration;
};

MIDP_METACLASS(PlayerIPhoneOpenALClass)

}  // namespace midp
