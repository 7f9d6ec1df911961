/*
 * Shows one car and its mirror image in a scenery set, and drives them out and in when another car
 * is picked. switchCar sends the car off and makes a loader; update, called with the elapsed time,
 * starts that loader once the car is away, takes over the finished models and drives them in.
 * loadCar does the same work at once, without a thread. transState and transTime hold the phase of
 * the drive, while requestedCar and wantedCar tell the car being loaded from the latest pick. load
 * must fill the scenery before an environment is shown.
 */
#include "iphone/common/menu/SceneMenuGarage.h"

#include <mutex>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/common/track/CarModel.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Group.h"

// While this is null, makeLoader builds a plain ThreadedMenuCarLoad; a factory set here supplies
// the loader instead.
SceneMenuGarage::LoaderFactory SceneMenuGarage::loaderFactory = nullptr;

namespace {

m3g::Group* asGroup(m3g::Node* n) { return m3g::m3g_cast<m3g::Group>(n); }

// Node `id` below root gets library appearance `appearance`.
void applyToUserId(m3g::Node* root, int id, int appearance) {
  if (!root) return;
  // An id that isn't in the scene is passed over.
  if (auto* n = m3g::m3g_cast<m3g::Node>(root->find(id))) AppEngine::helperApplyAppearance(n, appearance);
}

// n taken out of group, when it hangs there.
void detach(m3g::Group* group, m3g::Node* n) {
  // The parent check makes a repeated call harmless and keeps a node that has moved to another
  // group where it is.
  if (!group || !n || n->getParent() != group) return;
  std::lock_guard<std::recursive_mutex> hold(AppEngine::sceneGraphLock());
  group->removeChild(n);
}

// An M3G node can have only one parent, so n leaves its old group before it joins the new one.
// Both steps happen under one lock, so nobody else holding the lock sees the node between groups.
void attach(m3g::Group* group, m3g::Node* n) {
  if (!group || !n || n->getParent() == group) return;
  std::lock_guard<std::recursive_mutex> hold(AppEngine::sceneGraphLock());
  if (m3g::Group* old = asGroup(n->getParent())) old->removeChild(n);
  group->addChild(n);
}

}  // namespace

// ---- Environments ----

void SceneMenuGarageEnvironment::loadItems(int reflectionRes, int textureRes, int sceneRes, int appearance,
                                           int addOnRes, int addOnClip, bool extraA, bool extraB) {
  AppEngine* engine = AppEngine::getCanvas();
  if (!engine) return;
  // Drops the previous set first, so loading again doesn't leak it.
  release();
  ResourceManager& resources = engine->resourceManager;
  reflectionImage = resources.loadM3GImage2D(reflectionRes);
  // Shared by the scene and the add-on, and held here only until both have it; the reflection
  // image and the root are kept until release().
  m3g::Image2D* texture = resources.loadM3GImage2D(textureRes);
  root = resources.loadM3GNode(sceneRes);
  if (root) {
    AppEngine::helperApplyTexture(root, texture);
    AppEngine::helperApplyAppearance(root, appearance);
    AppEngine::setScalex(root, SceneMenuGarage::SCENE_SCALE, SceneMenuGarage::SCENE_SCALE,
                         SceneMenuGarage::SCENE_SCALE);
  }
  // A clip of -1 means the set has no add-on, as with the alley.
  if (addOnClip != -1 && root) {
    if (m3g::Node* addOn = resources.loadM3GNode(addOnRes)) {
      AppEngine::helperApplyTexture(addOn, texture);
      AppEngine::helperApplyAppearance(addOn, SceneMenuGarage::ADD_ON_APPEARANCE);
      // Hung below the root, the add-on takes on the scale set above and is attached and detached
      // together with the scenery.
      if (m3g::Group* g = asGroup(root)) g->addChild(addOn);
      midp::setRef(animPlayer, new AnimPlayer3D(engine->animationManager3D));
      animPlayer->setNode(addOn);
      animPlayer->startAnim(addOnClip, true, true);
      midp::DECREF(addOn);
    }
  }
  if (texture) midp::DECREF(texture);
  if (extraA) applyToUserId(root, SceneMenuGarage::EXTRA_NODE_A, SceneMenuGarage::EXTRA_APPEARANCE);
  if (extraB) {
    applyToUserId(root, SceneMenuGarage::EXTRA_NODE_B, SceneMenuGarage::EXTRA_APPEARANCE);
    applyToUserId(root, SceneMenuGarage::EXTRA_NODE_C, SceneMenuGarage::EXTRA_APPEARANCE);
  }
  // Comes last, after the textures and appearances have been set.
  AppEngine::helperCommitMesh(root);
}

void SceneMenuGarageEnvironment::release() {
  midp::releaseRef(reflectionImage);
  midp::releaseRef(root);
  midp::releaseRef(animPlayer);
}

// ---- The garage ----

SceneMenuGarage::SceneMenuGarage()
    : loaded(false),
      environments(2),
      currentEnvironment(0),
      carModel(nullptr),
      reflectionModel(nullptr),
      shownCar(-1),
      shownCarEnvironment(0),
      loader(nullptr),
      discardLoad(false),
      requestedCar(-1),
      wantedCar(-1),
      transState(TRANS_PARKED),
      transTime(0),
      carPositionF(0),
      driveDirection(1),
      pendingDirection(1) {
  // The environments are owned here and stay empty until load().
  for (int i = 0; i < environments.length; ++i) environments[i] = new SceneMenuGarageEnvironment();
}

SceneMenuGarage::~SceneMenuGarage() {
  // The thread must have ended before its loader and the models are released, as it may still be
  // working on them.
  waitForLoader();
  midp::releaseRef(loader);
  for (int i = 0; i < environments.length; ++i) {
    if (!environments[i]) continue;
    environments[i]->release();
    delete environments[i];
    environments[i] = nullptr;
  }
  midp::releaseRef(carModel);
  midp::releaseRef(reflectionModel);
}

void SceneMenuGarage::waitForLoader() {
  if (loader && loader->isStarted()) loader->join();
}

// Loads both sets once; later calls return at once. `loaded` is set last and is what garageReady
// reports.
void SceneMenuGarage::load() {
  if (loaded) return;
  environments[GARAGE]->loadItems(GARAGE_ENVMAP, GARAGE_TEXTURE, GARAGE_SCENE, GARAGE_APPEARANCE, GARAGE_ADD_ON,
                                  GARAGE_ADD_ON_CLIP, true, true);
  environments[ALLEY]->loadItems(ALLEY_ENVMAP, ALLEY_TEXTURE, ALLEY_SCENE, ALLEY_APPEARANCE, -1, -1, false, false);
  loaded = true;
}

// Null for -1, which stands for no scenery, so callers test the result.
SceneMenuGarageEnvironment* SceneMenuGarage::environment() const {
  if (currentEnvironment < 0 || currentEnvironment >= environments.length) return nullptr;
  return environments[currentEnvironment];
}

m3g::Image2D* SceneMenuGarage::currentReflectionImage() const {
  SceneMenuGarageEnvironment* e = environment();
  return e ? e->reflectionImage : nullptr;
}

m3g::Group* SceneMenuGarage::getRenderGroup() const { return carModel ? carModel->getRenderGroup() : nullptr; }

// The scenery hangs in the car's own render group, so the old root comes out before the new one
// goes in. Without a car only the index is noted, and setCarFromLoadObject calls this again when
// there is one. -1 just removes the scenery.
void SceneMenuGarage::setEnvironment(int e) {
  if (e < -1 || e >= environments.length) return;
  if (carModel) {
    m3g::Group* group = carModel->getRenderGroup();
    if (SceneMenuGarageEnvironment* old = environment()) detach(group, old->root);
    if (e != -1) {
      attach(group, environments[e]->root);
      carModel->addReflections(environments[e]->reflectionImage);
    }
  }
  currentEnvironment = e;
}

void SceneMenuGarage::setCarPositionF(int z) {
  if (z == carPositionF) return;
  // Noted even when there is no car yet.
  carPositionF = z;
  if (!carModel) return;
  // The wheel angle follows from the distance, so the wheels turn with the car and stop when it
  // stops.
  const int angle = MathExt::normaliseAngleDegreesF(MathExt::Fmul(z, WHEEL_DEGREES_PER_UNIT));
  for (CarModel* m : {carModel, reflectionModel}) {
    if (!m) continue;
    m->setCarTranslationx(0, 0, z);
    m->setWheelRotation(angle);
  }
}

// Ignores a change to the present state, and also driving out when already away or in when already
// parked. Other changes restart transTime, which the drive is computed from.
void SceneMenuGarage::setTransState(int s) {
  if (s == transState || (s == TRANS_DRIVING_OUT && transState == TRANS_AWAY) ||
      (s == TRANS_DRIVING_IN && transState == TRANS_PARKED))
    return;
  // The car is hidden only while away, so it must be shown again on leaving that state.
  if (transState == TRANS_AWAY)
    for (CarModel* m : {carModel, reflectionModel})
      if (m) m->setVisibilityCar(true);
  transState = s;
  transTime = 0;
  if (s == TRANS_AWAY)
    for (CarModel* m : {carModel, reflectionModel})
      if (m) m->setVisibilityCar(false);
  if (s == TRANS_DRIVING_IN) posePadlock();
  // The side is taken over only when a drive begins, so a new pendingDirection doesn't make a
  // moving car jump across.
  if (s == TRANS_DRIVING_OUT || s == TRANS_DRIVING_IN) driveDirection = pendingDirection;
}

// Takes the scenery and the mirror image out of the old car's group before that car is released,
// so they aren't left hanging under it.
void SceneMenuGarage::removeSetFrom(CarModel* model) const {
  if (!model || !model->isLoaded()) return;
  m3g::Group* group = model->getRenderGroup();
  if (SceneMenuGarageEnvironment* e = environment()) detach(group, e->root);
  if (reflectionModel) detach(group, reflectionModel->getRenderGroup());
}

void SceneMenuGarage::setCarFromLoadObject(ThreadedMenuCarLoad* load, int car, int z) {
  // Car and environment together form the key by which loadCar and driveIn decide whether a load
  // is needed.
  shownCar = car;
  shownCarEnvironment = currentEnvironment;
  removeSetFrom(carModel);
  midp::releaseRef(carModel);
  midp::releaseRef(reflectionModel);
  midp::setRef(carModel, load->getCarModel());
  midp::setRef(reflectionModel, load->getReflectionCarModel());
  // setCarPositionF skips an unchanged position, but the new models haven't been placed yet. With
  // z and carPositionF both 0, the old value becomes 1, so the call below does its work.
  if (z == carPositionF) carPositionF = z + 1;
  setCarPositionF(z);
  // Same index as before, but the scenery has to move into the new car's group.
  setEnvironment(currentEnvironment);
}

ThreadedMenuCarLoad* SceneMenuGarage::makeLoader(int car) const {
  m3g::Image2D* image = currentReflectionImage();
  return loaderFactory ? loaderFactory(car, image) : new ThreadedMenuCarLoad(car, image);
}

void SceneMenuGarage::startLoader() {
  if (!loader || loader->isStarted()) return;
  // The look is captured only now, so picks made before the start still count through carIndex.
  loader->startLoad(CarLook::capture(AppEngine::getCanvas(), loader->carIndex, menuState(), menuCarOwned()));
  // No thread could be made: the load runs here, so the garage still gets
  // its car.
  if (!loader->isAlive() && loader->getStatus() == ThreadedMenuCarLoad::STATUS_CREATED) loader->loadCar();
}

// With a loader pending, no second one is made. If it hasn't started, it is simply pointed at the
// new car. If it is already loading car 3 and 5 is picked, requestedCar stays 3 and wantedCar
// becomes 5, and update loads again when 3 is done.
void SceneMenuGarage::switchCar(int car, int direction) {
  if (loader) {
    discardLoad = false;
    wantedCar = car;
    if (transState == TRANS_DRIVING_OUT && !loader->isStarted()) {
      requestedCar = car;
      loader->carIndex = car;
    }
    if (transState == TRANS_PARKED) setTransState(TRANS_DRIVING_OUT);
    return;
  }
  discardLoad = false;
  requestedCar = wantedCar = car;
  pendingDirection = direction;
  midp::setRef(loader, makeLoader(car));
  // A parked car has to leave first, and update starts the loader when it is gone. When it is
  // already away, no such moment comes, so the loader starts here.
  if (transState == TRANS_PARKED)
    setTransState(TRANS_DRIVING_OUT);
  else if (transState == TRANS_AWAY)
    startLoader();
}

void SceneMenuGarage::loadCar(int car) {
  // The same car in the same environment is kept; only the transition is set.
  if (car != shownCar || shownCarEnvironment != currentEnvironment) {
    ThreadedMenuCarLoad* load = new ThreadedMenuCarLoad(car, currentReflectionImage());
    load->_incRef();
    // Must come before loadCar(), which here runs on the calling thread.
    load->look = CarLook::capture(AppEngine::getCanvas(), car, menuState(), menuCarOwned());
    load->loadCar();
    setCarFromLoadObject(load, car, 0);
    load->look.writeBack(AppEngine::getCanvas(), car);
    midp::DECREF(load);
  }
  pendingDirection = 1;
  if (transState != TRANS_AWAY)
    setTransState(TRANS_PARKED);
  else
    setTransState(TRANS_DRIVING_IN);
  // A background load still running must not replace this car when it finishes. switchCar clears
  // the flag again.
  discardLoad = true;
}

void SceneMenuGarage::driveIn(int car) {
  if (car != shownCar || shownCarEnvironment != currentEnvironment) loadCar(car);
  discardLoad = true;
  pendingDirection = 1;
  // Has no effect if the car is already parked.
  setTransState(TRANS_DRIVING_IN);
}

// Makes no loader, so unless one is pending the car stays away until loadCar or driveIn fetches
// one.
void SceneMenuGarage::driveOut() {
  pendingDirection = 1;
  setTransState(TRANS_DRIVING_OUT);
}

void SceneMenuGarage::update(int dt) {
  SceneMenuGarageEnvironment* env = environment();
  if (env && env->animPlayer) env->animPlayer->updateAnim(dt);
  transTime += dt;

  if (loader && loader->getStatus() == ThreadedMenuCarLoad::STATUS_FINISHED) {
    ThreadedMenuCarLoad* done = loader;
    loader = nullptr;  // the reference moves to `done`
    // Done for a discarded load too.
    done->look.writeBack(AppEngine::getCanvas(), done->carIndex);
    if (!discardLoad) {
      // The loaded car is shown only if it is still the latest pick; otherwise a new loader starts
      // straight away and the car stays out of sight.
      if (requestedCar == wantedCar) {
        setCarFromLoadObject(done, requestedCar, DRIVE_DISTANCE);
        setTransState(TRANS_DRIVING_IN);
      } else {
        requestedCar = wantedCar;
        midp::setRef(loader, makeLoader(wantedCar));
        startLoader();
        setTransState(TRANS_DRIVING_OUT);
      }
    }
    midp::DECREF(done);
  }

  switch (transState) {
    case TRANS_DRIVING_OUT:
      if (transTime < DRIVE_TIME) {
        // t runs from 0 to 1 in 16.16 fixed point and is squared, so the car gathers speed: at
        // half time t is 0.5 and it has covered a quarter of the distance.
        const int t = MathExt::Fdiv(transTime << 16, DRIVE_TIME << 16);
        setCarPositionF(MathExt::Fmul(MathExt::Fmul(t, t), DRIVE_DISTANCE) * driveDirection);
      } else {
        setTransState(TRANS_AWAY);
        startLoader();
      }
      break;
    case TRANS_DRIVING_IN:
      if (transTime < DRIVE_TIME) {
        // Counts the remaining time, so t falls from 1 to 0 and the car slows to a halt. The minus
        // sign brings it in from the side opposite to the one it left by: at half time it is a
        // quarter of the distance away.
        const int t = MathExt::Fdiv((DRIVE_TIME - transTime) << 16, DRIVE_TIME << 16);
        setCarPositionF(-MathExt::Fmul(MathExt::Fmul(t, t), DRIVE_DISTANCE) * driveDirection);
      } else if (loader) {
        setTransState(TRANS_DRIVING_OUT);
      } else {
        // Frame times rarely land on the end exactly, so the position is set to 0 here.
        setCarPositionF(0);
        setTransState(TRANS_PARKED);
      }
      break;
    case TRANS_PARKED:
      setCarPositionF(0);
      break;
    default:
      break;
  }
}

// ---- What the garage asks of the menu ----

namespace {

SceneMenu* currentMenu() {
  AppEngine* engine = AppEngine::getCanvas();
  return engine ? engine->getSceneMenu() : nullptr;
}

}  // namespace

int SceneMenuGarage::menuState() const {
  SceneMenu* menu = currentMenu();
  return menu ? menu->getState() : -1;
}

bool SceneMenuGarage::menuCarOwned() const {
  SceneMenu* menu = currentMenu();
  return menu && menu->isCurrentCarOwned();
}

// Runs at the start of each drive in, and only for a car the player doesn't own.
void SceneMenuGarage::posePadlock() const {
  SceneMenu* menu = currentMenu();
  if (!menu || menu->isCurrentCarOwned()) return;
  AppEngine::getCanvas()->quadEffectManager.playAnimTo(PADLOCK_ANIM, menu->showPadlock());
}

// ---- The menu's garage ----

bool SceneMenu::garageReady() const { return garage.loaded; }

int SceneMenu::garageTransitionState() const { return garage.transState; }

void SceneMenu::garageLoad() { garage.load(); }

void SceneMenu::garageSetEnvironment(int environment) { garage.setEnvironment(environment); }

// Brings in the career's active car, which driveIn loads first if it isn't the one shown.
void SceneMenu::garageDriveIn() { garage.driveIn(engine->rmsGetActiveCarIndex()); }
