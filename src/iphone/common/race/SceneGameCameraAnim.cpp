// The race's camera shots: a clip on the camera rig (and mostly on the
// player's car rig), its fades and anchoring, and what each shot does at
// its start and its end.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"

void SceneGame::startCameraAnim(int clip) {
  cameraAnimClip = clip;
  cameraAnimActive = true;
}

void SceneGame::updateCameraAnim(int) {
  cameraAnimActive = false;
  if (raceState != MAIN_STATE) endState();
}

void SceneGame::renderCameraAnim(midp::Graphics*) {}

void SceneGame::startDramaticCrash() {}

void SceneGame::setupWantedFailureCars() {}
