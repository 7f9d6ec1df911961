// Race order, laps and lap times, and each event type's win or loss.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::initTrackObjectOrderArrays() {}

void SceneGame::sortCarsTrackOrder() {}

void SceneGame::sortCarsRaceOrder() {}

void SceneGame::updateLaps(TrackObject*, int, int) {}

void SceneGame::trackObjectFinishedLap(TrackObject*) {}

bool SceneGame::updateEventRules(int) { return false; }

int SceneGame::addBountyScore(int) { return 0; }
