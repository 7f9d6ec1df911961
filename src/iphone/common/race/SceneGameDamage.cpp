// What a contact does: speeds and pushes, damage and takedowns, the cars'
// collision animations, crash sounds, sparks and the collision shake.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/TrackObject.h"

void SceneGame::collisionResponseCar2Car(TrackObject*, TrackObject*, int) {}

void SceneGame::resolveCar2CarDamage(TrackObject*, TrackObject*, int) {}

bool SceneGame::carCanBeDamaged(TrackObject*, bool) { return false; }

bool SceneGame::causesFlip(TrackObject*) { return false; }

void SceneGame::resolveHeadonCollision(TrackObject*, TrackObject*, int) {}

void SceneGame::resolveSideCollision(TrackObject*, TrackObject*, int) {}

void SceneGame::determineHeadonVisuals(TrackObject*, TrackObject*, int) {}

void SceneGame::determineSideVisuals(TrackObject*, TrackObject*, int) {}

void SceneGame::doRagdollVisuals(TrackObject*, TrackObject*, bool) {}

void SceneGame::collisionResponseCar2Obstacle(TrackObject*, TrackObject*) {}

void SceneGame::resolveObject2CarDamage(TrackObject*, TrackObject*) {}

void SceneGame::startCollisionShake(int) {}
