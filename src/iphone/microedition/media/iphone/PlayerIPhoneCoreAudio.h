// Streamed audio (music). For now it keeps the file and runs the player
// states without output; the streaming back end replaces this in place.
#pragma once

#include "iphone/microedition/media/Player.h"

namespace platform::audio {
class AudioFile;
}

namespace midp {

class PlayerIPhoneCoreAudio : public Player, public VolumeControl {
 public:
  // Takes over the open file.
  explicit PlayerIPhoneCoreAudio(platform::audio::AudioFile* file);
  ~PlayerIPhoneCoreAudio() override;

  Control* getControl(String* name) const override;
  bool isExclusive() const override { return false; }
  void update(bool) override {}
  MIDP_OBJECT_CLASS
  void close() override;
  long long getDuration() const override { return 0; }
  long long getMediaTime() const override { return -1; }
  void prefetch() override;
  void realize() override;
  long long setMediaTime(long long) override { return -1; }
  void start() override;

  void setVolume(int level) override { volume.store(level); }
  int getVolume() const override { return volume.load(); }

  platform::audio::AudioFile* file;
  std::atomic<int> volume;
};

MIDP_METACLASS(PlayerIPhoneCoreAudioClass)

}  // namespace midp
