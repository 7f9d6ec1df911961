// The media factory and registry of live players, and the shared audio lock.
#pragma once

#include <mutex>

#include "iphone/microedition/media/Player.h"

namespace midp {

class Manager {
 public:
  Manager() = delete;

  // A new player for the bundle file `name` (one leading '/' is ignored),
  // holding the caller's reference: a movie player for a ".m4v" file, the
  // sound-effect player for a PCM WAVE file, the streaming player for any
  // other audio file. Null when the bundle has no such file or it is not
  // audio. The name is referenced for the call.
  static Player* createPlayer(String* name);

  // Every 100 ms on the main thread: updates every player, pauses the others
  // while an exclusive player is started (and frees the shared OpenAL
  // context), and drops players nobody else holds.
  static void update();

  // Whether another application's audio is playing (from the audio session).
  static bool isOtherAudioPlaying();

  // The 3D listener of the sound effects.
  static void setListenerPosition(float x, float y, float z);
  static void setListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
  static void setListenerVelocity(float x, float y, float z);

  // Adds a new player to the registry: takes the caller's reference and the
  // registry's. Returns `player`.
  static Player* registerPlayer(Player* player);
  // How many players the registry holds.
  static int registeredCount();
};

// The process-wide recursive audio lock, made before the program starts.
// Always taken after the registry's lock, never before it.
extern std::recursive_mutex s_sharedAudioLock;

// Takes the audio lock, waiting until it is free; the holder may take it again.
void aquireBusyLock();
// Gives the audio lock back once.
void releaseLock();

// Holds the audio lock for a scope.
class AudioLockHold {
 public:
  AudioLockHold() { aquireBusyLock(); }
  ~AudioLockHold() { releaseLock(); }
  AudioLockHold(const AudioLockHold&) = delete;
  AudioLockHold& operator=(const AudioLockHold&) = delete;
};

}  // namespace midp
