// The garage inside the running menu scene: its loads read the menu's state
// and owned-car flag, an owned car's default height is saved when the
// garage collects its background load, and a menu ended mid-load waits for
// the loader before it lets the appearance library go.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "garage_fixture.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"
#include "support/MenuHarness.h"

namespace {

class GarageMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneMenuGarage::loaderFactory = nullptr;
    ASSERT_TRUE(h.launch());
    ASSERT_TRUE(h.runUntil([&] { return h.menu() && h.menu()->garage.loaded; }));
    menu = h.menu();
    engine = h.engine();
  }
  void TearDown() override {
    for (garagetest::GatedLoad* l : garagetest::gatedLoads()) l->release();
    h.game.terminate();
    for (garagetest::GatedLoad* l : garagetest::gatedLoads()) {
      l->finish();
      midp::DECREF(l);
    }
    garagetest::gatedLoads().clear();
    SceneMenuGarage::loaderFactory = nullptr;
  }
  int carUnlocked(bool unlocked) const {
    for (int c = 0; c < engine->getNumCarsBuyable(); ++c)
      if (engine->isCarUnlocked(c) == unlocked) return c;
    return -1;
  }
  // Lets the garage's drive-out start its loader, waits for it and collects.
  void backgroundLoad(int car) {
    SceneMenuGarage& g = menu->garage;
    g.switchCar(car, -1);
    // A car still driving in drives out first.
    for (int i = 0; i < 4 && !(g.loader && g.loader->isStarted()); ++i) g.update(400);
    ASSERT_NE(g.loader, nullptr);
    ASSERT_TRUE(g.loader->isStarted());
    g.loader->join();
    g.update(0);
    ASSERT_EQ(g.shownCar, car);
  }
  testsupport::MenuHarness h;
  SceneMenu* menu = nullptr;
  AppEngine* engine = nullptr;
};

TEST_F(GarageMenuTest, LoadsReadTheMenusStateAndOwnedFlag) {
  const int locked = carUnlocked(false), unlocked = carUnlocked(true);
  ASSERT_GE(locked, 0);
  ASSERT_GE(unlocked, 0);
  SceneMenuGarage& g = menu->garage;
  menu->state = 8;
  menu->currentCarOwned = false;
  g.loadCar(locked);
  EXPECT_TRUE(g.carModel->getStatus() & CarModel::STATUS_LOCKED);
  backgroundLoad(unlocked);
  EXPECT_FALSE(g.carModel->getStatus() & CarModel::STATUS_LOCKED);
  backgroundLoad(locked);
  EXPECT_TRUE(g.carModel->getStatus() & CarModel::STATUS_LOCKED) << "the background load sees state 8";
  menu->state = 7;
  g.loadCar(unlocked);
  g.loadCar(locked);
  EXPECT_FALSE(g.carModel->getStatus() & CarModel::STATUS_LOCKED) << "the first car's purchase";

  // An owned car without a saved height: saved when the garage collects it.
  const int car = unlocked;
  menu->state = 20;
  menu->currentCarOwned = true;
  engine->career.heightSet[car] = false;
  engine->career.height[car] = 0;
  backgroundLoad(car);
  EXPECT_TRUE(engine->career.heightSet[car]);
  EXPECT_EQ(engine->career.height[car], g.carModel->getChassisYF());
  EXPECT_NE(engine->career.height[car], 0);
}

TEST_F(GarageMenuTest, ThePadlockIsPosedForACarNotOwnedDrivingIn) {
  const int locked = carUnlocked(false);
  ASSERT_GE(locked, 0);
  // The padlock anim made two keyframes: unlocked (0) and locked (1).
  AnimPlayerQuad* padlock = engine->quadAnim(SceneMenuGarage::PADLOCK_ANIM);
  ASSERT_NE(padlock, nullptr);
  padlock->setNumKeyframes(2);
  padlock->durations[0] = 100;
  menu->state = 8;
  menu->currentCarOwned = false;
  backgroundLoad(locked);
  EXPECT_EQ(menu->garage.transState, SceneMenuGarage::TRANS_DRIVING_IN);
  EXPECT_EQ(padlock->to, 1);
  EXPECT_EQ(menu->showPadlock(), 1);
  // Owned: no padlock is posed.
  padlock->to = 0;
  menu->currentCarOwned = true;
  backgroundLoad(locked);
  EXPECT_EQ(padlock->to, 0);
}

TEST_F(GarageMenuTest, AMenuEndedMidLoadWaitsForTheLoader) {
  SceneMenuGarage::loaderFactory = &garagetest::makeGated;
  SceneMenuGarage& g = menu->garage;
  g.loadCar(carUnlocked(true));
  g.switchCar(carUnlocked(true) + 1, 1);
  g.update(400);
  garagetest::GatedLoad* load = garagetest::gatedLoads().at(0);
  ASSERT_TRUE(load->isStarted());

  std::thread opener([load] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    load->release();
  });
  engine->changeScene(1);
  const auto before = std::chrono::steady_clock::now();
  h.frame();  // the menu's end runs here
  const auto waited = std::chrono::steady_clock::now() - before;
  opener.join();
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 100);
  EXPECT_EQ(h.menu(), nullptr);
  EXPECT_FALSE(load->isAlive());
  EXPECT_EQ(load->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
  EXPECT_EQ(load->getRefCount(), 1) << "the menu and its garage let go";
  EXPECT_EQ(load->getCarModel()->getRefCount(), 1);
}

}  // namespace
