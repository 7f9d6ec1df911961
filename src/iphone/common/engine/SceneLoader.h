// The loader thread of a scene that loads on a second thread: its status
// (running, paused, finished), the request to stop between steps, and the
// nap of a paused loader, which a status change or a stop cuts short. The
// scene is the thread's runnable; its run() calls runSteps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace midp {
class Thread;
}

class SceneLoader {
 public:
  static constexpr int LOADER_NAP_MS = 1000;
  static constexpr int LOADER_FRAME_SLEEP_MS = 40;
  static constexpr int LOADER_RUNNING = 0;
  static constexpr int LOADER_PAUSED = 1;
  static constexpr int LOADER_FINISHED = 2;

  // Sets the status under the lock and wakes a napping loader.
  void setLoaderStatus(int status);
  // Asks a running loader to stop between steps, wakes it and joins it.
  void stopLoader();
  // On the loader thread: runs `step` while the status is running, naps
  // while it is paused, until it is finished or a stop is asked for.
  void runSteps(const std::function<void()>& step);

  midp::Thread* loaderThread = nullptr;  // referenced while it exists
  std::atomic<int> loaderStatus{LOADER_RUNNING};
  std::atomic<bool> loaderStop{false};

 private:
  std::mutex loaderLock;
  std::condition_variable loaderWake;
};
