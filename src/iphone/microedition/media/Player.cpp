/*
 * Supplies the default steps of the player life cycle and the listener list. start leads to
 * prefetch and prefetch to realize through virtual calls, so a subclass's overrides run. Neither
 * default stores PREFETCHED or STARTED; an override does that itself after calling the base.
 */
#include "iphone/microedition/media/Player.h"

#include <vector>

namespace midp {

MIDP_CLASS_IMPL(Control, ControlClass, "javax.microedition.media.Control", nullptr)
MIDP_CLASS_IMPL(Player, PlayerClass, "javax.microedition.media.Player", nullptr)

const char* const PlayerListener::STARTED = "started";
const char* const PlayerListener::STOPPED = "stopped";
const char* const PlayerListener::END_OF_MEDIA = "endOfMedia";
const char* const PlayerListener::VOLUME_CHANGED = "volumeChanged";

Player::Player() : state(UNREALIZED), loopCount(0), contentType(nullptr), listeners(10, 10) {}

Player::~Player() { releaseRef(contentType); }

void Player::prefetch() {
  if (state.load() == UNREALIZED) realize();
}

void Player::start() {
  int s = state.load();
  if (s == UNREALIZED || s == REALIZED) prefetch();
}

void Player::stop() {
  // Called whatever the state is, so an override of realize has to return early unless the player
  // is UNREALIZED.
  realize();
  if (state.load() != REALIZED) state.store(REALIZED);
}

void Player::setLoopCount(int count) { loopCount.store(count); }

int Player::getLoopCount() const { return loopCount.load(); }

void Player::setContentType(String* type) { setRef(contentType, type); }

void Player::addPlayerListener(PlayerListener* listener) {
  std::lock_guard<std::mutex> hold(m_listenersLock);
  listeners.addElement(listener);
}

void Player::notifyListeners(const char* event, Object* data) const {
  // Listeners may be added from another thread meanwhile: call a held copy
  // of the list, outside the lock.
  std::vector<PlayerListener*> copy;
  {
    std::lock_guard<std::mutex> hold(m_listenersLock);
    int n = listeners.size();
    copy.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      PlayerListener* l = listeners.elementAt(i);
      if (!l) continue;
      l->_incRef();
      copy.push_back(l);
    }
  }
  // With the lock free, a listener may add another one from inside playerUpdate; the newcomer is
  // first told at the next event. The references taken above keep the copied listeners alive until
  // the round ends.
  for (PlayerListener* l : copy) l->playerUpdate(this, event, data);
  for (PlayerListener* l : copy) DECREF(l);
}

}  // namespace midp
