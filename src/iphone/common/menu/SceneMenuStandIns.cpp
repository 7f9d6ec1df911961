// The menu's pages that are not written yet: each does nothing, except
// that the cold start carries on from the logo through the intro (which
// runs the loading) to the main menu, or the first car's page when the
// career has no car; a confirm records its id; the career map entered
// after a race reports itself as the map.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"

// ---- Start-up pages ----

void SceneMenu::updateZELLogo(int) {
  if (phase == 0) {
    if (!engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    if (!logoQuadsLoaded) {
      engine->quadEffectManager.loadQuads(16);
      logoQuadsLoaded = true;
    }
    stateTransitionOutDim(2);
  } else if (!engine->isFading()) {
    AnimationManager::unloadImage(LOGO_IMAGE);
    stateTransitionIn();
  }
}

void SceneMenu::initIntro() { engine->stopFade(); }

void SceneMenu::updateIntro(int dt) {
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    updateLoading(dt);
  } else if (!engine->isFading()) {
    stateTransitionIn();
  }
}

void SceneMenu::renderPSA(midp::Graphics*) {}
void SceneMenu::updatePSA(int) {}
void SceneMenu::renderCallToAction(midp::Graphics*) {}
void SceneMenu::updateCallToAction(int) {}

void SceneMenu::transitionToNextStartupState() { stateTransitionOut(engine->rmsGetActiveCarIndex() == -1 ? 7 : 13); }

void SceneMenu::startNewCareer() {}
void SceneMenu::updateNewCareerTransition(int) {}

// ---- Career map and event select ----

void SceneMenu::initMapScreen() {}

void SceneMenu::initSectorSelect() {
  if (state == 37 || state == 38) state = 34;
}

void SceneMenu::updateSectorSelect(int) {}
void SceneMenu::initEventSelect() {}
void SceneMenu::updateEventSelect(int) {}
void SceneMenu::renderEventSelect(midp::Graphics*) {}
void SceneMenu::setEventSelectWindowValues() {}
void SceneMenu::resetEventSelectTrackDisplay() {}
void SceneMenu::updateEventSelectPlayMovie(int) {}
void SceneMenu::startRace(int, bool) {}

// ---- Touch input, choices and confirms ----

void SceneMenu::pointerDragged(int, int, int) {}
void SceneMenu::pointerPressed(int, int, int, int) {}
void SceneMenu::pointerReleased(int, int, int) {}
void SceneMenu::processPointer(int, int, int, int, int) {}
void SceneMenu::processMenuRight() {}
void SceneMenu::processMenuLeft() {}
void SceneMenu::processMenuSelect() {}
void SceneMenu::processMenuBack() {}
void SceneMenu::confirm(signed char id) { confirmId = id; }
void SceneMenu::updateConfirm(int) {}
void SceneMenu::processActionConfirm(bool, bool) {}

// ---- Car select, buying and selling ----

void SceneMenu::initializeCarSelect() {}
void SceneMenu::initStateCarSelect() {}
void SceneMenu::initMenuCarSelect() {}
void SceneMenu::initMenuCareerBuyCar() {}
void SceneMenu::initStateCareerBuyCar() {}
void SceneMenu::initStateCareerGarage() {}
void SceneMenu::setCarPrice(signed char) {}
void SceneMenu::updateCarSelect(int) {}
void SceneMenu::updateCareerGarage(int) {}
void SceneMenu::updateBuyCar(int) {}
void SceneMenu::updateSellCar(int) {}
void SceneMenu::updateQuickRaceCarSelect(int) {}
void SceneMenu::renderCarWindow(midp::Graphics*) {}
void SceneMenu::renderCarSelect(midp::Graphics*) {}

// ---- Tuner shop and paint job ----

void SceneMenu::initCareerTunerShop() {}
void SceneMenu::initCareerTunerShopSubMenu() {}
void SceneMenu::initTunerShopPerformanceUpgrade() {}
void SceneMenu::initCareerTunerShopBodyKit() {}
void SceneMenu::initCareerTunerShopPaintJob() {}
void SceneMenu::initCareerTunerShopSpoiler() {}
void SceneMenu::initCareerTunerShopSusHeight() {}
void SceneMenu::initCareerTunerShopVinyls() {}
void SceneMenu::initCareerTunerShopWheels() {}
void SceneMenu::updateTunerShop(int) {}
void SceneMenu::updateTunerShopSubmenu(int) {}
void SceneMenu::updateTunerShopPerformanceUpgrade(int) {}
void SceneMenu::updateTunerShopVisualsMenu(int) {}
void SceneMenu::updateTunerShopPaintJob(int) {}
void SceneMenu::renderTunerShopPerformanceUpgrade(midp::Graphics*) {}
void SceneMenu::renderCareerTunerShopVisualsCommon(midp::Graphics*, int, int) {}
void SceneMenu::renderCareerTunerShopPaintJob(midp::Graphics*) {}
