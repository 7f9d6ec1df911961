// Civilian traffic made ahead of and behind the player and at junctions,
// the pursuers' list, takedowns, the busted timer and the helicopter.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::updateTrafficSpawners(int) {}

void SceneGame::startPursuit(TrackObject*) {}

void SceneGame::stopPursuit(TrackObject*) {}

bool SceneGame::isOtherAttackerAttacking(TrackObject*, TrackObject*) { return false; }

void SceneGame::signalCopDied(TrackObject*) {}

void SceneGame::updateBustedTimer(int) {}

bool SceneGame::chopperShowAvailable() { return false; }
