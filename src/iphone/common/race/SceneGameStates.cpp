// The race's states: entering one, ending one, and the per-frame work of
// the intro, the cut-scene window and the start lights.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

// A cutscene made only of movie steps, or none at all, has nothing to show in the text window.
bool hasTextStep(const Cutscene* c) {
  if (!c) return false;
  for (int i = 0; i < c->steps.length; ++i)
    if (c->steps[i].kind != CutsceneStep::KIND_MOVIE) return true;
  return false;
}

}  // namespace

// Leaves the current state and enters another. Touches are released only when moving from the
// group 3, 5 and 6 to a state outside it, so they carry over from the intro through the lights
// into the race. An out-of-range state is still stored, but nothing is entered.
void SceneGame::stateTransition(int state) {
  const int left = raceState;
  if (left == 0) engine->doneLoading();
  const auto driving = [](int s) { return s == 3 || s == 5 || s == 6; };
  if (driving(left) && !driving(state)) releaseDrivingTouches();
  raceState = state;
  if (state < 0 || state >= STATE_COUNT) return;
  enterState(state);
}

void SceneGame::enterState(int state) {
  QuadEffectManager& q = engine->quadEffectManager;
  switch (state) {
    case 0:
      engine->setSoftKeys(0, 0);
      loadStep = -1;
      loadingProgress.store(0, std::memory_order_release);
      midp::releaseRef(loaderThread);
      loaderStatus.store(LOADER_RUNNING);
      engine->startFadeIn();
      initLoadingScreen();
      break;
    case 1:
      // startRace itself ends up calling stateTransition(3), so the race is already in state 3
      // when this returns.
      startRace();
      break;
    case 2:
    case 7:
      engine->setSoftKeys(0, 2);
      break;
    case 3:
      engine->setSoftKeys(0, 0);
      startCameraAnim(introCameraAnim);
      musicRestoreTimer = 17000;
      break;
    case 4: {
      if (eventType == 9) {
        chopperAnim.setAnimating(false);
        if (chopperNode) chopperNode->setRenderingEnable(false);
        chopperAnimating = 0;
        rainAnim.setAnimating(false);
        if (rainNode) rainNode->setRenderingEnable(false);
      }
      Cutscene* c = engine->getCurrentEventCutscene(0);
      // The window opened here is what updateCutscene advances, and its closing ends the state.
      if (hasTextStep(c)) engine->initWindowSms(c->steps, 10, false);
      break;
    }
    case 5:
      engine->setSoftKeys(0, 0);
      startLightsAnim.startAnim(START_LIGHTS_CLIP, true, false);
      if (startLightsNode) startLightsNode->setRenderingEnable(true);
      break;
    case 6:
      engine->setSoftKeys(0, 0);
      if (playerCar) playerCar->setAccelerating(true);
      // State 6 is also entered again from state 7, so the tutorial starts only if it has not
      // begun yet.
      if (eventType == 9 && tutorialState == 0) tutorialStateTransition(1);
      break;
    case 8:
    case 9:
    case 10:
      engine->setSoftKeys(0, 0);
      eventOver(state == 8);
      if (fovFilter) fovFilter->setSteadyState(75.0f);
      if (state == 8) {
        if (playerCar) playerCar->setBoosting(false);
        if (engine->mediaManager) engine->mediaManager->stopMedia(3, 38);
        driftBoosting = 0;
        startCameraAnim(winCameraAnim);
      } else {
        startCameraAnim(loseCameraAnim);
      }
      if (eventType != 9) {
        engine->initWindowStatsTitled(resultStats.length, 1, -1);
        q.setMeshVisible(25, true);
        q.playAnimAcross(22, 2, 0, 1);
      }
      break;
    case 11:
      if (engine->mediaManager) engine->mediaManager->setGroupVolume(2, 1.0f);
      musicRestoreTimer = 10000;
      initPostRacePages();
      break;
    case 12:
      engine->initWindowConfirm(113, 100, 150);
      engine->setSoftKeys(0, 0);
      break;
    default:
      engine->setSoftKeys(0, 0);
      break;
  }
}

// Decides what follows the current state. States 0, 2 and 11 may go through a fade-out: they only
// note the next state in pendingRaceState and start the fade, while the others switch at once.
void SceneGame::endState() {
  switch (raceState) {
    case 0:
    case 2:
      for (int i = 0; i < preraceStatValues.length; ++i) AppEngine::releaseStringBuffer(preraceStatValues[i]);
      pendingRaceState = 1;
      engine->startFadeOut();
      break;
    case 3:
      // The intro leads to the text window when a career race has text, and for event type 9 in
      // any case. Otherwise type 3 goes straight to driving and the rest go to the start lights.
      if (hasTextStep(engine->getCurrentEventCutscene(0)) && engine->isCurrentRaceCareer())
        stateTransition(4);
      else
        stateTransition(eventType == 9 ? 4 : eventType == 3 ? 6 : 5);
      break;
    case 4:
      engine->unsetSMSKeys();
      stateTransition(AppEngine::isRaceEvent(eventType) ? 5 : 6);
      break;
    case 5:
      stateTransition(6);
      break;
    case 6: {
      // Ends a running drift before the outcome is handled, so its style points are counted before
      // eventOver runs on entering state 8, 9 or 10.
      if (isDrifting()) endDriftMiniGame();
      int time = 1000;
      if (raceOutcome == OUTCOME_WON) {
        stateTransition(8);
        time = 3000;
      } else if (raceOutcome == OUTCOME_LOST) {
        if (eventType == 3 || eventType == 5) {
          stateTransition(10);
          time = 2000;
        } else if (eventType == 9) {
          stateTransition(11);
          time = 1000;
        } else {
          stateTransition(9);
          time = 1500;
        }
      }
      if (engine->mediaManager)
        for (int g = 2; g <= 11; ++g) engine->mediaManager->fadeGroupVolumeTo(g, 0.0f, time, nullptr);
      break;
    }
    case 7:
      engine->unsetSMSKeys();
      stateTransition(6);
      break;
    case 8:
    case 9:
    case 10:
      stateTransition(11);
      break;
    case 11:
      // A lost race asks through the confirm window. Any other outcome leaves for state 13, at
      // once if the screen is already dark, else after the fade.
      if (raceOutcome == OUTCOME_LOST) {
        stateTransition(12);
      } else if (engine->isFadedOut()) {
        stateTransition(13);
      } else {
        pendingRaceState = 13;
        engine->startFadeOut();
      }
      break;
    default:
      break;
  }
}

// Makes the saved car active again and stores that. Call it once per saved car: savedCar is
// cleared to 0, so a second call would make car 0 active.
void SceneGame::restoreTutorialCar() {
  engine->rmsSetActiveCarIndex(static_cast<signed char>(engine->savedCar));
  engine->savedCar = 0;
  engine->saveRMSGameData();
}

// Picks the menu state to open after the race. Finishing a sector in a career gives 44 for sector
// 2, 12 for sector 3 and 38 for the others.
int SceneGame::menuStateOnLeave() {
  if (engine->isCurrentRaceCareer()) {
    if (!sectorCompleted) return 35;
    const int sector = engine->getCurrentRaceSectorIndex();
    return sector == 2 ? 44 : sector == 3 ? 12 : 38;
  }
  if (eventType == 9) {
    restoreTutorialCar();
    // Read after the restore, so this tests the player's own car and not the one used in the
    // tutorial.
    return engine->rmsGetActiveCarIndex() == -1 ? 7 : 13;
  }
  return 13;
}

// Revs the standing car by faking its speed, which the engine sound then follows. At speed 0 a
// random target up to 61440 (0.94) is drawn; from the next moving frame on it falls by 32 per ms,
// so the highest takes 1920 ms to reach 0. The filter smooths both ways, and once its value
// truncates to 0 the next burst is drawn.
void SceneGame::updateIntroReving(int dt) {
  if (!introRevFilter || !playerCar) return;
  introRevFilter->update(dt);
  if (playerCar->getSpeedF() <= 0) {
    introRevTarget = static_cast<float>(engine->rand(0, 61440));
  } else {
    int t = static_cast<int>(introRevTarget) - MathExt::Fmul(32, dt << 16);
    introRevTarget = static_cast<float>(t < 0 ? 0 : t);
  }
  introRevFilter->setTargetValue(introRevTarget);
  playerCar->setSpeedF(static_cast<int>(introRevFilter->getFilteredValue()));
  playerCar->updateEngineSound(dt);
}

void SceneGame::updateIntroObjects(int dt) {
  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    if (o && o->isInitialised() && o->getFlags(0x4) && o->getAnimPlayer3D()) o->getAnimPlayer3D()->updateAnim(dt);
  }
}

void SceneGame::updateCutscene(int dt) {
  if (cutscenePageAdvance && !engine->isQuadAnimPlaying(98)) {
    cutscenePageAdvance = 0;
    if (engine->windowState != 5) {
      engine->unsetSMSKeys();
      engine->setSoftKeys(0, 0);
    }
  }
  // Updated before the test, so a window that closes in this frame ends the state in the same
  // frame.
  engine->updateWindow(dt);
  if (engine->windowState == AppEngine::WINDOW_CLOSED) endState();
}

// Returns true while the race must still wait. The lights' clip runs first; after it the lights
// are hidden and the wait goes on until the clock passes next_race, which ends state 5.
bool SceneGame::updateStartLights(int dt) {
  if (startLightsAnim.isAnimating()) {
    const int t0 = startLightsAnim.getAnimTime();
    startLightsAnim.updateAnim(dt);
    const int t1 = startLightsAnim.getAnimTime();
    if (startLightsAnim.isAnimating()) {
      for (int T : BEEP_TIMES)
        if (t0 < T && T <= t1) {
          if (engine->mediaManager) engine->mediaManager->playMedia(2, BEEP_SOUND, 100);
          break;
        }
      return true;
    }
  }
  if (startLightsNode) startLightsNode->setRenderingEnable(false);
  if (currentTimeMillis() > next_race.load()) {
    if (raceState == 5) {
      endState();
      return false;
    }
    return false;
  }
  return raceState == 5;
}
