// The frame: the thread's start, one frame's update and paint, and the pause
// and resume handshake with the main thread.
#include <algorithm>
#include <atomic>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/zel_sdk/SDKUtils.h"

namespace {

std::atomic<bool> g_manualFrames{false};

// Overlay animations of the soft keys, advanced every frame.
constexpr int kSoftKeyAnims[5] = {95, 97, 99, 101, 103};

}  // namespace

void AppEngine::setManualFrames(bool manual) { g_manualFrames.store(manual); }

bool AppEngine::manualFrames() { return g_manualFrames.load(); }

void AppEngine::startThread() {
  running.store(true);
  if (thread) return;
  AppEngineThread* t = new AppEngineThread(this);
  midp::setRef(thread, t);
  if (!manualFrames()) t->start();
}

void AppEngine::runFrame(int dt) {
  // Each flag is raised before the others are tested: the main thread sets
  // paused or clears running first and then waits for these to clear, so
  // one side always sees the other.
  updating.store(true);
  if (!running.load() || paused.load()) {
    updating.store(false);
    return;
  }
  const int released = updateKeyBuffer();
  update(dt);
  keysHeld &= ~released;
  // Painting is raised before updating drops, so that a waiting main thread
  // never sees both clear between the two steps.
  painting.store(true);
  updating.store(false);
  if (running.load()) {
    repaint();
    serviceRepaints();
  }
  // Nodes taken out of the scene during the frame, no longer drawn.
  releaseDeferred();
  painting.store(false);
}

void AppEngine::update(int dt) {
  // A movie's reported stop, then a movie a pause stopped started again.
  finishStoppedMovie();
  restartPendingMovie();
  if (jukebox) jukebox->update();
  dt = std::min(dt, MAX_FRAME_DT);
  updateSoftKeys(dt);
  if (pendingSceneId != -1) {
    const int id = pendingSceneId, param = pendingSceneParam;
    pendingSceneId = -1;
    pendingSceneParam = -1;
    performChangeScene(id, param);
  }
  if (currentScene) {
    advanceFade(dt);
    currentScene->processKeys(keysHeld, keyCommands);
    processPointerEvents();
    currentScene->update(dt);
    if (noticeUp.load() && !videoPlaying.load()) updateWindow(dt);
  }
  for (int anim : kSoftKeyAnims) quadEffectManager.updateAnim(anim, dt);
}

void AppEngine::paint(midp::Graphics* g) {
  // Loader threads change shared appearances only between frames.
  std::lock_guard<std::recursive_mutex> hold(sceneGraphLock());
  SDKUtils::setGraphics(g);
  if (running.load()) {
    if (noticeUp.load())
      renderVideoNotification(g);
    else if (currentScene)
      currentScene->render(g);
  }
  paintFade(g);
  quadEffectManager.render(g, 2);
}

void AppEngine::pauseGame() {
  if (ended.load()) return;
  paused.store(true);
  // The frame in progress finishes first: the scene and the media are not
  // touched under it.
  while (updating.load() || painting.load()) midp::Thread::yield();
  keyCommands = 0;
  keysHeld = 0;
  if (currentScene) currentScene->pause();
  if (mediaManager) mediaManager->suspend();
  if (jukebox) jukebox->suspend();
  // A movie that has not begun yet starts again with the next update.
  stopMovieForPause();
}

void AppEngine::resumeGame() {
  if (ended.load()) return;
  // No frame runs while paused: the scene and the media are ours.
  while (updating.load() || painting.load()) midp::Thread::yield();
  if (mediaManager) mediaManager->resume();
  const bool other = midp::Manager::isOtherAudioPlaying();
  if (jukebox && !other && !videoPlaying.load() && !noticeUp.load()) jukebox->resume();
  if (currentScene) currentScene->resume();
  {
    std::lock_guard<std::mutex> hold(inputLock);
    keyCommands = 0;
    keysHeld = 0;
    keyQueueCount = 0;
  }
  paused.store(false);
}

void AppEngine::showNotify() {
  if (ended.load() || !paused.load()) return;
  resumeGame();
  startThread();
}

void AppEngine::hideNotify() { pauseGame(); }

void AppEngine::endGame() {
  if (mediaManager) mediaManager->stopAllMedia();
  running.store(false);
}
