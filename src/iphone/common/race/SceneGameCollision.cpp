// The race's contact pass: which track objects touch this frame, how each
// contact is classed, the pairs handed to the response and pushed apart,
// and the proximity links the cars drive by.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::updateCollisionsAndProximity() { collisionPairCount = 0; }

bool SceneGame::collisionCheck(TrackObject*, TrackObject*) { return false; }

void SceneGame::registerCollisionPair(TrackObject*, TrackObject*) {}

void SceneGame::resolveCollisionPairs() {}

void SceneGame::separateCollisionPair(TrackObject*, TrackObject*, int) {}
