// The tutorial: its lessons step by step and the message panel.
#include "iphone/common/race/SceneGame.h"

void SceneGame::tutorialStateTransition(int step) { tutorialState = step; }
void SceneGame::updateTutorial(int) {}
void SceneGame::updateTutorialMessage(int) {}
void SceneGame::renderTutorialMessage(midp::Graphics*) {}
int SceneGame::tutorialPanelHeight() { return TUTORIAL_PANEL_MIN; }
void SceneGame::showTutorialMessage(int) {}
