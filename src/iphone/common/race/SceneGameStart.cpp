// The start of a race, and of every restart: the field, every per-race
// value back to its start, the car's handling, the fly-by.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"

namespace {

constexpr int ONE = 0x10000;
constexpr int kNitroFull = 6553600;  // 100.0
constexpr int kNitroHalf = 3276800;  // 50.0
constexpr float kStartFov = 75.0f;
constexpr int kBoostSound = 38;
constexpr int kEngineSound = 45;
constexpr int kTyreSounds[2] = {41, 42};

}  // namespace

void SceneGame::startRace() {
  MediaManager* media = engine->mediaManager;
  QuadEffectManager& quads = engine->quadEffectManager;

  // Sound groups at full volume, no soft keys.
  if (media)
    for (int g = 0; g < 12; ++g) media->setGroupVolume(g, 1.0f);
  engine->setSoftKeys(0, 0);
  stylePointStats.init(eventType);

  // The field; every track section hidden.
  createTrackObjects();
  for (int s = 0; s < trackSectionGroups.length; ++s)
    if (trackSectionGroups[s]) trackSectionGroups[s]->setRenderingEnable(false);

  // The time limit of a cop takeout or a chasedown.
  const Event* event = engine->getCurrentEvent();
  if ((eventType == 3 || eventType == 4) && event) eventTimeLimit = event->timeLimit * 1000;

  // Event progress and police.
  finishCountdown = -1;
  copDied = 1;
  takedowns = 0;
  bustedTimer = 0;
  pursuerCount = copsAlive = copsSinceTakedown = 0;
  copAlertShown = false;

  // Track visibility from nothing shown: every placement may be made again.
  for (int j = 0; j < placementUsed.length; ++j) placementUsed[j] = false;
  updateTrackVisibility();

  // Pause menu closed; the camera follows the player.
  menuStateTransition(0);
  zoomFocusActive = false;
  pursuitFlashTimer = 0;
  cameraAnimActive = cameraAnimHold = false;
  cameraAnchorDistance = -1;

  // Undecided; the nitro gauge.
  raceOutcome = OUTCOME_RUNNING;
  nitroGauge = (eventType == 5 || eventType == 9 || engine->getCarNowRacingNitroLevel() != 0) ? kNitroFull : kNitroHalf;
  revNeedle = 0;

  // No boost.
  if (media) media->stopMedia(3, kBoostSound);
  if (playerCar) playerCar->setBoosting(false);

  // The field of view, applied by the camera below.
  if (fovFilter) fovFilter->setSteadyState(kStartFov);

  // The player's car and the race's per-race values.
  bestLapTime = -1;
  steeringAngle = steeringYawTarget = carDriftYaw = 0;
  driftNeedle = 0;
  bouncePhase = 0;
  driftInZone = false;
  if (driftFilterB) driftFilterB->setSteadyState(0.0f);
  bountyScore = bountyHits = 0;

  // Slipstream and speedbreaker off; the car's handling.
  stopSlipstreaming();
  if (speedbreakerActive && media) media->playMedia(2, SPEEDBREAKER_END_SOUND, 100);
  speedbreakerActive = false;
  speedbreakerRechargeDelay = 0;
  cancelDriftMiniGame();
  setCarParameters();

  // The chasedown's racers at their start speed, the last of the
  // pool the target, unseen; no sirens.
  chaseTarget = nullptr;
  startChase();
  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    if (o && o->isInitialised() && o->getFlags(TrackObject::FLAG_COP)) o->deactivateSiren();
  }

  // The order of the field. (Its update holds a racer's speed at its
  // gear's top and shows whatever stands within 35.0.)
  updateTrackObjects(0);
  initTrackObjectOrderArrays();
  sortCarsTrackOrder();
  if (raceOrderCars.length > 0) sortCarsRaceOrder();

  // Headings from the track's at the player; the whole HUD asked for.
  if (playerCar) playerCar->resetPrevWorldPosF();
  crossingSection = -1;
  cameraTargetYaw = cameraYaw = playerWorldYaw = trackYaw;
  wheelSteerAngle = 0;
  hudPersistentRequests = 0;
  hudRequests |= ~(0x100 | 0x200);
  updateHUD(0);

  // Effects, the player reset, camera and nodes; the fly-by.
  resetEffects();
  if (playerCar) playerCar->reset();
  if (playerCarModel) playerCarModel->setVisibilityBrakes(true);
  updateCamera(0);
  updateAllNodes();
  engine->startFadeIn();
  stateTransition(3);

  // Engine sounds.
  if (media) {
    media->setMediaPitchFactor(3, kEngineSound, 1.0f);
    for (int m : kTyreSounds) media->setMediaVolume(5, m, 0);
  }
  if (playerCar) playerCar->fadeInEngineSound();

  // Horn, laps and police sound groups.
  hornSoundId = -1;
  hornCar = nullptr;
  lapFlags = brakingTime = 0;
  policeGroupsBusy = 0;

  // An empty message queue; the tutorial from its start.
  // Texts still held go back to the engine's pool first.
  clearMessageQueue();
  messageQueue = midp::array<StatEntry>(MESSAGE_QUEUE_SIZE);
  for (int i = 0; i < messageQueue.length; ++i) {
    StatEntry& m = messageQueue[i];
    m.labelTextId = 2;
    m.value = -1;
    m.visible = 0;
  }
  messagesPending = messagesShown = 0;
  tutorialState = 0;
  tutorialTriggers = 0;
  startStyleAndTutorial();

  // Every car at full health.
  for (int i = 0; i < trackObjects.length; ++i)
    if (trackObjects[i] && trackObjects[i]->getCarModel()) trackObjects[i]->getCarModel()->setHealthLevel(100);

  // Overlay.
  quads.stopAnim(24);
  for (int mesh : {37, 38, 39}) quads.setMeshVisible(mesh, false);
  if (30 < quads.players.length && quads.players[30]) quads.players[30]->snapToFrame(0);
  quads.playAnim(27, 3);

  // Steering curvature, pursuers, the damage loss, the intro revs.
  smoothedCurvature = curvatureRampStart = curvatureRampTarget = lastRawCurvature = 0;
  for (int i = 0; i < pursuers.length; ++i) pursuers[i] = nullptr;
  wrecked = false;
  if (introRevFilter) introRevFilter->setSteadyState(0.0f);

  // The game's sounds on.
  setGameSoundEnabled(true);
}

void SceneGame::startChase() {
  if (eventType != 4) return;
  for (int i = 0; i < trackObjects.length; ++i) {
    TrackObject* o = trackObjects[i];
    if (!o || !o->isInitialised() || !o->getFlags(TrackObject::FLAG_RACER)) continue;
    o->setSpeedF(CHASE_START_SPEED);
    o->setTargetSpeedF(CHASE_START_SPEED);
    chaseTarget = o;
  }
  if (chaseTarget) chaseTarget->setVisible(false);
}

void SceneGame::setCarParameters() {
  steerRate = engine->getCarNowRacingParamSteeringInc();
  steerMax = engine->getCarNowRacingParamSteeringMax();
  steerCentreRate = engine->getCarNowRacingParamSteeringRecentreInc();

  const Event* event = engine->getCurrentEvent();
  const int car = eventType == 5 ? (event ? event->playerCar : -1) : engine->rmsGetActiveCarIndex();
  int n = car >= 0 && car < engine->getNumCars() ? engine->getCarNumGears(car) : 0;
  if (n < 0) n = 0;
  gearLowerSpeeds = midp::array<int>(n);
  gearRevFactors = midp::array<int>(n);
  for (int g = 0; g < n; ++g) gearLowerSpeeds[g] = g >= 2 && playerCar ? playerCar->getGearMaxSpeed(g - 2) : 0;
  for (int g = 0; g < n; ++g) {
    const int band = (playerCar ? playerCar->getGearMaxSpeed(g) : 0) - gearLowerSpeeds[g];
    // A gear with no band moves no needle.
    gearRevFactors[g] = band == 0 ? 0 : MathExt::Fdiv(ONE, band);
  }
}
