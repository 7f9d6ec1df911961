/*
 * Reads a small upgrade catalogue from bytes, checks how a level picks an item, and then runs
 * prices, purchases, a sale and adjustments in a launched engine. The first tests call the reader
 * and the level lookup directly; those on TunerEngine write a car file and a catalogue into the
 * bundle and work through the career record. The expected sums rest on the costs and car factors
 * in those files, so changing them changes the numbers here.
 */
#include <gtest/gtest.h>

#include "TunerFixture.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/generic/ResourceManager.h"
#include "support/DataFiles.h"
#include "support/GameHarness.h"

using testsupport::bytesOf;
using testsupport::firstBytes;
using testsupport::streamOf;

namespace {

// 1.0 in 16.16 fixed point, the format of the adjustments: 0x15000 is 1.3125 and 0x1C000 is 1.75.
constexpr int ONE = 0x10000;
using tunerfixture::carFile;
using tunerfixture::shopFile;
using W = TunershopFileWriter;

}  // namespace

TEST(TunerShop, RoundTrip) {
  midp::array<UpgradeType> t;
  ASSERT_TRUE(readTunershopData(streamOf(shopFile()), t));
  ASSERT_EQ(t.length, 3);
  const auto& names = ResourceManager::TUNERSHOP_LOOKUPS;
  EXPECT_EQ(t[0].nameText, names[0]);
  ASSERT_EQ(t[0].groups.length, 4);
  ASSERT_EQ(t[0].groupQuads.length, 4);
  EXPECT_EQ(t[0].groupQuads[1], 193);
  EXPECT_EQ(t[0].groups[1].nameText, names[5]);
  EXPECT_EQ(t[0].groups[1].groupValue, names[6]);
  const UpgradeItem& item = t[0].groups[1].items[1];
  EXPECT_EQ(item.nameText, names[8]);
  EXPECT_EQ(item.cost, 2500);
  EXPECT_EQ(item.adjustment, 0x15000);
  EXPECT_EQ(item.groupIndex, 1);
  EXPECT_EQ(item.itemIndex, 1);
  EXPECT_EQ(t[0].groups[3].items.length, 0);
  EXPECT_EQ(t[1].groups[5].items[1].thirdValue, 3);
  EXPECT_EQ(t[1].groups[5].items[0].thirdValue, -1);
  EXPECT_EQ(t[1].groups[5].items[1].groupIndex, 5);
  EXPECT_EQ(t[1].groupQuads[5], 202);
  // No levels until the career makes them.
  EXPECT_EQ(t[0].groups[0].levels.length, 0);
  // Indices past their tables read -1 (the name as an unsigned short).
  EXPECT_EQ(t[2].nameText, 137);
  EXPECT_EQ(t[2].groups[0].nameText, 137);
  EXPECT_EQ(t[2].groupQuads[0], -1);
  EXPECT_EQ(t[2].groups[0].groupValue, -1);
  EXPECT_EQ(t[2].groups[0].items[0].nameText, -1);

  ASSERT_TRUE(readTunershopData(streamOf(W().toByteArray()), t));
  EXPECT_EQ(t.length, 0);
}

TEST(TunerShop, EveryTruncationLeavesNoCatalogue) {
  const midp::array<signed char> file = shopFile();
  for (int n = 0; n < file.length; ++n) {
    midp::array<UpgradeType> t;
    // The catalogue is read whole first, so length 0 after the cut read shows that a refusal drops
    // what t held.
    ASSERT_TRUE(readTunershopData(streamOf(file), t));
    EXPECT_FALSE(readTunershopData(streamOf(firstBytes(file, n)), t)) << n;
    EXPECT_EQ(t.length, 0) << n;
  }
  midp::array<UpgradeType> t;
  EXPECT_FALSE(readTunershopData(nullptr, t));
}

// An item of -1 means the level names nothing. Level 0 is stock for type 0 and for group 0, so
// level 2 there is item 1; group 5 of type 1 has no stock level, and its level 0 is already item
// 0.
TEST(TunerShop, LevelsName) {
  midp::array<UpgradeType> t;
  ASSERT_TRUE(readTunershopData(streamOf(shopFile()), t));
  const struct {
    int type, group, level, item;
  } cases[] = {
      {0, 0, 0, -1}, {0, 0, 1, 0}, {0, 0, 3, 2}, {0, 0, 4, -1},  // performance: level - 1
      {1, 0, 0, -1}, {1, 0, 2, 1}, {1, 0, 3, -1},                // body kit: level - 1
      {1, 5, 0, 0},  {1, 5, 1, 1}, {1, 5, 2, -1},                // wheels: the level
      {2, 0, 1, 0},  {0, 4, 1, -1}, {3, 0, 1, -1}, {-1, 0, 1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tunershop::itemOfLevel(t, c.type, c.group, c.level), c.item) << c.type << "," << c.group << "," << c.level;
}

class TunerEngine : public testing::Test {
 protected:
  void SetUp() override {
    // Both files have to be in the bundle before the launch, which loads them.
    game.writeBundleFile("cars.bin", bytesOf(carFile()));
    game.writeBundleFile("tunershop.bin", bytesOf(shopFile()));
    testing::internal::CaptureStdout();
    const bool launched = game.launch();
    // Ends the capture before the ASSERT, which on a failed launch would leave SetUp with standard
    // output still diverted.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(launched);
    e = game.engine();
    ASSERT_EQ(e->getNumCars(), 5);
    ASSERT_EQ(e->upgradeTypes.length, 3);
  }

  testsupport::GameHarness game;
  AppEngine* e = nullptr;
};

// Performance items are multiplied by the car's factor: car 4 pays 2500 x 2.5 = 6250. A body kit
// instead adds 500 for each started unit above 1.0, so 1.5 adds 500 and 2.5 adds 1000 to the 3000.
TEST_F(TunerEngine, Prices) {
  const struct {
    int car, type, group, item, price;
  } cases[] = {
      {0, 1, 0, 0, 3000}, {2, 1, 0, 0, 3500}, {3, 1, 0, 0, 4000}, {4, 1, 0, 0, 4000},  // kit surcharge
      {1, 1, 0, 0, 3500},                                                                // 1.5: one started unit
      {1, 0, 0, 0, 1500}, {0, 0, 0, 0, 1000}, {4, 0, 1, 1, 6250},                        // performance: scaled
      {4, 1, 5, 1, 900},  {4, 2, 0, 0, 50},                                              // others: the cost
      {0, 0, 0, 3, 0},    {0, 0, 9, 0, 0},    {5, 0, 0, 0, 0},    {-1, 1, 0, 0, 0},      // outside: 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(e->getCarAccessoryCost(c.car, c.type, c.group, c.item), c.price)
        << c.car << "," << c.type << "," << c.group << "," << c.item;
}

TEST_F(TunerEngine, PurchasesChargeTheItemTheLevelNames) {
  const int start = e->rmsGetCareerMoney();
  ASSERT_EQ(start, 25000);
  // Type 0 level L charges item L - 1.
  e->purchaseCareerTunerAccessory(1, 0, 0, 2);
  EXPECT_EQ(e->rmsGetCareerMoney(), start - 2250);  // 1500 x 1.5
  EXPECT_EQ(e->getCarAccessoryLevel(1, 0, 0), 2);
  // Wheel level 0 charges item 0.
  e->purchaseCareerTunerAccessory(1, 1, 5, 0);
  EXPECT_EQ(e->rmsGetCareerMoney(), start - 2250 - 400);
  // The level was 0 before as well, so only the money shows that the wheels were bought.
  EXPECT_EQ(e->getCarAccessoryLevel(1, 1, 5), 0);
  // Level 0 in type 0 or group 0, and a level past the items, are refused.
  const int before = e->rmsGetCareerMoney();
  e->purchaseCareerTunerAccessory(1, 0, 0, 0);
  e->purchaseCareerTunerAccessory(1, 1, 0, 0);
  e->purchaseCareerTunerAccessory(1, 0, 1, 3);
  e->purchaseCareerTunerAccessory(1, 1, 5, 2);
  // Neither car 9 nor group 9 exists; such a purchase changes nothing, and reading a level of car
  // 9 gives 0.
  e->purchaseCareerTunerAccessory(9, 0, 0, 1);
  e->purchaseCareerTunerAccessory(1, 0, 9, 1);
  EXPECT_EQ(e->rmsGetCareerMoney(), before);
  EXPECT_EQ(e->getCarAccessoryLevel(1, 0, 0), 2);
  EXPECT_EQ(e->getCarAccessoryLevel(1, 1, 0), 0);
  EXPECT_EQ(e->getCarAccessoryLevel(1, 0, 1), 0);
  EXPECT_EQ(e->getCarAccessoryLevel(9, 0, 0), 0);
  // Group 0 of a further type charges the item before its level too.
  e->purchaseCareerTunerAccessory(1, 2, 0, 1);
  EXPECT_EQ(e->rmsGetCareerMoney(), before - 50);
  // Money is not checked against the price.
  for (int i = 0; i < 20; ++i) e->purchaseCareerTunerAccessory(4, 1, 0, 2);
  // Each round charges at least the kit's 3001, so twenty take over 60000 from less than 25000.
  // Buying the level already held is charged again too.
  EXPECT_LT(e->rmsGetCareerMoney(), 0);
}

TEST_F(TunerEngine, SellingTheBodyKitReturnsHalfItsPrice) {
  e->rmsSetActiveCarIndex(0);
  e->purchaseCareerTunerAccessory(0, 1, 0, 2);  // item 1: 3001
  EXPECT_EQ(e->rmsGetCareerMoney(), 25000 - 3001);
  EXPECT_EQ(e->rmsGetCurrentCarBodyKit(), 1);
  // The sale prices item 0 (3000 here): replace it by a 3001 kit.
  e->upgradeTypes[1].groups[0].items[0].cost = 3001;
  e->sellBodyKit();
  // Half of 3001 is 1500.5 and the fraction is dropped, so 1500 comes back. The sale also puts the
  // level back to 0.
  EXPECT_EQ(e->rmsGetCareerMoney(), 25000 - 3001 + 1500);
  EXPECT_EQ(e->rmsGetCurrentCarBodyKit(), 0);
  EXPECT_EQ(e->getCarAccessoryLevel(0, 1, 0), 0);
  // Without an active car nothing is sold.
  e->rmsSetActiveCarIndex(-1);
  e->sellBodyKit();
  EXPECT_EQ(e->rmsGetCareerMoney(), 25000 - 3001 + 1500);
}

// The adjustment getter takes the group first and then the car, the reverse of a purchase: (0, 2)
// is group 0 of car 2, whose level is levels[2] of that group.
TEST_F(TunerEngine, AdjustmentsAndSuspension) {
  // Stock, and the empty nitro group: 1.0.
  EXPECT_EQ(e->getCareerAccessoryAdjustment(0, 2), ONE);
  EXPECT_EQ(e->getMaxCareerAccessoryAdjustment(3), ONE);
  EXPECT_EQ(e->getMaxCareerAccessoryAdjustment(0), 0x13000);
  EXPECT_EQ(e->getMaxCareerAccessoryAdjustment(7), ONE);
  e->purchaseCareerTunerAccessory(2, 0, 2, 2);
  EXPECT_EQ(e->getCareerAccessoryAdjustment(2, 2), 0x1C000);
  // A level past the items (from a record) uses the last item.
  e->upgradeTypes[0].groups[0].levels[2] = 9;
  // Level 9 would name item 8; the last item stands in, at 0x13000 or 1.1875. A negative level, as
  // below, counts as stock.
  EXPECT_EQ(e->getCareerAccessoryAdjustment(0, 2), 0x13000);
  e->upgradeTypes[0].groups[0].levels[2] = -1;
  EXPECT_EQ(e->getCareerAccessoryAdjustment(0, 2), ONE);

  e->rmsSetActiveCarIndex(3);
  // Whether a height was set is kept apart from the height, which reads 0 when unset. Both belong
  // to one car: setting car 3 leaves car 2 unset.
  EXPECT_FALSE(e->rmsGetCurrentCarSusHeightSet());
  EXPECT_EQ(e->rmsGetCurrentCarSusHeight(), 0);
  e->rmsSetCurrentCarSusHeight(-1234);
  EXPECT_TRUE(e->rmsGetCurrentCarSusHeightSet());
  EXPECT_EQ(e->rmsGetCurrentCarSusHeight(), -1234);
  e->rmsSetActiveCarIndex(2);
  EXPECT_FALSE(e->rmsGetCurrentCarSusHeightSet());
  e->rmsSetActiveCarIndex(-1);
  // With no active car the write is dropped, so the 5 does not come back.
  e->rmsSetCurrentCarSusHeight(5);
  EXPECT_EQ(e->rmsGetCurrentCarSusHeight(), 0);
  EXPECT_EQ(e->getTunershopCurrentGroupLevel(0, 0), 0);
}
