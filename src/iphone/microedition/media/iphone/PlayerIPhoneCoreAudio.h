// Streamed audio (music): three buffers of about half a second each are read
// from the file packet by packet and handed to an output queue, which gives
// each back for refilling on its own thread. The player keeps the read
// position itself, so it can seek, loop and tell its media time.
#pragma once

#include <atomic>
#include <mutex>

#include "iphone/microedition/media/Player.h"
#include "platform/audio/AudioQueue.h"

namespace midp {

class PlayerIPhoneCoreAudio : public Player, public VolumeControl {
 public:
  // Takes over the open file.
  explicit PlayerIPhoneCoreAudio(platform::audio::AudioFile* file);
  ~PlayerIPhoneCoreAudio() override;

  // "VolumeControl" only.
  Control* getControl(String* name) const override;
  bool isExclusive() const override { return false; }
  // Pauses a playing queue while an exclusive player is started, and starts
  // it again afterwards.
  void update(bool exclusivePlaying) override;
  MIDP_OBJECT_CLASS
  void close() override;
  long long getDuration() const override;
  // -1 while the queue is not running.
  long long getMediaTime() const override;
  void prefetch() override;
  void realize() override;
  // Clamped to the track; returns the media time now in force.
  long long setMediaTime(long long micros) override;
  void start() override;
  void stop() override;

  // Fills and enqueues the buffers, primes and starts the queue (about 100 ms).
  virtual void startActual();
  // Level 0..100 (not clamped); raises "volumeChanged".
  void setVolume(int level) override;
  int getVolume() const override;

  // Refills `buffer` from the read position and enqueues it; at the end of
  // the file it loops, or (notifyAtEnd) tells "endOfMedia" and lets the
  // queue stop once it has played what it holds. True when it enqueued.
  bool playbackCB(platform::audio::OutputQueue* queue, platform::audio::QueueBuffer* buffer, bool notifyAtEnd);
  void propertyCB(platform::audio::OutputQueue* queue, uint32_t property);

  static constexpr int kNumBuffers = 3;

  // The fields below that other threads reach are guarded by m_lock.
  platform::audio::AudioFile* file;
  platform::audio::AudioFormat format;
  platform::audio::OutputQueue* queue;
  platform::audio::QueueTimeline* timeline;
  int numBuffers;
  platform::audio::QueueBuffer** buffers;
  int currentPacket;
  unsigned packetsToRead;
  float secondsPerFrame;
  mutable std::atomic<long long> duration;
  std::atomic<bool> paused;
  int mediaTimeBase;
  mutable std::atomic<int> volume;

 private:
  long long mediaTimeLocked() const;
  // Fills every buffer that is not queued; true when one was enqueued.
  bool fillBuffers(bool pause);
  // Tells "endOfMedia" and lets the queue stop after what it holds.
  void endOfMedia(platform::audio::OutputQueue* queue);
  long long trackMicrosLocked() const;
  int slotOf(const platform::audio::QueueBuffer* buffer) const;

  // Guards file, format, queue, timeline, buffers, the read position and
  // media time base. Taken after the audio lock, never before it; no
  // listener is called while it is held.
  mutable std::mutex m_lock;
  // prefetch took the reference the queue holds on the player until close.
  bool m_selfReferenced = false;
  // "endOfMedia" was told: returned buffers are no longer refilled.
  bool m_endReached = false;
  // The first packet each buffer holds.
  int m_bufferStart[kNumBuffers] = {0, 0, 0};
};

MIDP_METACLASS(PlayerIPhoneCoreAudioClass)

// Registered with the queue; `player` is the PlayerIPhoneCoreAudio.
void AudioQueue_playback(void* player, platform::audio::OutputQueue* queue, platform::audio::QueueBuffer* buffer);
void AudioQueue_property(void* player, platform::audio::OutputQueue* queue, uint32_t property);

}  // namespace midp
