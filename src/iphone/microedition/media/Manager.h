// The media player registry and the shared audio lock.
#pragma once

#include <mutex>

namespace midp {

class Manager {
 public:
  // Every 100 ms on the main thread: updates the registered players.
  static void update();
};

// The process-wide recursive audio lock, made before the program starts.
extern std::recursive_mutex s_sharedAudioLock;

// Takes the audio lock, waiting until it is free; the holder may take it again.
void aquireBusyLock();
// Gives the audio lock back once.
void releaseLock();

}  // namespace midp
