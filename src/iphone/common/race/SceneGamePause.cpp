// The pause menu: the icon menu with restart, leave, options and help, the
// options with their toggles, the volume page and the two confirmations.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/QuadEffectManager.h"

namespace {

constexpr int kMenuY = 154;
constexpr int kPageTurnMesh = 353;
constexpr int kTitleGroup = 55;
constexpr int kPageTurnGroup = 56;
constexpr int kPageTurnAnim = 124;
constexpr int kVolumeGroup = 54;
constexpr int kMarkersMesh = 343;
constexpr int kUnitsMesh = 345;
// These icon numbers serve twice: as the options menu's icons when it opens, and as the mesh
// textures that processMenuSelect swaps while it is open.
constexpr int kIconMarkersOn = 180, kIconMarkersOff = 179;
constexpr int kIconMiles = 181, kIconKilometres = 182;
constexpr int kBackClickSound = 5;

}  // namespace

// Enters a pause menu state and sets up its page; state 0 means no menu. The closing animation of
// the page before must already have run, which is why the other methods store menuNextState and
// come here once it is over.
void SceneGame::menuStateTransition(int state) {
  pauseMenuState = state;
  switch (state) {
    case 0:
      // Sound comes back on when the menu closes, unless the race has already moved to state 13,
      // which a yes in confirmation 6 asks for.
      if (raceState != 13) setGameSoundEnabled(true);
      engine->setSoftKeys(0, 0);
      break;
    case 1:
      setGameSoundEnabled(false);
      engine->setSoftKeys(1, 0);
      initMainMenu();
      break;
    case 2:
      engine->setSoftKeys(1, 0);
      engine->initWindowMultiPageText(0, 0, 422);
      engine->initTitle(27, 2);
      break;
    case 4:
      initOptionsMenu();
      break;
    case 5:
      initVolumesState();
      break;
    case 6:
      engine->initWindowConfirm(11, 100, 150);
      // The confirmations show no soft keys. Their releases go to the window itself, which
      // supplies the answer updateMenu reads.
      engine->setSoftKeys(0, 0);
      break;
    case 7:
      engine->initWindowConfirm(9, 100, 150);
      engine->setSoftKeys(0, 0);
      break;
    default:
      break;
  }
  // No steering or braking touch survives a menu change, nor a queued one.
  releaseDrivingTouches();
  engine->clearPointerEvents();
}

// The item list is built on the first visit and kept, so later visits only reopen the title and
// the icon menu. The number given to each item is also the one processMenuSelect switches on.
void SceneGame::initMainMenu() {
  if (AppEngine::menuGetLength(pauseMenuItems) == 0) {
    pauseMenuItems = AppEngine::menuMake(4);
    pauseMenuIcons = midp::array<int>(4);
    AppEngine::menuClear(pauseMenuItems);
    AppEngine::menuAppendItem(pauseMenuItems, 7, pauseMenuIcons, 177);
    AppEngine::menuAppendItem(pauseMenuItems, 10, pauseMenuIcons, 178);
    AppEngine::menuAppendItem(pauseMenuItems, 24, pauseMenuIcons, 175);
    AppEngine::menuAppendItem(pauseMenuItems, 27, pauseMenuIcons, 176);
  }
  engine->initTitle(2, 2);
  engine->initIconMenu(pauseMenuItems, pauseMenuIcons, kMenuY);
}

// Like initMainMenu this builds its items once, but it refreshes the icons on every visit so that
// they show the current settings. Icon indices must follow the order in which the items are
// appended.
void SceneGame::initOptionsMenu() {
  if (AppEngine::menuGetLength(optionsMenuItems) == 0) {
    optionsMenuItems = AppEngine::menuMake(3);
    optionsMenuIcons = midp::array<int>(3);
    AppEngine::menuClear(optionsMenuItems);
    // This item opens the volume page, so unlike the two below it is not a toggle.
    AppEngine::menuAppendItem(optionsMenuItems, 87, false, false);
    AppEngine::menuAppendItem(optionsMenuItems, 89, true, engine->areCarMarkersEnabled());
    AppEngine::menuAppendItem(optionsMenuItems, 465, true, engine->areUnitsMiles());
  }
  optionsMenuIcons[0] = 183;
  optionsMenuIcons[1] = engine->areCarMarkersEnabled() ? kIconMarkersOn : kIconMarkersOff;
  optionsMenuIcons[2] = engine->areUnitsMiles() ? kIconMiles : kIconKilometres;
  engine->initTitle(24, 2);
  engine->initIconMenu(optionsMenuItems, optionsMenuIcons, kMenuY);
}

// Runs an icon menu in two phases. While it is open, a result of 1 from updateIconMenu means an
// item was chosen. While it is closing, input is no longer handled and the state waits for the
// animation.
void SceneGame::updateRotateMenu(midp::array<short>& menu, int dt) {
  if (engine->iconMenuState != AppEngine::ICON_MENU_CLOSING) {
    if (engine->updateIconMenu(dt) == 1) {
      playSoundSelect();
      processMenuSelect(menu);
    }
    return;
  }
  engine->updateIconMenu(dt);
  // The state is read again after the update, so the move happens in the very call that finishes
  // closing. menuNextState must therefore be set before clearIconMenu is called.
  if (engine->iconMenuState == AppEngine::ICON_MENU_CLOSED) menuStateTransition(menuNextState);
}

// Items that lead to a page store the next state and start closing the menu. The two toggles
// change their setting in place and leave the menu open.
void SceneGame::processMenuSelect(midp::array<short>& menu) {
  const int item = AppEngine::menuGetSelectedItem(menu);
  QuadEffectManager& q = engine->quadEffectManager;
  switch (item) {
    case 7:
      menuNextState = 7;
      engine->clearIconMenu(1);
      break;
    case 10:
      menuNextState = 6;
      engine->clearIconMenu(1);
      break;
    case 24:
      menuNextState = 4;
      // Moves between the two icon menus, here and in processMenuBack, pass 0. The other exits
      // pass 1.
      engine->clearIconMenu(0);
      break;
    case 27:
      menuNextState = 2;
      engine->clearIconMenu(1);
      break;
    case 87:
      menuNextState = 5;
      engine->clearIconMenu(1);
      break;
    case 89: {
      // The new value is worked out once and then given to the menu item, the engine's setting and
      // the icon on screen, so the three stay in agreement.
      const bool on = !engine->areCarMarkersEnabled();
      AppEngine::menuSetItemToggled(menu, AppEngine::menuGetSelection(menu), on);
      engine->setCarMarkersEnabled(on);
      q.setMeshTexture(kMarkersMesh, on ? kIconMarkersOn : kIconMarkersOff);
      break;
    }
    case 465: {
      const bool miles = !engine->areUnitsMiles();
      AppEngine::menuSetItemToggled(menu, AppEngine::menuGetSelection(menu), miles);
      engine->setUnitsMiles(miles);
      q.setMeshTexture(kUnitsMesh, miles ? kIconMiles : kIconKilometres);
      break;
    }
    default:
      break;
  }
}

// Starts leaving the current page; updateMenu completes the move later. The confirmations have no
// case here, as they are left through their own answers.
void SceneGame::processMenuBack() {
  switch (pauseMenuState) {
    case 1:
      menuNextState = 0;
      engine->clearIconMenu(1);
      break;
    case 2:
      // No next state is stored for the help text, because updateMenu returns from it to state 1
      // by itself.
      engine->clearWindow(false);
      engine->clearTitle();
      break;
    case 4:
      menuNextState = 1;
      engine->clearIconMenu(0);
      break;
    case 5:
      menuNextState = 4;
      clearVolumesState();
      break;
    default:
      break;
  }
}

// Advances the current page and performs the delayed transitions, once windows, titles and fades
// have finished.
void SceneGame::updateMenu(int dt) {
  QuadEffectManager& q = engine->quadEffectManager;
  switch (pauseMenuState) {
    case 1:
      updateRotateMenu(pauseMenuItems, dt);
      break;
    case 4:
      updateRotateMenu(optionsMenuItems, dt);
      break;
    case 2:
    case 3:
      engine->updateWindow(dt);
      engine->updateTitle(dt);
      q.updateAnim(kPageTurnAnim, dt);
      // Both the window and the title must be gone before the main menu is set up. The page-turn
      // group is hidden here in case a turn was still showing.
      if (engine->windowState == AppEngine::WINDOW_CLOSED && !q.getGroupVisible(kTitleGroup)) {
        q.setGroupVisible(kPageTurnGroup, false);
        menuStateTransition(1);
      }
      break;
    case 5:
      updateVolumes(dt);
      // The group's visibility is the sign that the volume page has finished closing;
      // menuNextState was set by processMenuBack.
      if (!q.getGroupVisible(kVolumeGroup)) menuStateTransition(menuNextState);
      break;
    case 6: {
      engine->updateWindow(dt);
      const int s = engine->windowState;
      const int a = engine->windowAnswer;
      if (a == 2 && s == AppEngine::WINDOW_CLOSED) {
        menuStateTransition(1);
      } else if (s == AppEngine::WINDOW_CLOSING && a == 1) {
        // Clearing the answer makes this happen once, although the window stays in its closing
        // state for several updates. The tests above use the copy taken before.
        pendingRaceState = 13;
        engine->startFadeOut();
        engine->windowAnswer = 0;
      }
      // Once the race has reached state 13 the menu ends at whichever comes first, the window
      // closed or the fade at full colour.
      if (raceState == 13) {
        if (engine->windowState == AppEngine::WINDOW_CLOSED) {
          menuStateTransition(0);
          engine->clearWindow(true);
        } else if (engine->fadeColourReached()) {
          menuStateTransition(0);
        }
      }
      break;
    }
    case 7: {
      // The state before the update shows the moment closing begins, so the fade starts once. The
      // answer cannot be cleared for this as in state 6, because the test below still needs it.
      const int before = engine->windowState;
      engine->updateWindow(dt);
      const int s = engine->windowState;
      const int a = engine->windowAnswer;
      if (s == AppEngine::WINDOW_CLOSING && before != AppEngine::WINDOW_CLOSING && a == 1) engine->startFadeOut();
      // The race state changes only when the window is closed and the screen is fully faded, so
      // the change itself is not seen. The menu is put into state 0 first.
      if (a == 1 && s == AppEngine::WINDOW_CLOSED && engine->isFadedOut()) {
        menuStateTransition(0);
        stateTransition(1);
      } else if (a == 2 && s == AppEngine::WINDOW_CLOSED) {
        menuStateTransition(1);
      }
      break;
    }
    default:
      break;
  }
}

void SceneGame::processPointerReleasedMenu(int x, int y, int pointer) {
  const int c = engine->getSoftKeyCommandIDAt(x, y);
  QuadEffectManager& q = engine->quadEffectManager;
  switch (pauseMenuState) {
    case 1:
    case 4: {
      const int s = engine->iconMenuState;
      // The back key works only while the icon menu is idle or closed. A release that ends a press
      // on an icon goes to the menu instead, and one during other animation is ignored.
      if ((s == AppEngine::ICON_MENU_CLOSED || s == AppEngine::ICON_MENU_IDLE) && (c & 1))
        processMenuBack();
      else if (s == AppEngine::ICON_MENU_PRESSED || s == AppEngine::ICON_MENU_PRESSED_OFF)
        engine->iconMenuReleased(x, y, pointer);
      break;
    }
    case 2:
      if (c & 1) {
        processMenuBack();
      } else if (q.isPointWithinMesh(kPageTurnMesh, x, y, 0, 0)) {
        q.setGroupVisible(kPageTurnGroup, true);
        // Group positions are 16.16, so a touch at x 100 becomes 6553600. The page-turn effect is
        // placed where the finger was.
        q.setGroupPosition(kPageTurnGroup, x << 16, y << 16, 18);
        q.playAnim(kPageTurnAnim, 2);
        engine->nextPage();
      }
      break;
    case 5:
      if (c & 1) {
        if (engine->mediaManager) engine->mediaManager->playMedia(1, kBackClickSound, 100);
        processMenuBack();
      } else {
        processPointerVolumes(2, x, y, pointer);
      }
      break;
    case 6:
    case 7:
      engine->windowPointerReleased(x, y);
      break;
    default:
      break;
  }
}

// Draws the page for the current state. In the help page the quads go over the window and the
// title goes over both, so this order matters.
void SceneGame::renderMenu(midp::Graphics* g) {
  switch (pauseMenuState) {
    case 1:
    case 4:
      engine->renderIconMenu(g);
      break;
    case 2:
      engine->renderWindow(g);
      engine->quadEffectManager.render(g);
      engine->renderTitle(g);
      break;
    case 5:
      renderVolumes(g);
      break;
    case 6:
    case 7:
      engine->renderWindow(g);
      break;
    default:
      break;
  }
}
