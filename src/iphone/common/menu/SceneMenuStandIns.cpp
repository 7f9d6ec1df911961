// The menu's pages that are not written yet: each does nothing.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"

// ---- Tuner drags ----

void SceneMenu::processPointerDragPaintJob(int, int) {}
void SceneMenu::processPointerDragSusHeight(int, int) {}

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
