// The data-file readers against fixtures laid out byte by byte, so that a
// field order shared by a writer and its reader cannot hide a mistake.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TrackData.h"
#include "iphone/common/engine/TunerShop.h"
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
  // Keeps only the low 8 bits, so 0xFE and -2 append the same byte and a caller can write a field
  // in whichever form shows its meaning. Returning the object lets one chain follow the record's
  // byte order.
  Out& u8(int v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  // The high byte goes first and the cast in u8 drops the upper bits, so i16(-5) appends FF FB and
  // i16(0x8000) appends 80 00.
  Out& i16(int v) { return u8(v >> 8).u8(v); }
  // The 64-bit parameter takes negative values as well as bit patterns above INT_MAX, such as
  // 0x80112233. The conversion to uint32_t wraps modulo 2^32, so -31 becomes FF FF FF E1.
  Out& i32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return u8(static_cast<int>(u >> 24)).u8(static_cast<int>(u >> 16)).u8(static_cast<int>(u >> 8)).u8(static_cast<int>(u));
  }
  midp::array<signed char> array() const { return arrayOf(b); }
};

// The car file holds one-byte indices into this table, while CarTable is expected to hold the
// entries themselves. The tests therefore compare against kCarLookups[index], not the index.
const auto& kCarLookups = ResourceManager::CAR_LOOKUPS;

// Lookup indices of the car record; their entries are checked distinct.
constexpr int kMake = 10, kDescription = 20, kChassis = 30, kTexture = 40, kBodykit = 50;
constexpr int kSoundHi = 60, kSoundMed = 70, kSoundLo = 80;

// One record is 77 fixed bytes plus 8 for each gear; with the leading count byte and two gears
// that makes 1 + 77 + 16 = 94 bytes. Almost every field has its own value, so a swapped or shifted
// field shows up in the test.
midp::array<signed char> oneCarFile() {
  Out o;
  o.u8(1);  // one car
  // The 0xEE byte matches no field checked below, but it must be consumed: if it were skipped
  // over, 0xEE would become the chassis index and the later fields would all slip by one byte.
  o.u8(kMake).u8(kDescription).u8(0xEE).u8(kChassis).u8(kTexture).u8(kBodykit);
  o.u8(3).u8(0xFE);                  // unlock sector 3, event -2
  o.i32(1111).i32(2222).i32(0x14000);  // style points, price, tuner cost factor
  o.i32(1 | 4);                      // flags
  // The top byte is zero here, and the expected colour is 0xFF345678, so the reader has to set the
  // alpha byte itself.
  o.i32(0x00345678);                 // colour
  o.u8(0xFD);                        // default wheel -3
  o.i32(-31).i32(32).i32(-33).i32(34);  // chassis heights
  // Another filler with a recognisable pattern. Reading too few or too many bytes here would
  // misplace the steering values that follow.
  o.i32(0x7EEEEEEE);                 // spare
  o.i32(41).i32(42).i32(43);         // steering
  o.i32(-51).i32(52).i32(53);        // roll
  o.u8(2);                           // gears
  // Each gear is an acceleration followed by a maximum speed. The speed is a whole number in the
  // file and is expected in the table shifted left by 12: 120 becomes 491520.
  o.i32(0x50000).i32(120);
  o.i32(0x28000).i32(300);
  o.u8(kSoundHi).u8(kSoundMed).u8(kSoundLo);
  return o.array();
}

}  // namespace

TEST(DataFileFixtures, CarsFileEveryFieldInPlace) {
  // A set drops duplicates, so eight entries remain only if all eight differ. With two equal
  // entries, a reader that mixed up those two fields would still pass.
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
  // Compared as unsigned because 0xFF345678 does not fit a signed int; the stored value itself is
  // negative.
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
  // The lowest gear starts from zero, and the next gear's minimum derives from the previous gear's
  // maximum: 491520 * 54613 >> 16 is 409597, about five sixths of it. The product is near 2.7e10,
  // so it needs 64 bits before the shift.
  EXPECT_EQ(t.gearMinSpeed[0][0], 0);
  // 491520 * 54613 >> 16, truncated.
  EXPECT_EQ(t.gearMinSpeed[0][1], static_cast<int>((static_cast<std::int64_t>(120 << 12) * 54613) >> 16));
  EXPECT_EQ(t.engineSoundHi[0], kCarLookups[kSoundHi]);
  EXPECT_EQ(t.engineSoundMed[0], kCarLookups[kSoundMed]);
  EXPECT_EQ(t.engineSoundLo[0], kCarLookups[kSoundLo]);
}

// The cuts run from the count byte alone up to one byte short of the full file, so they also fall
// inside the gear list and between the sound bytes. A partly read car must not stay in the table.
TEST(DataFileFixtures, CarsFileCutShortReadsNothing) {
  const midp::array<signed char> file = oneCarFile();
  for (int n = 1; n < file.length; ++n) {
    // A new table for each length, so the zero count below is the result of this read and not of
    // an earlier one.
    CarTable t;
    EXPECT_FALSE(readCarData(streamOf(firstBytes(file, n)), t)) << n << " bytes";
    EXPECT_EQ(t.count(), 0) << n << " bytes";
  }
}

namespace {

// One sector of one event: a cut-scene in slot 5 and two opponents.
midp::array<signed char> oneEventFile() {
  // The sector header takes 19 bytes, including its event count, and the event 70: 48 up to the
  // quads, 9 for the cut-scene part and 13 for the opponents. A changed field width must also
  // change the length check in the test.
  Out o;
  o.u8(1);  // one sector
  o.u8(0);  // name: EVENTS_LOOKUPS[0]
  for (int q = 0; q < 9; ++q) o.u8(10 + q);  // map quads: EVENTS_QUAD_LOOKUPS[10..18]
  // The last two values are the 16-bit extremes: 0x8000 must come back as -32768 and 0x7FFF as
  // 32767.
  o.i16(-5).i16(6).i16(0x8000).i16(0x7FFF);  // map area, sign-extended
  o.u8(1);  // one event
  o.i16(4);        // title: STRING_EVENT_TITLES[4]
  o.u8(6);         // type
  // The index is chosen because its entry does not fit a byte: 477 is 0x1DD, the low byte 0xDD is
  // 221, and as a signed byte that is -35.
  o.u8(33);        // track: EVENTS_LOOKUPS[33] = 477, low byte 0xDD
  o.u8(3);         // laps
  o.i32(123456);   // prize money
  o.i32(-7);       // opponent spread start
  o.i32(9);        // opponent spread end
  o.i32(0x01020304);  // race setting 1
  o.u8(0xFD);      // race setting 2: -3
  o.u8(4);         // race setting 3
  o.i32(50 << 16);  // hot-car health limit
  o.u8(8);         // player car: EVENTS_LOOKUPS[8]
  o.i32(0x11223344);  // player car colour
  o.i32(5000);     // target
  // 0xFFF0 must read as 65520; a signed read would give -16. The count value two lines down has
  // the same width but is signed, so 0x8001 there becomes -32767.
  o.i16(0xFFF0);   // time limit, unsigned
  o.i32(0x8000);   // skill
  o.i16(0x8001);   // count value, signed
  o.u8(7).u8(20).u8(110).u8(35);  // event quads
  // Records name their slot rather than being listed in slot order, so one record can fill slot 5
  // and leave the others empty.
  o.u8(1);                        // one cut-scene record
  o.u8(5).u8(2);                  // slot 5, two steps
  // A step is three indices: two into CUTSCENE_ANIMS, for kind and next portrait, and one into
  // CUTSCENE_STRINGS for the text.
  o.u8(0).u8(1).u8(0);            // movie: anims[0], anims[1], strings[0]
  o.u8(2).u8(3).u8(1);            // message
  o.u8(2);                        // two opponents
  // An opponent takes six bytes: car index, four-byte difficulty and signed spoiler. The reader
  // splits them into three parallel arrays.
  o.u8(0).i32(0x4000).u8(0xFF);   // EVENT_OPPONENTS[0], spoiler -1
  o.u8(15).i32(0x10000).u8(2);    // EVENT_OPPONENTS[15]
  return o.array();
}

// One environment, two tracks.
midp::array<signed char> twoTrackFile() {
  Out o;
  o.u8(1);
  o.i16(3).i16(7).i16(20).i16(49);  // TRACK_LOOKUPS indices
  o.i32(0x00123456);                // fog colour
  o.u8(2);
  // Two high bytes with opposite rules: the environment 0x80 is unsigned and gives 128, while the
  // flags 0xFE are signed and give -2. Environment 128 does not exist in this file, and the reader
  // is expected to keep it as it stands.
  o.u8(0x80).i16(21).u8(0xFE).i32(0x01020304);  // environment 128, flags -2
  o.u8(0).i16(30).u8(2).i32(-5);
  return o.array();
}

// A spline of two nodes, then one of none.
midp::array<signed char> twoSplineFile() {
  Out o;
  o.u8(2);
  // The four box values come before the node count, so a spline without nodes still has a box.
  o.i32(-1).i32(0x20000).i32(-3).i32(0x7FFFFFFF);
  o.u8(2);
  // A node is three four-byte values and a signed rating byte, 13 bytes in all. The rating is
  // widened into the same int row as the other three.
  o.i32(0x10000).i32(-0x20000).i32(0x30000).u8(0xFB);  // rating -5
  o.i32(4).i32(5).i32(6).u8(7);
  o.i32(11).i32(12).i32(13).i32(14);
  o.u8(0);
  return o.array();
}

// Two object types.
midp::array<signed char> twoObjectFile() {
  Out o;
  o.u8(2);
  // Both values have their top bit set: 0x85 is 133 - 256 = -123, and 0xFF38 is 65336 - 65536 =
  // -200.
  o.i16(1).i16(8).u8(0x85).i16(0xFF38);  // OBJECT_LOOKUPS[1], [8]; flags -123; cost -200
  o.i32(0x18000).i32(0x20000).i32(0x00ABCDEF);
  o.i16(0).i16(31).u8(3).i16(250);  // OBJECT_LOOKUPS[0] is -1
  // This colour arrives with 0x80 in its top byte and is expected as 0xFF112233, so the alpha is
  // replaced, not merely filled in when zero.
  o.i32(-1).i32(7).i32(static_cast<std::int64_t>(0x80112233));
  return o.array();
}

// One type of two groups: two items, then none.
midp::array<signed char> tunershopFile() {
  Out o;
  o.u8(1);
  o.u8(5).u8(2);                  // name TUNERSHOP_LOOKUPS[5], two groups
  // A group header is four bytes. Name and value index TUNERSHOP_LOOKUPS but the quad indexes its
  // own table, so the three are checked against different sources.
  o.u8(6).u8(9).u8(17).u8(2);     // name [6], quad QUAD_LOOKUPS[9], value [17], two items
  o.u8(16).i32(1000).i32(0x14000).i32(-1);
  o.u8(83).i32(-2).i32(0x18000).i32(0x7FFFFFFF);
  // An empty group ends the file, which checks that it still counts as a group and keeps its
  // header values.
  o.u8(0).u8(0).u8(1).u8(0);      // name [0], quad [0], value [1], no items
  return o.array();
}

}  // namespace

TEST(DataFileFixtures, EventsFileEveryFieldInPlace) {
  const auto& L = ResourceManager::EVENTS_LOOKUPS;
  const auto& Q = ResourceManager::EVENTS_QUAD_LOOKUPS;
  const auto& A = ResourceManager::CUTSCENE_ANIMS;
  const auto& S = ResourceManager::CUTSCENE_STRINGS;
  const auto& O = ResourceManager::EVENT_OPPONENTS;
  const midp::array<signed char> file = oneEventFile();
  ASSERT_EQ(file.length, 1 + 19 + 70);
  midp::array<Sector> sectors;
  ASSERT_TRUE(readEventData(streamOf(file), sectors));
  ASSERT_EQ(sectors.length, 1);
  const Sector& s = sectors[0];
  EXPECT_EQ(s.nameText, L[0]);
  for (int q = 0; q < 9; ++q) EXPECT_EQ(s.mapQuads[q], Q[10 + q]) << "map quad " << q;
  EXPECT_EQ(s.mapX, -5);
  EXPECT_EQ(s.mapY, 6);
  EXPECT_EQ(s.mapWidth, -32768);
  EXPECT_EQ(s.mapHeight, 32767);
  ASSERT_EQ(s.events.length, 1);
  const Event& e = s.events[0];
  EXPECT_EQ(e.titleText, ResourceManager::STRING_EVENT_TITLES[4]);
  EXPECT_EQ(e.type, 6);
  // Guards the fixture: should the table entry change, this fails first, before the -35 below
  // becomes a puzzle.
  ASSERT_EQ(L[33], 477);
  EXPECT_EQ(e.track, -35);
  EXPECT_EQ(e.laps, 3);
  EXPECT_EQ(e.prizeMoney, 123456);
  EXPECT_EQ(e.opponentSpreadStart, -7);
  EXPECT_EQ(e.opponentSpreadEnd, 9);
  EXPECT_EQ(e.raceSetting1, 0x01020304);
  EXPECT_EQ(e.raceSetting2, -3);
  EXPECT_EQ(e.raceSetting3, 4);
  EXPECT_EQ(e.hotCarHealthLimit, 50 << 16);
  EXPECT_EQ(e.playerCar, L[8]);
  EXPECT_EQ(e.playerCarColor, 0x11223344);
  EXPECT_EQ(e.target, 5000);
  EXPECT_EQ(e.timeLimit, 0xFFF0);
  EXPECT_EQ(e.skill, 0x8000);
  EXPECT_EQ(e.countValue, -32767);
  EXPECT_EQ(e.eventQuads[0], Q[7]);
  EXPECT_EQ(e.eventQuads[1], Q[20]);
  EXPECT_EQ(e.eventQuads[2], Q[110]);
  EXPECT_EQ(e.eventQuads[3], Q[35]);
  // The event has eight slots although the file holds one record; the slots without a record must
  // be present with no steps.
  ASSERT_EQ(e.cutscenes.length, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(e.cutscenes[k].steps.length, k == 5 ? 2 : 0) << "slot " << k;
  const midp::array<CutsceneStep>& steps = e.cutscenes[5].steps;
  ASSERT_EQ(steps.length, 2);
  EXPECT_EQ(steps[0].kind, A[0]);
  EXPECT_EQ(steps[0].nextPortrait, A[1]);
  EXPECT_EQ(steps[0].text, S[0]);
  EXPECT_EQ(steps[1].kind, A[2]);
  EXPECT_EQ(steps[1].nextPortrait, A[3]);
  EXPECT_EQ(steps[1].text, S[1]);
  // The flag has no byte in the file, so it must start out false for each step that is read.
  EXPECT_FALSE(steps[0].shown || steps[1].shown);
  ASSERT_EQ(e.opponentCars.length, 2);
  ASSERT_EQ(e.opponentDifficulty.length, 2);
  ASSERT_EQ(e.opponentSpoiler.length, 2);
  EXPECT_EQ(e.opponentCars[0], O[0]);
  EXPECT_EQ(e.opponentCars[1], O[15]);
  EXPECT_EQ(e.opponentDifficulty[0], 0x4000);
  EXPECT_EQ(e.opponentDifficulty[1], 0x10000);
  EXPECT_EQ(e.opponentSpoiler[0], -1);
  EXPECT_EQ(e.opponentSpoiler[1], 2);
}

TEST(DataFileFixtures, TracksFileEveryFieldInPlace) {
  const auto& L = ResourceManager::TRACK_LOOKUPS;
  const midp::array<signed char> file = twoTrackFile();
  ASSERT_EQ(file.length, 1 + 12 + 1 + 2 * 8);
  TrackTable t;
  ASSERT_TRUE(readTrackData(streamOf(file), t));
  ASSERT_EQ(t.environmentCount(), 1);
  EXPECT_EQ(t.environmentModel[0], L[3]);
  EXPECT_EQ(t.environmentMap[0], L[7]);
  EXPECT_EQ(t.skyDomeModel[0], L[20]);
  EXPECT_EQ(t.skyDomeTexture[0], L[49]);
  EXPECT_EQ(t.fogColor[0], 0x00123456);
  ASSERT_EQ(t.trackCount(), 2);
  EXPECT_EQ(t.trackEnvironment[0], 128);
  EXPECT_EQ(t.trackDataResource[0], L[21]);
  EXPECT_EQ(t.trackFlags[0], -2);
  EXPECT_EQ(t.trackDistance[0], 0x01020304);
  EXPECT_EQ(t.trackEnvironment[1], 0);
  EXPECT_EQ(t.trackDataResource[1], L[30]);
  // Ties the flag constant to the file value: the second track is written with flags 2.
  EXPECT_EQ(t.trackFlags[1], TrackTable::FLAG_POINT_TO_POINT);
  EXPECT_EQ(t.trackDistance[1], -5);
}

TEST(DataFileFixtures, SplinesFileEveryFieldInPlace) {
  const midp::array<signed char> file = twoSplineFile();
  ASSERT_EQ(file.length, 1 + (16 + 1 + 2 * 13) + (16 + 1));
  SplineTable t;
  ASSERT_TRUE(readSplineData(streamOf(file), t));
  ASSERT_EQ(t.count(), 2);
  const int box0[4] = {-1, 0x20000, -3, 0x7FFFFFFF};
  const int box1[4] = {11, 12, 13, 14};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(t.boundingBoxes[0][k], box0[k]) << k;
    EXPECT_EQ(t.boundingBoxes[1][k], box1[k]) << k;
  }
  ASSERT_EQ(t.nodes[0].length, 2);
  const int nodes[2][4] = {{0x10000, -0x20000, 0x30000, -5}, {4, 5, 6, 7}};
  for (int n = 0; n < 2; ++n)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.nodes[0][n][k], nodes[n][k]) << n << "," << k;
  EXPECT_EQ(t.nodes[1].length, 0);
}

TEST(DataFileFixtures, ObjectsFileEveryFieldInPlace) {
  const auto& L = ResourceManager::OBJECT_LOOKUPS;
  const midp::array<signed char> file = twoObjectFile();
  ASSERT_EQ(file.length, 1 + 2 * 19);
  ObjectTable t;
  ASSERT_TRUE(readObjectData(streamOf(file), t));
  ASSERT_EQ(t.count(), 2);
  EXPECT_EQ(t.carType[0], L[1]);
  EXPECT_EQ(t.model[0], L[8]);
  EXPECT_EQ(t.flags[0], -123);
  EXPECT_EQ(t.cost[0], -200);
  EXPECT_EQ(t.weight[0], 0x18000);
  EXPECT_EQ(t.healthMultiplier[0], 0x20000);
  EXPECT_EQ(static_cast<unsigned>(t.color[0]), 0xFFABCDEFu);
  EXPECT_EQ(t.carType[1], -1);  // entry 0xFFFF
  EXPECT_EQ(t.model[1], L[31]);
  EXPECT_EQ(t.flags[1], 3);
  EXPECT_EQ(t.cost[1], 250);
  EXPECT_EQ(t.weight[1], -1);
  EXPECT_EQ(t.healthMultiplier[1], 7);
  EXPECT_EQ(static_cast<unsigned>(t.color[1]), 0xFF112233u);
}

TEST(DataFileFixtures, TunershopFileEveryFieldInPlace) {
  const auto& L = ResourceManager::TUNERSHOP_LOOKUPS;
  const midp::array<signed char> file = tunershopFile();
  ASSERT_EQ(file.length, 1 + 2 + (4 + 2 * 13) + 4);
  midp::array<UpgradeType> types;
  ASSERT_TRUE(readTunershopData(streamOf(file), types));
  ASSERT_EQ(types.length, 1);
  const UpgradeType& t = types[0];
  EXPECT_EQ(t.nameText, L[5]);
  ASSERT_EQ(t.groups.length, 2);
  ASSERT_EQ(t.groupQuads.length, 2);
  // The quads are kept on the type, in an array parallel to groups, although the file stores each
  // one inside its group's header.
  EXPECT_EQ(t.groupQuads[0], ResourceManager::TUNERSHOP_QUAD_LOOKUPS[9]);
  EXPECT_EQ(t.groupQuads[1], ResourceManager::TUNERSHOP_QUAD_LOOKUPS[0]);
  const UpgradeGroup& g = t.groups[0];
  EXPECT_EQ(g.nameText, L[6]);
  EXPECT_EQ(g.groupValue, L[17]);
  ASSERT_EQ(g.items.length, 2);
  EXPECT_EQ(g.items[0].nameText, L[16]);
  EXPECT_EQ(g.items[0].cost, 1000);
  EXPECT_EQ(g.items[0].adjustment, 0x14000);
  EXPECT_EQ(g.items[0].thirdValue, -1);
  EXPECT_EQ(g.items[1].nameText, L[83]);
  EXPECT_EQ(g.items[1].cost, -2);
  EXPECT_EQ(g.items[1].adjustment, 0x18000);
  EXPECT_EQ(g.items[1].thirdValue, 0x7FFFFFFF);
  // Neither index is in the file; they must follow from the position of the group and of the item
  // within it.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g.items[i].groupIndex, 0);
    EXPECT_EQ(g.items[i].itemIndex, i);
  }
  EXPECT_EQ(t.groups[1].nameText, L[0]);
  EXPECT_EQ(t.groups[1].groupValue, L[1]);
  EXPECT_EQ(t.groups[1].items.length, 0);
}

// Every file cut short at every length is refused and leaves its table empty.
TEST(DataFileFixtures, EngineFilesCutShortReadNothing) {
  struct Case {
    const char* name;
    midp::array<signed char> file;
    // Returns how many entries the read left behind and passes the reader's own result out through
    // the flag, so one loop can check files with different table types.
    std::function<int(midp::InputStream*, bool&)> read;  // entries read
  };
  const Case cases[] = {
      {"events", oneEventFile(),
       [](midp::InputStream* in, bool& ok) {
         // The table is local to the call, so each length starts from an empty one.
         midp::array<Sector> s;
         ok = readEventData(in, s);
         return s.length;
       }},
      {"tracks", twoTrackFile(),
       [](midp::InputStream* in, bool& ok) {
         TrackTable t;
         ok = readTrackData(in, t);
         // Adding both counts catches a cut in the track part that leaves the environment already
         // read behind.
         return t.environmentCount() + t.trackCount();
       }},
      {"splines", twoSplineFile(),
       [](midp::InputStream* in, bool& ok) {
         SplineTable t;
         ok = readSplineData(in, t);
         return t.count() + t.nodes.length;
       }},
      {"objects", twoObjectFile(),
       [](midp::InputStream* in, bool& ok) {
         ObjectTable t;
         ok = readObjectData(in, t);
         return t.count();
       }},
      {"tunershop", tunershopFile(),
       [](midp::InputStream* in, bool& ok) {
         midp::array<UpgradeType> t;
         ok = readTunershopData(in, t);
         return t.length;
       }},
  };
  for (const Case& c : cases) {
    bool ok = false;
    // The whole file has to load first. Otherwise a malformed fixture would be refused at each
    // length and the loop below would pass without testing anything.
    EXPECT_GT(c.read(streamOf(c.file), ok), 0) << c.name;
    EXPECT_TRUE(ok) << c.name;
    // Starts at 0, so an empty stream must be refused as well, not taken for a file with no
    // entries.
    for (int n = 0; n < c.file.length; ++n) {
      EXPECT_EQ(c.read(streamOf(firstBytes(c.file, n)), ok), 0) << c.name << ", " << n << " bytes";
      EXPECT_FALSE(ok) << c.name << ", " << n << " bytes";
    }
  }
}
