// Choosing and going back in each menu state, and the confirm dialogs: their
// texts and windows, how they run and what each answer does.
#include <algorithm>
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/microedition/System.h"

namespace {

// Confirm id shown when the career money falls short. confirm() opens it as a decline window, and
// processActionConfirm has no yes branch for it, so its answer only closes the dialog.
constexpr int kDeclineConfirm = 7;
constexpr int kSoundRace = 8;
constexpr int kMarkersIconMesh = 341;
constexpr int kUnitsIconMesh = 343;
constexpr int kMapSlideAnim = 81;
// 16.16 fixed point: 1.14 * 65536 = 74711.04, cut to 74711.
constexpr int kCameraRadius = 74711;  // 1.14
constexpr int kQuitSoundGroup = 3;

}  // namespace

// Text ids indexed by confirm id, so the order must match the cases in processActionConfirm. -1,
// held by ids 1 and 14, marks an id without a dialog, which confirm() refuses. The purchases 2 to
// 6, 9 and 10 share text 268.
const short SceneMenu::CONFIRM_TEXTS[CONFIRM_COUNT] = {46,  -1,  268, 268, 268, 268, 268, 381, 45,
                                                       268, 268, 437, 28,  425, -1,  485, 91,  489};

// ---- Choosing ----

void SceneMenu::processMenuSelect() {
  const int active = engine->rmsGetActiveCarIndex();
  const int money = engine->rmsGetCareerMoney();
  // Opens `ok` when the career money covers the item at level l, else 7.
  auto affordAt = [&](int level, int ok) {
    // The group follows from tunerType, so the same price check serves both kinds of tuner shop.
    const int group = tunerSelectedGroup(tunerType);
    // Having exactly the price is enough: with 500 in hand and a cost of 500, `ok` opens.
    confirm(static_cast<signed char>(money >= engine->getCarAccessoryCost(active, tunerType, group, level) ? ok
                                                                                                           : kDeclineConfirm));
  };
  // Level the active car has now in the selected group. States 27, 28, 29 and 31 look their price
  // up with it; 30, 32 and 33 use tunerValue, the level picked on screen.
  auto installed = [&] { return engine->getCarAccessoryLevel(active, tunerType, tunerSelectedGroup(tunerType)); };
  auto raceSound = [&] {
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, kSoundRace, 100);
  };
  switch (state) {
    case 8:
    case 21: {
      const int car = AppEngine::menuGetSelectedItem(dealerCarList);
      const int price = engine->getCarPrice(car);
      // Three outcomes. With money 1000, price 1500 and an active car worth 600, the price is over
      // 1000 but within 1600, so confirm 17 offers to trade the active car in. At price 1700 the
      // decline opens. A price the money covers alone gives 9 or 10, which differ in the state
      // that follows the purchase.
      if (money >= price)
        confirm(state == 21 ? 9 : 10);
      else if (price <= money + engine->getCareerCarWorth(active))
        confirm(17);
      else
        confirm(kDeclineConfirm);
      break;
    }
    case 13:
      switch (AppEngine::menuGetSelectedItem(mainMenu)) {
        case 20:
          raceSound();
          startRace(1, false);
          break;
        case 21:
          raceSound();
          startRace(3, false);
          break;
        case ITEM_OPTIONS:
          stateTransitionOut(14);
          break;
        case ITEM_HELP:
          stateTransitionOut(17);
          break;
        case ITEM_MORE_GAMES:
          stateTransitionOutDim(16);
          break;
        case ITEM_GARAGE:
          stateTransitionOut(20);
          break;
        case ITEM_CAREER:
          stateTransitionOut(34);
          break;
        case ITEM_BONUS_EVENTS:
          // Has to be set before state 35 is entered: going back from there compares this index
          // with BONUS_SECTOR to choose between the main menu and the sector map.
          engine->setCurrentRaceSectorIndex(BONUS_SECTOR);
          stateTransitionOut(35);
          break;
        default:
          break;
      }
      break;
    case 14: {
      const int selection = AppEngine::menuGetSelection(optionsMenu);
      // Flips the selected item and returns its new value, so that the setting and the icon
      // texture follow the same result.
      auto toggle = [&] {
        const bool on = !AppEngine::menuItemIsToggled(optionsMenu, selection);
        AppEngine::menuSetItemToggled(optionsMenu, selection, on);
        return on;
      };
      switch (AppEngine::menuGetSelectedItem(optionsMenu)) {
        case ITEM_CAR_MARKERS: {
          const bool on = toggle();
          engine->setCarMarkersEnabled(on);
          engine->quadEffectManager.setMeshTexture(kMarkersIconMesh, on ? 180 : 179);
          break;
        }
        case ITEM_UNITS: {
          const bool on = toggle();
          engine->setUnitsMiles(on);
          engine->quadEffectManager.setMeshTexture(kUnitsIconMesh, on ? 181 : 182);
          break;
        }
        case ITEM_ABOUT:
          stateTransitionOut(18);
          break;
        case ITEM_SOUND:
          stateTransitionOut(15);
          break;
        case ITEM_NEW_CAREER:
          confirm(0);
          break;
        case ITEM_PROLOGUE:
          confirm(16);
          break;
        default:
          break;
      }
      // Runs for each option, also for those that only open another state or a confirm, so a
      // toggle is stored without a save of its own.
      engine->saveRMSAppSettings();
      break;
    }
    case 15:
      engine->saveRMSAppSettings();
      stateTransitionOut(14);
      break;
    case 20:
      switch (AppEngine::menuGetSelectedItem(garageMenu)) {
        case 31:
          stateTransitionOut(23);
          break;
        case 32:
          stateTransitionOut(25);
          break;
        case 132:
          stateTransitionOutDim(21);
          break;
        case 436:
          stateTransitionOut(22);
          break;
        default:
          break;
      }
      break;
    case 22:
      confirm(11);
      break;
    case 23:
      // The chosen car becomes the active one and is saved before the garage menu returns, since
      // the other states read the active index from the career data.
      engine->rmsSetActiveCarIndex(static_cast<signed char>(AppEngine::menuGetSelectedItem(ownedCarList)));
      engine->saveRMSGameData();
      stateTransitionOut(20);
      break;
    case 25:
      switch (AppEngine::menuGetSelectedItem(tunerShopMenu)) {
        case 136:
          // Set before state 26 is entered, because state 26 and tunerSelectedGroup both branch on
          // it.
          tunerType = 0;
          stateTransitionOut(26);
          break;
        case 137:
          tunerType = 1;
          stateTransitionOut(26);
          break;
        case 499:
          stateTransitionOut(13);
          break;
        default:
          break;
      }
      break;
    case 26:
      // Groups of type 0 share the one state 27. Type 1 has separate states per kind of part,
      // because each previews something different on the car.
      if (tunerType == 0) {
        stateTransitionOut(27);
        break;
      }
      switch (AppEngine::menuGetSelectedItem(tunerTypeMenus[1])) {
        case 158:
        case 476:
          stateTransitionOut(28);
          break;
        case 160:
          stateTransitionOut(29);
          break;
        case 162:
          stateTransitionOut(30);
          break;
        case 180:
          stateTransitionOut(31);
          break;
        case 182:
          stateTransitionOut(32);
          break;
        case 197:
          stateTransitionOut(33);
          break;
        default:
          break;
      }
      break;
    case 27:
      affordAt(installed(), 2);
      break;
    case 28:
      // A car that already wears a kit gets the offer to sell it (15), with no price check. Only a
      // car without one goes on to the purchase.
      if (engine->getCarAccessoryLevel(active, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT) > 0)
        confirm(15);
      else
        affordAt(installed(), 3);
      break;
    case 29:
      affordAt(installed(), 4);
      break;
    case 30:
    case 32:
    case 33:
      // Here tunerValue is the level being previewed, and the price is that of this level. Confirm
      // 6 later buys the same tunerValue, so it must not change in between.
      affordAt(tunerValue, 6);
      break;
    case 31:
      affordAt(installed(), 5);
      break;
    case 34: {
      engine->quadEffectManager.playAnim(engine->getCurrentSector()->mapQuads[2], AnimPlayerQuad::RESTART);
      engine->setSoftKeys(0, 0);
      stateTransitionOut(35);
      break;
    }
    case 35:
      raceSound();
      stateTransitionOut(36);
      engine->startFadeOut();
      break;
    case 40:
      // The index is set before startRace so that the race setup already finds the picked car
      // active.
      engine->rmsSetActiveCarIndex(static_cast<signed char>(AppEngine::menuGetSelectedItem(carList)));
      startRace(3, false);
      break;
    default:
      break;
  }
}

// ---- Going back ----

void SceneMenu::processMenuBack() {
  const int active = engine->rmsGetActiveCarIndex();
  // Applies a change to the car and its mirror image alike, so the two don't drift apart. Either
  // pointer may be null, and is then skipped.
  auto bothModels = [&](auto&& apply) {
    for (CarModel* model : {garage.carModel, garage.reflectionModel})
      if (model) apply(model);
  };
  switch (state) {
    case 8:
    case 21:
      stateTransitionOutDim(20);
      break;
    case 13:
      // The main menu has nothing behind it, so back asks whether to quit; the fade and the move
      // to state 19 wait for a yes.
      confirm(8);
      break;
    case 14:
    case 17:
    case 20:
    case 40:
      stateTransitionOut(13);
      break;
    case 15:
    case 18:
      stateTransitionOut(14);
      break;
    case 22:
    case 23:
    case 25:
      stateTransitionOut(20);
      break;
    case 24:
      // The camera is first sent back to the mode it had been due to use, a fixed point or a
      // rotation, and then the menu returns to the state remembered in prevState.
      if (cameraNextMode == CAMERA_FIXED)
        cameraMoveToFixedPoint(cameraFixedPoint, false);
      else
        cameraRotate(false, cameraHeight, cameraLookHeight, kCameraRadius);
      stateTransitionOut(static_cast<signed char>(prevState));
      break;
    case 26:
      stateTransitionOut(25);
      break;
    case 27:
      stateTransitionOut(26);
      break;
    case 28: {
      // Both the kit and the ride height are restored, as the kit decides which heights are
      // allowed (see clampSuspension).
      const bool kit = engine->rmsGetCurrentCarBodyKit() > 0;
      const int height = engine->rmsGetCurrentCarSusHeight();
      bothModels([&](CarModel* m) {
        m->setVisibilityBodykit(kit);
        m->setChassisYF(height);
      });
      stateTransitionOut(26);
      break;
    }
    case 29: {
      // An active index outside the colour array falls back to colour 0 instead of reading past
      // its end.
      const int colour = active >= 0 && active < engine->career.carColor.length ? engine->career.carColor[active] : 0;
      bothModels([&](CarModel* m) { m->setCarColor(colour); });
      stateTransitionOut(26);
      break;
    }
    case 30: {
      const int level = engine->getTunershopCurrentGroupLevel(tunershop::TYPE_VISUAL, tunershop::GROUP_SPOILER);
      bothModels([&](CarModel* m) { m->loadSpoiler(level); });
      stateTransitionOut(26);
      break;
    }
    case 31: {
      const int height = engine->rmsGetCurrentCarSusHeight();
      bothModels([&](CarModel* m) { m->setChassisYF(height); });
      stateTransitionOut(26);
      break;
    }
    case 32: {
      const int level = engine->getTunershopCurrentGroupLevel(tunershop::TYPE_VISUAL, tunershop::GROUP_VINYL);
      bothModels([&](CarModel* m) { m->setVinyls(level); });
      stateTransitionOut(26);
      break;
    }
    case 33: {
      const int wheels = engine->rmsGetCurrentCarWheelIndex();
      bothModels([&](CarModel* m) { m->loadWheels(wheels); });
      stateTransitionOut(26);
      break;
    }
    case 34:
      engine->quadEffectManager.playAnimReverse(kMapSlideAnim, AnimPlayerQuad::RESTART);
      stateTransitionOut(13);
      break;
    case 35: {
      const Sector* sector = engine->getCurrentSector();
      engine->quadEffectManager.playAnimReverse(sector->mapQuads[4], AnimPlayerQuad::RESTART);
      // Mirrors the way in: bonus events come straight from the main menu (13), other sectors
      // through the map (34).
      if (engine->getCurrentRaceSectorIndex() == BONUS_SECTOR) {
        stateTransitionOut(13);
      } else {
        stateTransitionOut(34);
        // The sector's map quad is put on its last frame at once, so its animation needn't run
        // again. With 5 durations that is frame 4; an empty list is left alone, as the index would
        // be -1.
        if (AnimPlayerQuad* map = engine->quadAnim(sector->mapQuads[3]))
          if (map->durations.length > 0) map->snapToFrame(map->durations.length - 1);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Confirms ----

void SceneMenu::confirm(signed char id) {
  // An unknown id is only logged. confirmId and the windows stay as they were, so a dialog already
  // open isn't disturbed.
  if (id < 0 || id >= CONFIRM_COUNT || CONFIRM_TEXTS[id] == -1) {
    char line[64];
    std::snprintf(line, sizeof line, "SceneMenu: no confirm %d", id);
    midp::System::println(line);
    return;
  }
  confirmId = id;
  const int h = engine->getHeight() - CONFIRM_HEIGHT_MARGIN;
  if (id == kDeclineConfirm)
    engine->initWindowDecline(CONFIRM_TEXTS[id], CONFIRM_Y, h);
  else
    engine->initWindowConfirm(CONFIRM_TEXTS[id], CONFIRM_Y, h);
  // Called after confirmId has changed, here as well as when the dialog ends.
  setupSoftkeys();
}

// Advances the window and waits until it is fully closed, so the action never starts under a
// closing dialog. Answer 1 is yes and 2 is no; with another value nothing is carried out and
// confirmId stays set.
void SceneMenu::updateConfirm(int dt) {
  engine->updateWindow(dt);
  if (engine->windowState != AppEngine::WINDOW_CLOSED) return;
  const int answer = engine->windowAnswer;
  if (answer == 1 || answer == 2) processActionConfirm(true, answer == 1);
}

void SceneMenu::processActionConfirm(bool handled, bool yes) {
  if (!handled) return;
  // Read before the cases change it: selling compares the sold car with it, and a trade-in sells
  // it.
  const int active = engine->rmsGetActiveCarIndex();
  const int group = tunerSelectedGroup(tunerType);
  // Plays the payment sound now and notes the group's own sound for PAID_SOUND_DELAY_MS later. A
  // group that isn't found leaves -1 as the sound id.
  auto paidSound = [&](int type, int g) {
    const UpgradeGroup* ug = tunershop::group(engine->upgradeTypes, type, g);
    delayedSoundId = ug ? ug->groupValue : -1;
    delayedSoundTime = PAID_SOUND_DELAY_MS;
    if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, SOUND_PAID, 100);
  };
  // Rebuilds the money text from the career data, so it belongs after the purchase or sale.
  auto moneyText = [&] { engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]); };
  // Brings the stored ride height into the range allowed with or without a kit. With a range of 10
  // to 40, a height of 50 becomes 40 and one of 5 becomes 10. The result goes to both models and
  // to the career data, so callers save afterwards.
  auto clampSuspension = [&](bool kit) {
    const int height =
        std::max(engine->getCarChassisYMinF(active, kit), std::min(engine->getCarChassisYMaxF(active, kit),
                                                                   engine->rmsGetCurrentCarSusHeight()));
    for (CarModel* m : {garage.carModel, garage.reflectionModel})
      if (m) m->setChassisYF(height);
    engine->rmsSetCurrentCarSusHeight(height);
  };
  auto driveOut = [&] {
    // Set before the drive starts: the garage asks for this flag when it captures the look of the
    // next car and when it poses the padlock.
    currentCarOwned = true;
    garage.driveOut();
  };
  const int id = confirmId;
  if (yes) {
    switch (id) {
      case 0:
        stateTransitionOutDim(9);
        break;
      case 2:
        paidSound(tunerType, group);
        // Buys the step above the installed one: level 2 becomes 3. No transition follows, so the
        // player stays in the group and can go on upgrading; the stats and money are refreshed in
        // place.
        engine->purchaseCareerTunerAccessory(active, tunerType, group,
                                             static_cast<signed char>(engine->getCarAccessoryLevel(active, tunerType, group) + 1));
        engine->saveRMSGameData();
        setCarStatsCar(active);
        moneyText();
        break;
      case 3:
        engine->purchaseCareerTunerAccessory(active, tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT, 1);
        paidSound(tunershop::TYPE_VISUAL, tunershop::GROUP_BODY_KIT);
        // After the kit is bought, the height must fit the range for a car with a kit, which may
        // differ from the old one.
        clampSuspension(true);
        engine->saveRMSGameData();
        stateTransitionOut(26);
        break;
      case 4:
        paidSound(tunershop::TYPE_VISUAL, tunershop::GROUP_PAINT);
        // Paint has no levels, so 0 is passed. The chosen colour is in tunerValue and is written
        // to the career's colour array separately, before the save.
        engine->purchaseCareerTunerAccessory(active, tunershop::TYPE_VISUAL, tunershop::GROUP_PAINT, 0);
        moneyText();
        if (active >= 0 && active < engine->career.carColor.length) engine->career.carColor[active] = tunerValue;
        engine->saveRMSGameData();
        stateTransitionOut(26);
        break;
      case 5:
        paidSound(tunershop::TYPE_VISUAL, tunershop::GROUP_SUSPENSION);
        engine->purchaseCareerTunerAccessory(active, tunershop::TYPE_VISUAL, tunershop::GROUP_SUSPENSION, 0);
        moneyText();
        // As with paint, the purchase carries level 0 and the chosen height itself is stored from
        // tunerValue.
        engine->rmsSetCurrentCarSusHeight(tunerValue);
        engine->saveRMSGameData();
        stateTransitionOut(26);
        break;
      case 6:
        paidSound(tunershop::TYPE_VISUAL, group);
        // Shared by states 30, 32 and 33. The selected group tells them apart, and tunerValue is
        // the level bought.
        engine->purchaseCareerTunerAccessory(active, tunershop::TYPE_VISUAL, group, static_cast<signed char>(tunerValue));
        moneyText();
        engine->saveRMSGameData();
        stateTransitionOut(26);
        break;
      case 8:
        if (engine->mediaManager) engine->mediaManager->setGroupVolume(kQuitSoundGroup, 0);
        engine->startFadeOut();
        stateTransitionOut(19);
        break;
      case 9:
      case 10: {
        const int car = AppEngine::menuGetSelectedItem(dealerCarList);
        // The car is bought before it is made active, and both changes go into one save.
        engine->purchaseCareerCar(static_cast<signed char>(car));
        engine->rmsSetActiveCarIndex(static_cast<signed char>(car));
        engine->saveRMSGameData();
        moneyText();
        engine->startFadeOut();
        driveOut();
        if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, SOUND_PAID, 100);
        stateTransitionOut(id == 9 ? 20 : 10);
        break;
      }
      case 11: {
        const int car = AppEngine::menuGetSelectedItem(ownedCarList);
        // The selection steps back before the sale. If the sold car is the active one, the item
        // now selected takes over, so the career doesn't keep pointing at a car it no longer has.
        AppEngine::menuSelectPrev(ownedCarList);
        if (car == active)
          engine->rmsSetActiveCarIndex(static_cast<signed char>(AppEngine::menuGetSelectedItem(ownedCarList)));
        engine->sellCareerCar(static_cast<signed char>(car));
        engine->saveRMSGameData();
        moneyText();
        driveOut();
        stateTransitionOut(20);
        break;
      }
      case 13: {
        engine->setCarNowRacingParameters();
        const Event* event = engine->getCurrentEvent();
        // Laps and track both come from the current event and are set before state 39 is entered.
        engine->setNextRaceNumLaps(event->laps);
        engine->loadTrack(event->track);
        stateTransitionOut(39);
        break;
      }
      case 15:
        engine->sellBodyKit();
        // Clamped with `false` because the kit has just been sold, so the range of the bare car
        // applies.
        clampSuspension(false);
        engine->saveRMSGameData();
        stateTransitionOut(26);
        break;
      case 16:
        startRace(0, false);
        engine->setSoftKeys(0, 0);
        engine->startFadeOut();
        break;
      case 17: {
        const int car = AppEngine::menuGetSelectedItem(dealerCarList);
        // The sale comes first, since the money alone doesn't cover the price. With 1000 in hand
        // and a worth of 600, a car at 1500 is affordable only after it.
        engine->sellCareerCar(static_cast<signed char>(active));
        engine->purchaseCareerCar(static_cast<signed char>(car));
        engine->rmsSetActiveCarIndex(static_cast<signed char>(car));
        engine->saveRMSGameData();
        engine->startFadeOut();
        driveOut();
        stateTransitionOutDim(20);
        break;
      }
      default:
        break;
    }
  } else if (id == 13) {
    // The only confirm where no has an effect: the race in progress is given up, and the save
    // keeps it from being offered again.
    engine->rmsSetRaceInProgress(false);
    engine->saveRMSGameData();
    stateTransitionOut(13);
  }
  // Reached after yes and no alike, so the dialog counts as finished before the soft keys are set
  // up.
  confirmId = -1;
  setupSoftkeys();
}
