/*
 * Gives a new scene its starting state, with no pointer holding a volume slider.
 */
#include "iphone/common/engine/Scene.h"

#include "iphone/microedition/String.h"

MIDP_CLASS_IMPL(Scene, SceneClass, "game.Scene", nullptr)

Scene::Scene(AppEngine* e) : engine(e), loadingProgress(0), volumePointer(-1), volumeSlider(false), volumeSliderX(-1) {}
