/*
 * Builds car files in memory with CarFileWriter, loads them with readCarData and checks the
 * resulting CarTable column by column. The two-car file serves both the round trip and the damage
 * test, so a change to its cars changes the expected lengths and offsets in both. The loader turns
 * stored indices into entries of CAR_LOOKUPS, widens gear speeds and derives the minimum speeds,
 * so expected values often differ from those written. A failed read has to leave the table empty,
 * even when it held cars before.
 */
#include <gtest/gtest.h>

#include "iphone/common/engine/CarData.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/MathExt.h"
#include "support/DataFiles.h"

using testsupport::firstBytes;
using testsupport::patched;
using testsupport::streamOf;

namespace {

// The table has 174 entries, so 173 is the last valid index and 174 or more loads as -1.
const auto& kLookups = ResourceManager::CAR_LOOKUPS;

// A car with two gears, every field distinct.
CarRecord twoGearCar() {
  // Distinct values make two swapped fields show up as a mismatch. The number noted beside an
  // index is the lookup entry expected after loading, not the byte stored: makeIndex 0 comes back
  // as 69.
  CarRecord r;
  r.makeIndex = 0;         // 69
  r.descriptionIndex = 1;  // 9
  r.spareIndex = 200;      // dropped
  r.chassisIndex = 2;      // 68
  r.textureIndex = 3;      // 77
  r.bodykitIndex = 173;    // 15, the last entry
  // Comes back as -1, because the byte 0xFF is read signed.
  r.unlockSector = 0xFF;
  r.unlockEvent = 0xFF;
  r.requiredStylePoints = 1200;
  r.price = 45000;
  r.tunerCostFactor = 0x18000;
  r.flags = 1 | 8;
  // The top byte is 0 here and 0x80 in the second car. Both must load as 0xFF, which shows that
  // the loader overwrites the stored byte instead of keeping it.
  r.color = 0x00123456;
  r.defaultWheel = -2;
  r.chassisYMinStock = 11;
  r.chassisYMaxStock = 12;
  r.chassisYMinBodykit = 13;
  r.chassisYMaxBodykit = 14;
  r.spare = 0x7FFFFFFF;
  r.steeringInc = 21;
  r.steeringRecentreInc = 22;
  r.steeringMax = 23;
  r.rollOffset = -24;
  r.rollSlope = 25;
  r.rollSteer = 26;
  // Acceleration first, then top speed. Both gears together add 16 bytes to the record.
  r.gears = {{0x30000, 100}, {0x20000, 250}};
  r.soundHiIndex = 5;   // 50
  r.soundMedIndex = 6;  // 51
  r.soundLoIndex = 7;   // 52
  return r;
}

midp::array<signed char> twoCarFile() {
  CarFileWriter w;
  w.add(twoGearCar());
  CarRecord stock;  // no gears: 77 bytes
  stock.makeIndex = 250;  // outside the table
  stock.soundHiIndex = 250;
  stock.unlockSector = 2;
  stock.unlockEvent = 5;
  stock.color = static_cast<int>(0x80ABCDEF);
  w.add(stock);
  return w.toByteArray();
}

}  // namespace

TEST(CarData, RoundTripOfEveryField) {
  const midp::array<signed char> file = twoCarFile();
  // One leading byte, then 77 bytes per car and 8 more per gear: 1 + 93 + 77 = 171.
  ASSERT_EQ(file.length, 1 + (77 + 16) + 77);
  CarTable t;
  ASSERT_TRUE(readCarData(streamOf(file), t));
  ASSERT_EQ(t.count(), 2);

  EXPECT_EQ(t.makeText[0], 69);
  EXPECT_EQ(t.descriptionText[0], 9);
  EXPECT_EQ(t.chassisModel[0], 68);
  EXPECT_EQ(t.bodyTexture[0], 77);
  EXPECT_EQ(t.bodykitTexture[0], 15);
  EXPECT_EQ(t.unlockSector[0], -1);
  EXPECT_EQ(t.unlockEvent[0], -1);
  EXPECT_EQ(t.requiredStylePoints[0], 1200);
  EXPECT_EQ(t.price[0], 45000);
  EXPECT_EQ(t.tunerCostFactor[0], 0x18000);
  EXPECT_EQ(t.flags[0], 9);
  EXPECT_EQ(static_cast<unsigned>(t.defaultColor[0]), 0xFF123456u);
  EXPECT_EQ(t.defaultWheel[0], -2);
  EXPECT_EQ(t.chassisYMinStock[0], 11);
  EXPECT_EQ(t.chassisYMaxStock[0], 12);
  EXPECT_EQ(t.chassisYMinBodykit[0], 13);
  EXPECT_EQ(t.chassisYMaxBodykit[0], 14);
  EXPECT_EQ(t.steeringInc[0], 21);
  EXPECT_EQ(t.steeringRecentreInc[0], 22);
  EXPECT_EQ(t.steeringMax[0], 23);
  EXPECT_EQ(t.rollOffset[0], -24);
  EXPECT_EQ(t.rollSlope[0], 25);
  EXPECT_EQ(t.rollSteer[0], 26);
  EXPECT_EQ(t.engineSoundHi[0], 50);
  EXPECT_EQ(t.engineSoundMed[0], 51);
  EXPECT_EQ(t.engineSoundLo[0], 52);

  // Gears: the top speeds shifted by 12, each minimum five sixths of the
  // gear below's top speed, truncated.
  EXPECT_EQ(t.numGears[0], 2);
  ASSERT_EQ(t.gearAccel[0].length, 2);
  EXPECT_EQ(t.gearAccel[0][0], 0x30000);
  EXPECT_EQ(t.gearAccel[0][1], 0x20000);
  // The shift by 12 makes 100 into 409600 and 250 into 1024000.
  EXPECT_EQ(t.gearMaxSpeed[0][0], 100 << 12);
  EXPECT_EQ(t.gearMaxSpeed[0][1], 250 << 12);
  EXPECT_EQ(t.gearMinSpeed[0][0], 0);
  // 54613 / 65536 is just under five sixths. 409600 * 54613 / 65536 = 341331.25, which truncates
  // to 341331, so an exact division by six would not match.
  EXPECT_EQ(t.gearMinSpeed[0][1], MathExt::Fmul(100 << 12, 54613));
  EXPECT_EQ(t.gearMinSpeed[0][1], 341331);  // five sixths of 409600 is 341333.3

  // The car without gears: three empty per-gear arrays; an index outside
  // the lookup table reads -1; the top byte of the colour becomes 0xFF.
  EXPECT_EQ(t.numGears[1], 0);
  EXPECT_EQ(t.gearAccel[1].length, 0);
  EXPECT_EQ(t.gearMaxSpeed[1].length, 0);
  EXPECT_EQ(t.gearMinSpeed[1].length, 0);
  EXPECT_EQ(t.makeText[1], -1);
  EXPECT_EQ(t.engineSoundHi[1], -1);
  EXPECT_EQ(t.unlockSector[1], 2);
  EXPECT_EQ(t.unlockEvent[1], 5);
  EXPECT_EQ(static_cast<unsigned>(t.defaultColor[1]), 0xFFABCDEFu);
}

TEST(CarData, EmptyFileHoldsNoCars) {
  CarFileWriter w;
  CarTable t;
  ASSERT_TRUE(readCarData(streamOf(w.toByteArray()), t));
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.gearAccel.length, 0);
}

TEST(CarData, DamagedFilesLeaveEmptyTables) {
  const midp::array<signed char> file = twoCarFile();
  // A table read before is replaced by nothing, never kept in part.
  for (int n = 0; n < file.length; ++n) {
    // The good file is loaded first so that the table holds two cars. Rows left behind by the
    // failed read would then show in the lengths below.
    CarTable t;
    ASSERT_TRUE(readCarData(streamOf(file), t));
    // Each proper prefix is tried, from no bytes up to 170 of the 171, so the cut falls once at
    // every position, including between the two cars.
    EXPECT_FALSE(readCarData(streamOf(firstBytes(file, n)), t)) << n << " bytes";
    EXPECT_EQ(t.count(), 0) << n << " bytes";
    // Lengths are not negative, so a sum of 0 means that all three columns are empty. They stand
    // for an early, a derived and a late field.
    EXPECT_EQ(t.price.length + t.gearMaxSpeed.length + t.engineSoundLo.length, 0) << n << " bytes";
  }
  // The first car's gear count, made negative.
  const int gearCount = 1 + 77 - 3 - 1;
  // Offset 74 is found by counting back from the end of a gearless record: three sound bytes, then
  // the count. This check stops the test if the layout moves, before the patch hits another field.
  ASSERT_EQ(file[gearCount], 2);
  CarTable t;
  // 0xFE is -2 as a signed byte.
  EXPECT_FALSE(readCarData(streamOf(patched(file, gearCount, 0xFE)), t));
  EXPECT_EQ(t.count(), 0);
  EXPECT_FALSE(readCarData(nullptr, t));
}

TEST(CarData, LookupEntriesAreTakenFromTheirTable) {
  // Every index of the table reads its own entry; past it, -1.
  CarFileWriter w;
  // 176 cars give two indices past the end, 174 and 175. The run also passes 127, so an index byte
  // read as signed would fail from 128 on.
  for (int i = 0; i < 176; ++i) {
    CarRecord r;
    r.makeIndex = r.chassisIndex = r.soundLoIndex = i;
    w.add(r);
  }
  CarTable t;
  ASSERT_TRUE(readCarData(streamOf(w.toByteArray()), t));
  for (int i = 0; i < 176; ++i) {
    const int want = i < 174 ? kLookups[i] : -1;
    EXPECT_EQ(t.makeText[i], want) << i;
    EXPECT_EQ(t.chassisModel[i], want) << i;
    EXPECT_EQ(t.engineSoundLo[i], want) << i;
  }
}
