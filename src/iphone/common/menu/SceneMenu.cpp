#include "iphone/common/menu/SceneMenu.h"

#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"

MIDP_CLASS_IMPL(SceneMenu, SceneMenuClass, "game.SceneMenu", nullptr)

Scene* newSceneMenu(AppEngine* engine) { return new SceneMenu(engine); }

SceneMenu* toSceneMenu(Scene* scene) { return dynamic_cast<SceneMenu*>(scene); }

SceneMenu::SceneMenu(AppEngine* e) : Scene(e), leaving(false) {}

void SceneMenu::start(int param) {
  engine->printDataTableSizes();
  char line[48];
  std::snprintf(line, sizeof line, "SceneMenu: start %d", param);
  midp::System::println(line);
  engine->setFadeStep(0x060606);
  engine->startFadeIn();
}

void SceneMenu::pause() { midp::System::println("SceneMenu: pause"); }

void SceneMenu::resume() { midp::System::println("SceneMenu: resume"); }

void SceneMenu::end() { midp::System::println("SceneMenu: end"); }

void SceneMenu::render(midp::Graphics* g) {
  const int w = engine->getWidth(), h = engine->getHeight();
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  g->fillRect(0, h / 3, w, h / 3);
}

void SceneMenu::pointerReleased(int, int, int) {
  if (leaving) return;
  leaving = true;
  engine->startFadeOut();
}

void SceneMenu::update(int) {
  if (leaving && engine->isFadedOut()) engine->changeScene(AppEngine::SCENE_GAME);
}
