// The race view: one world render per frame, with every track object's
// nodes shown or hidden and the AI cars' lights, markers and detail set.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"

void SceneGame::render3D(midp::Graphics*) {}

void SceneGame::renderTrackObjects(m3g::Graphics3D*) {}

int SceneGame::renderAICar(m3g::Graphics3D*, int) { return 0; }
