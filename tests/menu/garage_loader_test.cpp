// The background car load: which pages show a car locked, an owned car
// dressed with its saved upgrades on both models, the default suspension
// height handed back and saved on the frame thread, a car for sale shown
// stock, and a load without a reflection image.
#include <gtest/gtest.h>

#include "garage_fixture.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/engine/TunerShop.h"

namespace {

using garagetest::GarageTest;
using garagetest::Held;

// Runs car loads on the test's own thread and compares the two models each yields, the car and its
// mirror image, with the career and upgrade levels behind them. A test sets levels or career
// fields first and loads afterwards, because load() captures the look from the engine before it
// builds anything. The returned loader goes straight into a Held, which keeps it alive while its
// models and look are read. SetUp has to launch the game first, since every helper but load()'s
// image argument depends on the engine.
class GarageLoaderTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    launch();
  }
  // The first buyable car that is (or is not) unlocked in the career.
  int carUnlocked(bool unlocked) const {
    // Returns the lowest matching index, or -1 when no buyable car matches, so callers assert the
    // result is at least 0 before using it as an index.
    for (int c = 0; c < engine->getNumCarsBuyable(); ++c)
      if (engine->isCarUnlocked(c) == unlocked) return c;
    return -1;
  }
  // Writes into the engine's live upgrade table, so it must run before the load that should show
  // the level.
  void setLevel(int car, int group, int level) {
    engine->upgradeTypes[tunershop::TYPE_VISUAL].groups[group].levels[car] = static_cast<signed char>(level);
  }
  int itemValue(int group, int level) const {
    return engine->upgradeTypes[tunershop::TYPE_VISUAL].groups[group].items[level].thirdValue;
  }
  // A finished load of car with the look captured for a menu state (count
  // 0: the caller holds it).
  ThreadedMenuCarLoad* load(int car, int state, bool owned, m3g::Image2D* image = nullptr) {
    // loadCar() is called directly instead of starting the thread, so the load is over when this
    // returns and no join is needed.
    auto* l = new ThreadedMenuCarLoad(car, image);
    l->look = CarLook::capture(engine, car, state, owned);
    l->loadCar();
    return l;
  }
};

TEST_F(GarageLoaderTest, ALockedCarShowsLockedOnlyOnTheBuyPages) {
  const int locked = carUnlocked(false), unlocked = carUnlocked(true);
  ASSERT_GE(locked, 0);
  ASSERT_GE(unlocked, 0);
  // The pages next to the buy pages 8 and 21 are included, so a range check in place of the two
  // exact states would fail: 7 and 20 must show the same locked car as not locked.
  for (int state : {-1, 7, 8, 13, 20, 21, 25}) {
    SCOPED_TRACE(state);
    const bool buyPage = state == 8 || state == 21;
    EXPECT_EQ(CarLook::capture(engine, locked, state, false).locked, buyPage);
    EXPECT_FALSE(CarLook::capture(engine, unlocked, state, false).locked);
  }
  Held<ThreadedMenuCarLoad> l(load(locked, 8, false));
  ASSERT_TRUE(l->getCarModel()->isLoaded());
  ASSERT_TRUE(l->getReflectionCarModel()->isLoaded());
  EXPECT_TRUE(l->getCarModel()->getStatus() & CarModel::STATUS_LOCKED);
  EXPECT_TRUE(l->getReflectionCarModel()->getStatus() & CarModel::STATUS_LOCKED);
  EXPECT_TRUE(l->getReflectionCarModel()->getStatus() & CarModel::STATUS_REFLECTION);
  EXPECT_FALSE(l->getCarModel()->getStatus() & CarModel::STATUS_REFLECTION);
  Held<ThreadedMenuCarLoad> first(load(locked, 7, false));
  EXPECT_FALSE(first->getCarModel()->getStatus() & CarModel::STATUS_LOCKED) << "buying the first car";
}

TEST_F(GarageLoaderTest, AnOwnedCarWearsItsSavedUpgradesOnBothModels) {
  const int car = 2;
  setLevel(car, tunershop::GROUP_WHEELS, 2);
  setLevel(car, tunershop::GROUP_SPOILER, 1);
  setLevel(car, tunershop::GROUP_VINYL, 3);
  setLevel(car, tunershop::GROUP_BODY_KIT, 1);
  // The value does not fit a positive int, so the cast keeps its bits as -14630848, the form
  // compared with getCarColor() below.
  const int colour = static_cast<int>(0xFF20C040u);
  const int height = 3000;
  engine->career.carColor[car] = colour;
  // With a height already marked as saved, the load takes 3000 from the career and has no default
  // to hand back, hence saveHeight stays false below.
  engine->career.heightSet[car] = true;
  engine->career.height[car] = height;
  const int active = engine->rmsGetActiveCarIndex();

  m3g::Image2D* map = engine->resourceManager.loadM3GImage2D(115);  // one reference, ours
  Held<ThreadedMenuCarLoad> l(load(car, 20, true, map));
  // Dropped only after load() has returned, so the image lives through the whole load.
  midp::DECREF(map);
  for (CarModel* m : {l->getCarModel(), l->getReflectionCarModel()}) {
    SCOPED_TRACE(m == l->getCarModel() ? "car" : "mirror image");
    ASSERT_TRUE(m->isLoaded());
    EXPECT_EQ(m->wheelItem, 2);
    m3g::Node* spoiler = m->getSlot(CarModel::SLOT_SPOILER);
    ASSERT_NE(spoiler, nullptr);
    // Wheels and vinyl are compared with the level itself, but the spoiler node carries the third
    // value of the item at that level as its user ID.
    EXPECT_EQ(spoiler->m_userID, itemValue(tunershop::GROUP_SPOILER, 1));
    EXPECT_EQ(m->vinylItem, 3);
    EXPECT_TRUE(m->isBodykitShown());
    EXPECT_EQ(m->getCarColor(), colour);
    EXPECT_EQ(m->getChassisYF(), height);
  }
  EXPECT_NE(l->getCarModel()->reflectionTexture, nullptr);
  EXPECT_EQ(l->getReflectionCarModel()->reflectionTexture, nullptr) << "reflections on the car only";
  EXPECT_EQ(l->getReflectionCarModel()->getRenderGroup()->getParent(), l->getCarModel()->getRenderGroup());
  EXPECT_EQ(l->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
  EXPECT_FALSE(l->look.saveHeight);
  // Loading car 2 must leave the career's active car as it was.
  EXPECT_EQ(engine->rmsGetActiveCarIndex(), active);

  // The same car for sale shows none of it.
  Held<ThreadedMenuCarLoad> sale(load(car, 8, false));
  for (CarModel* m : {sale->getCarModel(), sale->getReflectionCarModel()}) {
    EXPECT_EQ(m->wheelItem, 0);
    EXPECT_EQ(m->vinylItem, 0);
    EXPECT_FALSE(m->isBodykitShown());
    EXPECT_NE(m->getCarColor(), colour);
    EXPECT_EQ(m->getChassisYF(), m->getDefaultChassisYF());
  }
}

TEST_F(GarageLoaderTest, TheDefaultHeightIsSavedOnlyWhenTheGarageWritesItBack) {
  const int car = 1;
  engine->career.heightSet[car] = false;
  engine->career.height[car] = 0;
  const CareerData data = engine->careerData();
  // Comparing the serialised career catches a stray write to other saved fields too, not just to
  // the height.
  const midp::array<signed char> before = career::write(engine->career, data);

  Held<ThreadedMenuCarLoad> l(load(car, 20, true));
  ASSERT_TRUE(l->look.saveHeight);
  EXPECT_EQ(l->look.savedHeight, l->getCarModel()->getChassisYF());
  EXPECT_NE(l->look.savedHeight, 0);
  EXPECT_FALSE(engine->career.heightSet[car]) << "the load writes nothing of the career";
  const midp::array<signed char> during = career::write(engine->career, data);
  ASSERT_EQ(during.length, before.length);
  for (int i = 0; i < before.length; ++i) ASSERT_EQ(during[i], before[i]) << i;

  EXPECT_TRUE(l->look.writeBack(engine, car));
  EXPECT_TRUE(engine->career.heightSet[car]);
  EXPECT_EQ(engine->career.height[car], l->look.savedHeight);
  const midp::array<signed char> after = career::write(engine->career, data);
  int changed = 0;
  for (int i = 0; i < before.length; ++i) changed += after[i] != before[i];
  EXPECT_GT(changed, 0);

  // Not owned: nothing to save.
  engine->career.heightSet[car] = false;
  // The write-back above marked the height as saved, so the flag is cleared again first; otherwise
  // saveHeight could be false for that reason and not because the car is not owned.
  Held<ThreadedMenuCarLoad> sale(load(car, 8, false));
  EXPECT_FALSE(sale->look.saveHeight);
  EXPECT_FALSE(sale->look.writeBack(engine, car));
  // A car outside the career's tables is left alone.
  CarLook outside;
  // Set by hand so that only the index can make writeBack refuse: the table's length is the first
  // index past its end.
  outside.saveHeight = true;
  EXPECT_FALSE(outside.writeBack(engine, engine->career.height.length));
}

TEST_F(GarageLoaderTest, ALoadWithoutAReflectionImageStillMakesBothModels) {
  Held<ThreadedMenuCarLoad> l(load(0, 20, false));
  ASSERT_NE(l->getCarModel(), nullptr);
  ASSERT_NE(l->getReflectionCarModel(), nullptr);
  EXPECT_TRUE(l->getCarModel()->isLoaded());
  EXPECT_TRUE(l->getReflectionCarModel()->isLoaded());
  EXPECT_EQ(l->getCarModel()->reflectionTexture, nullptr);
  EXPECT_EQ(l->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
}

TEST_F(GarageLoaderTest, AMissingCarStillFinishes) {
  // Valid cars run from 0 to getNumCars() - 1, so this index is one too far. Finished therefore
  // means only that the load has ended; whether there is a car to show has to be asked of
  // isLoaded().
  Held<ThreadedMenuCarLoad> l(load(engine->getNumCars(), 20, true));
  EXPECT_EQ(l->getStatus(), ThreadedMenuCarLoad::STATUS_FINISHED);
  EXPECT_FALSE(l->getCarModel()->isLoaded());
  EXPECT_FALSE(l->look.saveHeight);
}

}  // namespace
