// The race's loading: thirteen steps on the loader thread (or inline, one
// per frame, in lockstep mode), each publishing a progress percentage.
#include <chrono>
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/World.h"
#include "iphone/microedition/media/Manager.h"

namespace {

// Entry i is published once step i has finished, so the end of step 2 shows 35. The values rise,
// and 100 belongs to the last step alone, because updateLoading takes 100 as the sign that loading
// is over.
constexpr int kProgress[SceneGame::LOAD_STEPS] = {3, 10, 35, 40, 50, 60, 65, 85, 90, 95, 98, 99, 100};
// Read in pairs as 2 * variant + frame: variant 1 uses entries 2 and 3, which are 49 and 50.
constexpr int kLightningIds[8] = {47, 48, 49, 50, 51, 52, 53, 54};

// Texture, appearance (library index, or the object's own with -1), commit.
void prepare(m3g::Node* n, m3g::Image2D* texture, int appearance) {
  if (!n) return;
  if (texture) AppEngine::helperApplyTexture(n, texture);
  if (appearance < 0)
    AppEngine::helperApplyObjectAppearance(n);
  else
    AppEngine::helperApplyAppearance(n, appearance);
  AppEngine::helperCommitMesh(n);
}

void scale(m3g::Node* n, int s) {
  if (n) AppEngine::setScalex(n, s);
}

}  // namespace

// Body of the thread that updateLoading starts on this object. The lambda does one step per call;
// its 100 has no effect, since updateLoadingState leaves the parameter unnamed.
void SceneGame::run() {
  runSteps([this] { updateLoadingState(100); });
}

// Does the work of the current step, then publishes its percentage and moves on by one. Steps 0, 4
// and 11 have no case of their own and only advance the progress. It runs on the loader thread or,
// in lockstep mode, on the frame thread.
void SceneGame::updateLoadingState(int) {
  // An index outside the table is reset to 0 without doing any work, so the following call begins
  // with step 0. The check also guards the kProgress lookup below.
  if (loadStep < 0 || loadStep >= LOAD_STEPS) {
    loadStep = 0;
    loadingProgress.store(0, std::memory_order_release);
    return;
  }
  // Called before each attempt at a step, so step 12 triggers it again on every call that a
  // playing video holds up.
  if (beforeLoadStep) beforeLoadStep(loadStep);
  switch (loadStep) {
    case 1:
      loadStep1World();
      break;
    case 2:
      loadStep2Track();
      break;
    case 3: {
      engine->resourceManager.cachedLoadM3GObject3D(57, 2);
      m3g::Image2D* map = engine->resourceManager.loadM3GImage2D(engine->getTrackEnvironmentMapResID());
      // The field takes its own reference here, so the one that came with the load is dropped
      // right after. The same pair of calls follows most loads in this class.
      midp::setRef(reflectionImage, map);
      midp::releaseRef(map);
      break;
    }
    case 5:
      loadStep5Effects();
      break;
    case 6:
      loadStep6Smoke();
      break;
    case 7:
      loadStep7Cars();
      break;
    case 8:
      loadStep8Sky();
      break;
    case 9:
      miniMap.create(spline, (trackFlags & 2) != 0, eventType != 3 && eventType != 4 && eventType != 7,
                     raceStartDistance, raceEndDistance, trackObjects);
      setupPlayerCarModel();
      break;
    case 10:
      loadSounds();
      break;
    case 12:
      // A video that plays holds the last step until it has ended.
      if (engine->isVideoPlaying()) return;
      // loadStep stays at 12 on this path, so a further call would store the same values again
      // instead of starting over.
      loadingProgress.store(100, std::memory_order_release);
      loaderStatus.store(LOADER_FINISHED);
      return;
    default:
      break;
  }
  // The release store pairs with the acquire load in updateLoading: a frame that reads this
  // percentage also sees what the finished steps wrote.
  loadingProgress.store(kProgress[loadStep], std::memory_order_release);
  ++loadStep;
}

void SceneGame::loadStep1World() {
  ResourceManager& res = engine->resourceManager;
  m3g::Camera* cam = new m3g::Camera();
  // An object made with new starts unreferenced, so setRef alone makes the field its owner. A
  // releaseRef as after a load would drop one reference too many.
  midp::setRef(camera, cam);
  AppEngine::setPerspectivex(camera, 4915200, viewAspect, 3276, 4915200);
  midp::setRef(cameraTransform, new m3g::Transform());
  midp::setRef(worldToScreen, new m3g::Transform());
  midp::setRef(hemisphereTransform, new m3g::Transform());
  m3g::World* world = new m3g::World();
  midp::setRef(raceWorld, world);
  raceWorld->addChild(camera);
  raceWorld->setActiveCamera(camera);
  m3g::Background* bg = new m3g::Background();
  // Rendering the world clears depth but keeps the colours already in the target, so whatever was
  // drawn before it stays visible behind the scene.
  bg->setColorClearEnable(false);
  bg->setDepthClearEnable(true);
  raceWorld->setBackground(bg);

  m3g::Node* rig = res.loadM3GNode(4);
  if (rig) {
    midp::setRef(cameraRig, rig);
    midp::releaseRef(rig);
    cameraRigAnim.setNode(cameraRig);
    // These two are plain pointers into the rig, without references of their own. They stay valid
    // only as long as cameraRig keeps the tree alive.
    cameraRigTarget = static_cast<m3g::Node*>(cameraRig->find(10));
    cameraRigEye = static_cast<m3g::Node*>(cameraRig->find(11));
  }

  m3g::Node* lights = res.loadM3GNode(2);
  if (lights) {
    midp::setRef(startLightsNode, lights);
    midp::releaseRef(lights);
    startLightsAnim.setNode(startLightsNode);
    m3g::Image2D* tex = res.loadM3GImage2D(66);
    prepare(startLightsNode, tex, 12);
    midp::releaseRef(tex);
    startLightsNode->setRenderingEnable(false);
    scale(startLightsNode, SCALE_TENTH);
  }

  if (chopperEnabled) {
    m3g::Node* body = res.loadM3GNode(39);
    m3g::Node* addOn = res.loadM3GNode(40);
    m3g::Image2D* tex = res.loadM3GImage2D(110);
    if (body) {
      midp::setRef(chopperNode, body);
      chopperAnim.setNode(chopperNode);
      scale(chopperNode, SCALE_TENTH);
      if (tex) AppEngine::helperApplyTexture(chopperNode, tex);
      AppEngine::helperApplyAppearance(chopperNode, 9);
      for (int id : {200, 201}) {
        // Comes after appearance 9 on the whole chopper, so that 10 is the last one set on these
        // two parts.
        auto* part = static_cast<m3g::Node*>(chopperNode->find(id));
        if (part) AppEngine::helperApplyAppearance(part, 10);
      }
      if (addOn) {
        if (tex) AppEngine::helperApplyTexture(addOn, tex);
        AppEngine::helperApplyAppearance(addOn, 11);
        // Only a Group can take children, so with any other node type the add-on stays unattached
        // and is let go below. It has to be attached before the commit on chopperNode.
        if (auto* group = dynamic_cast<m3g::Group*>(chopperNode)) group->addChild(addOn);
      }
      AppEngine::helperCommitMesh(chopperNode);
      chopperNode->setRenderingEnable(false);
    }
    // Released outside the body check, so an add-on or texture that loaded without a body is not
    // leaked. On success chopperNode and its group hold their own references.
    midp::releaseRef(body);
    midp::releaseRef(addOn);
    midp::releaseRef(tex);
  }
}

void SceneGame::loadStep2Track() {
  loadTrack(static_cast<short>(engine->getTrackDataResID()), engine->getTrackEnvironmentResID());
  m3g::Fog* fog = new m3g::Fog();
  midp::setRef(trackFog, fog);
  trackFog->setMode(m3g::Fog::LINEAR);
  trackFog->setLinear(TRACK_FOG_START, TRACK_FOG_END);
  trackFog->setColor(engine->getTrackFogColor());
  // Applied last, when mode, range and colour are already set, and skipped if there is no track
  // root.
  if (trackRoot) AppEngine::helperApplyFog(trackRoot, trackFog);
}

void SceneGame::loadStep5Effects() {
  ResourceManager& res = engine->resourceManager;
  // The effects' shared texture, taken before the nodes that use it.
  if (!effectsImage) effectsImage = res.loadM3GImage2D(111);

  // Loads a node into a slot and leaves it prepared but hidden. A failed load puts null in the
  // slot, which is why the code after each call checks for null or uses helpers that do.
  auto merged = [&](m3g::Node*& slot, int id) {
    m3g::Node* n = res.cachedLoadMergedM3GNode(id);
    midp::setRef(slot, n);
    midp::releaseRef(n);
    if (slot) {
      prepare(slot, effectsImage, -1);
      slot->setRenderingEnable(false);
    }
  };
  merged(boostNodes[0], 531);
  merged(boostNodes[1], 525);
  if (boostNodes[1]) {
    scale(boostNodes[1], SCALE_TENTH);
    boostNodes[1]->setTranslationx(0, -131072, -786432);
  }
  merged(slipstreamNodes[0], 534);
  slipstreamAnims[0].setNode(slipstreamNodes[0]);
  merged(slipstreamNodes[1], 535);
  slipstreamAnims[1].setNode(slipstreamNodes[1]);
  scale(slipstreamNodes[0], SCALE_TENTH);
  // In 16.16 fixed point 13107 is 0.2.
  scale(slipstreamNodes[1], 13107);
  if (slipstreamNodes[1]) slipstreamNodes[1]->setTranslationx(0, -131072, 0);

  m3g::Node* spark = res.cachedLoadMergedM3GNode(524);
  // One loaded spark is duplicated five times, each copy with its own player, so the copies can
  // run at different times. If the load failed, the players are still created, with a null node.
  for (int i = 0; i < 5; ++i) {
    m3g::Node* copy = spark ? static_cast<m3g::Node*>(spark->duplicate()) : nullptr;
    auto* player = new AnimPlayer3D(clips);
    player->setNode(copy);
    if (copy) {
      prepare(copy, effectsImage, -1);
      copy->setRenderingEnable(false);
      scale(copy, 655);
    }
    midp::setRef(sparkNodes[i], copy);  // a duplicate starts unreferenced
    midp::setRef(sparkAnims[i], player);
  }
  midp::releaseRef(spark);
  scale(boostNodes[0], SCALE_TENTH);
  scale(boostNodes[1], SCALE_TENTH);
}

void SceneGame::loadStep6Smoke() {
  ResourceManager& res = engine->resourceManager;
  static constexpr int kIds[3] = {536, 533, 537};
  static constexpr int kAppearance[3] = {-1, 1, -1};
  // The two tables run in parallel: node 533 gets library appearance 1, the other two keep their
  // own (-1). Unlike the effects of step 5, these nodes are not hidden here.
  for (int i = 0; i < 3; ++i) {
    m3g::Node* n = res.cachedLoadMergedM3GNode(kIds[i]);
    midp::setRef(smokeNodes[i], n);
    midp::releaseRef(n);
    if (!smokeNodes[i]) continue;
    if (effectsImage) AppEngine::helperApplyTexture(smokeNodes[i], effectsImage);
    if (kAppearance[i] < 0)
      AppEngine::helperApplyObjectAppearance(smokeNodes[i]);
    else
      AppEngine::helperApplyAppearance(smokeNodes[i], kAppearance[i]);
    scale(smokeNodes[i], SCALE_TENTH);
    AppEngine::helperCommitMesh(smokeNodes[i]);
  }
}

void SceneGame::loadStep7Cars() {
  nitroLevel = engine->getCarNowRacingNitroLevel();
  if (eventType == 5) nitroLevel = 1;
  if (eventType == 9 && nitroLevel == 0) nitroLevel = 1;
  // Must come before the texture lookup, which uses the level as an index. Event 9 lifts level 0
  // to 1, a level of 3 passes unchanged, and 0 means no meter texture is set.
  if (nitroLevel < 0 || nitroLevel > 4) nitroLevel = 0;
  if (nitroLevel != 0) engine->quadEffectManager.setMeshTexture(NITRO_METER_MESH, NITRO_METER_TEXTURES[nitroLevel]);
  loadCarModels();
  loadPlayerCarModel();
}

void SceneGame::loadStep8Sky() {
  ResourceManager& res = engine->resourceManager;
  m3g::Node* sky = res.cachedLoadMergedM3GNode(engine->getTrackSkyDomeGeomResID());
  if (sky && raceWorld) {
    m3g::Image2D* tex = res.loadM3GImage2D(engine->getTrackSkyDomeTextureResID());
    if (tex) AppEngine::helperApplyTexture(sky, tex);
    midp::releaseRef(tex);
    scale(sky, 16384);
    AppEngine::helperApplyAppearance(sky, 0);
    AppEngine::helperCommitMesh(sky);
    raceWorld->addChild(sky);
    // A plain pointer: raceWorld holds the node as its child, which keeps it alive after the
    // load's reference is released below.
    skyDome = sky;
  }
  midp::releaseRef(sky);

  if (eventType == 9) {
    m3g::Image2D* tex = res.loadM3GImage2D(284);
    m3g::Node* rain = res.loadM3GNode(62);
    midp::setRef(rainNode, rain);
    midp::releaseRef(rain);
    if (rainNode) {
      rainAnim.setNode(rainNode);
      if (tex) AppEngine::helperApplyTexture(rainNode, tex);
      AppEngine::helperApplyAppearance(rainNode, 4);
      AppEngine::helperCommitMesh(rainNode);
      scale(rainNode, SCALE_TENTH);
      rainNode->setRenderingEnable(true);
    }
    midp::releaseRef(tex);
  }

  if (engine->getTrackEnvironment() == 4) {
    lightningTimer = 0;
    lightningState = 0;
    lightningElapsed = 0;
    lightningDuration = 0;
    lightningStrike = -1;
    m3g::Image2D* frames[2] = {res.loadM3GImage2D(289), res.loadM3GImage2D(290)};
    // The slots are filled further down by plain assignment, so references from an earlier load
    // have to be dropped first or they would leak.
    for (auto& variant : lightning)
      for (auto& n : variant) midp::releaseRef(n);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j) {
        m3g::Node* n = res.loadM3GNode(kLightningIds[2 * i + j]);
        if (!n) continue;
        if (frames[j]) AppEngine::helperApplyTexture(n, frames[j]);
        AppEngine::helperApplyAppearance(n, 2 + j);
        AppEngine::helperCommitMesh(n);
        // Only variant 0 starts out visible. Within a variant, j picks the texture and appearance
        // 2 or 3.
        n->setRenderingEnable(i == 0);
        // Relies on the sky dome set earlier in this step; without a dome that is a Group, the
        // node is loaded but not attached.
        if (auto* group = dynamic_cast<m3g::Group*>(skyDome)) group->addChild(n);
        lightning[i][j] = n;  // the load's reference
      }
    for (auto* f : frames) midp::releaseRef(f);
  }
}

// The frame thread's side of loading: it runs a step itself, waits on the running loader thread,
// or starts that thread, and then checks whether loading is complete.
void SceneGame::updateLoading(int) {
  if (lockstepLoading) {
    if (loaderStatus.load() != LOADER_FINISHED && loaderStatus.load() != LOADER_PAUSED) updateLoadingState(100);
  } else if (loaderThread) {
    // While the loader thread exists, the frame only sleeps and leaves the steps to it.
    midp::Thread::sleep(LOADER_FRAME_SLEEP_MS);
  } else if (loaderStatus.load() != LOADER_FINISHED && !engine->isFading() && !engine->isVideoPlaying()) {
    // The stop flag and status are set before the thread starts, so it cannot see values left from
    // an earlier run.
    loaderStop.store(false);
    loaderStatus.store(LOADER_RUNNING);
    midp::setRef(loaderThread, new midp::Thread(this));
    loaderThread->start();
  }
  if (loadingProgress.load(std::memory_order_acquire) == 100) {
    doneLoading();
    if (loaderThread) {
      // The 100 is stored just before LOADER_FINISHED. Joining waits for that second store too, so
      // when loaderThread is gone the branch above does not start another load.
      loaderThread->join();
      midp::releaseRef(loaderThread);
    }
  }
}

void SceneGame::doneLoading() {
  // A refused track leaves for the menu.
  if (trackRefused) {
    pendingRaceState = 13;
    engine->startFadeOut();
    return;
  }
  // Music resumes only if neither a video nor audio from elsewhere is playing.
  if (!engine->isVideoPlaying() && !midp::Manager::isOtherAudioPlaying() && engine->jukebox) engine->jukebox->resume();
  endState();
}

void SceneGame::initLoadingScreen() {
  static constexpr int kFixedTexts[8] = {457, 458, 459, 460, 461, 463, 462, 464};
  // Events 0 to 7 whose hint has not been shown get one fixed text from the table; event 5 gives
  // 463 and event 6 gives 462, so the ids are not in event order. Event 8 and hints already shown
  // use the cycling texts.
  if (eventType != 8 && !engine->getEventTypeHintShown(eventType)) {
    if (eventType >= 0 && eventType <= 7)
      engine->initLoadingFixed(kFixedTexts[eventType]);
    else
      engine->initLoadingCycling(0);
  } else {
    engine->initLoadingCycling();
  }
}
