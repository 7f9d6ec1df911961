/*
 * Builds the menu's car and its reflection, either on a separate thread or in a direct call.
 * CarLook::capture first copies what the load needs from the engine and the career record, so the
 * loader applies that copy and not the live record. startLoad takes the copy and starts the
 * thread; both ways of loading then run the same routine, which announces the finished models
 * through status. A car without a stored height has it measured during the load, and writeBack
 * afterwards puts it into the record.
 */
#include "iphone/common/menu/ThreadedMenuCarLoad.h"

#include "iphone/common/engine/AppEngine.h"

CarLook CarLook::capture(const AppEngine* engine, int car, int menuState, bool owned) {
  CarLook look;
  look.menuState = menuState;
  look.owned = owned;
  if (!engine) return look;
  // A locked car gets its locked model only on the two buying pages.
  look.locked =
      !engine->isCarUnlocked(car) &&
      (menuState == ThreadedMenuCarLoad::STATE_BUY_CAR || menuState == ThreadedMenuCarLoad::STATE_BUY_CAR_GARAGE);
  const int visual = tunershop::TYPE_VISUAL;
  look.wheels = engine->getCarAccessoryLevel(car, visual, tunershop::GROUP_WHEELS);
  look.spoiler = engine->getCarAccessoryLevel(car, visual, tunershop::GROUP_SPOILER);
  look.vinyls = engine->getCarAccessoryLevel(car, visual, tunershop::GROUP_VINYL);
  look.bodykit = engine->getCarAccessoryLevel(car, visual, tunershop::GROUP_BODY_KIT);
  const CareerRecord& c = engine->career;
  if (car >= 0 && car < c.carColor.length) look.colour = c.carColor[car];
  if (car >= 0 && car < c.heightSet.length && car < c.height.length) {
    look.heightSet = c.heightSet[car];
    look.height = c.height[car];
  }
  return look;
}

bool CarLook::writeBack(AppEngine* engine, int car) const {
  // saveHeight is set by the load, so this is called on the look after loading has finished.
  if (!saveHeight || !engine) return false;
  CareerRecord& c = engine->career;
  if (car < 0 || car >= c.heightSet.length || car >= c.height.length) return false;
  c.heightSet[car] = true;
  c.height[car] = savedHeight;
  return true;
}

ThreadedMenuCarLoad::ThreadedMenuCarLoad(int car, m3g::Image2D* image)
    : carIndex(car),
      carModel(nullptr),
      reflectionModel(nullptr),
      reflectionImage(nullptr),
      status(STATUS_CREATED),
      started(false) {
  midp::setRef(reflectionImage, image);
}

ThreadedMenuCarLoad::~ThreadedMenuCarLoad() {
  midp::releaseRef(carModel);
  midp::releaseRef(reflectionModel);
  midp::releaseRef(reflectionImage);
}

void ThreadedMenuCarLoad::run() { loadCar(true); }

void ThreadedMenuCarLoad::loadCar() { loadCar(false); }

void ThreadedMenuCarLoad::startLoad(const CarLook& captured) {
  // One load per object; the look must be stored before start, because the new thread reads it.
  if (started) return;
  look = captured;
  started = true;
  start();
}

void ThreadedMenuCarLoad::loadCar(bool threaded) {
  status.store(STATUS_LOADING, std::memory_order_relaxed);
  midp::setRef(carModel, new CarModel());
  midp::setRef(reflectionModel, new CarModel());

  if (look.locked) {
    carModel->loadMenuLockedCar(carIndex, false, threaded);
    reflectionModel->loadMenuLockedCar(carIndex, true, false);
  } else {
    carModel->loadMenuCar(carIndex, false, threaded);
    reflectionModel->loadMenuCar(carIndex, true, false);
  }

  if (look.owned) {
    look.saveHeight = false;
    for (CarModel* m : {carModel, reflectionModel}) {
      m->loadWheels(look.wheels);
      m->loadSpoiler(look.spoiler);
      m->setVinyls(look.vinyls);
    }
    if (look.heightSet) {
      carModel->setChassisYF(look.height);
      reflectionModel->setChassisYF(look.height);
    } else if (carModel->isLoaded()) {
      // Taken only from a loaded model, before the body kit is switched.
      look.saveHeight = true;
      look.savedHeight = carModel->getChassisYF();
    }
    for (CarModel* m : {carModel, reflectionModel}) {
      m->setVisibilityBodykit(look.bodykit != 0);
      m->setCarColor(look.colour);
    }
  }

  carModel->addReflections(reflectionImage);
  carModel->commit();
  reflectionModel->commit();
  m3g::Group* group = carModel->getRenderGroup();
  m3g::Group* mirror = reflectionModel->getRenderGroup();
  // Makes the mirror a child of the car's group, so rendering that group includes both.
  if (group && mirror) group->addChild(mirror);

  // The release store comes last: a reader that sees STATUS_FINISHED through an acquire load also
  // sees the completed models and saved height.
  status.store(STATUS_FINISHED, std::memory_order_release);
}
