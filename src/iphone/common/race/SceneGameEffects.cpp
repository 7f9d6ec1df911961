// The race's sounds and transient effects: the sound set, the static and
// horn sound positions, the helicopter's rotors, sparks, lightning and the
// resets of the player's car and its effects.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"

void SceneGame::loadSounds() {}

void SceneGame::unloadSounds() {}

void SceneGame::setStaticSoundPositions(float, float, float, float, float, float) {}

void SceneGame::updateHornSound(int) {}

void SceneGame::updateAmbient(int) {}

void SceneGame::triggerSparks(int, int, int) {}

void SceneGame::resetEffects() {}

void SceneGame::resetEffectsForCrash() {}

void SceneGame::setLightningState(int) {}

void SceneGame::updateLightning(int) {}
