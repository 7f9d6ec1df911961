#include "iphone/common/engine/AppEngine.h"

#include <algorithm>

#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/engine/Scene.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/media/iphone/PlayerIPhoneOpenAL.h"

AppEngine* AppEngine_instance = nullptr;

void AppEngine::createAppEngine(TarvoApp* m) { AppEngine_instance = new AppEngine(m); }

AppEngine* AppEngine::getCanvas() { return AppEngine_instance; }

AppEngine::AppEngine(TarvoApp* m)
    : midlet(m),
      thread(nullptr),
      running(false),
      updating(false),
      painting(false),
      paused(true),
      ended(false),
      graphics3D(nullptr),
      retainedObjects(10, 10),
      mediaManager(nullptr),
      jukebox(nullptr),
      quadEffectManager(resourceManager),
      startupLoadingDone(false),
      currentScene(nullptr),
      currentSceneId(-1),
      pendingSceneId(-1),
      pendingSceneParam(0),
      pointerWriteBuffer(0),
      pointerCounts{0, 0},
      pointerTypes{},
      pointerXs{},
      pointerYs{},
      pointerIds{},
      pointerTaps{},
      keyQueue{},
      keyQueueCount(0),
      keysHeld(0),
      keyCommands(0),
      swipePointer(-1),
      swipeStartX(0),
      swipeStartY(0),
      fading(false),
      fadeLevel(0),
      fadeDirection(0),
      fadeStep(0),
      fadeReached(false),
      soundVolume(0.7f),
      musicVolume(0.7f),
      moviePlayer(nullptr),
      noticeUp(false) {
  // Game data set-up that belongs to the constructor (the cache flags of
  // every resource) is added here by the data areas.
  initGameData();

  AnimationManager::constructAnimationManager(animationData);
  AnimationManager::loadSubimageFile(animationData, resourceManager);
  AnimationManager::loadAnimFile(animationData, resourceManager);
  AnimationManager::loadColorsFile(animationData, resourceManager);
  graphics3D = m3g::Graphics3D::getInstance();
  animationManager3D.loadAnimFile(resourceManager);
}

AppEngine::~AppEngine() {
  if (thread) {
    // Only when shutdown did not run: the thread no longer holds the engine.
    thread->stopRequested.store(true);
    thread->join();
    thread->releaseEngine();
    midp::releaseRef(thread);
  }
  midp::releaseRef(currentScene);
  midlet = nullptr;
  // The jukebox plays on the sound manager: it goes first.
  if (jukebox) jukebox->suspend();
  delete jukebox;
  jukebox = nullptr;
  delete mediaManager;
  mediaManager = nullptr;
  releaseMovie();
  releaseText();
  releaseAppearanceLibrary();
  releaseDeferred();
  // The tables and records of the data areas are emptied here by their own
  // members' destructors (fonts, string buffers).
  retainedObjects.removeAllElements();
  if (AppEngine_instance == this) AppEngine_instance = nullptr;
  // The engine owns the shared sound-effect device.
  midp::PlayerIPhoneOpenAL::destroyShared();
}

void AppEngine::start() {
  // 1-2. Sound and music.
  mediaManager = new MediaManager(12);
  mediaManager->setMusicGroup(0);
  jukebox = new JukeboxBGM(mediaManager, 0);
  for (int track = 0; track < 4; ++track) jukebox->addTrack(track);

  // 3. Tracks and splines.
  loadTrackData();
  loadSplineData();
  // 4. Cars.
  loadCarData();
  // 5. Track objects.
  loadObjectData();
  // 6. The appearance library.
  initAppearanceLibrary();
  // 7. The tuner shop.
  loadTunershopData();
  // 8. Events and sectors.
  loadEventSectorData();
  // 9. The text bank and fonts.
  loadTextSDKStrings();
  // 10. The settings record.
  loadRMSAppSettings();
  // 11. The default career, then the saved one over it.
  resetRMSGameData();
  loadRMSGameData();
  // 12. The wrapped-text buffers.
  initWraps();

  // 13. The overlay quads, for the landscape screen (the canvas is already
  // turned: its longer side is the width).
  quadEffectManager.loadQuadData(resourceManager.loadBinaryFile(QuadEffectManager::QUADS_RESOURCE),
                                 std::max(getWidth(), getHeight()), std::min(getWidth(), getHeight()));
  // 14. The version text and the first overlay groups.
  doStartupLoading();
  // 15. The string buffers.
  initTempStringBuffers();

  // 16. Cache limits.
  resourceManager.setCacheGroupLimit(2, 12);
  resourceManager.setCacheGroupLimit(1, 12);
  resourceManager.setCacheGroupLimit(3, 100);
  // 17. The images of load group 1.
  loadImages(1);

  // 18-19. The menu scene, made by the first update.
  pendingSceneId = SCENE_MENU;
  pendingSceneParam = -1;
  paused.store(false);
}

void AppEngine::doStartupLoading() {
  if (startupLoadingDone) return;
  startupLoadingDone = true;

  // A length byte and that many 8-bit characters. A missing file leaves an
  // empty text; a short one keeps the characters it has.
  midp::InputStream* in = resourceManager.loadBinaryFile(VERSION_RESOURCE);
  if (in) {
    in->_incRef();
    const int n = in->read();
    if (n > 0) {
      SDKStringZel text(n, 1);
      int got = 0;
      for (; got < n; ++got) {
        const int c = in->read();
        if (c < 0) break;
        text.data->setCharAt(got, static_cast<short>(c));
      }
      text.data->setLength(got);
      versionText = text;
    }
    midp::DECREF(in);
  }

  quadEffectManager.loadQuads(STARTUP_QUAD_GROUP_A);
  quadEffectManager.loadQuads(STARTUP_QUAD_GROUP_B);
}

void AppEngine::end() {
  running.store(false);
  while (updating.load() || painting.load()) midp::Thread::yield();
  ended.store(true);
  if (currentScene) currentScene->end();
  // The settings, then the career.
  saveRMSAppSettings();
  saveRMSGameData();
  if (mediaManager) mediaManager->freeAllMedia();
  // A movie still on is closed with the game.
  releaseMovie();
}

void AppEngine::shutdown() {
  if (AppEngineThread* t = thread) {
    t->stopRequested.store(true);
    t->join();
    t->releaseEngine();
    thread = nullptr;
    midp::DECREF(t);
  }
  // The LAN transport's threads and socket end with the game.
  shutMeDown();
}

// ---- Scenes ----

void AppEngine::changeScene(int id, int param) {
  pendingSceneId = id;
  pendingSceneParam = param;
}

namespace {

AppEngine::SceneFactory& sceneFactory() {
  static AppEngine::SceneFactory factory;
  return factory;
}

}  // namespace

void AppEngine::setSceneFactory(SceneFactory factory) { sceneFactory() = std::move(factory); }

Scene* AppEngine::makeScene(int id) {
  if (sceneFactory()) return sceneFactory()(this, id);
  switch (id) {
    case SCENE_MENU:
      return newSceneMenu(this);
    case SCENE_GAME:
      return newSceneGame(this, animationManager3D);
    default:
      return nullptr;
  }
}

void AppEngine::performChangeScene(int id, int param) {
  if (currentScene) {
    currentScene->end();
    midp::releaseRef(currentScene);
  }
  resetFade();
  currentSceneId = id;
  // An id without a scene leaves none current.
  Scene* next = makeScene(id);
  midp::setRef(currentScene, next);
  if (currentScene) currentScene->start(param);
  keyCommands = 0;
  keysHeld = 0;
  repaint();
}

SceneMenu* AppEngine::getSceneMenu() const {
  return currentSceneId == SCENE_MENU ? toSceneMenu(currentScene) : nullptr;
}
