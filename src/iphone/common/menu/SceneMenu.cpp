#include "iphone/common/menu/SceneMenu.h"

#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/media/Manager.h"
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
  // The interface sounds, the options overlay's quads, and the music.
  engine->loadSounds();
  engine->quadEffectManager.loadQuads(VOLUME_GROUP);
  if (engine->jukebox && !midp::Manager::isOtherAudioPlaying()) engine->jukebox->resume();
  // The menu's 2D images, and the version line.
  engine->loadImages(IMAGE_GROUPS);
  engine->wrapString(AppEngine::TEXT_VERSION, VERSION_FONT, engine->getWidth());
}

void SceneMenu::pause() { midp::System::println("SceneMenu: pause"); }

void SceneMenu::resume() { midp::System::println("SceneMenu: resume"); }

void SceneMenu::end() {
  midp::System::println("SceneMenu: end");
  engine->unloadImages(IMAGE_GROUP_UNLOADED);
}

void SceneMenu::render(midp::Graphics* g) {
  const int w = engine->getWidth(), h = engine->getHeight();
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  g->fillRect(0, h / 3, w, h / 3);
  g->setColor(OPTIONS_BOX);
  g->fillRect(BOX_MARGIN, BOX_MARGIN, BOX, BOX_HEIGHT);
  g->setColor(MOVIE_BOX);
  g->fillRect(w - BOX_MARGIN - BOX, BOX_MARGIN, BOX, BOX_HEIGHT);
  engine->drawWrappedString(g, VERSION_FONT, w / 2, h - VERSION_BOTTOM_MARGIN, VERSION_ANCHOR);
  if (options) renderVolumes(g);
}

bool SceneMenu::onBox(int x, int y, bool right) const {
  const int left = right ? engine->getWidth() - BOX_MARGIN - BOX : BOX_MARGIN;
  return x >= left && x < left + BOX && y >= BOX_MARGIN && y < BOX_MARGIN + BOX_HEIGHT;
}

void SceneMenu::pointerPressed(int x, int y, int pointer, int) {
  if (options && !optionsClosing) processPointerVolumes(AppEngine::POINTER_PRESSED, x, y, pointer);
}

void SceneMenu::pointerDragged(int x, int y, int pointer) {
  if (options && !optionsClosing) processPointerVolumes(AppEngine::POINTER_DRAGGED, x, y, pointer);
}

void SceneMenu::pointerReleased(int x, int y, int pointer) {
  if (leaving || engine->isVideoPlaying()) return;
  if (options) {
    if (optionsClosing) return;
    processPointerVolumes(AppEngine::POINTER_RELEASED, x, y, pointer);
    if (volumePointer == -1 && onBox(x, y, false)) {
      playSoundNavigate();
      clearVolumesState();
      engine->saveRMSAppSettings();
      optionsClosing = true;
    }
    return;
  }
  if (onBox(x, y, false)) {
    playSoundSelect();
    initVolumesState();
    options = true;
    return;
  }
  if (onBox(x, y, true)) {
    playSoundSelect();
    engine->setCurrentRaceSectorIndex(0);
    engine->setCurrentRaceEventIndex(0);
    engine->checkPlayCutsceneVideo(MOVIE_CUTSCENE, false);
    return;
  }
  leaving = true;
  playSoundNavigate();
  engine->startFadeOut();
}

void SceneMenu::update(int dt) {
  if (options) {
    updateVolumes(dt);
    // Closed once it has slid out.
    if (optionsClosing && !engine->quadEffectManager.getGroupVisible(VOLUME_GROUP)) options = optionsClosing = false;
  }
  if (leaving && engine->isFadedOut()) engine->changeScene(AppEngine::SCENE_GAME);
}
