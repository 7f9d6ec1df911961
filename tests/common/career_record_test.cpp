/*
 * Checks how a career is written to the gamedata store, read back, rejected when damaged and
 * backed up. Some tests call career::reset, write and read directly on the bundle's tables, while
 * others launch the whole game in a folder of its own and look at the files it leaves. Both rest
 * on the same byte offsets, which the small case spells out in full. A career is spread over a
 * CareerRecord and the shared tables: upgrade levels and shown cut-scene steps live in the tables,
 * so a reset or read changes those too. A record that fails a check is replaced by defaults only
 * once it has been copied to gamedata.bak.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/CareerRecord.h"
#include "iphone/common/engine/TrackData.h"
#include "support/DataFiles.h"
#include "support/GameHarness.h"

using testsupport::arrayOf;
using testsupport::Bytes;
using testsupport::bundleFile;
using testsupport::bytesOf;
using testsupport::streamOf;
using testsupport::storeFile;

namespace {

// The record of a store file holding one.
Bytes recordOf(const std::optional<Bytes>& store) {
  // The record starts after 8 bytes of store header. A missing or shorter file gives an empty
  // record, which the size checks in the tests then report.
  if (!store || store->size() < 8) return {};
  return Bytes(store->begin() + 8, store->end());
}

int intAt(const Bytes& b, size_t at) {
  // Big-endian: 00 00 61 A8 reads as 25000. The first byte is made unsigned before its shift,
  // since a value of 0x80 or more would not fit a signed int. Reading past the end throws through
  // at().
  return static_cast<int>(static_cast<unsigned>(b.at(at)) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3));
}

void putInt(Bytes& b, size_t at, int v) {
  // The inverse of intAt, highest byte first: 0x1FF is stored as 00 00 01 FF. It overwrites four
  // bytes in place and leaves the length unchanged.
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(static_cast<unsigned>(v) >> (24 - 8 * i));
}

// The generated bundle's tables, read with the loaders.
struct BundleTables {
  // Expectations are used here because a constructor cannot contain gtest's fatal assertions. A
  // failed load is reported and the test goes on.
  BundleTables() {
    EXPECT_TRUE(readCarData(streamOf(bundleFile("cars.bin")), cars));
    EXPECT_TRUE(readTrackData(streamOf(bundleFile("tracks.bin")), tracks));
    EXPECT_TRUE(readEventData(streamOf(bundleFile("events.bin")), sectors));
    EXPECT_TRUE(readTunershopData(streamOf(bundleFile("tunershop.bin")), upgrades));
  }
  // The result works on the same upgrade and sector data as this object: a reset or read through
  // it shows in upgrades and sectors, and values set there get written. Keep the BundleTables
  // alive while the result is in use.
  CareerData data() { return CareerData{cars, tracks.trackCount(), sectors, upgrades}; }

  CarTable cars;
  TrackTable tracks;
  midp::array<Sector> sectors;
  midp::array<UpgradeType> upgrades;
};

// The demo's record: 80 bools (10 hints, 32 events, 38 cut-scene steps),
// 28 cars, 30 tracks, 5 drift events, 10 upgrade groups.
constexpr int kBools = 80;
// 35 bytes of fixed fields, the bools, their count, 17 bytes per car, 12 per track, 4 per drift
// event, and one int per car for each upgrade group. That makes 2095 bytes.
constexpr int kDemoLength = 35 + kBools + 4 + 17 * 28 + 12 * 30 + 4 * 5 + 4 * 28 * 10;
// Offset of the stored bool count, 115 for the demo.
constexpr size_t kItem14 = 35 + kBools;
// Offset of the car rows, 119 for the demo. A row holds garage entry at 0, colour at 4, height set
// at 8, height at 9 and dealer entry at 13, which is where the 13 in the tests comes from.
constexpr size_t kItem15 = kItem14 + 4;

}  // namespace

TEST(CareerRecord, SmallCaseStoreFileIsExact) {
  testsupport::GameHarness game;
  CarFileWriter cars;
  CarRecord car;
  car.color = 0x123456;
  cars.add(car);
  game.writeBundleFile("cars.bin", bytesOf(cars.toByteArray()));
  TrackFileWriter tracks;
  tracks.addTrack({0, 20, 0, 100});
  game.writeBundleFile("tracks.bin", bytesOf(tracks.toByteArray()));
  EventFileWriter events;
  EventFileWriter::SectorRecord sector;
  sector.events.resize(2);
  events.add(sector);
  game.writeBundleFile("events.bin", bytesOf(events.toByteArray()));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  testing::internal::GetCapturedStdout();
  AppEngine* e = game.engine();
  const std::string file = game.documentsFolder() + "/gamedata";
  // The first run saved the defaults.
  ASSERT_EQ(recordOf(testsupport::readFile(file)).size(), 80u);

  // The first hint (written last of the ten) and event 0 (written after
  // event 1) set, so the order shows.
  e->career.hintFlags[0] = true;
  // Sector 0, event 0.
  e->career.clearedStatus[0][0] = true;
  ASSERT_TRUE(e->saveRMSGameData());
  const Bytes record = {
      0, 0, 0, 57,                                     // version
      0,                                               // game exists
      0xFF, 0xFF, 0xFF, 0xFF,                          // active car -1
      0, 0, 0x61, 0xA8,                                // money 25000
      0, 0, 0, 0,  0, 0, 0, 0,  0,                     // style points, spare, race in progress
      0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0,        // mode, sector, event, first run
      0, 0, 0, 0, 0, 0, 0, 0, 0, 1,                    // hints 9 down to 0
      0, 1,                                            // event 1, then event 0
      0, 0, 0, 12,                                     // the bool count
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56,  // garage -1, colour
      0, 0, 0, 0, 0, 0, 0, 0, 0,                       // height set, height, dealer 0
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // the track's records
  };
  // Compares the whole file, store header included, so a change of order or width anywhere in the
  // format fails here.
  EXPECT_EQ(testsupport::readFile(file), storeFile(record));
}

TEST(CareerRecord, FirstRunOnTheGeneratedBundle) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  const Bytes record = recordOf(testsupport::readFile(game.documentsFolder() + "/gamedata"));
  ASSERT_EQ(record.size(), size_t(kDemoLength));
  EXPECT_EQ(intAt(record, 0), 57);
  EXPECT_EQ(intAt(record, 5), -1);
  EXPECT_EQ(intAt(record, 9), 25000);
  EXPECT_EQ(intAt(record, kItem14), kBools);
  // Every car at the dealer in order, none in the garage.
  EXPECT_EQ(intAt(record, kItem15), -1);
  // Dealer entries of the first and last car rows. The last lies at 119 + 17 * 27 + 13 = 591.
  EXPECT_EQ(intAt(record, kItem15 + 13), 0);
  EXPECT_EQ(intAt(record, kItem15 + 17 * 27 + 13), 27);
  AppEngine* e = game.engine();
  EXPECT_EQ(e->rmsGetActiveCarIndex(), -1);
  // With no active car the gear count is 0 instead of a read at index -1.
  EXPECT_EQ(e->getCarNumGears(), 0);
  e->rmsSetActiveCarIndex(3);
  EXPECT_EQ(e->getCarNumGears(), 6);
}

TEST(CareerRecord, RichCareerRoundTripsByteForByte) {
  BundleTables t;
  const CareerData d = t.data();
  CareerRecord c;
  // Reset comes before the fields are set: it puts in the defaults that the lines below change,
  // and clears the levels and shown steps held in the tables.
  career::reset(c, d);
  ASSERT_EQ(career::recordLength(d), kDemoLength);
  c.gameExists = true;
  c.activeCar = 5;
  c.money = 123456;
  c.stylePoints = 7777;
  c.spareByte = -3;
  c.firstRunCounter = 2;
  c.raceInProgress = 1;
  c.raceMode = 2;
  c.currentRaceSector = 1;
  c.currentRaceEvent = 7;
  c.hintFlags[9] = true;
  c.clearedStatus[2][3] = true;
  c.garage[0] = 5;
  c.garage[1] = 12;
  c.ownedCount = 2;
  c.dealer[5] = -1;
  c.carColor[5] = static_cast<int>(0xFFA0B0C0);
  c.heightSet[12] = true;
  c.height[12] = -0x2000;
  c.bestLap[4] = 61000;
  c.bestRace[4] = 190000;
  c.biggestStyle[29] = 4400;
  c.driftScores[0] = 9000;
  c.driftScores[4] = 100;
  // These levels and steps are set in the tables, not in c, and still have to reach the record
  // through d.
  t.upgrades[0].groups[2].levels[5] = 3;
  t.upgrades[1].groups[5].levels[12] = -1;
  t.sectors[0].events[0].cutscenes[1].steps[0].shown = true;
  t.sectors[4].events[0].cutscenes[0].steps[1].shown = true;
  const midp::array<signed char> bytes = career::write(c, d);
  ASSERT_EQ(bytes.length, kDemoLength);

  CareerRecord back;
  // Also wipes the levels and steps set above, as the next two checks confirm. Without that, the
  // later checks on t would pass even if the read restored nothing.
  career::reset(back, d);
  EXPECT_EQ(t.upgrades[0].groups[2].levels[5], 0);
  EXPECT_FALSE(t.sectors[0].events[0].cutscenes[1].steps[0].shown);
  ASSERT_TRUE(career::read(bytes, back, d));
  // Writing the loaded career again compares all 2095 bytes, so fields without a check of their
  // own below are covered too.
  EXPECT_EQ(bytesOf(career::write(back, d)), bytesOf(bytes));
  EXPECT_TRUE(back.gameExists);
  EXPECT_EQ(back.activeCar, 5);
  EXPECT_EQ(back.money, 123456);
  EXPECT_EQ(back.spareByte, -3);
  EXPECT_EQ(back.raceInProgress, 1);
  EXPECT_EQ(back.currentRaceEvent, 7);
  EXPECT_EQ(back.ownedCount, 2);
  EXPECT_EQ(back.height[12], -0x2000);
  EXPECT_EQ(back.driftScores[4], 100);
  // A drift event that was given no score keeps the default -1.
  EXPECT_EQ(back.driftScores[1], -1);
  EXPECT_EQ(t.upgrades[1].groups[5].levels[12], -1);
  EXPECT_TRUE(t.sectors[4].events[0].cutscenes[0].steps[1].shown);
  EXPECT_TRUE(back.clearedStatus[2][3]);
  EXPECT_FALSE(back.clearedStatus[2][2]);
}

TEST(CareerRecord, ByteFieldsKeepTheirLowBitsAndGaragesCountCars) {
  BundleTables t;
  const CareerData d = t.data();
  CareerRecord c;
  career::reset(c, d);
  // ownedCount is left alone on purpose. The reader has to arrive at 1 by counting the garage
  // entries that are not -1.
  c.garage[0] = 5;
  c.firstRunCounter = 200;  // saved as the byte 0xC8, read back signed
  Bytes b = bytesOf(career::write(c, d));
  putInt(b, 17, 0x1FF);  // spare byte: an int whose low byte is -1
  CareerRecord back;
  career::reset(back, d);
  ASSERT_TRUE(career::read(arrayOf(b), back, d));
  EXPECT_EQ(back.ownedCount, 1);
  EXPECT_EQ(back.garage[0], 5);
  EXPECT_EQ(back.garage[1], -1);
  // 200 is 0xC8, and 0xC8 - 256 = -56.
  EXPECT_EQ(back.firstRunCounter, -56);
  EXPECT_EQ(back.spareByte, -1);
}

TEST(CareerRecord, TheTutorialsLentCarIsNotSaved) {
  BundleTables t;
  const CareerData d = t.data();
  CareerRecord c;
  career::reset(c, d);
  const struct {
    // preTutorial and active go into the career, garage0 into its first garage slot, and saved is
    // the active car expected in the record.
    int preTutorial, active, garage0, saved;
  } cases[] = {
      {-1, 17, -1, -1},  // no car before the tutorial: none saved
      {3, 17, 3, 3},     // the lent car is not owned: the car before it
      {3, 3, 3, 3},      // an owned car is saved as it is
      {0, -1, 4, -1},    // no active car: -1 is a free slot's entry
  };
  for (const auto& k : cases) {
    c.preTutorialActiveCar = k.preTutorial;
    c.activeCar = static_cast<signed char>(k.active);
    c.garage[0] = static_cast<short>(k.garage0);
    const Bytes b = bytesOf(career::write(c, d));
    // Offset 5 holds the active car, after the 4-byte version and the game-exists byte. In the
    // last case a fallback to the earlier car would show as 0 instead of -1.
    EXPECT_EQ(intAt(b, 5), k.saved) << k.preTutorial << "," << k.active;
    // The substitution is made only in the bytes written; the career in memory goes on with the
    // lent car.
    EXPECT_EQ(c.activeCar, k.active);
  }
}

namespace {

struct Failing {
  const char* name;
  Bytes record;
};

// Records of the demo's data that fail one check each; every one holds a
// career (game exists).
std::vector<Failing> failingRecords() {
  // Starts from one valid record and damages a fresh copy for each case. Other tests pick entries
  // by position, 0 for the old version and 3 for the wrong bool count, so add new cases at the
  // end.
  BundleTables t;
  const CareerData d = t.data();
  CareerRecord c;
  career::reset(c, d);
  c.gameExists = true;
  // Differs from the default 25000, so money taken from a rejected record would be noticed.
  c.money = 55555;
  const Bytes good = bytesOf(career::write(c, d));
  std::vector<Failing> list;
  auto with = [&](const char* name, size_t at, int v) {
    // Copies the valid record, so damage from one case does not carry into the next.
    Bytes b = good;
    putInt(b, at, v);
    list.push_back({name, b});
  };
  with("version 56", 0, 56);
  list.push_back({"one byte short", Bytes(good.begin(), good.end() - 1)});
  Bytes longer = good;
  longer.push_back(0);
  list.push_back({"one byte long", longer});
  with("a wrong bool count", kItem14, kBools - 1);
  // There are 28 cars, numbered 0 to 27, so 28 is the first index out of range.
  with("active car N", 5, 28);
  with("a garage entry N", kItem15, 28);
  // Car row 3, dealer entry. -1 marks an empty slot and is valid, which makes -2 the nearest bad
  // value.
  with("a dealer entry below -1", kItem15 + 17 * 3 + 13, -2);
  with("sector S", 26, 6);
  // The career is in sector 0 after the reset, and 8 is past that sector's last event.
  with("an event past its sector", 30, 8);
  return list;
}

}  // namespace

TEST(CareerRecord, FailingRecordsLoadTheDefaultsAndAreKept) {
  BundleTables t;
  const CareerData d = t.data();
  for (const Failing& f : failingRecords()) {
    SCOPED_TRACE(f.name);
    {
      // First the reader alone: it has to refuse the record without touching the career. The
      // launch below then checks what the game does with the same bytes on disk.
      CareerRecord c;
      career::reset(c, d);
      EXPECT_FALSE(career::read(arrayOf(f.record), c, d));
      EXPECT_EQ(c.money, 25000);  // nothing changed
    }
    testsupport::GameHarness game;
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(testsupport::writeFile(game.documentsFolder() + "/gamedata", storeFile(f.record)));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(game.launch());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("kept in gamedata.bak"), std::string::npos) << out;
    AppEngine* e = game.engine();
    EXPECT_EQ(e->rmsGetCareerMoney(), 25000);
    EXPECT_FALSE(e->rmsGameExists());
    // The launch has already written the defaults over the rejected record, so the original bytes
    // survive only in the backup checked below.
    const Bytes saved = recordOf(testsupport::readFile(game.documentsFolder() + "/gamedata"));
    ASSERT_EQ(saved.size(), size_t(kDemoLength));
    EXPECT_EQ(intAt(saved, 9), 25000);
    EXPECT_EQ(recordOf(testsupport::readFile(game.documentsFolder() + "/gamedata.bak")), f.record);
  }
}

TEST(CareerRecord, ADefaultCareerDoesNotReplaceARealBackup) {
  // Entry 0 has version 56, so its copy below is rejected too and would normally be backed up. The
  // only difference is the game-exists byte at offset 4.
  const Failing real = failingRecords()[0];
  Bytes empty = real.record;
  empty[4] = 0;  // game exists: false
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(testsupport::writeFile(game.documentsFolder() + "/gamedata.bak", storeFile(real.record)));
  ASSERT_TRUE(testsupport::writeFile(game.documentsFolder() + "/gamedata", storeFile(empty)));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  testing::internal::GetCapturedStdout();
  // The backup with a real career must still be there, not overwritten by the rejected record that
  // holds none.
  EXPECT_EQ(recordOf(testsupport::readFile(game.documentsFolder() + "/gamedata.bak")), real.record);
  EXPECT_EQ(recordOf(testsupport::readFile(game.documentsFolder() + "/gamedata")).size(), size_t(kDemoLength));
}

TEST(CareerRecord, WithoutABackupTheOldRecordStays) {
  // Entry 3, the wrong bool count, with a real career in it.
  const Failing real = failingRecords()[3];
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  const std::string file = game.documentsFolder() + "/gamedata";
  ASSERT_TRUE(testsupport::writeFile(file, storeFile(real.record)));
  // A folder where the backup would go: it cannot be written.
  std::filesystem::create_directories(game.documentsFolder() + "/gamedata.bak");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(game.launch());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("could not be backed up"), std::string::npos) << out;
  AppEngine* e = game.engine();
  EXPECT_EQ(e->rmsGetCareerMoney(), 25000);  // the defaults in memory
  // The failed backup blocks later saves as well, since any save would destroy the only copy of
  // the old career.
  EXPECT_FALSE(e->saveRMSGameData());
  EXPECT_TRUE(e->saveFailed);
  game.frames(2);
  game.terminate();  // saves at the end: refused too
  EXPECT_EQ(testsupport::readFile(file), storeFile(real.record));
}

TEST(CareerRecord, SavesReportAStoreThatCannotBeWritten) {
  testsupport::GameHarness game;
  game.copyBundle(DEMO_BUNDLE_PATH);
  ASSERT_TRUE(game.launch());
  AppEngine* e = game.engine();
  ASSERT_TRUE(e->saveRMSGameData());
  EXPECT_FALSE(e->saveFailed);
  const std::string file = game.documentsFolder() + "/gamedata";
  std::filesystem::remove(file);
  // A folder under the file's name makes the write fail. Once it is removed, the next save has to
  // succeed and clear saveFailed again.
  std::filesystem::create_directories(file);
  EXPECT_FALSE(e->saveRMSGameData());
  EXPECT_TRUE(e->saveFailed);
  std::filesystem::remove(file);
  EXPECT_TRUE(e->saveRMSGameData());
  EXPECT_FALSE(e->saveFailed);
  // A career whose tables were never made (no start) is not written.
  const auto before = testsupport::readFile(file);
  e->career.tablesMade = false;
  // Money is changed so that a save that went through would alter the file.
  e->career.money = 1;
  EXPECT_FALSE(e->saveRMSGameData());
  EXPECT_EQ(testsupport::readFile(file), before);
  e->career.tablesMade = true;
}
