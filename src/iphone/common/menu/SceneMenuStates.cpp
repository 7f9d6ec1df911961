// The menu's state machine: the per-frame update, the three-phase state
// change, the state table's entries, updates and drawings, the soft keys,
// the exit animations and the LAN lobby.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/microedition/System.h"

// ---- The frame ----

void SceneMenu::update(int dt) {
  // The state clock and the title advance on every frame, even when something below takes the rest
  // of it. The order that follows is a priority: SMS, confirm dialog, delayed sound, then the
  // state itself, so an earlier return freezes the state and holds back its phase changes.
  stateTime += dt;
  engine->updateTitle(dt);
  if (updateSMS(dt)) return;
  // State 19 is exempt, because its update must still run with a dialog id set; otherwise the exit
  // in updateState would not be reached.
  if (confirmId != -1 && state != 19) {
    updateConfirm(dt);
    return;
  }
  // An id of -1 means no sound is waiting. The countdown sits after the two returns, so it pauses
  // under an SMS or a dialog. A delay of 100 with frames of 33 goes 67, 34, 1, -32 and plays on
  // the fourth frame. The id is cleared even without a media manager, so the sound is dropped and
  // not retried.
  if (delayedSoundId != -1) {
    delayedSoundTime -= dt;
    if (delayedSoundTime < 1) {
      if (engine->mediaManager) engine->mediaManager->playMedia(SOUND_GROUP, delayedSoundId, 100);
      delayedSoundId = -1;
    }
  }
  updateState(dt);
}

void SceneMenu::render(midp::Graphics* g) {
  // State 19 draws nothing, not even the dialog window.
  if (state == 19) return;
  renderState(g);
  // The window goes over the finished state drawing; for an SMS it waits until the state has
  // reached phase 1.
  if (confirmId != -1 || (smsOpen && phase == 1)) engine->renderWindow(g);
}

// ---- State changes ----

void SceneMenu::stateTransitionOut(signed char s) {
  // Starts a change without completing it: phase 2 lets the current state play its exit, and that
  // state's own update calls stateTransitionIn when it is done. A request for the current state is
  // ignored, and a second request during phase 2 replaces the target.
  if (s == state) return;
  stateTime = 0;
  // Has to be set before startTransitionOutAnimations, which reads it to choose how an icon menu
  // is cleared.
  nextState = s;
  if (state == 43) engine->quadEffectManager.playAnim(LEADERBOARD_OUT_ANIM, AnimPlayerQuad::RESTART);
  if (state == 44) uninitGameComplete();
  // State -1 has no update to finish an exit phase, so the next state is entered at once.
  if (state == -1) {
    stateTransitionIn();
    return;
  }
  phase = 2;
  startTransitionOutAnimations();
}

void SceneMenu::stateTransitionOutDim(signed char s) {
  // The same change with a dimming fade. It leaves stateTime running until stateTransitionIn
  // resets it, and does none of the work for states 43 and 44.
  if (s == state) return;
  nextState = s;
  if (state == -1) {
    stateTransitionIn();
    return;
  }
  engine->startFadeOutDim();
  phase = 2;
  startTransitionOutAnimations();
}

void SceneMenu::stateTransitionIn() {
  // Entry and drawing code reads prevState to tell where the page was reached from: 24 keeps a
  // tuner preview, and -1 means no earlier page.
  prevState = state;
  state = nextState;
  phase = 0;
  stateTime = 0;
  // Kept in a local because enterState may itself request a further change; the soft key decision
  // must rest on the state entered here. For 19 and 44 the keys stay as they were, though
  // setupSoftkeys would offer KEY_NEXT in 44 whatever the phase.
  const int entered = state;
  enterState();
  if (entered != 19 && entered != 44) setupSoftkeys();
}

void SceneMenu::updateGenericPhase() {
  // For states with no exit animation to wait for: phase 0 lasts until the first update, and phase
  // 2 ends on the first update after the request. A caller must expect state and phase to have
  // changed on return.
  if (phase == 0) {
    phase = 1;
    stateTime = 0;
  } else if (phase == 2) {
    stateTransitionIn();
  }
}

bool SceneMenu::cameraMovingToMap() const {
  // An interpolating camera counts as moving. Otherwise only mode 1 can be moving, until each
  // compared component lies within CAMERA_SETTLED of its target.
  if (cameraMode & CAMERA_INTERPOLATING) return true;
  if (cameraMode != 1) return false;
  // Compares up to the shorter array, so empty arrays count as arrived.
  for (int i = 0; i < cameraCurrent.length && i < cameraTarget.length; ++i)
    if (std::abs(cameraCurrent[i] - cameraTarget[i]) > CAMERA_SETTLED) return true;
  return false;
}

// ---- Soft keys and exit animations ----

void SceneMenu::setupSoftkeys() {
  int left = 0, right = 0;
  // The keys are worked out from the situation at the time of the call, so this has to run again
  // whenever the dialog, SMS, state or phase changes.
  if (confirmId != -1 || smsOpen || (state >= 0 && state <= 13)) {
    engine->setSoftKeys(0, 0);
    return;
  }
  switch (state) {
    case 14:
      if (phase != 2) left = KEY_BACK;
      break;
    case 15:
    case 17:
    case 18:
    case 20:
    case 24:
    case 25:
    case 26:
    case 40:
      left = KEY_BACK;
      break;
    case 21:
    case 22:
    case 23:
      if (garageTransitionState() == 1) left = KEY_BACK;
      break;
    case 27:
      left = KEY_BACK;
      if (selectedUpgradesLeft()) right = KEY_BUY;
      break;
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
      left = KEY_BACK;
      right = KEY_BUY;
      break;
    case 34:
      // Outside phase 1 both keys stay 0, so this page needs another call once phase 1 begins.
      if (phase == 1) {
        left = KEY_BACK_MAP;
        right = KEY_LEADERBOARD;
      }
      break;
    case 35:
      if (phase == 1) {
        // Sector index 3 gets the same key pair as state 34, since KEY_BACK and KEY_NEXT apply
        // only to the other sectors here.
        const bool bonus = engine->getCurrentRaceSectorIndex() == 3;
        left = bonus ? KEY_BACK_MAP : KEY_BACK;
        right = bonus ? KEY_LEADERBOARD : KEY_NEXT;
      }
      break;
    case 41:
      left = KEY_BACK;
      right = KEY_NEXT;
      break;
    case 44:
      right = KEY_NEXT;
      break;
    default:
      break;
  }
  engine->setSoftKeys(left, right);
}

namespace {

// Animation 93 reversed and the padlock (38) back at its first frame.
void carPageOut(AppEngine* e) {
  e->quadEffectManager.playAnimReverse(SceneMenu::CAR_PAGE_ANIM, 0);
  if (AnimPlayerQuad* padlock = e->quadAnim(SceneMenu::PADLOCK_ANIM)) padlock->snapToFrame(0);
}

}  // namespace

void SceneMenu::startTransitionOutAnimations() {
  QuadEffectManager& quads = engine->quadEffectManager;
  // Only a panel that is opening or open is reversed. One already closing is left alone, so a
  // repeated request does not restart its animation; the performance page waits for
  // CAR_STAT_CLOSED before it leaves.
  auto statPanelOut = [&] {
    if (carStatPanelState != CAR_STAT_OPENING && carStatPanelState != CAR_STAT_OPEN) return;
    carStatPanelState = CAR_STAT_CLOSING;
    quads.playAnimReverse(CAR_STAT_TRANS_ANIM[carStatPanel == 1 ? 1 : 0], 0);
  };
  switch (state) {
    case 8:
    case 21:
    case 22:
    case 23:
      carPageOut(engine);
      engine->clearCarMenu();
      statPanelOut();
      break;
    case 13:
      // The argument depends on whether the next page belongs with this icon menu: leaving 13 for
      // 20 or 14 passes false, leaving 13 for 34 passes true. Cases 14, 20 and 26 follow the same
      // pattern with their own neighbours, while 25 passes false for every target.
      engine->clearIconMenu(nextState != 20 && nextState != 14);
      break;
    case 14:
      engine->clearIconMenu(nextState != 13);
      break;
    case 15:
      clearVolumesState();
      break;
    case 17:
    case 18:
      engine->clearTitle();
      engine->clearWindow(false);
      break;
    case 20:
      engine->clearIconMenu(nextState != 13 && nextState != 25);
      break;
    case 25:
      engine->clearIconMenu(false);
      break;
    case 26:
      engine->clearIconMenu(nextState != 25);
      break;
    case 27:
      carPageOut(engine);
      engine->clearTitle();
      statPanelOut();
      break;
    case 28:
    case 30:
    case 31:
    case 32:
    case 33:
      carPageOut(engine);
      engine->clearTitle();
      break;
    case 29:
      carPageOut(engine);
      engine->clearTitle();
      quads.playAnimReverse(PAINT_PAGE_ANIM, AnimPlayerQuad::RESTART);
      break;
    default:
      break;
  }
}

// ---- The state table ----

void SceneMenu::enterState() {
  QuadEffectManager& quads = engine->quadEffectManager;
  // Runs with phase 0 and prevState already set. States such as 3, 19, 36, 39 and 41 have no entry
  // work, as theirs happens in updateState.
  switch (state) {
    case 0:
      engine->initLoadingCycling();
      break;
    case 1:
      AnimationManager::loadImage(engine->animationData, engine->resourceManager, LOGO_IMAGE);
      engine->startFadeIn();
      break;
    case 2:
      initIntro();
      break;
    case 4:
      engine->stopFade();
      break;
    case 5:
    case 6:
      engine->startFadeIn();
      break;
    case 7:
      currentCarOwned = false;
      initMenuCareerBuyCar();
      initStateCareerBuyCar();
      engine->startFadeIn();
      cameraMoveToFixedPoint(1, true);
      // A step of zero runs the camera code once before the first drawing, without letting time
      // pass.
      updateCamera(0);
      showSms(432, 6, 5);
      break;
    case 8:
      currentCarOwned = false;
      initMenuCareerBuyCar();
      initStateCareerBuyCar();
      cameraMoveToFixedPoint(1, false);
      break;
    case 9:
      engine->playVideo(NEW_CAREER_VIDEO);
      break;
    case 10:
      currentCarOwned = true;
      garageSetEnvironment(0);
      garageDriveIn();
      showSms(310, 6, 5);
      engine->startFadeIn();
      break;
    case 11:
    case 12:
      engine->startFadeIn();
      showSms(state == 11 ? 478 : 479, 4, 3);
      // Asking for 13 during entry sets phase 2 at once, so the first updateState call that gets
      // through enters 13 without passing phase 1. The SMS delays this only through the early
      // return in update.
      stateTransitionOut(13);
      break;
    case 13:
      initStateMainMenu();
      break;
    case 14:
      initStateOptions();
      break;
    case 15:
      initVolumesState();
      break;
    case 16:
      initMoreGames();
      engine->initWindowMultiPageText(27, 2, 422);
      engine->initTitle(27, 2);
      break;
    case 17:
      engine->initWindowMultiPageText(27, 2, 422);
      engine->initTitle(27, 2);
      break;
    case 18:
      engine->initWindowMultiPageText(26, 24, 34);
      engine->initTitle(26, 24);
      break;
    case 20:
      initStateCareerGarage();
      break;
    case 21:
      initMenuCareerBuyCar();
      initStateCareerBuyCar();
      engine->startFadeIn();
      cameraMoveToFixedPoint(1, true);
      break;
    case 22:
      initStateCarSelect();
      cameraMoveToFixedPoint(1, false);
      // 22, 23 and 40 browse owned cars; the shared list must be switched before initCarMenu reads
      // it.
      carList = ownedCarList;
      engine->initCarMenu(carList, true);
      engine->initTitle(436, 30);
      quads.setGroupVisible(49, true);
      quads.playAnim(CAR_PAGE_ANIM, 0);
      engine->moneyToSDKString(engine->rmsGetCareerMoney(), textBuffers[MONEY_TEXT]);
      setCarPrice(static_cast<signed char>(AppEngine::menuGetSelectedItem(ownedCarList)));
      break;
    case 23:
    case 40:
      initStateCarSelect();
      cameraMoveToFixedPoint(1, false);
      carList = ownedCarList;
      engine->initCarMenu(carList, true);
      engine->initTitle(31, 30);
      break;
    case 24:
      // Only 22 and 23 refresh the remembered car; coming from another page, such as a visual page
      // of the tuner shop, leaves it unchanged.
      if (prevState == 22 || prevState == 23) carBeforeFreeLook = AppEngine::menuGetSelectedItem(ownedCarList);
      cameraFreeLook();
      break;
    case 25:
      initCareerTunerShop();
      break;
    case 26:
      initCareerTunerShopSubMenu();
      break;
    case 27:
      initTunerShopPerformanceUpgrade();
      break;
    case 28:
      initCareerTunerShopBodyKit();
      break;
    case 29:
      initCareerTunerShopPaintJob();
      break;
    case 30:
      initCareerTunerShopSpoiler();
      break;
    case 31:
      initCareerTunerShopSusHeight();
      break;
    case 32:
      initCareerTunerShopVinyls();
      break;
    case 33:
      initCareerTunerShopWheels();
      break;
    case 34:
    case 37:
    case 38:
      initSectorSelect();
      break;
    case 35:
      initEventSelect();
      break;
    case 43:
      initLeaderboard();
      break;
    case 44:
      initGameComplete();
      break;
    default:
      break;
  }
}

void SceneMenu::updateState(int dt) {
  switch (state) {
    case 0:
      engine->updateLoading(dt);
      updateLoading(dt);
      break;
    case 1:
      updateZELLogo(dt);
      break;
    case 2:
      updateIntro(dt);
      break;
    case 3:
      if (phase == 0) {
        phase = 1;
        stateTime = 0;
        // While this dialog is open, update returns before reaching this state. The phase 1 branch
        // therefore runs only once the dialog is gone, and goes on to 19 unless the answer has
        // already started another change.
        confirm(12);
      } else if (phase == 1) {
        stateTransitionOut(19);
      } else {
        stateTransitionIn();
      }
      break;
    case 4:
      if (phase == 0) {
        phase = 1;
        stateTime = 0;
        // pendingConfirmId must be set before state 4 is entered. It is consumed here, so a later
        // visit cannot reopen the same dialog.
        confirm(static_cast<signed char>(pendingConfirmId));
        pendingConfirmId = -1;
      } else if (phase == 2 && !engine->isFading()) {
        stateTransitionIn();
      }
      break;
    case 5:
      updatePSA(dt);
      break;
    case 6:
      updateCallToAction(dt);
      break;
    case 7:
      updateBuyCarInitialSms(dt);
      break;
    case 8:
    case 21:
      updateBuyCar(dt);
      break;
    case 9:
      updateNewCareerTransition(dt);
      break;
    case 10:
    case 11:
    case 12:
      updateGenericPhase();
      // If updateGenericPhase has just entered the next state, phase is no longer 1 and this does
      // nothing. State 10 stays in phase 1 until its SMS closes.
      if (phase == 1 && !smsOpen) stateTransitionOut(13);
      break;
    case 13:
      updateMainMenu(dt);
      break;
    case 14:
      updateOptions(dt);
      break;
    case 15:
      updateOptionsSound(dt);
      break;
    case 16:
      updateMoreGames(dt);
      updateHelpAbout(dt);
      break;
    case 17:
    case 18:
      updateHelpAbout(dt);
      break;
    case 19:
      // A running fade is allowed to finish first; with none, the game ends on the first update in
      // this state.
      if (!engine->isFading()) engine->endGame();
      break;
    case 20:
      updateCareerGarage(dt);
      break;
    case 22:
      updateSellCar(dt);
      break;
    case 23:
    case 40:
      updateQuickRaceCarSelect(dt);
      break;
    case 24:
      updateGenericPhase();
      if (phase == 1 && garageReady()) updateCarSelect(dt);
      break;
    case 25:
      updateTunerShop(dt);
      break;
    case 26:
      updateTunerShopSubmenu(dt);
      break;
    case 27:
      updateTunerShopPerformanceUpgrade(dt);
      break;
    case 28:
    case 30:
    case 32:
    case 33:
      updateTunerShopVisualsMenu(dt);
      break;
    case 29:
      updateTunerShopPaintJob(dt);
      break;
    case 31:
      // Advanced here because updateTunerShopVisualsMenu moves only the page animation and the one
      // common to the visual pages.
      engine->quadEffectManager.updateAnim(SUSPENSION_ANIM, dt);
      updateTunerShopVisualsMenu(dt);
      break;
    case 34:
      updateSectorSelect(dt);
      break;
    case 35:
      updateEventSelect(dt);
      break;
    case 36:
      updateEventSelectPlayMovie(dt);
      break;
    case 39:
      if (!engine->isFading()) engine->changeScene(AppEngine::SCENE_GAME);
      break;
    case 41:
      updateLanRaceStart(dt);
      break;
    case 43:
      updateLeaderboard(dt);
      break;
    case 44:
      updateGameComplete(dt);
      break;
    default:
      break;
  }
}

void SceneMenu::fillBlack(midp::Graphics* g, bool opaque) {
  // The opaque fill covers a fixed 480 by 320 with full alpha; the other follows the engine's
  // current size.
  if (opaque) {
    g->setColor(static_cast<int>(0xFF000000u));
    g->fillRect(0, 0, 480, 320);
  } else {
    g->setColor(0);
    g->fillRect(0, 0, engine->getWidth(), engine->getHeight());
  }
}

void SceneMenu::renderState(midp::Graphics* g) {
  QuadEffectManager& quads = engine->quadEffectManager;
  switch (state) {
    case 0:
      fillBlack(g, false);
      engine->renderLoading(g, loadingProgress.load(std::memory_order_acquire));
      break;
    case 1:
      renderZELLogo(g);
      break;
    case 4:
    case 9:
      fillBlack(g, true);
      break;
    case 2:
      fillBlack(g, true);
      quads.render(g);
      break;
    case 3:
    case 36:
      fillBlack(g, false);
      break;
    case 5:
      renderPSA(g);
      break;
    case 6:
      renderCallToAction(g);
      break;
    case 7:
    case 24:
      renderCarWindow(g);
      break;
    case 8:
    case 21:
    case 22:
    case 23:
    case 40:
      renderCarWindow(g);
      renderCarSelect(g);
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 20:
    case 25:
    case 26:
      renderCarWindow(g);
      engine->renderIconMenu(g);
      break;
    case 15:
      renderCarWindow(g);
      renderVolumes(g);
      break;
    case 17:
    case 18:
      renderCarWindow(g);
      engine->renderWindow(g);
      quads.render(g);
      engine->renderTitle(g);
      break;
    case 27:
      renderTunerShopPerformanceUpgrade(g);
      break;
    case 28:
    case 30:
    case 31:
    case 33: {
      // Indexed by state - 28, giving the visual upgrade group: 30 gives 2 and 33 gives 5. The
      // zeros at indexes 1 and 4 are fillers for 29 and 32, which have their own cases.
      static constexpr int kGroups[6] = {0, 0, 2, 3, 0, 5};
      const int group = kGroups[state - 28];
      renderCarWindow(g);
      quads.render(g);
      // States 28 and 31 pass 0 because their tunerValue is not a browsed item: 28 keeps the level
      // fitted on entry and 31 a chassis height.
      renderCareerTunerShopVisualsCommon(g, group, state == 28 || state == 31 ? 0 : tunerValue);
      break;
    }
    case 29:
      renderCareerTunerShopPaintJob(g);
      break;
    case 32:
      renderCarWindow(g);
      // In camera mode 2 only the car is shown, without quads, cost or title.
      if (cameraMode != 2) {
        quads.render(g);
        renderCareerTunerShopVisualsCommon(g, 4, tunerValue);
      }
      break;
    case 34:
      // The garage stays in view while the camera travels. With prevState -1 there was no garage
      // page before, so the map is drawn straight away.
      if (cameraMovingToMap() && prevState != -1) {
        renderCarWindow(g);
      } else {
        quads.render(g);
        engine->drawString(g, MAP_TEXT, MAP_TEXT_FONT, 6, 295, 65);
        // A second pass, so that quads in this scope lie over the text just drawn.
        quads.render(g, MAP_OVERLAY_SCOPE);
      }
      break;
    case 35:
      if (cameraMovingToMap() && prevState != -1)
        renderCarWindow(g);
      else
        renderEventSelect(g);
      break;
    case 41:
      renderLanLobby(g);
      break;
    case 43:
      renderLeaderboard(g);
      break;
    case 44:
      renderGameComplete(g);
      break;
    default:
      break;
  }
}

// ---- The LAN lobby (state 41) ----

void SceneMenu::updateLanRaceStart(int dt) {
  if (garageReady()) updateCarSelect(dt);
  // 0 means nothing announced. Reading this before the details means that, if the writing thread
  // stores it last, the details stored before it are visible here. A refused value is remembered,
  // so the same announcement is not checked and logged on every frame.
  const long long announced = next_race.load();
  if (announced == 0 || announced == lanRefused) return;
  // The announcement is checked whole before anything changes.
  const int track = next_track.load();
  // Each shared value is copied once, so what is checked is also what is used even if the network
  // side changes it meanwhile.
  const int opponents = nw_opponents.load();
  const int own = nw_id.load();
  const char* fault = nullptr;
  int cars[lan::kSlots];
  if (track < 0 || track >= engine->getEventCount(LAN_SECTOR)) fault = "track";
  if (!fault && (opponents < 0 || opponents >= lan::kSlots)) fault = "opponent count";
  // i counts opponents and j walks the slots, skipping this player's own. With own 1 and three
  // opponents, i = 0, 1, 2 reads slots 0, 2, 3; with own 3 nothing is skipped and slots 0, 1, 2
  // are read.
  for (int i = 0, j = 0; !fault && i < opponents; ++i, ++j) {
    if (i == own) ++j;
    if (j >= lan::kSlots) {
      fault = "opponent count";
      break;
    }
    cars[i] = nw_appearances[j].load();
    // -1 is accepted as a slot without a car and passed over when the opponents are set up.
    if (cars[i] != -1 && (cars[i] < 0 || cars[i] >= engine->getNumCars())) fault = "car";
  }
  if (fault) {
    lanRefused = announced;
    char line[96];
    std::snprintf(line, sizeof line, "SceneMenu: LAN race refused, bad %s", fault);
    midp::System::println(line);
    return;
  }
  // Sector and event indexes come first, because the current event, with its laps and track, is
  // looked up after them.
  engine->setCurrentRaceSectorIndex(LAN_SECTOR);
  engine->setCurrentRaceEventIndex(track);
  const Event* event = engine->getCurrentEvent();
  engine->setRaceParameters(3);
  engine->setNextRaceNumLaps(event->laps);
  engine->loadTrack(event->track);
  for (int i = 0; i < opponents; ++i)
    if (cars[i] != -1) engine->setMultiplayerOpponent(i, cars[i]);
  engine->changeScene(AppEngine::SCENE_GAME);
}

void SceneMenu::renderLanLobby(midp::Graphics* g) {
  renderCarWindow(g);
  const int opponents = nw_opponents.load();
  const char* line = server.load() ? (opponents != 0 ? "You are host server, start by pressing OK" : "You are host server")
                                   : "You are a client, please wait";
  SDKStringZel text(line);
  engine->drawString(g, text, 1, 40, 40, 9);
  // Runs to opponents inclusive, since the local player has a slot too: two opponents give rows at
  // y 60, 80 and 100. A slot without a name leaves its row blank, and the rows below do not move
  // up.
  for (int slot = 0; slot <= opponents && slot < lan::kSlots; ++slot) {
    const std::string name = lanPlayerName(slot);
    if (name.empty()) continue;
    SDKStringZel shown(name.c_str());
    engine->drawString(g, shown, 1, 40, 60 + 20 * slot, 9);
  }
  // Repeated on each drawing, so keys blanked under a dialog or an SMS come back once it has
  // closed.
  setupSoftkeys();
}
