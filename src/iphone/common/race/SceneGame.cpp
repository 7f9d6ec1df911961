#include "iphone/common/race/SceneGame.h"

#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

MIDP_CLASS_IMPL(SceneGame, SceneGameClass, "game.SceneGame", nullptr)

Scene* newSceneGame(AppEngine* engine, AnimationManager3D& clips) { return new SceneGame(engine, clips); }

SceneGame::SceneGame(AppEngine* e, AnimationManager3D& c) : Scene(e), clips(c), leaving(false) {}

void SceneGame::start(int param) {
  char line[48];
  std::snprintf(line, sizeof line, "SceneGame: start %d", param);
  midp::System::println(line);
  engine->setFadeStep(0x060606);
  engine->startFadeIn();
}

void SceneGame::pause() { midp::System::println("SceneGame: pause"); }

void SceneGame::resume() { midp::System::println("SceneGame: resume"); }

void SceneGame::end() { midp::System::println("SceneGame: end"); }

void SceneGame::render(midp::Graphics* g) {
  const int w = engine->getWidth(), h = engine->getHeight();
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  g->fillRect(w / 3, 0, w / 3, h);
}

void SceneGame::pointerReleased(int, int, int) {
  if (leaving) return;
  leaving = true;
  engine->startFadeOut();
}

void SceneGame::update(int) {
  if (leaving && engine->isFadedOut()) engine->changeScene(AppEngine::SCENE_MENU);
}
