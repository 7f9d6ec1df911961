// The race's car models: the effect templates and car markers, the three
// pools of pre-built models (traffic, racers, object cars), the player's
// model, and the hand-out of a model to a car object.
#include <cstdio>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/Node.h"

namespace {

constexpr int kMarkerScale = 196608;  // 3.0
constexpr int kTrafficCarFlag = 0x8;  // car table
constexpr int kPlacedCarFlag = 0x4;   // object table
constexpr int kDefaultPaint = static_cast<int>(0xFF000000u);
constexpr int kMarkerAppearance = 13;
constexpr int kMarkerAppearanceLast = 14;
constexpr int kNitroFlameMesh = 29;
constexpr int kBoostClip = 8;

// Texture (none: left), object appearance and a commit.
void prepareEffect(m3g::Node* n, m3g::Image2D* texture) {
  // The commit comes last, after the texture and the appearance it is to include.
  if (!n) return;
  if (texture) AppEngine::helperApplyTexture(n, texture);
  AppEngine::helperApplyObjectAppearance(n);
  AppEngine::helperCommitMesh(n);
}

// A new model of car c, referenced by the vector.
CarModel* addModel(midp::VectorSE<CarModel>* pool, int car) {
  auto* model = new CarModel();
  pool->addElement(model);
  model->loadInGameCar(car);
  return model;
}

// The first free model of the pool whose car is `car` (any car: -1),
// scanned from `start` round the pool.
CarModel* freeModel(midp::VectorSE<CarModel>* pool, int car, int start) {
  // A start of 3 in a pool of 5 visits 3, 4, 0, 1, 2. The start must not be negative. An empty
  // pool skips the loop, so there is no division by zero.
  if (!pool) return nullptr;
  const int n = pool->size();
  for (int k = 0; k < n; ++k) {
    CarModel* m = pool->elementAt((start + k) % n);
    // Only isActive() marks a model as taken. The function doesn't claim the model it returns, so
    // the caller has to give it to a car before asking for another.
    if (m && !m->isActive() && (car < 0 || m->getCarIndex() == car)) return m;
  }
  return nullptr;
}

// The event never gives its opponents a colour of their own: every racer
// keeps its car's default paint.
int opponentColour(const Event*, int) { return -1; }

}  // namespace

// Loads the templates first, because the models built below get them attached, then fills the
// three pools. It can run again: references from an earlier run are released or replaced on the
// way.
void SceneGame::loadCarModels() {
  ResourceManager& res = engine->resourceManager;
  QuadEffectManager& quads = engine->quadEffectManager;
  const Event* event = engine->getCurrentEvent();

  midp::setRef(effectsImage, res.cachedLoadM3GImage2D(CarModel::MASTER_TEXTURE));

  // The old nodes are released before the array is replaced, since their references would be lost
  // with it.
  for (int i = 0; i < nitroTemplates.length; ++i) midp::releaseRef(nitroTemplates[i]);
  nitroTemplates = midp::array<m3g::Node*>(5);
  for (int i = 0; i < nitroTemplates.length; ++i) nitroTemplates[i] = res.cachedLoadMergedM3GNode(NITRO_TEMPLATE_IDS[i]);
  for (int i = 0; i < nitroTemplates.length; ++i)
    if (nitroTemplates[i] && effectsImage) AppEngine::helperApplyTexture(nitroTemplates[i], effectsImage);
  for (int i = 0; i < nitroTemplates.length; ++i)
    if (nitroTemplates[i]) AppEngine::helperApplyObjectAppearance(nitroTemplates[i]);
  for (int i = 0; i < nitroTemplates.length; ++i)
    if (nitroTemplates[i]) AppEngine::helperCommitMesh(nitroTemplates[i]);

  quads.setMeshVisible(kNitroFlameMesh, true);

  midp::releaseRef(brakeLightsTemplate);
  brakeLightsTemplate = res.cachedLoadMergedM3GNode(BRAKE_LIGHTS_ID);
  prepareEffect(brakeLightsTemplate, effectsImage);
  midp::releaseRef(headlightsTemplate);
  headlightsTemplate = res.cachedLoadMergedM3GNode(HEADLIGHTS_ID);
  prepareEffect(headlightsTemplate, effectsImage);

  // One image serves the health bar and the markers. The local reference is given back once both
  // have been textured.
  m3g::Image2D* markerImage = res.loadM3GImage2D(MARKER_IMAGE);
  midp::releaseRef(healthbarTemplate);
  healthbarTemplate = res.cachedLoadMergedM3GNode(HEALTHBAR_ID);
  if (healthbarTemplate) {
    if (markerImage) AppEngine::helperApplyTexture(healthbarTemplate, markerImage);
    AppEngine::helperApplyAppearance(healthbarTemplate, kMarkerAppearance);
    AppEngine::helperCommitMesh(healthbarTemplate);
  }

  // Old markers are still children of the quad manager, so they are taken out of it before their
  // references go.
  for (int i = 0; i < carMarkerNodes.length; ++i) {
    if (!carMarkerNodes[i]) continue;
    quads.removeRawChild(carMarkerNodes[i]);
    midp::releaseRef(carMarkerNodes[i]);
  }
  // A marker that fails to load leaves a null slot, which is why the loops over this array test
  // each entry.
  carMarkerNodes = midp::array<m3g::Node*>(8);
  for (int i = 0; i < carMarkerNodes.length; ++i) {
    m3g::Node* marker = res.cachedLoadMergedM3GNode(MARKER_IDS[i]);
    if (!marker) continue;
    if (markerImage) AppEngine::helperApplyTexture(marker, markerImage);
    AppEngine::helperApplyAppearance(marker, kMarkerAppearance);
    carMarkerNodes[i] = marker;
    AppEngine::setScalex(marker, kMarkerScale);
    quads.addRawChild(marker);
    // Markers start hidden.
    marker->setRenderingEnable(false);
  }
  midp::releaseRef(markerImage);

  // Event types 3, 5 and 6 need at least two police models in the object pool, even if the track
  // places fewer.
  const int policeNeeded = (eventType == 3 || eventType == 5 || eventType == 6) ? 2 : 0;

  midp::setRef(trafficCarModels, new midp::VectorSE<CarModel>(10, 10));
  midp::setRef(racerCarModels, new midp::VectorSE<CarModel>(10, 10));
  midp::setRef(objectCarModels, new midp::VectorSE<CarModel>(10, 10));

  // Without an event the opponents list is empty and no racer models are built.
  const midp::array<int> opponents = event ? event->opponentCars : midp::array<int>();
  for (int c = 0; c < engine->getNumCars(); ++c) {
    if (engine->getCarFlags(c, kTrafficCarFlag)) {
      // Two models of each traffic car let two of the same kind be on the road together.
      for (int k = 0; k < 2; ++k) {
        CarModel* m = addModel(trafficCarModels, c);
        m->addHeadlights(headlightsTemplate);
        m->addBrakeLights(brakeLightsTemplate);
        m->commit();
      }
    }
    // Visits each place in the list where car c stands. For opponents {4, 7, 4} and c = 4, j is 0,
    // then 2, then -1, so a car entered twice gets two models.
    for (int j = AppEngine::indexOf(c, opponents, 0); j >= 0; j = AppEngine::indexOf(c, opponents, j + 1)) {
      CarModel* m = addModel(racerCarModels, c);
      m->addBrakeLights(brakeLightsTemplate);
      // Draws from the first four of the five nitro templates.
      m->addNitro(nitroTemplates[engine->rand(0, 3)]);
      m->addReflections(reflectionImage);
      // Racers carry either markers or a health bar: event type 4 swaps the markers for the bar.
      if (eventType != 4) m->addCarMarkers(carMarkerNodes);
      const int colour = opponentColour(event, j);
      if (colour != -1) m->setCarColor(colour);
      if (eventType == 4) m->addHealthbar(healthbarTemplate);
      m->commit();
    }
  }

  int police = 0;
  // Each placement whose object type is a car gets a model of its own, even when types repeat.
  for (int p = 0; p < placementType.length; ++p) {
    const int t = placementType[p];
    if ((engine->getObjectFlags(t) & kPlacedCarFlag) == 0) continue;
    CarModel* m = addModel(objectCarModels, engine->getObjectCarType(t));
    m->addBrakeLights(brakeLightsTemplate);
    m->addReflections(reflectionImage);
    if (eventType != 5) {
      m->addHealthbar(healthbarTemplate);
      // The bar is attached but hidden at first. In event type 5 there is no bar at all.
      m->setVisibilityHealthbar(false);
    }
    const int colour = engine->getObjectColor(t);
    // The default paint value in the object table means that the car keeps its own colour.
    if (colour != kDefaultPaint) m->setCarColor(colour);
    m->commit();
    if (m->getCarIndex() == POLICE_CAR) ++police;
  }
  // Tops up what the placements didn't supply: with one police car placed and two needed, one more
  // is built. These extra models get no health bar.
  for (; police < policeNeeded; ++police) {
    CarModel* m = addModel(objectCarModels, POLICE_CAR);
    m->addBrakeLights(brakeLightsTemplate);
    m->addReflections(reflectionImage);
    m->commit();
  }

  // The markers are committed only here, after the racers have been given them, and with the
  // second appearance in place of the one set at loading.
  for (int i = 0; i < carMarkerNodes.length; ++i) {
    if (!carMarkerNodes[i]) continue;
    AppEngine::helperApplyAppearance(carMarkerNodes[i], kMarkerAppearanceLast);
    AppEngine::helperCommitMesh(carMarkerNodes[i]);
  }
}

// Builds the player's model from one of two sources: event type 5 prescribes car and paint, other
// events use the player's own car with its saved tuning. The model isn't committed here, since
// setupPlayerCarModel still adds effects. loadCarModels has to run first, as it makes the brake
// light and nitro templates.
void SceneGame::loadPlayerCarModel() {
  const Event* event = engine->getCurrentEvent();
  const bool hotCar = eventType == 5;
  auto* model = new CarModel();
  // The model is stored before the car index is checked, so playerCarModel can be set but
  // unloaded. loadPlayerCarAssets tests isLoaded() for that reason.
  midp::setRef(playerCarModel, model);

  // A missing event gives -1 and leaves by the check below, so the hot car code further down can
  // use the event without testing it again.
  const int car = hotCar ? (event ? event->playerCar : -1) : engine->rmsGetActiveCarIndex();
  // A car outside the table leaves the model unloaded: nothing to drive.
  if (car < 0 || car >= engine->getNumCars()) {
    std::printf("SceneGame: the player's car %d is not in the car table\n", car);
    return;
  }
  model->loadInGameCar(car);
  model->addReflections(reflectionImage);

  const midp::array<int>& colours = engine->career.carColor;
  // The saved colours may be fewer than the cars. A car beyond their end gets its default colour.
  const int paint = hotCar ? event->playerCarColor : (car < colours.length ? colours[car] : engine->getCarDefaultColor(car));
  model->setCarColor(paint);

  // The hot car has wheel set 0, no spoiler or vinyls loaded, and its body kit shown whatever the
  // player's own car has.
  if (hotCar) {
    model->loadWheels(0);
  } else {
    model->loadWheels(engine->rmsGetCurrentCarWheelIndex());
    model->loadSpoiler(engine->getTunershopCurrentGroupLevel(1, 2));
    model->setVinyls(engine->getTunershopCurrentGroupLevel(1, 4));
  }
  model->setVisibilityBodykit(hotCar ? true : engine->rmsGetCurrentCarBodyKit() != 0);
  if (!hotCar && engine->rmsGetCurrentCarSusHeightSet()) model->setChassisYF(engine->rmsGetCurrentCarSusHeight());

  model->addBrakeLights(brakeLightsTemplate);
  // A nitro level outside the templates falls back to template 0: with five templates, both -1 and
  // 5 give 0.
  const int level = nitroLevel < 0 || nitroLevel >= nitroTemplates.length ? 0 : nitroLevel;
  if (nitroTemplates.length > 0) model->addNitro(nitroTemplates[level]);
}

// Finishes the model made by loadPlayerCarModel and must come after it. The effect nodes are
// optional and are added before the single commit.
void SceneGame::setupPlayerCarModel() {
  if (!playerCarModel) return;
  CarModel* model = playerCarModel;
  // Boost and slipstream nodes hang on the chassis, while start lights, chopper and rain hang on
  // the model's origin.
  for (m3g::Node* n : {boostNodes[0], boostNodes[1], slipstreamNodes[1], slipstreamNodes[0]})
    if (n) model->addEffectChassis(n);
  if (startLightsNode) model->addEffectOrigin(startLightsNode);
  if (chopperNode) model->addEffectOrigin(chopperNode);
  if (rainNode) model->addEffectOrigin(rainNode);
  model->addSmoke(smokeNodes[0], smokeNodes[1], smokeNodes[2]);
  model->commit();
  auto* timer = new AnimPlayer3D(engine->animationManager3D);
  midp::setRef(boostAnim, timer);
  boostAnim->startAnim(kBoostClip, true, true);
}

namespace {

// Gear count, gear tables and body roll of car c; false (nothing set) for a
// car outside the table.
bool giveDrivingData(AppEngine* engine, TrackObject* car, int c) {
  if (c < 0 || c >= engine->getNumCars()) return false;
  car->setNumGears(engine->getCarNumGears(c));
  car->setGearData(engine->getCarGearAccelData(c), engine->getCarGearMinSpeedData(c),
                   engine->getCarGearMaxSpeedData(c));
  car->setRollOffset(engine->getCarParamRollOffset(c));
  car->setRollSlope(engine->getCarParamRollSlope(c));
  car->setRollSteer(engine->getCarParamRollSteer(c));
  return true;
}

}  // namespace

// Picks the car index by the same rule as loadPlayerCarModel, so driving data and model belong to
// the same car. Without a loaded model the track object still gets its driving data.
void SceneGame::loadPlayerCarAssets(TrackObject* car) {
  if (!car) return;
  const Event* event = engine->getCurrentEvent();
  const int index = eventType == 5 ? (event ? event->playerCar : -1) : engine->rmsGetActiveCarIndex();
  giveDrivingData(engine, car, index);
  if (!playerCarModel || !playerCarModel->isLoaded()) return;
  car->setCarModel(playerCarModel);
  playerCarModel->setVisibilityBrakes(false);
  playerCarModel->setVisibilityNitro(false);
}

// Gives a car its driving data and a free model from the pool for its role. With no free model the
// car keeps the data and goes without a new model.
void SceneGame::loadCarAssets(TrackObject* car) {
  if (!car) return;
  const int index = car->getAppearance();
  if (!giveDrivingData(engine, car, index)) return;
  CarModel* model = nullptr;
  // Racers and chasers need a model of exactly their own car, with no fallback to another.
  if (car->isRacer()) {
    model = freeModel(racerCarModels, index, 0);
    if (model) model->setVisibilityBrakes(true);
  } else if (car->getFlags(TrackObject::FLAG_CHASER)) {
    model = freeModel(objectCarModels, index, 0);
  } else if (trafficCarModels && trafficCarModels->size() > 0) {
    // Traffic takes any free model, searched from a random place for variety. Its look can
    // therefore differ from the car its driving data came from.
    model = freeModel(trafficCarModels, -1, engine->rand(0, trafficCarModels->size() - 1));
    if (model) model->setVisibilityHeadlights(car->getDirection() != 0);
  }
  if (!model) return;
  // A pooled model may have served another car before, so nitro, health level and health bar are
  // set afresh for the new one.
  model->setVisibilityNitro(false);
  model->setHealthLevel(100);
  model->setVisibilityHealthbar(eventType == 4 && car->getFlags(TrackObject::FLAG_RACER));
  car->setCarModel(model);
}

// Gives up what loadCarModels and loadPlayerCarModel keep for the race. The markers leave the quad
// manager first, as they do on a reload.
void SceneGame::releaseCarModels() {
  midp::releaseRef(brakeLightsTemplate);
  midp::releaseRef(headlightsTemplate);
  midp::releaseRef(healthbarTemplate);
  for (int i = 0; i < nitroTemplates.length; ++i) midp::releaseRef(nitroTemplates[i]);
  for (int i = 0; i < carMarkerNodes.length; ++i) {
    if (!carMarkerNodes[i]) continue;
    engine->quadEffectManager.removeRawChild(carMarkerNodes[i]);
    midp::releaseRef(carMarkerNodes[i]);
  }
  midp::releaseRef(playerCarModel);
  midp::releaseRef(trafficCarModels);
  midp::releaseRef(racerCarModels);
  midp::releaseRef(objectCarModels);
}
