/*
 * Runs a loader's work in steps: runSteps tests the status and the stop flag between steps, and
 * setLoaderStatus and stopLoader change them under loaderLock, then wake it.
 */
#include "iphone/common/engine/SceneLoader.h"

#include <chrono>

#include "iphone/microedition/Thread.h"

void SceneLoader::setLoaderStatus(int status) {
  {
    // Without the lock the change could fall between the loader's check and its wait; the wake
    // would be lost and the nap would last its full second.
    std::lock_guard<std::mutex> hold(loaderLock);
    loaderStatus.store(status);
  }
  loaderWake.notify_all();
}

void SceneLoader::stopLoader() {
  if (!loaderThread) return;
  {
    std::lock_guard<std::mutex> hold(loaderLock);
    loaderStop.store(true);
  }
  loaderWake.notify_all();
  loaderThread->join();
  midp::releaseRef(loaderThread);
}

void SceneLoader::runSteps(const std::function<void()>& step) {
  while (loaderStatus.load() != LOADER_FINISHED && !loaderStop.load()) {
    if (loaderStatus.load() == LOADER_RUNNING) {
      step();
      continue;
    }
    std::unique_lock<std::mutex> hold(loaderLock);
    loaderWake.wait_for(hold, std::chrono::milliseconds(LOADER_NAP_MS),
                        [this] { return loaderStatus.load() != LOADER_PAUSED || loaderStop.load(); });
  }
}
