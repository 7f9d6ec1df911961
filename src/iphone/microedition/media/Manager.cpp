/*
 * Turns bundle file names into players and keeps them in one process-wide list. createPlayer picks
 * the player class from the file and passes the result to registerPlayer, which takes a reference
 * for the caller and lists the player. The periodic update then drives the listed players and lets
 * go of those the rest of the program has released. The list has its own lock, which is not
 * recursive and is held while players update and die, so code run from there must not create,
 * register or count players.
 */
#include "iphone/microedition/media/Manager.h"

#include <memory>
#include <string>

#include "iphone/microedition/Thread.h"
#include "iphone/microedition/iphone/RuntimeIPhone.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneCoreAudio.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneVideo.h"
#include "platform/audio/AudioFile.h"
#include "platform/fs/FileSystem.h"

namespace midp {

std::recursive_mutex s_sharedAudioLock;

void aquireBusyLock() { s_sharedAudioLock.lock(); }

void releaseLock() { s_sharedAudioLock.unlock(); }

namespace {

// Guards the two vectors; taken by trying and yielding, never by blocking.
std::mutex s_Manager_lock;

// Made on first use and never destroyed, so no player outlives its registry
// at exit.
VectorSE<Player>& Manager_s_players() {
  static VectorSE<Player>* v = new VectorSE<Player>(10, 10);
  return *v;
}

// Used inside update only; empty between calls.
VectorSE<Player>& Manager_s_removeList() {
  static VectorSE<Player>* v = new VectorSE<Player>(10, 10);
  return *v;
}

class RegistryLockHold {
 public:
  RegistryLockHold() {
    while (!s_Manager_lock.try_lock()) Thread::yield();
  }
  ~RegistryLockHold() { s_Manager_lock.unlock(); }
  RegistryLockHold(const RegistryLockHold&) = delete;
  RegistryLockHold& operator=(const RegistryLockHold&) = delete;
};

// The extension of the last path component (after its last '.'), "" when none.
std::string extensionOf(const std::string& name) {
  // The dot must lie in the last component: "snd.v2/theme" has its last '.' at 3 but the component
  // starts at 7, so the result is "", while "snd/a.b.m4v" gives "m4v".
  size_t slash = name.find_last_of('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < start) return "";
  return name.substr(dot + 1);
}

}  // namespace

Player* Manager::createPlayer(String* name) {
  if (name) name->_incRef();
  Player* player = nullptr;
  if (name) {
    const char* chars = name->c_str();
    if (chars[0] == '/') ++chars;
    // A name that is empty, absolute or climbs out of the bundle is not found.
    std::string path = platform::fs::pathInFolder(platform::fs::bundleFolder(), chars);
    if (!path.empty() && platform::fs::isFile(path)) {
      // Video is chosen by name alone; other files are opened and judged by their content.
      if (extensionOf(chars).ends_with("m4v")) {
        player = new PlayerIPhoneVideo(path);
      } else if (std::unique_ptr<platform::audio::AudioFile> file = platform::audio::AudioFile::open(path)) {
        // A compressed WAVE file fails the second test and is streamed. Either way release() makes
        // the player the owner of the open file.
        if (file->container() == platform::audio::Container::Wave &&
            file->storedFormatID() == platform::audio::kFormatLinearPCM)
          player = new PlayerIPhoneOpenAL(file.release());
        else
          player = new PlayerIPhoneCoreAudio(file.release());
      }
    }
  }
  if (player) registerPlayer(player);
  if (name) DECREF(name);
  return player;
}

Player* Manager::registerPlayer(Player* player) {
  if (!player) return nullptr;
  player->_incRef();  // the caller's
  RegistryLockHold hold;
  Manager_s_players().addElement(player);
  return player;
}

int Manager::registeredCount() {
  RegistryLockHold hold;
  return Manager_s_players().size();
}

bool Manager::isOtherAudioPlaying() {
  return static_cast<RuntimeIPhone*>(Runtime::getRuntime())->isOtherAudioPlaying();
}

void Manager::update() {
  RegistryLockHold hold;
  VectorSE<Player>& players = Manager_s_players();
  if (players.size() == 0) return;

  // Settled in a pass of its own, so that players listed before the exclusive one get the same
  // flag as those after it.
  bool exclusive = false;
  for (int i = 0; i < players.size(); ++i) {
    Player* p = players.elementAt(i);
    if (p->state.load() == Player::STARTED && p->isExclusive()) {
      exclusive = true;
      break;
    }
  }

  VectorSE<Player>& removeList = Manager_s_removeList();
  for (int i = 0; i < players.size(); ++i) {
    Player* p = players.elementAt(i);
    p->update(exclusive);
    // A count of 1 is the registry's own reference. Removal waits until the loop is over, since
    // taking an element out now would shift the indexes still to be visited.
    if (p->getRefCount() < 2) removeList.addElement(p);
  }
  for (int i = 0; i < removeList.size(); ++i) players.removeElement(removeList.elementAt(i));
  removeList.removeAllElements();  // the last references: the players die here

  // Comes after the updates; sound effect players notice the lost context by themselves the next
  // time they are used.
  if (exclusive) PlayerIPhoneOpenAL::destroyShared();
}

void Manager::setListenerPosition(float x, float y, float z) { PlayerIPhoneOpenAL::setListenerPosition(x, y, z); }

void Manager::setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
  PlayerIPhoneOpenAL::setListenerOrientation(atX, atY, atZ, upX, upY, upZ);
}

void Manager::setListenerVelocity(float x, float y, float z) { PlayerIPhoneOpenAL::setListenerVelocity(x, y, z); }

}  // namespace midp
