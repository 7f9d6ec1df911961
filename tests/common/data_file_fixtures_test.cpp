// The data-file readers against fixtures laid out byte by byte, so that a
// field order shared by a writer and its reader cannot hide a mistake.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "iphone/common/engine/CarData.h"
#include "iphone/generic/ResourceManager.h"
#include "support/DataFiles.h"

using testsupport::arrayOf;
using testsupport::Bytes;
using testsupport::firstBytes;
using testsupport::streamOf;

namespace {

// Big-endian appender.
struct Out {
  Bytes b;
  Out& u8(int v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Out& i16(int v) { return u8(v >> 8).u8(v); }
  Out& i32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return u8(static_cast<int>(u >> 24)).u8(static_cast<int>(u >> 16)).u8(static_cast<int>(u >> 8)).u8(static_cast<int>(u));
  }
  midp::array<signed char> array() const { return arrayOf(b); }
};

const auto& kCarLookups = ResourceManager::CAR_LOOKUPS;

// Lookup indices of the car record; their entries are checked distinct.
constexpr int kMake = 10, kDescription = 20, kChassis = 30, kTexture = 40, kBodykit = 50;
constexpr int kSoundHi = 60, kSoundMed = 70, kSoundLo = 80;

midp::array<signed char> oneCarFile() {
  Out o;
  o.u8(1);  // one car
  o.u8(kMake).u8(kDescription).u8(0xEE).u8(kChassis).u8(kTexture).u8(kBodykit);
  o.u8(3).u8(0xFE);                  // unlock sector 3, event -2
  o.i32(1111).i32(2222).i32(0x14000);  // style points, price, tuner cost factor
  o.i32(1 | 4);                      // flags
  o.i32(0x00345678);                 // colour
  o.u8(0xFD);                        // default wheel -3
  o.i32(-31).i32(32).i32(-33).i32(34);  // chassis heights
  o.i32(0x7EEEEEEE);                 // spare
  o.i32(41).i32(42).i32(43);         // steering
  o.i32(-51).i32(52).i32(53);        // roll
  o.u8(2);                           // gears
  o.i32(0x50000).i32(120);
  o.i32(0x28000).i32(300);
  o.u8(kSoundHi).u8(kSoundMed).u8(kSoundLo);
  return o.array();
}

}  // namespace

TEST(DataFileFixtures, CarsFileEveryFieldInPlace) {
  const std::set<short> entries = {kCarLookups[kMake],    kCarLookups[kDescription], kCarLookups[kChassis],
                                   kCarLookups[kTexture], kCarLookups[kBodykit],     kCarLookups[kSoundHi],
                                   kCarLookups[kSoundMed], kCarLookups[kSoundLo]};
  ASSERT_EQ(entries.size(), 8u) << "pick lookup indices with distinct entries";

  const midp::array<signed char> file = oneCarFile();
  ASSERT_EQ(file.length, 1 + 77 + 16);
  CarTable t;
  ASSERT_TRUE(readCarData(streamOf(file), t));
  ASSERT_EQ(t.count(), 1);

  EXPECT_EQ(t.makeText[0], kCarLookups[kMake]);
  EXPECT_EQ(t.descriptionText[0], kCarLookups[kDescription]);
  EXPECT_EQ(t.chassisModel[0], kCarLookups[kChassis]);
  EXPECT_EQ(t.bodyTexture[0], kCarLookups[kTexture]);
  EXPECT_EQ(t.bodykitTexture[0], kCarLookups[kBodykit]);
  EXPECT_EQ(t.unlockSector[0], 3);
  EXPECT_EQ(t.unlockEvent[0], -2);
  EXPECT_EQ(t.requiredStylePoints[0], 1111);
  EXPECT_EQ(t.price[0], 2222);
  EXPECT_EQ(t.tunerCostFactor[0], 0x14000);
  EXPECT_EQ(t.flags[0], 5);
  EXPECT_EQ(static_cast<unsigned>(t.defaultColor[0]), 0xFF345678u);
  EXPECT_EQ(t.defaultWheel[0], -3);
  EXPECT_EQ(t.chassisYMinStock[0], -31);
  EXPECT_EQ(t.chassisYMaxStock[0], 32);
  EXPECT_EQ(t.chassisYMinBodykit[0], -33);
  EXPECT_EQ(t.chassisYMaxBodykit[0], 34);
  EXPECT_EQ(t.steeringInc[0], 41);
  EXPECT_EQ(t.steeringRecentreInc[0], 42);
  EXPECT_EQ(t.steeringMax[0], 43);
  EXPECT_EQ(t.rollOffset[0], -51);
  EXPECT_EQ(t.rollSlope[0], 52);
  EXPECT_EQ(t.rollSteer[0], 53);
  EXPECT_EQ(t.numGears[0], 2);
  ASSERT_EQ(t.gearAccel[0].length, 2);
  ASSERT_EQ(t.gearMaxSpeed[0].length, 2);
  ASSERT_EQ(t.gearMinSpeed[0].length, 2);
  EXPECT_EQ(t.gearAccel[0][0], 0x50000);
  EXPECT_EQ(t.gearAccel[0][1], 0x28000);
  EXPECT_EQ(t.gearMaxSpeed[0][0], 120 << 12);
  EXPECT_EQ(t.gearMaxSpeed[0][1], 300 << 12);
  EXPECT_EQ(t.gearMinSpeed[0][0], 0);
  // 491520 * 54613 >> 16, truncated.
  EXPECT_EQ(t.gearMinSpeed[0][1], static_cast<int>((static_cast<std::int64_t>(120 << 12) * 54613) >> 16));
  EXPECT_EQ(t.engineSoundHi[0], kCarLookups[kSoundHi]);
  EXPECT_EQ(t.engineSoundMed[0], kCarLookups[kSoundMed]);
  EXPECT_EQ(t.engineSoundLo[0], kCarLookups[kSoundLo]);
}

TEST(DataFileFixtures, CarsFileCutShortReadsNothing) {
  const midp::array<signed char> file = oneCarFile();
  for (int n = 1; n < file.length; ++n) {
    CarTable t;
    EXPECT_FALSE(readCarData(streamOf(firstBytes(file, n)), t)) << n << " bytes";
    EXPECT_EQ(t.count(), 0) << n << " bytes";
  }
}
