// The race's car models: the effect templates and car markers, the three
// pools of pre-built models (traffic, racers, object cars), the player's
// model, and the hand-out of a model to a car object.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::loadCarModels() {}

void SceneGame::loadPlayerCarModel() {}

void SceneGame::setupPlayerCarModel() {}

void SceneGame::loadPlayerCarAssets(TrackObject*) {}

void SceneGame::loadCarAssets(TrackObject*) {}
