// The player's car: steering turned into lateral motion, the body's drift
// yaw, the cornering pull, the chassis bounce and the model's placement.
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::updatePlayerCar(int) {}

void SceneGame::updatePlayerCarLateralPos(int) {}

void SceneGame::updatePlayerCarRotationAndPosition(int) {}
