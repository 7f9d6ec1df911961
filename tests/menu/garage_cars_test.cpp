// The generated cars as the garage shows them: statistic bars that tell the
// sport cars apart and rise with their class, prices around the starting
// money, descriptions that are the cars' own texts, and the one car without
// locator 32 (the camera's tests aim at it).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Cars3D.h"
#include "garage_fixture.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/generic/AnimPlayerQuad.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "support/BankText.h"

namespace {

using garagetest::Held;
using garagetest::ONE;

using testsupport::text;

class GarageCarsTest : public garagetest::GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    launch();
    menu.reset(new SceneMenu(engine));
    menu->initValues();
  }
  void TearDown() override {
    menu.reset();
    GarageTest::TearDown();
  }
  // The stock bar of statistic g (0 speed, 1 acceleration, 2 handling) of a
  // car, as its bar animation is posed on the car page (16.16 of a bar).
  int stockBar(int car, int g) {
    menu->setCarStatsCar(car);
    const int a = SceneMenu::CAR_STAT_BAR_ANIMS[g * 5 + SceneMenu::CAR_STAT_STOCK];
    AnimPlayerQuad* p = engine->quadAnim(a);
    EXPECT_NE(p, nullptr) << a;
    if (!p) return -1;
    return p->current >= 1 ? ONE : p->time;
  }
  Held<SceneMenu> menu;
};

TEST_F(GarageCarsTest, EachStatisticTellsTheSportCarsApartAndRisesWithTheirClass) {
  const int n = engine->getNumCarsBuyable();
  ASSERT_EQ(n, 20);
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    std::vector<int> bars;
    for (int c = 0; c < n; ++c) bars.push_back(stockBar(c, g));
    // No two cars share a bar, and the bars spread over the panel.
    EXPECT_EQ(std::set<int>(bars.begin(), bars.end()).size(), bars.size());
    EXPECT_LT(*std::min_element(bars.begin(), bars.end()), ONE / 8);
    EXPECT_GT(*std::max_element(bars.begin(), bars.end()), ONE / 4);
    // The cars unlocked in a later sector are better on average.
    double mean[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int c = 0; c < n; ++c) {
      const int s = engine->carTable.unlockSector[c];
      ASSERT_TRUE(s >= 0 && s < 3) << c;
      mean[s] += bars[static_cast<size_t>(c)];
      ++count[s];
    }
    for (int s = 0; s < 3; ++s) mean[s] /= count[s];
    EXPECT_LT(mean[0], mean[1]);
    EXPECT_LT(mean[1], mean[2]);
  }
}

TEST_F(GarageCarsTest, PricesRiseAroundTheStartingMoney) {
  CareerRecord fresh;
  career::reset(fresh, engine->careerData());
  engine->career = fresh;
  const int money = engine->rmsGetCareerMoney();
  ASSERT_EQ(money, CareerRecord::START_MONEY);
  // A new career can buy a first car: the four it may choose from cost no
  // more than it has, every car unlocked later costs more.
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) {
    SCOPED_TRACE(c);
    const int price = engine->getCarPrice(c);
    if (engine->isCarUnlocked(c))
      EXPECT_LE(price, money);
    else
      EXPECT_GT(price, money);
  }
  ASSERT_TRUE(engine->isCarUnlocked(0));
  // With car 0 bought: car 1 is paid outright, car 2 only by trading car 0
  // in, car 3 not at all.
  engine->purchaseCareerCar(0);
  const int left = engine->rmsGetCareerMoney(), worth = engine->getCareerCarWorth(0);
  ASSERT_EQ(left, money - engine->getCarPrice(0));
  EXPECT_LE(engine->getCarPrice(1), left);
  EXPECT_GT(engine->getCarPrice(2), left);
  EXPECT_LE(engine->getCarPrice(2), left + worth);
  EXPECT_GT(engine->getCarPrice(3), left + worth);
  // The tuner's cost factors of 1.0, 1.5 and 2.5 are among the cars'.
  std::set<int> factors;
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) factors.insert(engine->carTable.tunerCostFactor[c]);
  for (int f : {ONE, 3 * ONE / 2, 5 * ONE / 2}) EXPECT_EQ(factors.count(f), 1u) << f;
}

TEST_F(GarageCarsTest, EachCarReadsItsOwnMakeAndDescription) {
  std::set<int> ids;
  std::set<std::string> descriptions, makes;
  bool winged = false;
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) {
    SCOPED_TRACE(c);
    const int make = engine->getCarMakeStringID(static_cast<short>(c));
    const int description = engine->getCarDescriptionStringID(c);
    winged = winged || description == 74;
    EXPECT_TRUE(ids.insert(make).second) << make;
    EXPECT_TRUE(ids.insert(description).second) << description;
    const std::string d = text(engine->getString(description)), m = text(engine->getString(make));
    // A sentence of its own, not a label or a formatter's text.
    EXPECT_GT(d.size(), 15u) << d;
    EXPECT_TRUE(!d.empty() && d.back() == '.') << d;
    EXPECT_NE(d.rfind("Text ", 0), 0u) << d;
    EXPECT_TRUE(descriptions.insert(d).second) << d;
    EXPECT_GT(m.size(), 3u) << m;
    EXPECT_NE(m.rfind("Text ", 0), 0u) << m;
    EXPECT_TRUE(makes.insert(m).second) << m;
  }
  EXPECT_TRUE(winged) << "a car with description text 74 (its spoiler page frames the wing)";
  // The texts the formatters and the race name keep their own words.
  EXPECT_EQ(text(engine->getString(AppEngine::TEXT_NO_RECORD)), "None");
  EXPECT_EQ(text(engine->getString(AppEngine::TEXT_TIME_SEPARATOR)), ":");
  EXPECT_EQ(text(engine->getString(87)), "Volume");
  for (int c = engine->getNumCarsBuyable(); c < engine->getNumCars(); ++c) {
    const std::string d = text(engine->getCarDescriptionStringID(c) >= 0
                                   ? engine->getString(engine->getCarDescriptionStringID(c))
                                   : SDKStringZel());
    EXPECT_EQ(descriptions.count(d), 0u) << c << ": " << d;
    EXPECT_TRUE(!d.empty() && d.back() == '.') << c << ": " << d;
  }
}

TEST_F(GarageCarsTest, OneSportCarHasNoLocator32) {
  const int car = demodata::DEMO_CAR_WITHOUT_LOCATOR_32;
  ASSERT_LT(car, engine->getNumCarsBuyable());
  menu->garage.loadCar(car);
  ASSERT_NE(menu->garage.carModel, nullptr);
  int locator[3];
  EXPECT_FALSE(menu->garage.carModel->getLocatorTranslation(locator, 32));
  EXPECT_TRUE(menu->garage.carModel->getLocatorTranslation(locator, 34)) << "the rear wheels keep theirs";
  // Every other sport car has the locator.
  for (int c = 0; c < engine->getNumCarsBuyable(); ++c) {
    if (c == car) continue;
    menu->garage.loadCar(c);
    ASSERT_NE(menu->garage.carModel, nullptr);
    EXPECT_TRUE(menu->garage.carModel->getLocatorTranslation(locator, 32)) << c;
  }
}

}  // namespace
