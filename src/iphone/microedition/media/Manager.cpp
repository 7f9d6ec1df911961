#include "iphone/microedition/media/Manager.h"

#include "iphone/microedition/Thread.h"

namespace midp {

std::recursive_mutex s_sharedAudioLock;

namespace {
// Guards the registry; taken by trying and yielding, never by blocking.
std::mutex s_Manager_lock;
}  // namespace

void Manager::update() {
  while (!s_Manager_lock.try_lock()) Thread::yield();
  // No player is registered yet: there is nothing to update.
  s_Manager_lock.unlock();
}

void aquireBusyLock() { s_sharedAudioLock.lock(); }

void releaseLock() { s_sharedAudioLock.unlock(); }

}  // namespace midp
