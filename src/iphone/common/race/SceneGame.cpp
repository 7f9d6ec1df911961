/*
 * Builds the race scene, steps it frame by frame and tears it down. The constructor creates the
 * object pool, the filters and the quad groups of the event type, and start() closes the pause
 * menu and enters state 0, where loading runs. After that, update() picks the work of each frame
 * and render() the drawing, both by raceState, with an open pause menu holding the race. A queued
 * state change waits in pendingRaceState until the fade covers the screen. end() and the
 * destructor both stop the loader thread before they let go of what it may still be using.
 */
#include "iphone/common/race/SceneGame.h"

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackCollisionPolygon.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/generic/BoundingRectangle.h"
#include "iphone/generic/SignalFilter.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"

MIDP_CLASS_IMPL(SceneGame, SceneGameClass, "game.SceneGame", nullptr)

namespace {

constexpr int kHudGroup = 3;
constexpr int kRaceGroup = 2;
constexpr int kLoadingGroup = 16;
constexpr int kHotCarGroup = 10;

}  // namespace

SceneGame::SceneGame(AppEngine* e, AnimationManager3D& c)
    : Scene(e),
      clips(c),
      cameraRigAnim(c),
      startLightsAnim(c),
      chopperAnim(c),
      rainAnim(c),
      slipstreamAnims{AnimPlayer3D(c), AnimPlayer3D(c)} {
  pendingRaceState = -1;
  eventType = engine->getCurrentEventType();
  chopperEnabled = (eventType == 3 || eventType == 5 || eventType == 9) ? 1 : 0;
  // Stays null for the other event types, so code that uses the filter depends on chopperEnabled
  // or a null test.
  if (chopperEnabled) chopperFilter = new SignalFilter(1250, 0.0f);
  raceLaps = static_cast<signed char>(engine->getNextRaceNumLaps());
  trackFlags = static_cast<signed char>(engine->getTrackFlags(engine->getCurrentTrack()));
  midp::setRef(spline, new NonUniformSpline());

  // The pool is the sole owner of the track objects. Each object's ID is its index here, while
  // trackOrder and pursuers hold plain pointers that the destructor does not delete.
  if (trackObjects.length == 0) {
    trackObjects = midp::array<TrackObject*>(POOL_SIZE);
    for (int i = 0; i < POOL_SIZE; ++i) {
      trackObjects[i] = new TrackObject(this);
      trackObjects[i]->setID(i);
    }
    trackOrder = midp::array<TrackObject*>(POOL_SIZE);
  }
  pursuers = midp::array<TrackObject*>(PURSUER_SLOTS);
  collisionPairsA = midp::array2D<int>(20, 5);
  collisionPairsB = midp::array2D<int>(20, 5);
  // A negative first id ends a pair list, so both lists start out empty at row 0. The remaining
  // columns have no meaning until a pair is written.
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 2; ++k) collisionPairsA[r][k] = collisionPairsB[r][k] = -1;
  collisionPolygonA = new TrackCollisionPolygon(4);
  collisionPolygonB = new TrackCollisionPolygon(4);

  initDisplayDimensionsAndOffsets();

  QuadEffectManager& q = engine->quadEffectManager;
  q.loadQuads(kHudGroup);
  q.setGroupVisible(kHudGroup, false);
  q.loadQuads(kRaceGroup);
  q.loadQuads(kLoadingGroup);
  q.setGroupVisible(kLoadingGroup, false);
  q.setMeshBounds(2, 15728640, 7864320, 19660800, 13107200, 18);
  // Events 3 and 4 share one HUD group in eventHudGroup() but give meshes 61 and 62 textures of
  // their own.
  if (eventType == 3) {
    q.setMeshTexture(61, 39);
    q.setMeshTexture(62, 40);
  } else if (eventType == 4) {
    q.setMeshTexture(61, 37);
    q.setMeshTexture(62, 38);
  }
  const int group = eventHudGroup();
  if (group >= 0) {
    q.loadQuads(group);
    q.setGroupVisible(group, false);
  }
  if (eventType == 3 || eventType == 5) {
    q.loadQuads(kHotCarGroup);
    q.setGroupVisible(kHotCarGroup, false);
    q.playAnim(30, 2);
  }

  sectorAtStart = engine->getCurrentIncompleteSectorIndex();
  carsUnlockedAtStart = engine->numCarsUnlocked();
  fovFilter = new SignalFilter(800, 80.0f);
  introRevFilter = new SignalFilter(400, 0.0f);
  driftFilterA = new SignalFilter(1800, 0.0f);
  driftFilterB = new SignalFilter(850, 0.0f);
  midp::setRef(chassisTransform, new m3g::Transform());
}

// The HUD quad group of the event type, or -1 when it has none, which callers test for. Loading,
// hiding and freeing all go through this mapping, so eventType must not change during the scene's
// life or the wrong group would be freed.
int SceneGame::eventHudGroup() const {
  switch (eventType) {
    case 2: return 7;
    case 3: case 4: return 8;
    case 5: return 5;
    case 6: return 4;
    case 7: return 6;
    case 8: return 9;
    default: return -1;
  }
}

SceneGame::~SceneGame() {
  // Must come first: a loading step still running could otherwise write to members that are being
  // freed below.
  stopLoader();
  for (int i = 0; i < trackObjects.length; ++i) {
    delete trackObjects[i];
    trackObjects[i] = nullptr;
  }
  // The world outlives the camera's release by a few lines, so its link to the camera is cut
  // beforehand.
  if (raceWorld) raceWorld->setActiveCamera(nullptr);
  midp::releaseRef(camera);
  midp::releaseRef(trackRoot);
  for (int i = 0; i < trackSectionGroups.length; ++i) midp::releaseRef(trackSectionGroups[i]);
  for (int i = 0; i < trackSectionBounds.length; ++i) delete trackSectionBounds[i];
  midp::releaseRef(outlineTransform);
  midp::releaseRef(trackFog);
  // Borrowed from the rig, which holds them, so they are cleared and not released. The sky dome
  // below is treated the same way because the world holds it.
  cameraRigEye = cameraRigTarget = nullptr;
  midp::releaseRef(cameraRig);
  midp::releaseRef(startLightsNode);
  midp::releaseRef(chopperNode);
  midp::releaseRef(rainNode);
  skyDome = nullptr;
  for (auto& variant : lightning)
    for (auto& n : variant) midp::releaseRef(n);
  midp::releaseRef(raceWorld);
  for (auto& n : smokeNodes) midp::releaseRef(n);
  for (auto& n : boostNodes) midp::releaseRef(n);
  for (auto& n : slipstreamNodes) midp::releaseRef(n);
  midp::releaseRef(cameraTransform);
  midp::releaseRef(worldToScreen);
  midp::releaseRef(hemisphereTransform);
  midp::releaseRef(chassisTransform);
  midp::releaseRef(boostAnim);
  midp::releaseRef(spline);
  midp::releaseRef(reflectionImage);
  releaseCarModels();
  midp::releaseRef(effectsImage);
  delete chopperFilter;
  delete collisionPolygonA;
  delete collisionPolygonB;
  for (int i = 0; i < 5; ++i) {
    midp::releaseRef(sparkNodes[i]);
    midp::releaseRef(sparkAnims[i]);
  }

  QuadEffectManager& q = engine->quadEffectManager;
  // The quad manager belongs to the engine and outlives this scene, so the meter's mesh is put
  // back to its first texture for the next user.
  q.setMeshTexture(NITRO_METER_MESH, NITRO_METER_TEXTURES[0]);
  q.freeQuads(kHudGroup);
  q.freeQuads(kRaceGroup);
  const int group = eventHudGroup();
  if (group >= 0) q.freeQuads(group);

  delete fovFilter;
  delete introRevFilter;
  delete driftFilterA;
  delete driftFilterB;
}

// ---- Lifecycle ----

void SceneGame::start(int) {
  menuStateTransition(0);
  stateTransition(0);
}

void SceneGame::pause() {
  // A finished load keeps its status. Were it overwritten with paused, resume() would turn it into
  // running.
  if (raceState == 0 && loaderStatus.load() != LOADER_FINISHED) setLoaderStatus(LOADER_PAUSED);
  setGameSoundEnabled(false);
}

void SceneGame::resume() {
  if (raceState == 0 && loaderStatus.load() == LOADER_PAUSED) setLoaderStatus(LOADER_RUNNING);
  // Requests a redraw of every HUD part except laps and position, which are added only if they are
  // persistent. For example, persistent 0x100 adds the laps but not the position. The update with
  // a step of 0 applies this without moving any timer.
  hudRequests |= hudPersistentRequests | ~(0x100 | 0x200);
  updateHUD(0);
  // The player comes back to an open pause menu, not to a moving race. States 4 and 7, the
  // cutscenes, are left out and simply carry on.
  if (pauseMenuState == 0 &&
      (raceState == 3 || raceState == 5 || raceState == 6 || raceState == 8 || raceState == 9))
    menuStateTransition(1);
}

void SceneGame::end() {
  stopLoader();
  // The style-point count's loop does not outlive the pages.
  if (engine->mediaManager) engine->mediaManager->stopMedia(2, 146);
  AppEngine::flushAppearanceLibrary();
  engine->resourceManager.cacheClear(2);
  engine->resourceManager.cacheClear(1);
  engine->resourceManager.cacheClear(3);
  // The 64-bit mask has every bit set except 2 and 4, so those two image sets are not asked to
  // unload.
  engine->unloadImages(~0ULL & ~(2ULL | 4ULL));
  engine->unloadSceneGame();
  unloadSounds();
  engine->requestGC(false);
  QuadEffectManager& q = engine->quadEffectManager;
  q.playAnim(24, 0);
  q.setMeshVisible(37, false);
  q.setMeshVisible(38, false);
  q.setMeshVisible(39, false);
}

// Group 0, the music, is left out on purpose: update() and musicRestoreTimer handle its volume.
// Does nothing without a media manager.
void SceneGame::setGameSoundEnabled(bool on) {
  if (!engine->mediaManager) return;
  static constexpr int kGroups[] = {3, 2, 5, 4, 6, 7, 8, 9};
  for (int g : kGroups) engine->mediaManager->setGroupVolume(g, on ? 1.0f : 0.0f);
}

void SceneGame::initDisplayDimensionsAndOffsets() {
  displayHeight = engine->getHeight();
  displayWidth = engine->getWidth();
  viewHeight = displayHeight - 18;
  // A display of 480 by 320 gives a view height of 302 and a ratio of about 0.63. A width of 0
  // gives 0 in place of a division by zero.
  viewAspect = displayWidth ? MathExt::Fdiv(viewHeight, displayWidth) : 0;
  halfDisplayWidth = displayWidth >> 1;
  engine->setFadeStep(FADE_STEP);
}

// ---- Frame ----

void SceneGame::update(int dt) {
  // Runs ahead of the early returns, so the music comes back even during a fade or a pause. With
  // 10 ms left and a step of 16 the timer ends at -6, and the outer test then keeps the restore
  // from repeating.
  if (musicRestoreTimer > 0) {
    musicRestoreTimer -= dt;
    if (musicRestoreTimer <= 0 && engine->mediaManager) engine->mediaManager->setGroupVolume(0, 1.0f);
  }
  if (pendingRaceState != -1) {
    if (!engine->fadeColourReached()) return;
    const int next = pendingRaceState;
    // Cleared before the transition, so that a state queued by the transition itself is not lost.
    pendingRaceState = -1;
    // State 13 leaves for the menus, so the screen stays covered.
    if (next != 13) engine->startFadeIn();
    stateTransition(next);
    return;
  }
  if (pauseMenuState != 0) updateMenu(dt);
  updateAccelerometer();
  // Tested again because updateMenu() may have just closed the menu, in which case the race goes
  // on in this same frame.
  if (pauseMenuState != 0) {
    updateHUD(dt);
    return;
  }
  switch (raceState) {
    case 0:
    case 2:
      updateLoading(dt);
      engine->updateScrollers(dt);
      engine->updateLoading(dt);
      break;
    case 3:
      updatePointerDriving(dt);
      updateIntroObjects(dt);
      updateIntroReving(dt);
      // The shot's clip advances before updateCamera() so that the camera is placed from this
      // frame's pose.
      if (cameraAnimActive) updateCameraAnim(dt);
      updateCamera(dt);
      updateTrackVisibility();
      updateAmbient(dt);
      break;
    case 4:
    case 7:
      updateIntroObjects(dt);
      updateIntroReving(dt);
      updateCutscene(dt);
      updateAmbient(dt);
      break;
    case 5:
      updateIntroReving(dt);
      // With a start time set, the simulation holds until less than 3000 ms remain, while the
      // engine revving goes on. For next_race 10000 it is held up to 7000 and runs from 7001. A
      // value of 0 means no wait.
      if (!(next_race.load() != 0 && currentTimeMillis() <= next_race.load() - 3000)) {
        updateLightning(dt);
        updatePointerDriving(dt);
        updateMain(dt);
      }
      break;
    case 6:
      if (eventType == 9) updateTutorial(dt);
      updatePointerDriving(dt);
      updateMain(dt);
      break;
    case 8:
    case 9:
    case 10:
      updateIntroObjects(dt);
      if (cameraAnimActive) updateCameraAnim(dt);
      updateCamera(dt);
      updateAllNodes();
      if (raceState == 10) {
        for (int i = POOL_SIZE - 1; i >= 0; --i) {
          TrackObject* o = trackObjects[i];
          if (o && o->isInitialised() && o->getFlags(0x4) && o->getCarModel()) o->getCarModel()->animateLights(dt);
        }
        // State 10 lasts until the camera shot reports its hold.
        if (cameraAnimHold) endState();
      }
      updatePostRace(dt);
      engine->quadEffectManager.updateAnim(22, dt);
      break;
    case 11:
      updatePostRace(dt);
      updatePostRaceSequence();
      break;
    case 12: {
      // Comparing the window state before and after the update catches the one frame in which
      // closing begins, so the fade is started once. The answer is acted on only when the window
      // is closed and the fade complete; 1 goes to state 1, 2 leaves the race, and any other value
      // stays here.
      const int before = engine->windowState;
      engine->updateWindow(dt);
      if (engine->windowState == AppEngine::WINDOW_CLOSING && before != AppEngine::WINDOW_CLOSING) {
        engine->clearWindow(false);
        engine->startFadeOut();
      } else if (engine->windowState == AppEngine::WINDOW_CLOSED && engine->fadeColourReached()) {
        if (engine->windowAnswer == 1)
          stateTransition(1);
        else if (engine->windowAnswer == 2)
          stateTransition(13);
      }
      break;
    }
    case 13:
      // musicRestoreTimer counts down only in this scene, so a pending restore is settled before
      // leaving.
      if (engine->mediaManager) engine->mediaManager->setGroupVolume(0, 1.0f);
      // updateHUD() below still runs after this call, so the scene object has to survive until
      // update() returns.
      engine->changeScene(AppEngine::SCENE_MENU, menuStateOnLeave());
      break;
    default:
      break;
  }
  updateHUD(dt);
}

// Touches only groups the constructor loaded for this event type. The race and loading groups keep
// their visibility.
void SceneGame::hideHudGroups() {
  QuadEffectManager& q = engine->quadEffectManager;
  q.setGroupVisible(kHudGroup, false);
  const int group = eventHudGroup();
  if (group >= 0) q.setGroupVisible(group, false);
  if (eventType == 3 || eventType == 5) q.setGroupVisible(kHotCarGroup, false);
}

void SceneGame::render(midp::Graphics* g) {
  switch (raceState) {
    case 0:
      engine->renderLoading(g, loadingProgress.load(std::memory_order_acquire));
      break;
    case 2:
      renderPreraceStats(g);
      break;
    case 3:
    case 6:
      render3D(g);
      if (cameraAnimActive) renderCameraAnim(g);
      break;
    case 4:
    case 7:
      render3D(g);
      if (pauseMenuState == 0) engine->renderWindow(g);
      break;
    case 5:
      render3D(g);
      break;
    case 8:
    case 9:
    case 10:
      render3D(g);
      if (cameraAnimActive) renderCameraAnim(g);
      if (eventType != 9) renderRaceStats(g);
      break;
    case 11:
      // The pages are drawn either on plain black or over the dimmed race.
      if (!postRaceOverRace) {
        g->setColor(0);
        g->fillRect(0, 0, displayWidth, displayHeight);
      } else {
        render3D(g);
        engine->renderBackgroundDim(g, true);
      }
      renderPostRace(g);
      break;
    case 12:
      render3D(g);
      engine->renderBackgroundDim(g, true);
      engine->renderWindow(g);
      break;
    case 14:
      renderUpload(g);
      break;
    case 15:
      renderLogin(g);
      break;
    case 16:
      renderLoginError(g);
      break;
    default:
      break;
  }
  if ((raceState == 5 || raceState == MAIN_STATE) && pauseMenuState == 0)
    renderHUD(g);
  else
    hideHudGroups();
  if (eventType == 9 && tutorialMessage != -1 && pauseMenuState == 0) renderTutorialMessage(g);
  if (pauseMenuState != 0) {
    engine->renderBackgroundDim(g, true);
    renderMenu(g);
  }
  // Requests last for one rendered frame; those that must persist are kept in
  // hudPersistentRequests.
  hudRequests = 0;
}

// ---- Queries ----

bool SceneGame::isSteering(int mask) {
  // True only when the tilt points to the asked side alone. If bits of both sides are set, the
  // answer is false for either mask.
  const int opposite = mask == STEER_MASK_A ? STEER_MASK_B : STEER_MASK_A;
  return (tiltSteerBits & mask) != 0 && (tiltSteerBits & opposite) == 0;
}

// Claims the lowest free group by setting its bit, or returns -1 when all are taken. With only bit
// 0 busy, it returns FIRST_POLICE_GROUP + 1 and the mask becomes 0b11. The caller must hand the
// group back through setFreePoliceGroup().
int SceneGame::getFreePoliceGroup() {
  for (int i = 0; i < POLICE_GROUPS; ++i)
    if (!(policeGroupsBusy & (1 << i))) {
      policeGroupsBusy |= 1 << i;
      return FIRST_POLICE_GROUP + i;
    }
  return -1;
}

void SceneGame::setFreePoliceGroup(int group) {
  // Ignoring groups out of range keeps the shift count below valid.
  if (group < FIRST_POLICE_GROUP || group >= FIRST_POLICE_GROUP + POLICE_GROUPS) return;
  policeGroupsBusy &= ~(1 << (group - FIRST_POLICE_GROUP));
}

// The race time as the event type counts it, or 0 without a player car. Event 2 adds the running
// lap to the completed ones, so 61000 and 5000 give 66000. Once the race is finished the running
// lap is left out, which stops the total from growing.
int SceneGame::getRaceDuration() const {
  const TrackObject* p = playerCar;
  if (!p) return 0;
  switch (eventType) {
    case 3:
    case 4:
    case 7:
      return p->getCurrentLapTime();
    case 2:
      if (p->getNumLapsCompleted() == 0) return p->getCurrentLapTime();
      if (p->hasFinishedRace()) return p->getCumulativeLapTimes();
      return p->getCumulativeLapTimes() + p->getCurrentLapTime();
    default:
      return p->getCumulativeLapTimes();
  }
}
