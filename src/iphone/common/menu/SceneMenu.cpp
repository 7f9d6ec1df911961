// The menu scene's object: construction, start, end, pause and resume, and
// its sounds.
#include "iphone/common/menu/SceneMenu.h"

#include <climits>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/lan/UDP.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/Thread.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/media/Manager.h"

MIDP_CLASS_IMPL(SceneMenu, SceneMenuClass, "game.SceneMenu", nullptr)

Scene* newSceneMenu(AppEngine* engine) { return new SceneMenu(engine); }

// Null when the scene is null or of another class.
SceneMenu* toSceneMenu(Scene* scene) { return dynamic_cast<SceneMenu*>(scene); }

// Static, so the bits outlast one SceneMenu and are still there for the next one made.
int SceneMenu::m_startupStatesDone = 0;

const int SceneMenu::SMOOTH_LOAD_QUADS[SMOOTH_LOAD_GROUPS] = {44, 45, 46, 33, 36};
const int SceneMenu::LOADING_LOOP_ANIMS[5] = {79, 80, 77, 78, 91};
const int SceneMenu::WARM_CACHE[6][2] = {{111, 0}, {44, 2}, {5, 1}, {341, 1}, {326, 0}, {327, 0}};
const int SceneMenu::MENU_SOUNDS[MENU_SOUND_COUNT] = {8, 9, 10, 13, 11, 12, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// Besides its own arrays this resets two LAN globals: no race is announced and this device holds
// no slot, so nothing from an earlier LAN race carries over into the menu.
SceneMenu::SceneMenu(AppEngine* e)
    : Scene(e),
      cameraCurrent(6),
      cameraTarget(6),
      interpStart(6),
      interpEnd(6),
      eventPerSector(4) {
  initValues();
  initLanguageDependantValues();
  AppEngine::fillArray(eventPerSector, -1);
  next_race.store(0);
  nw_id.store(-1);
}

// The loader is stopped before anything is released, since its thread works on this object's
// members. Each paint bar leaves the overlay world before its reference is dropped.
SceneMenu::~SceneMenu() {
  stopLoader();
  releaseMoreGames();
  midp::releaseRef(carCamera);
  midp::releaseRef(carCameraTransform);
  midp::releaseRef(carViewTransform);
  midp::releaseRef(carBackground);
  for (int i = 0; i < paintJobBars.length; ++i) {
    if (!paintJobBars[i]) continue;
    engine->quadEffectManager.removeRawChild(paintJobBars[i]);
    midp::releaseRef(paintJobBars[i]);
  }
  engine->quadEffectManager.freeQuads(MENU_QUAD_GROUP);
}

// Takes the text buffers from the engine's pool, then works out the ranges of the three car
// statistics. A buffer the pool can't supply keeps its null data, which later users have to check.
void SceneMenu::initValues() {
  for (SDKStringZel& buffer : textBuffers)
    if (SDKStringZel* pooled = AppEngine::getStringBuffer()) buffer = *pooled;
  // Over the buyable cars: 31/32 of the smallest stock value, and the best
  // stock value raised by its group's highest upgrade.
  int mins[3] = {INT_MAX, INT_MAX, INT_MAX};
  int maxs[3] = {0, 0, 0};
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) {
    const int gears = engine->getCarNumGears(c);
    // Top speed is read from the last gear (index 5 of 6 gears), acceleration from the first.
    const int values[3] = {engine->getCarGearMaxSpeed(c, static_cast<signed char>(gears - 1)),
                           engine->getCarGearAccel(c, 0), engine->getCarParamSteeringInc(c)};
    for (int g = 0; g < 3; ++g) {
      // Two separate tests, because the first car must set both ends: a lone value of 500 becomes
      // the minimum and the maximum.
      if (values[g] < mins[g]) mins[g] = values[g];
      if (values[g] > maxs[g]) maxs[g] = values[g];
    }
  }
  int* ranges[3][2] = {{&topSpeedMin, &topSpeedMax}, {&accelMin, &accelMax}, {&handlingMin, &handlingMax}};
  for (int g = 0; g < 3; ++g) {
    const UpgradeGroup* group = tunershop::group(engine->upgradeTypes, tunershop::TYPE_PERFORMANCE, g);
    // Without an upgrade group the statistic's range stays as it was. Otherwise a smallest value
    // of 3200 gives a lower end of 3200 - 100 = 3100, so the weakest car still lies above the
    // bottom of the range.
    if (!group) continue;
    *ranges[g][0] = mins[g] - (mins[g] >> 5);
    *ranges[g][1] = MathExt::Fmul(maxs[g], engine->getUpgradeAdjustment(g, group->items.length));
  }
}

void SceneMenu::initLanguageDependantValues() {
  SDKStringZel& price = textBuffers[PRICE_TEXT];
  if (!price.data) return;
  // Emptied first, so that a repeated call rebuilds the label instead of appending a second one.
  price.data->setLength(0);
  engine->appendString(price, PRICE_LABEL_TEXT_A);
  engine->appendString(price, PRICE_LABEL_TEXT_B);
  engine->appendString(price, " ");
  // Marks where the label ends and the text after it begins.
  priceLabelLength = price.data->length();
}

// Saves settings and game data, then picks the entry: -1 skips state 0 and its loading and heads
// for state 1, any other value begins in state 0 with the loading display.
void SceneMenu::start(int param) {
  engine->printDataTableSizes();
  engine->saveRMSAppSettings();
  engine->saveRMSGameData();
  loadStep = 0;
  loadingProgress.store(0, std::memory_order_release);
  startParam = param;
  engine->setFadeStep(FADE_STEP);
  if (param == -1) {
    stateTransitionOut(1);
  } else {
    state = 0;
    engine->initLoadingCycling();
  }
}

void SceneMenu::end() {
  // The loader goes first: nothing it loads may land after the release.
  stopLoader();
  // A car load still running holds library appearances: it ends first.
  garage.waitForLoader();
  AppEngine::flushAppearanceLibrary();
  engine->resourceManager.cacheClear(2);
  engine->resourceManager.cacheClear(1);
  engine->resourceManager.cacheClear(3);
  engine->unloadImages(IMAGE_GROUP_B);
  unloadSounds();
  // The flag keeps a second call from handing the same buffers back to the pool twice.
  if (!stringsReleased) {
    for (SDKStringZel& buffer : textBuffers) AppEngine::releaseStringBuffer(buffer);
    stringsReleased = true;
  }
}

void SceneMenu::pause() {
  // A finished loader is left alone, as overwriting its status would lose the fact that loading is
  // complete.
  if (state == 0 && loaderStatus.load() != LOADER_FINISHED) setLoaderStatus(LOADER_PAUSED);
}

void SceneMenu::resume() {
  // Only a paused loader is set running, so a resume without a matching pause changes nothing.
  if (state == 0 && loaderStatus.load() == LOADER_PAUSED) setLoaderStatus(LOADER_RUNNING);
}

void SceneMenu::loadSounds() {
  engine->loadSounds();
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  for (int id : MENU_SOUNDS) media->loadMedia(SOUND_GROUP, id, 1);
  // Applies the current volume again now that the menu's sounds are loaded.
  media->setVolume(media->getVolume());
  // The groups and the listener all sit at the origin without velocity, so menu sounds get no
  // distance or direction effects.
  for (int g = 0; g < media->groupCount(); ++g) media->setMediaPositionAndVelocity(g, -1, 0, 0, 0, 0, 0, 0);
  midp::Manager::setListenerPosition(0, 0, 0);
  midp::Manager::setListenerOrientation(0, 0, 1, 0, 1, 0);
}

void SceneMenu::unloadSounds() {
  engine->unloadSounds();
  MediaManager* media = engine->mediaManager;
  if (!media) return;
  // Walks the same table as loadSounds, so the two stay paired when a sound is added.
  for (int id : MENU_SOUNDS) media->freeMedia(SOUND_GROUP, id);
}
