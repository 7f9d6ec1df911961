#include "iphone/common/menu/SceneMenu.h"

#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/microedition/media/Manager.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/zel_sdk/SDKUtils.h"

MIDP_CLASS_IMPL(SceneMenu, SceneMenuClass, "game.SceneMenu", nullptr)

Scene* newSceneMenu(AppEngine* engine) { return new SceneMenu(engine); }

void SceneMenu::setUpRace() {
  // No LAN race.
  next_race.store(0);
  nw_id.store(-1);
  if (engine->rmsGetActiveCarIndex() < 0) engine->rmsSetActiveCarIndex(0);
  engine->setRaceParameters(2);
  const Event* event = engine->getCurrentEvent();
  engine->setNextRaceNumLaps(event->laps);
  engine->loadTrack(event->track);
  engine->rmsSetRaceInProgress(true);
  engine->saveRMSGameData();
}

SceneMenu* toSceneMenu(Scene* scene) { return dynamic_cast<SceneMenu*>(scene); }

SceneMenu::SceneMenu(AppEngine* e) : Scene(e), leaving(false) {}

void SceneMenu::start(int param) {
  engine->printDataTableSizes();
  char line[48];
  std::snprintf(line, sizeof line, "SceneMenu: start %d", param);
  midp::System::println(line);
  if (param != -1) {
    // Back from a race: its menu state is kept, the race is over, and the
    // next race is the next demo event.
    raceReturnState = param;
    engine->rmsSetRaceInProgress(false);
    engine->saveRMSGameData();
    const int sector = engine->getCurrentRaceSectorIndex();
    if (engine->getCurrentRaceEventIndex() + 1 < engine->getEventCount(sector)) {
      engine->setCurrentRaceEventIndex(engine->getCurrentRaceEventIndex() + 1);
    } else {
      engine->setCurrentRaceSectorIndex(sector + 1 < engine->getNumSectorsInCareer() ? sector + 1 : 0);
      engine->setCurrentRaceEventIndex(0);
    }
  }
  engine->setFadeStep(0x060606);
  engine->startFadeIn();
  // The interface sounds, the options overlay's quads, and the music.
  engine->loadSounds();
  engine->quadEffectManager.loadQuads(VOLUME_GROUP);
  if (engine->jukebox && !midp::Manager::isOtherAudioPlaying()) engine->jukebox->resume();
  // The menu's 2D images, and the version line.
  engine->loadImages(IMAGE_GROUPS);
  engine->wrapString(AppEngine::TEXT_VERSION, VERSION_FONT, engine->getWidth());
  // The main screen.
  const int items[4] = {ITEM_RACE, ITEM_CARS, ITEM_HELP, ITEM_MESSAGES};
  menuItems = AppEngine::menuMake(4);
  menuIcons = midp::array<int>(4);
  for (int i = 0; i < 4; ++i) {
    AppEngine::menuAppendItem(menuItems, items[i]);
    menuIcons[i] = 171 + i;
  }
  carItems = AppEngine::menuMake(engine->getNumCarsBuyable());
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) AppEngine::menuAppendItem(carItems, c);
  openMainMenu();
}

void SceneMenu::openMainMenu() {
  carScreen = false;
  engine->initTitle(TITLE_TEXT, SUBTITLE_TEXT);
  engine->initIconMenu(menuItems, menuIcons, ICON_ROW);
  engine->setSoftKeys(0, 0);
}

// The window's text takes the wrapped-text buffer; the version line is
// wrapped again once the window has gone.
void SceneMenu::openWindow() { windowUp = true; }

void SceneMenu::chooseItem(int item) {
  switch (item) {
    case ITEM_RACE:
      engine->initWindowConfirm(RACE_QUESTION_TEXT, CONFIRM_Y, CONFIRM_HEIGHT);
      raceAsked = true;
      openWindow();
      break;
    case ITEM_CARS:
      engine->clearIconMenu(0);
      carScreen = true;
      break;
    case ITEM_HELP:
      // The help window opens below the soft keys once they are in.
      engine->setSoftKeys(KEY_BACK, KEY_NEXT);
      helpPending = true;
      break;
    case ITEM_MESSAGES: {
      const Cutscene* c = engine->getEventCutscene(0, 0, MESSAGES_CUTSCENE);
      engine->initWindowSms(c->steps, 0, false);
      if (engine->windowState != AppEngine::WINDOW_CLOSED) openWindow();
      break;
    }
    default:
      break;
  }
}

void SceneMenu::pause() { midp::System::println("SceneMenu: pause"); }

void SceneMenu::resume() { midp::System::println("SceneMenu: resume"); }

void SceneMenu::end() {
  midp::System::println("SceneMenu: end");
  engine->unloadImages(IMAGE_GROUP_UNLOADED);
}

void SceneMenu::render(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  const int w = engine->getWidth(), h = engine->getHeight();
  g->setColor(BACKDROP);
  g->fillRect(0, 0, w, h);
  g->setColor(BAND);
  g->fillRect(0, h / 3, w, h / 3);
  g->setColor(OPTIONS_BOX);
  g->fillRect(BOX_MARGIN, BOX_MARGIN, BOX, BOX_HEIGHT);
  g->setColor(MOVIE_BOX);
  g->fillRect(w - BOX_MARGIN - BOX, BOX_MARGIN, BOX, BOX_HEIGHT);
  if (!windowUp) engine->drawWrappedString(g, VERSION_FONT, w / 2, h - VERSION_BOTTOM_MARGIN, VERSION_ANCHOR);
  if (options)
    renderVolumes(g);
  else if (quads.getGroupVisible(AppEngine::CAR_MENU_GROUP))
    engine->renderCarMenu(g);
  else
    engine->renderIconMenu(g);
  if (windowUp) engine->renderWindow(g);
}

bool SceneMenu::onBox(int x, int y, bool right) const {
  const int left = right ? engine->getWidth() - BOX_MARGIN - BOX : BOX_MARGIN;
  return x >= left && x < left + BOX && y >= BOX_MARGIN && y < BOX_MARGIN + BOX_HEIGHT;
}

void SceneMenu::pointerPressed(int x, int y, int pointer, int) {
  if (options) {
    if (!optionsClosing) processPointerVolumes(AppEngine::POINTER_PRESSED, x, y, pointer);
    return;
  }
  if (windowUp || helpPending) return;
  if (carScreen)
    engine->carMenuPressed(x, y, pointer);
  else
    engine->iconMenuPressed(x, y, pointer);
}

void SceneMenu::pointerDragged(int x, int y, int pointer) {
  if (options) {
    if (!optionsClosing) processPointerVolumes(AppEngine::POINTER_DRAGGED, x, y, pointer);
    return;
  }
  if (windowUp) return;
  if (carScreen)
    engine->carMenuDragged(x, y, pointer);
  else
    engine->iconMenuDragged(x, y, pointer);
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
  if (helpPending) return;
  if (windowUp) {
    const int command = engine->getSoftKeyCommandIDAt(x, y);
    if (command == KEY_BACK) {
      engine->clearWindow(false);
    } else if (command == KEY_NEXT ||
               engine->quadEffectManager.isPointWithinMesh(AppEngine::WINDOW_BACKING_MESH, x, y, 0, 0)) {
      engine->windowPointerReleased(x, y);
      if (engine->windowState != AppEngine::WINDOW_BUTTON_PRESSED) engine->nextPage();
      // A message box (no buttons, no pages) goes with a tap.
      QuadEffectManager& quads = engine->quadEffectManager;
      if (engine->windowState == AppEngine::WINDOW_OPEN && engine->windowPageCount < 1 &&
          !quads.getGroupVisible(AppEngine::WINDOW_YES_GROUP) && !quads.getGroupVisible(AppEngine::WINDOW_NO_GROUP))
        engine->clearWindow(false);
    } else {
      engine->windowPointerReleased(x, y);
    }
    return;
  }
  if (carScreen) {
    if (engine->getSoftKeyCommandIDAt(x, y) == KEY_BACK)
      engine->clearCarMenu();
    else
      engine->carMenuReleased(x, y, pointer);
    return;
  }
  if (engine->iconMenuPointer != -1) {
    engine->iconMenuReleased(x, y, pointer);
    return;
  }
  // The strip takes its taps even while it slides.
  if (engine->iconMenuState != AppEngine::ICON_MENU_CLOSED &&
      engine->quadEffectManager.isPointWithinMesh(AppEngine::ICON_MENU_STRIP_MESH, x, y, 0, 0))
    return;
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
  if (!engine->noticeUp.load()) engine->updateWindow(dt);
  if (windowUp && engine->windowState == AppEngine::WINDOW_CLOSED) {
    windowUp = false;
    engine->unsetSMSKeys();
    engine->setSoftKeys(carScreen ? KEY_BACK : 0, 0);
    engine->wrapString(AppEngine::TEXT_VERSION, VERSION_FONT, engine->getWidth());
    if (raceAsked && engine->windowAnswer == 1 && !leaving) {
      leaving = true;
      playSoundNavigate();
      engine->startFadeOut();
    }
    raceAsked = false;
  }
  if (helpPending && !engine->isSoftKeysAnimating()) {
    helpPending = false;
    engine->initWindowMultiPageText(0, 0, HELP_TEXT);
    openWindow();
  }
  if (engine->updateIconMenu(dt) == 1) chooseItem(AppEngine::menuGetSelectedItem(menuItems));
  if (carScreen) {
    QuadEffectManager& quads = engine->quadEffectManager;
    // The icon menu has gone: the carousel comes.
    if (engine->iconMenuState == AppEngine::ICON_MENU_CLOSED && !quads.getGroupVisible(AppEngine::CAR_MENU_GROUP) &&
        engine->carMenuState == AppEngine::CAR_MENU_IDLE && engine->carMenuItems.length == 0 &&
        !engine->isQuadAnimPlaying(AppEngine::CAR_MENU_SLIDE_ANIM)) {
      if (carClosing) {
        carClosing = false;
        openMainMenu();
      } else {
        engine->initTitle(DEALER_TITLE_TEXT, 2);
        engine->initCarMenu(carItems, true);
        engine->setSoftKeys(KEY_BACK, 0);
      }
    }
    if (engine->carMenuState == AppEngine::CAR_MENU_CLOSING) carClosing = true;
    if (engine->updateCarMenu(dt) == 1) {
      // The price of the car chosen.
      const int car = AppEngine::menuGetSelectedItem(carItems);
      engine->initWindowMessageBox(CAR_PRICE_TEXT);
      SDKStringZel price(AppEngine::STRING_POOL_CAPACITY, 0);
      engine->moneyToSDKString(engine->getCarPrice(car), price);
      engine->wrapText = engine->getString(CAR_PRICE_TEXT).replaceFirst(price);
      engine->setFont(AppEngine::WINDOW_FONT);
      SDKUtils::wrapString(engine->wrapText, engine->wrapLineBreaks, engine->getWidth() / 2, '|');
      openWindow();
    }
  }
  if (leaving && engine->isFadedOut()) {
    setUpRace();
    engine->changeScene(AppEngine::SCENE_GAME);
  }
}
