// The speed aids: the nitro gauge and its boost effects, the speedbreaker's
// gauge and the slipstream behind a car ahead.
#include "iphone/common/race/SceneGame.h"

void SceneGame::playerStoppedBoost() {}
int SceneGame::nitroCap() const { return NITRO_CAP_HALF; }
void SceneGame::updateBoost(int) {}
void SceneGame::updateSpeedbreaker(int) {}
void SceneGame::startSlipstreaming(TrackObject*) {}
void SceneGame::stopSlipstreaming() {}
void SceneGame::updateSlipstreaming(int) {}
