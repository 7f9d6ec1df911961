// The car window (the 3D garage drawn under almost every page), the car
// select of the player's cars (22, 23, 40), the dealer (7, 8, 21), the
// career garage's menu (20), and the money and price lines.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Transform.h"

namespace {

// Fills the owned or unowned car list, loads the chosen car into the garage scene and draws it
// with its statistics, price and lock text. initializeCarSelect creates the camera that
// renderCarWindow needs, so the window stays empty until it has run. initMenuCareerBuyCar must run
// before initStateCareerBuyCar, which reads its list and dealerEmpty. The page updates step
// through phase: 0 for entry, 1 for input and a later value for leaving, which ends in
// stateTransitionIn.
constexpr int kFov = 3211264;  // 49.0
constexpr int kNear = 19660;   // 0.3
constexpr int kFar = 6553600;  // 100.0
constexpr int kStatsGroup = 19;
constexpr int kCarPageGroup = 49;
constexpr int kMoneyMesh = 299;
constexpr int kLineMesh = 300;
constexpr int kPriceMesh = 301;
constexpr int kTunerMoneyMesh = 292;
constexpr int kTunerCostGroup = 48;
constexpr int kTunerTitleMesh = 294;
constexpr int kTunerLineMesh = 295;
constexpr int kTunerCostMesh = 296;
constexpr int kEmptyText = 2;
constexpr int kMoneyLabel = 124;
constexpr int kSeparator = 107;
constexpr int kCostLabel = 130;
constexpr int kInstalled = 472;
constexpr int kMoneyTemplate = 371;
constexpr int kNeedsPoints = 495;
constexpr int kNeedsEvent = 496;
constexpr int kLockedLineY = 237;
constexpr int kFont = 1;
constexpr int kCentred = 66;
constexpr int kLeft = 65;
constexpr int kDefaultCar = 11;

// The entry of `list` holding `car`, else -1.
int indexOf(const midp::array<short>& list, int car) {
  for (int i = 0; i < AppEngine::menuGetLength(list); ++i)
    if (AppEngine::menuGetItem(list, i) == car) return i;
  return -1;
}

}  // namespace

// ---- The car window ----

void SceneMenu::initializeCarSelect() {
  // Width and height are swapped in the viewport, which is h wide and w high, and the aspect uses
  // the same ratio. An engine size of 480 by 320 gives 320 / 480, about 0.67 in 16.16. Change the
  // two together or the car is stretched.
  const int w = engine->getWidth(), h = engine->getHeight();
  carViewport[0] = 0;
  carViewport[1] = 0;
  carViewport[2] = h;
  carViewport[3] = w;
  carAspect = MathExt::Fdiv(h << 16, w << 16);
  midp::setRef(carCamera, new m3g::Camera());
  AppEngine::setPerspectivex(carCamera, kFov, carAspect, kNear, kFar);
  midp::setRef(carCameraTransform, new m3g::Transform());
  midp::setRef(carViewTransform, new m3g::Transform());
  midp::setRef(carBackground, new m3g::Background());
  cameraRotate(true, 16384, 4587, 65536);
  updateCarSelect(1);
}

// The early returns all come before bindTarget, so no path leaves the 3D target bound without
// reaching releaseTarget. Keep new exits above the bind.
void SceneMenu::renderCarWindow(midp::Graphics* g) {
  if (!garage.loaded || !carCamera) return;
  if (garage.carModel) garage.carModel->updateHemisphereMap(carViewTransform);
  m3g::Graphics3D* g3d = engine->getGraphics3D();
  m3g::Group* root = garage.getRenderGroup();
  if (!g3d || !root) return;
  g3d->bindTarget(g);
  g3d->setViewport(carViewport[0], carViewport[1], carViewport[2], carViewport[3]);
  AppEngine::setPerspectivex(carCamera, kFov, carAspect, kNear, kFar);
  g3d->setCamera(carCamera, carCameraTransform);
  // Colour is kept so the 2D picture already drawn stays behind the car, while depth is cleared so
  // old depth values cannot hide it.
  carBackground->setColorClearEnable(false);
  carBackground->setDepthClearEnable(true);
  g3d->clear(carBackground);
  g3d->render(root, nullptr);
  g3d->releaseTarget();
}

// ---- Page entries ----

void SceneMenu::initStateCarSelect() {
  if (state == 22 || state == 23) {
    initMenuCarSelect();
  } else if (state == 0 || state == 2) {
    const int active = engine->rmsGetActiveCarIndex();
    // An index of -1 means no active car. With -1, or without a saved game, the default car 11 is
    // loaded and currentCarOwned is false.
    currentCarOwned = engine->rmsGameExists() && active != -1;
    garage.loadCar(currentCarOwned ? active : kDefaultCar);
  }
}

void SceneMenu::initMenuCarSelect() {
  const int n = engine->getCareerNumCarsOwned();
  // Allocated once with room for each buyable car, then cleared and refilled on each entry so that
  // a car bought or sold since then is reflected.
  if (ownedCarList.length == 0) ownedCarList = AppEngine::menuMake(engine->getNumCarsBuyable());
  AppEngine::menuClear(ownedCarList);
  for (int i = 0; i < n; ++i)
    AppEngine::menuAppendItem(ownedCarList, engine->getNthOwnedCar(static_cast<signed char>(i)));
  // Coming back from state 24 restores the car noted in carBeforeFreeLook. A wanted car that is
  // not in the list falls back to the first entry.
  const int wanted = prevState == 24 ? carBeforeFreeLook : engine->rmsGetActiveCarIndex();
  const int entry = indexOf(ownedCarList, wanted);
  carList = ownedCarList;
  AppEngine::menuSetSelection(ownedCarList, static_cast<short>(entry < 0 ? 0 : entry));
  const int car = AppEngine::menuGetSelectedItem(ownedCarList);
  // carStatPanel has to be set before setCarStatsCar, because snapCarStatBar picks its animations
  // by panel. An already open panel skips the slide.
  if (carStatPanelState != CAR_STAT_OPEN) {
    carStatPanel = 0;
    carStatPanelState = CAR_STAT_OPENING;
    engine->quadEffectManager.setGroupVisible(kStatsGroup, true);
    engine->quadEffectManager.playAnim(CAR_STAT_TRANS_ANIM[0], 2);
  }
  setCarStatsCar(car);
  engine->initTitle(state == 23 ? 129 : 436, 30);
}

void SceneMenu::initMenuCareerBuyCar() {
  const int n = engine->getNumCarsBuyable();
  if (dealerCarList.length == 0) dealerCarList = AppEngine::menuMake(n);
  const short oldIndex = AppEngine::menuGetSelection(dealerCarList);
  const short oldLength = AppEngine::menuGetLength(dealerCarList);
  AppEngine::menuClear(dealerCarList);
  for (int i = 0; i < n; ++i)
    if (!engine->careerCarOwned(static_cast<signed char>(i))) AppEngine::menuAppendItem(dealerCarList, i);
  carList = dealerCarList;
  // An equal length is taken to mean the same cars, so the old position is kept. With 5 cars and
  // entry 3 selected, a return with 5 keeps 3, but after a purchase the length is 4 and the old
  // index is not restored.
  if (AppEngine::menuGetLength(dealerCarList) == oldLength) AppEngine::menuSetSelection(dealerCarList, oldIndex);
  // Has to be set before a selected item is read, because an empty list has none.
  // initStateCareerBuyCar relies on the same flag.
  dealerEmpty = AppEngine::menuGetLength(dealerCarList) == 0;
  if (!dealerEmpty) {
    garage.setEnvironment(SceneMenuGarage::ALLEY);
    currentCarOwned = false;
    garage.loadCar(AppEngine::menuGetSelectedItem(dealerCarList));
  }
  setupSoftkeys();
}

void SceneMenu::initStateCareerBuyCar() {
  QuadEffectManager& quads = engine->quadEffectManager;
  if (!dealerEmpty) {
    const int car = AppEngine::menuGetSelectedItem(dealerCarList);
    setCarPrice(static_cast<signed char>(car));
    if (carStatPanelState != CAR_STAT_OPEN) {
      carStatPanel = 0;
      carStatPanelState = CAR_STAT_OPENING;
      quads.setGroupVisible(kStatsGroup, true);
      quads.playAnim(CAR_STAT_TRANS_ANIM[0], 2);
    }
    setCarStatsCar(car);
  }
  engine->initCarMenu(dealerCarList, engine->isCarUnlocked(garage.shownCar) && !dealerEmpty);
  engine->initTitle(132, 30);
  engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
  quads.setGroupVisible(kCarPageGroup, true);
  quads.playAnim(CAR_PAGE_ANIM, 0);
  quads.playAnimTo(PADLOCK_ANIM, showPadlock());
}

void SceneMenu::initStateCareerGarage() {
  const bool bought = prevState == 8 || prevState == 21;
  if (bought) engine->startFadeIn();
  currentCarOwned = true;
  garage.setEnvironment(SceneMenuGarage::GARAGE);
  garage.loadCar(engine->rmsGetActiveCarIndex());
  if (garageMenu.length == 0) {
    garageMenu = AppEngine::menuMake(4);
    garageMenuIcons = midp::array<int>(4);
  }
  // Rebuilt on each entry because two of the four entries depend on the cars owned. With 10
  // buyable and 10 owned the dealer entry goes, and with one car owned the car select entry goes,
  // so 2 to 4 remain.
  AppEngine::menuClear(garageMenu);
  AppEngine::menuAppendItem(garageMenu, 31, garageMenuIcons, 186);
  if (engine->getNumCarsBuyable() - engine->getCareerNumCarsOwned() > 0)
    AppEngine::menuAppendItem(garageMenu, 132, garageMenuIcons, 187);
  if (engine->getCareerNumCarsOwned() > 1) AppEngine::menuAppendItem(garageMenu, 436, garageMenuIcons, 188);
  AppEngine::menuAppendItem(garageMenu, 32, garageMenuIcons, 189);
  engine->initIconMenu(garageMenu, garageMenuIcons, engine->getHeight() - MENU_BOTTOM_MARGIN);
  engine->initTitle(30, 2);
  cameraRotate(bought, 19660, 3276, 65536);
}

// The buffer keeps its label in the first priceLabelLength characters. Cutting back to that length
// drops the old amount before the new one is appended: with a 6 character label, a 12 character
// text shrinks to 6 first. State 22 shows what an owned car is worth, other states the purchase
// price. If no pooled buffer is free, the label stays without an amount.
void SceneMenu::setCarPrice(signed char car) {
  SDKStringZel& price = textBuffers[PRICE_TEXT];
  if (!price.data) return;
  const int amount = state == 22 ? engine->getCareerCarWorth(car) : engine->getCarPrice(car);
  price.data->setLength(priceLabelLength);
  SDKStringZel* money = AppEngine::getStringBuffer();
  if (!money) return;
  engine->moneyToSDKString(amount, *money);
  engine->appendString(price, *money);
  AppEngine::releaseStringBuffer(*money);
}

// ---- Drawing ----

void SceneMenu::renderCarSelect(midp::Graphics* g) {
  engine->renderCarMenu(g);
  renderCarStats(g);
  renderCarPurseCostTextOnBacking(g);
  SDKStringZel line;
  // Values above 0 are text ids. 0 means unlocked and -1 means no reason can be given, and neither
  // draws anything.
  if (carLockedLine(AppEngine::menuGetSelectedItem(carList), &line) > 0)
    engine->drawString(g, line, kFont, engine->getWidth() / 2, kLockedLineY, kCentred);
}

// Returns 0 for an unlocked car, -1 when no line can be built, else the text id, and fills out if
// it is not null. A car that requires 5000 points with 3200 earned is 1800 short and takes the
// points text. With no points required, or enough earned, the event text is used.
int SceneMenu::carLockedLine(int car, SDKStringZel* out) {
  if (engine->isCarUnlocked(car)) return 0;
  const int required = engine->getRequiredStylePointsForCar(car);
  const int missing = required - engine->rmsGetCareerStylepoints();
  midp::array<SDKStringZel> params;
  int text;
  if (required > 0 && missing > 0) {
    // Still short of the points: how many more.
    SDKStringZel* n = AppEngine::getStringBuffer();
    if (!n) return -1;
    engine->intToSDKString(missing, true, *n);
    params = midp::array<SDKStringZel>(1);
    // Gets its own storage because the pooled buffer is released before replace reads the
    // parameters.
    params[0] = SDKStringZel(AppEngine::STRING_POOL_CAPACITY, 0);
    engine->appendString(params[0], *n);
    AppEngine::releaseStringBuffer(*n);
    text = kNeedsPoints;
  } else {
    // Locked by its event; nothing when the event is not in the tables.
    const Sector* sector = engine->getSector(engine->getCarUnlockSector(car));
    const int e = engine->getCarUnlockEvent(car);
    if (!sector || e < 0 || e >= sector->events.length) return -1;
    params = midp::array<SDKStringZel>(2);
    params[0] = engine->getString(sector->events[e].titleText);
    params[1] = engine->getString(sector->nameText);
    text = kNeedsEvent;
  }
  if (out) *out = engine->getString(text).replace(params);
  return text;
}

void SceneMenu::renderCarPurseCostTextOnBacking(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  if (!quads.getGroupVisible(kCarPageGroup)) return;
  // Positions are read from the meshes on each draw, so the text follows them wherever the
  // animation has put them.
  const int y = quads.getMeshY(kLineMesh) + 4;
  SDKStringZel* money = AppEngine::getStringBuffer();
  if (money) {
    engine->appendString(*money, kMoneyLabel);
    engine->appendString(*money, kSeparator);
    engine->appendString(*money, " ");
    engine->appendString(*money, textBuffers[MONEY_TEXT]);
    engine->drawString(g, *money, kFont, quads.getMeshX(kMoneyMesh), y, kCentred);
    AppEngine::releaseStringBuffer(*money);
  }
  engine->drawString(g, textBuffers[PRICE_TEXT], kFont, quads.getMeshX(kPriceMesh), y, kCentred);
}

// A cost of 0 or more is drawn as an amount, -2 draws the installed text, and another negative
// draws neither. Money and cost are gated separately, the first by its mesh and the second by its
// group.
void SceneMenu::renderPurseCostTextOnBacking(midp::Graphics* g, int titleText, int secondText, int cost) {
  QuadEffectManager& quads = engine->quadEffectManager;
  SDKStringZel* line = AppEngine::getStringBuffer();
  if (!line) return;
  if (quads.getMeshVisible(kTunerMoneyMesh)) {
    engine->appendString(*line, kMoneyLabel);
    engine->appendString(*line, kSeparator);
    engine->appendString(*line, " ");
    engine->appendString(*line, textBuffers[MONEY_TEXT]);
    engine->drawString(g, *line, kFont, quads.getMeshLeft(kTunerMoneyMesh) + 6, quads.getMeshY(kTunerMoneyMesh) + 5,
                       kLeft);
  }
  if (quads.getGroupVisible(kTunerCostGroup)) {
    const int y = quads.getMeshY(kTunerLineMesh) + 4;
    // The same pooled buffer serves the money, the title and the cost, so it is emptied before
    // each reuse.
    line->data->setLength(0);
    engine->appendString(*line, titleText);
    if (secondText != kEmptyText) {
      engine->appendString(*line, kSeparator);
      engine->appendString(*line, " ");
      engine->appendString(*line, secondText);
    }
    engine->drawString(g, *line, kFont, quads.getMeshX(kTunerTitleMesh), y, kCentred);
    const int costX = quads.getMeshX(kTunerCostMesh);
    if (cost >= 0) {
      line->data->setLength(0);
      engine->appendString(*line, kCostLabel);
      engine->appendString(*line, kSeparator);
      engine->appendString(*line, " ");
      SDKStringZel* amount = AppEngine::getStringBuffer();
      if (amount) {
        engine->moneyToSDKString(cost, *amount);
        engine->appendString(*line, *amount);
        AppEngine::releaseStringBuffer(*amount);
      }
      engine->drawString(g, *line, kFont, costX, y, kCentred);
    } else if (cost == -2) {
      // Built on the first draw that needs it and kept in installedText, so later frames skip the
      // replace.
      if (!installedText.data || installedText.data->length() == 0) {
        midp::array<SDKStringZel> params(1);
        SDKStringZel money(AppEngine::STRING_POOL_CAPACITY, 0);
        engine->appendString(money, kMoneyTemplate);
        engine->appendString(money, " ");
        params[0] = money;
        installedText = engine->getString(kInstalled).replace(params);
      }
      engine->drawString(g, installedText, kFont, costX, y, kCentred);
    }
  }
  AppEngine::releaseStringBuffer(*line);
}

// ---- Per-frame updates ----

void SceneMenu::updateCarSelect(int dt) {
  // stateTime is advanced here, so a page that calls this must not add dt itself, or its time runs
  // double.
  stateTime += dt;
  garage.update(dt);
  // The camera is updated in the parked state alone, so it waits while the car is changing.
  if (garage.transState == SceneMenuGarage::TRANS_PARKED) updateCamera(dt);
  engine->quadEffectManager.updateAnim(PADLOCK_ANIM, dt);
}

void SceneMenu::updateCareerGarage(int dt) {
  if (phase == 0) {
    // Arriving from 21 holds phase 0, and with it the menu, until the fade has ended. The car
    // still updates meanwhile.
    if (prevState == 21 && engine->isFading()) {
      if (garage.loaded) updateCarSelect(dt);
      return;
    }
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    if (engine->updateIconMenu(dt) == 1) {
      playSoundSelect();
      processMenuSelect();
    }
  } else if (engine->iconMenuState != AppEngine::ICON_MENU_CLOSED) {
    engine->updateIconMenu(dt);
  } else if (!engine->isFading()) {
    stateTransitionIn();
  }
  if (garage.loaded) updateCarSelect(dt);
}

// The buy and sell pages: `buy` waits for the fade as well.
void SceneMenu::updateCarPage(int dt, bool buy) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(CAR_PAGE_ANIM, dt);
  updateCarStats(dt);
  if (phase == 0) {
    // The result is ignored in this phase, so a press during the entry does not select.
    engine->updateCarMenu(dt);
    if (!buy || !engine->isFading()) {
      phase = 1;
      stateTime = 0;
    }
  } else if (phase == 1) {
    if (engine->updateCarMenu(dt) == 1) processMenuSelect();
    setupSoftkeys();
  } else if (quads.getGroupVisible(AppEngine::CAR_MENU_GROUP)) {
    // Leaving waits for the car menu to hide first. After that the garage must be in a state
    // before TRANS_DRIVING_OUT, the statistics panel closed and, when buying, the fade over.
    engine->updateCarMenu(dt);
  } else if (garage.transState < SceneMenuGarage::TRANS_DRIVING_OUT && carStatPanelState == CAR_STAT_CLOSED &&
             (!buy || !engine->isFading())) {
    quads.setGroupVisible(kCarPageGroup, false);
    quads.setMeshVisible(kTunerMoneyMesh, false);
    stateTransitionIn();
    return;
  }
  if (garage.loaded) updateCarSelect(dt);
}

void SceneMenu::updateBuyCar(int dt) { updateCarPage(dt, true); }

void SceneMenu::updateSellCar(int dt) { updateCarPage(dt, false); }

// Differs from updateCarPage in that the menu's result is ignored, the soft keys are not
// refreshed, and leaving waits for the menu and the statistics panel but not for the garage or a
// fade.
void SceneMenu::updateQuickRaceCarSelect(int dt) {
  QuadEffectManager& quads = engine->quadEffectManager;
  quads.updateAnim(CAR_PAGE_ANIM, dt);
  updateCarStats(dt);
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 1) {
    engine->updateCarMenu(dt);
  } else if (quads.getGroupVisible(AppEngine::CAR_MENU_GROUP)) {
    engine->updateCarMenu(dt);
  } else if (carStatPanelState == CAR_STAT_CLOSED) {
    quads.setGroupVisible(kCarPageGroup, false);
    quads.setMeshVisible(kTunerMoneyMesh, false);
    stateTransitionIn();
    return;
  }
  if (garage.loaded) updateCarSelect(dt);
}
