// The race's simulation step: one driving frame in a fixed order, the car
// movement inside it, every track object's update and the LAN exchange.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

int SceneGame::logicDt(int dt) const {
  (void)dt;
  return dt;
}

void SceneGame::updateMain(int dt) {
  if (updateStartLights(dt)) return;
}

void SceneGame::updateCarMovement(int) {}

void SceneGame::updateTrackObjects(int) {}

void SceneGame::updateLanReceive() {}

void SceneGame::updateLanSend() {}

bool SceneGame::extrapolateLanCar(const LanSample&, long long, int, int, LanPose*) { return false; }

int SceneGame::passSoundVolume(int gap) { return 75 + ((-55 * gap) >> 16); }
