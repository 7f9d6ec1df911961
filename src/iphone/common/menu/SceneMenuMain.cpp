// The main menu (state 13), the options (14), the sound volumes (15), help
// and about (17, 18) and the More Games entry (16).
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/MoreGamesTask.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/Timer.h"

// Builds the icon menus and steps these pages through three phases: 0 waits for the page to
// settle, 1 serves the player, and 2 waits for things to close before stateTransitionIn brings the
// next state. The main menu and the options share updateIconMenuPage and differ only in when they
// count as ready to leave. Apart from More Games, the pages keep the garage car updated behind
// them once garageReady allows. More Games instead polls a timed task and goes back to state 13
// when that is no longer active.
const int SceneMenu::MAIN_MENU_ITEMS[MAIN_MENU_ROWS][2] = {{29, 170}, {33, 171}, {477, 88},
                                                           {30, 172}, {24, 175}, {27, 176}};

// ---- Main menu ----

void SceneMenu::initMenuMain() {
  // Zero length means not made yet; later visits reuse both arrays.
  if (mainMenu.length == 0) {
    mainMenu = AppEngine::menuMake(MENU_ROOM);
    mainMenuIcons = midp::array<int>(MENU_ROOM);
  }
  // Cleared on each visit because the bonus row may have come or gone since; without this the rows
  // would also pile up.
  AppEngine::menuClear(mainMenu);
  // Strictly more: a count equal to BONUS_CLEARED_EVENTS still leaves the bonus row out.
  const bool bonus = engine->getEventClearedCount() > BONUS_CLEARED_EVENTS;
  for (const auto& row : MAIN_MENU_ITEMS)
    if (row[0] != ITEM_BONUS_EVENTS || bonus) AppEngine::menuAppendItem(mainMenu, row[0], mainMenuIcons, row[1]);
  engine->initIconMenu(mainMenu, mainMenuIcons, engine->getHeight() - MENU_BOTTOM_MARGIN);
  engine->initTitle(2, 2);
}

void SceneMenu::initStateMainMenu() {
  initMenuMain();
  if (prevState == 34 || prevState == 35) {
    cameraMoveToFixedPoint(2, true);
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, SOUND_BACK_FROM_MAP, 100);
  }
  cameraRotate(false, 16384, 4587, 74711);
  if (prevState == 2 || prevState == 5 || prevState == 6 || prevState == 11 || prevState == 16) engine->startFadeIn();
}

// The icon menu's pages: phase 1 runs the menu and takes its choice; phase
// 2 lets it close, then `ready` says when the next state comes.
void SceneMenu::updateIconMenuPage(int dt, bool ready) {
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    if (engine->updateIconMenu(dt) == 1) {
      playSoundSelect();
      processMenuSelect();
    }
  } else if (engine->iconMenuState != AppEngine::ICON_MENU_CLOSED) {
    // The closing menu needs these updates to reach ICON_MENU_CLOSED; without them phase 2 would
    // never end.
    engine->updateIconMenu(dt);
  } else if (ready) {
    stateTransitionIn();
  }
  // Runs in every phase, even in the call that has just made the state change.
  if (garageReady()) updateCarSelect(dt);
}

void SceneMenu::updateMainMenu(int dt) { updateIconMenuPage(dt, !engine->isFading()); }

// ---- Options ----

void SceneMenu::initStateOptions() {
  const bool markers = engine->areCarMarkersEnabled();
  const bool miles = engine->areUnitsMiles();
  // The rows never change, so they are built once; later visits refresh only the two icons that
  // show a setting.
  if (optionsMenu.length == 0) {
    optionsMenu = AppEngine::menuMake(MENU_ROOM);
    optionsMenuIcons = midp::array<int>(MENU_ROOM);
    AppEngine::menuClear(optionsMenu);
    AppEngine::menuAppendItem(optionsMenu, ITEM_CAR_MARKERS, true, markers);
    AppEngine::menuAppendItem(optionsMenu, ITEM_UNITS, true, miles);
    AppEngine::menuAppendItem(optionsMenu, ITEM_SOUND, false, false);
    // This row was appended without the icon array, so its icon is written by hand at the row's
    // own index.
    optionsMenuIcons[2] = 183;
    AppEngine::menuAppendItem(optionsMenu, ITEM_PROLOGUE, optionsMenuIcons, 184);
    AppEngine::menuAppendItem(optionsMenu, ITEM_NEW_CAREER, optionsMenuIcons, 174);
    AppEngine::menuAppendItem(optionsMenu, ITEM_ABOUT, optionsMenuIcons, 185);
  }
  // Indexes 0 and 1 must match the append order above: car markers first, units second.
  optionsMenuIcons[0] = markers ? 180 : 179;
  optionsMenuIcons[1] = miles ? 181 : 182;
  engine->initIconMenu(optionsMenu, optionsMenuIcons, engine->getHeight() - MENU_BOTTOM_MARGIN);
  engine->initTitle(24, 2);
}

void SceneMenu::updateOptions(int dt) {
  // The prologue race (39) waits for its fade; the others come at once.
  updateIconMenuPage(dt, nextState != 39 || !engine->isFading());
}

void SceneMenu::updateOptionsSound(int dt) {
  // The volumes are updated in every phase, also while the sliders move in or out.
  updateVolumes(dt);
  if (phase == 0) {
    if (!engine->isQuadAnimPlaying(VOLUME_SLIDE_ANIM)) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 2 && !engine->quadEffectManager.getGroupVisible(VOLUME_GROUP)) {
    stateTransitionIn();
  }
  if (garageReady()) updateCarSelect(dt);
}

// ---- Help, about, More Games ----

void SceneMenu::updateHelpAbout(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(TAP_MARKER_ANIM, dt);
  engine->updateWindow(dt);
  const int window = engine->windowState;
  if (phase == 0) {
    // Both moving states hold the page in phase 0; any other window state lets it go on.
    if (window != AppEngine::WINDOW_OPENING && window != AppEngine::WINDOW_CLOSING) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 2 && window == AppEngine::WINDOW_CLOSED && !quads.getGroupVisible(AppEngine::TITLE_GROUP)) {
    quads.setGroupVisible(TAP_MARKER_GROUP, false);
    stateTransitionIn();
  }
  if (garageReady()) updateCarSelect(dt);
}

void SceneMenu::initMoreGames() {
  // Drops what an earlier visit left, so at most one task and one timer are held.
  releaseMoreGames();
  midp::setRef(moreGamesTask, new MoreGamesTask());
  midp::setRef(moreGamesTimer, new midp::Timer());
  // The task runs on the main thread; the frame thread does not wait for it.
  moreGamesTimer->schedule(moreGamesTask, MORE_GAMES_DELAY_MS);
}

bool SceneMenu::moreGamesActive() const {
  if (!moreGamesTask) return false;
  // Until the task has run, the module counts as starting.
  if (!moreGamesTask->done.load()) return true;
  // The failure flag is tested first, so the bridge is asked only after a start that succeeded.
  return !moreGamesTask->failed.load() && MoreGamesBridge::current().isActive();
}

void SceneMenu::updateMoreGames(int) {
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    if (!moreGamesActive()) stateTransitionOut(13);
  } else if (phase == 2) {
    // Released before the state change, so neither timer nor task outlives the page.
    releaseMoreGames();
    stateTransitionIn();
  }
}

void SceneMenu::releaseMoreGames() {
  // Null on a first visit, since initMoreGames calls this before creating the timer. Cancelling
  // comes before the references are dropped, so a task still waiting is not left scheduled.
  if (moreGamesTimer) moreGamesTimer->cancel();
  midp::releaseRef(moreGamesTimer);
  midp::releaseRef(moreGamesTask);
}
