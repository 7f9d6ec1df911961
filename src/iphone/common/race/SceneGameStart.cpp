// The start of a race, and of every restart: the field, every per-race
// value back to its start, the car's handling, the fly-by.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::startRace() {
  createTrackObjects();
  setCarParameters();
  stateTransition(3);
}

void SceneGame::setCarParameters() {}
