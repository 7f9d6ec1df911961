// Style points, near misses and the horn, the drift mini-game and the
// player's tyre sounds.
#include "iphone/common/race/SceneGame.h"

SceneGame::StyleAward SceneGame::styleAward(int) const { return {}; }
void SceneGame::registerStylePoints(int) {}
void SceneGame::resolveStylePointsOnFinishedLap() {}
void SceneGame::setNearMissTarget(TrackObject*) {}
void SceneGame::updateNearMissStylePoints() {}
void SceneGame::updateDriftTriggering(int) {}
void SceneGame::startDriftMiniGame() {}
void SceneGame::updateDriftMiniGame(int) {}
void SceneGame::updateDriftMiniGameNeedle(int) {}
void SceneGame::endDriftMiniGame() {}
void SceneGame::cancelDriftMiniGame() {}
void SceneGame::startDriftMiniGameDisplaySlide() {}
bool SceneGame::driftAtCorner(int) const { return false; }
bool SceneGame::driftZoneAt(int) const { return false; }
void SceneGame::updatePlayerCarSkidSoundEffects(int, bool, bool, bool, bool, bool) {}
