#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"

#include "iphone/microedition/String.h"
#include "platform/audio/AudioFile.h"

namespace midp {

MIDP_CLASS_IMPL(PlayerIPhoneCoreAudio, PlayerIPhoneCoreAudioClass,
                "javax.microedition.media.iphone.PlayerIPhoneCoreAudio", nullptr)

PlayerIPhoneCoreAudio::PlayerIPhoneCoreAudio(platform::audio::AudioFile* f) : file(f), volume(100) {}

PlayerIPhoneCoreAudio::~PlayerIPhoneCoreAudio() { close(); }

Control* PlayerIPhoneCoreAudio::getControl(String* name) const {
  if (!name) return nullptr;
  name->_incRef();
  Control* c =
      name->equals("VolumeControl") ? static_cast<VolumeControl*>(const_cast<PlayerIPhoneCoreAudio*>(this)) : nullptr;
  DECREF(name);
  return c;
}

void PlayerIPhoneCoreAudio::realize() {
  if (state.load() != UNREALIZED) return;
  setContentType(new String("audio/x-caf"));
  state.store(REALIZED);
}

void PlayerIPhoneCoreAudio::prefetch() {
  Player::prefetch();
  if (state.load() == REALIZED) state.store(PREFETCHED);
}

void PlayerIPhoneCoreAudio::start() {
  Player::start();
  state.store(STARTED);
}

void PlayerIPhoneCoreAudio::close() {
  if (state.load() != CLOSED) state.store(CLOSED);
  delete file;
  file = nullptr;
}

}  // namespace midp
