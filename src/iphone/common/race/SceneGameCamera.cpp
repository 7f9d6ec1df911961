// The race camera: the chase camera behind the player's car, the zoom-focus
// shot, the shots' rig, the collision shake, the sound listener, the roll
// and the field of view.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"

void SceneGame::updateCamera(int) {}

void SceneGame::updateCameraFOV(int) {}

void SceneGame::updateCollisionShake(int) {}

void SceneGame::updateCameraGetZoom(int*, int*) {}

void SceneGame::getCameraRigPositions(int*, int*) {}

void SceneGame::updateCameraGetAnimation(int*, int*) {}

void SceneGame::updateCameraGetSplineOffset(int*, int*) {}
