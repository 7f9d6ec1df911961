// The menu's loading: ten steps on the loader thread (or inline, one per
// frame, in lockstep mode), each publishing a percentage after its work.
// The loader makes no GL call (textures upload at their first bind on the
// frame thread) and changes the overlay only through its locked loads; the
// frame-thread state a step changes (the fade, the looping animations, the
// garage and car pages of step 6) is handed to the frame thread's next
// updateLoading; for step 6 the loader waits until it is done.
#include <chrono>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/Manager.h"

namespace {

constexpr int kProgress[SceneMenu::LOAD_STEPS] = {0, 10, 15, 20, 60, 70, 80, 90, 97, 100};

}  // namespace

void SceneMenu::run() {
  runSteps([this] { updateLoadingState(100); });
}

void SceneMenu::updateLoadingState(int) {
  if (loadStep < 0 || loadStep >= LOAD_STEPS) return;
  if (beforeLoadStep) beforeLoadStep(loadStep);
  switch (loadStep) {
    case 0:
      frameWorkDue.fetch_or(FRAME_WORK_STOP_FADE);
      break;
    case 1:
      engine->doStartupLoading();
      break;
    case 2:
      engine->loadImages(IMAGE_GROUP_A);
      break;
    case 3:
      engine->loadImages(IMAGE_GROUP_B);
      break;
    case 4:
      if (smoothLoadIndex < SMOOTH_LOAD_GROUPS) {
        if (engine->quadEffectManager.loadQuads(SMOOTH_LOAD_QUADS[smoothLoadIndex], SMOOTH_LOAD_MESHES))
          ++smoothLoadIndex;
        // One more per call, short of the step's own percentage.
        const int now = loadingProgress.load(std::memory_order_relaxed);
        loadingProgress.store(now < SMOOTH_LOAD_PROGRESS_LIMIT ? now + 1 : SMOOTH_LOAD_PROGRESS_LIMIT,
                              std::memory_order_release);
        return;
      }
      engine->quadEffectManager.loadQuads(MENU_QUAD_GROUP);
      frameWorkDue.fetch_or(FRAME_WORK_LOOP_ANIMS);
      break;
    case 5:
      for (const auto& entry : WARM_CACHE) engine->resourceManager.cachedLoadM3GObject3D(entry[0], entry[1]);
      break;
    case 6:
      if (lockstepLoading) {
        loadCarSelect();
        break;
      }
      carSelectLoaded.store(false);
      frameWorkDue.fetch_or(FRAME_WORK_CAR_SELECT);
      while (!carSelectLoaded.load(std::memory_order_acquire)) {
        if (loaderStop.load()) return;
        midp::Thread::sleep(2);
      }
      break;
    case 7:
      initMapScreen();
      break;
    case 8:
      loadSounds();
      break;
    case 9:
      loaderStatus.store(LOADER_FINISHED);
      loadingProgress.store(100, std::memory_order_release);
      return;
    default:
      break;
  }
  loadingProgress.store(kProgress[loadStep], std::memory_order_release);
  ++loadStep;
}

void SceneMenu::loadCarSelect() {
  garageLoad();
  initializeCarSelect();
  if (!engine->rmsGameExists()) startNewCareer();
  initStateCarSelect();
}

void SceneMenu::doFrameWork() {
  const int due = frameWorkDue.exchange(0);
  if (due & FRAME_WORK_CAR_SELECT) {
    loadCarSelect();
    carSelectLoaded.store(true, std::memory_order_release);
  }
  if (due & FRAME_WORK_STOP_FADE) engine->stopFade();
  if (due & FRAME_WORK_LOOP_ANIMS)
    for (int anim : LOADING_LOOP_ANIMS) engine->quadEffectManager.playAnim(anim, AnimPlayerQuad::LOOP | AnimPlayerQuad::RESTART);
}

void SceneMenu::updateLoading(int) {
  if (lockstepLoading) {
    if (!loaderStarted && !engine->isFading() && !engine->isVideoPlaying()) {
      loaderStarted = true;
      setLoaderStatus(LOADER_RUNNING);
    }
    if (loaderStarted && loaderStatus.load() == LOADER_RUNNING) updateLoadingState(100);
  } else if (loaderThread) {
    midp::Thread::sleep(LOADER_FRAME_SLEEP_MS);
  } else if (!loaderStarted && !engine->isFading() && !engine->isVideoPlaying()) {
    loaderStarted = true;
    loaderStop.store(false);
    setLoaderStatus(LOADER_RUNNING);
    midp::setRef(loaderThread, new midp::Thread(this));
    loaderThread->start();
  }
  doFrameWork();
  if (loadingProgress.load(std::memory_order_acquire) == 100) {
    doneLoading();
    if (loaderThread) {
      loaderThread->join();
      midp::releaseRef(loaderThread);
    }
  }
}

void SceneMenu::doneLoading() {
  if (state == 0) engine->doneLoading();
  const bool otherAudio = midp::Manager::isOtherAudioPlaying();
  if (startParam != -1) {
    engine->rmsSetRaceInProgress(false);
    engine->saveRMSGameData();
    if (state == 0) state = -1;
    stateTransitionOut(static_cast<signed char>(startParam));
  } else if (engine->saveFailed) {
    stateTransitionOut(3);
  } else if (engine->rmsRaceInProgress()) {
    pendingConfirmId = 13;
    stateTransitionOut(4);
  } else {
    if (!engine->isVideoPlaying()) transitionToNextStartupState();
    if (!otherAudio) engine->musicWasPlaying = true;
  }
  if (engine->mediaManager) engine->mediaManager->setVolume(1.0f);
  if (!otherAudio && !engine->isVideoPlaying() && engine->jukebox) engine->jukebox->resume();
  if (state == 0) engine->startFadeIn();
  if (state == 2) engine->startFadeOut();
}
