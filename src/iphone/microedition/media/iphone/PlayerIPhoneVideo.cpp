#include "iphone/microedition/media/iphone/PlayerIPhoneVideo.h"

#include "iphone/microedition/String.h"

namespace midp {

PlayerIPhoneVideo::PlayerIPhoneVideo(const std::string& p) : path(p) {}

void PlayerIPhoneVideo::realize() {
  if (state.load() != UNREALIZED) return;
  state.store(REALIZED);
  setContentType(new String("video/mp4"));
}

void PlayerIPhoneVideo::prefetch() {
  Player::prefetch();
  if (state.load() == REALIZED) state.store(PREFETCHED);
}

void PlayerIPhoneVideo::start() {
  Player::start();
  if (state.load() == STARTED) return;
  state.store(STARTED);
  notifyListeners(PlayerListener::STARTED, nullptr);
  notifyListeners(PlayerListener::END_OF_MEDIA, nullptr);
  notifyListeners(PlayerListener::STOPPED, nullptr);
}

}  // namespace midp
