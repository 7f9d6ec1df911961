/*
 * Defines newSceneGame() to create a SceneGame; SceneGameDrive.cpp defines the same function, so a
 * program can link only one of them.
 */
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"

Scene* newSceneGame(AppEngine* engine, AnimationManager3D& clips) { return new SceneGame(engine, clips); }
