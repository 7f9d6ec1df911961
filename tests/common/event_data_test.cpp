/*
 * Checks how event files are read into sectors, events, cut-scene steps and opponents. A writer
 * builds a small file in memory, and the reader's result is compared field by field with the
 * values its stored indices should resolve to. The same file is then cut short at each length and
 * given negative counts, to show that a failed read leaves the caller's sector array empty. The
 * byte offsets used for that damage follow the layout of this file, so a change to its records
 * must be carried over to them.
 */
#include <gtest/gtest.h>

#include "iphone/common/engine/EventData.h"
#include "iphone/generic/ResourceManager.h"
#include "support/DataFiles.h"

using testsupport::firstBytes;
using testsupport::patched;
using testsupport::streamOf;

namespace {

using Writer = EventFileWriter;

// Sector 0: no events. Sector 1: a bare event (no cut-scenes, no
// opponents), then a full one with a duplicate slot, a slot outside the
// eight and two opponents.
midp::array<signed char> twoSectorFile() {
  // Builds the file that the round trip and the damage test share. Most fields hold an index into
  // a lookup table, not the final value; the trailing comments give the value each should resolve
  // to.
  Writer w;
  Writer::SectorRecord empty;
  empty.nameIndex = 0;  // 225
  for (int q = 0; q < 9; ++q) empty.mapQuadIndices[q] = q;  // index 7 holds -1
  empty.mapX = -5;
  empty.mapY = 6;
  // The same bit pattern goes into the event's skill below, where it must stay positive: the map
  // width reads back as -32768, the skill as 32768.
  empty.mapWidth = 0x8000;  // sign-extended
  empty.mapHeight = 100;
  w.add(empty);

  Writer::SectorRecord s;
  s.nameIndex = 33;  // 477
  Writer::EventRecord bare;
  bare.titleIndex = 29;  // 41
  s.events.push_back(bare);

  Writer::EventRecord e;
  e.titleIndex = 3;
  e.type = 5;
  e.trackIndex = 33;  // entry 477: its low byte 0xDD
  e.laps = 3;
  e.prizeMoney = 123456;
  e.opponentSpreadStart = -7;
  e.opponentSpreadEnd = 9;
  e.raceSetting1 = 77;
  e.raceSetting2 = -3;
  e.raceSetting3 = 4;
  e.hotCarHealthLimit = 50 << 16;
  e.playerCarIndex = 8;  // 6
  e.playerCarColor = 0x11223344;
  e.target = 5000;
  e.timeLimit = 0xFFFF;  // unsigned
  e.skill = 0x8000;
  e.countValue = -2;
  e.quadIndices[0] = 7;  // -1
  e.quadIndices[1] = 8;
  e.quadIndices[2] = 110;
  e.quadIndices[3] = -1;  // outside: -1
  // Each record is a slot number followed by its steps, and each step gives kind, portrait and
  // text as indices. Slots may repeat or lie out of range, and the reader has to cope with both.
  e.cutscenes.push_back({1, {{1, 2, 5}}});              // replaced below
  e.cutscenes.push_back({9, {{3, 3, 3}, {4, 4, 4}}});   // dropped, steps read
  e.cutscenes.push_back({1, {{0, -1, 0}, {2, 1, 1}}});  // movie 539, then a message
  e.cutscenes.push_back({7, {}});
  e.opponents.push_back({0, 0x4000, -1});
  e.opponents.push_back({15, 0x10000, 2});
  s.events.push_back(e);
  w.add(s);
  return w.toByteArray();
}

}  // namespace

TEST(EventData, DefaultRecords) {
  const CutsceneStep step;
  EXPECT_EQ(step.kind, -1);
  EXPECT_EQ(step.nextPortrait, -1);
  EXPECT_EQ(step.text, 2);
  EXPECT_FALSE(step.shown);
  const Sector sector;
  EXPECT_EQ(sector.nameText, 2);
  for (short q : sector.mapQuads) EXPECT_EQ(q, -1);
  EXPECT_EQ(sector.events.length, 0);
  const Event event;
  EXPECT_EQ(event.playerCar, -1);
  EXPECT_EQ(event.cutscenes.length, 8);
  EXPECT_EQ(event.opponentCars.length, 0);
  // The eight slots share nothing.
  midp::array<Event> events(2);
  // Giving one slot steps must leave its neighbour, and the same slot of another event, empty;
  // shared storage would show up in either check.
  events[0].cutscenes[3].steps = midp::array<CutsceneStep>(2);
  EXPECT_EQ(events[0].cutscenes[4].steps.length, 0);
  EXPECT_EQ(events[1].cutscenes[3].steps.length, 0);
}

TEST(EventData, RoundTripOfEveryField) {
  midp::array<Sector> sectors;
  ASSERT_TRUE(readEventData(streamOf(twoSectorFile()), sectors));
  ASSERT_EQ(sectors.length, 2);

  const Sector& s0 = sectors[0];
  EXPECT_EQ(s0.nameText, 225);
  for (int q = 0; q < 9; ++q) EXPECT_EQ(s0.mapQuads[q], ResourceManager::EVENTS_QUAD_LOOKUPS[q]) << q;
  EXPECT_EQ(s0.mapQuads[7], -1);
  EXPECT_EQ(s0.mapX, -5);
  EXPECT_EQ(s0.mapY, 6);
  EXPECT_EQ(s0.mapWidth, -32768);
  EXPECT_EQ(s0.mapHeight, 100);
  EXPECT_EQ(s0.events.length, 0);

  const Sector& s1 = sectors[1];
  EXPECT_EQ(s1.nameText, 477);
  ASSERT_EQ(s1.events.length, 2);

  const Event& bare = s1.events[0];
  EXPECT_EQ(bare.titleText, 41);
  ASSERT_EQ(bare.cutscenes.length, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bare.cutscenes[k].steps.length, 0) << k;
  EXPECT_EQ(bare.opponentCars.length, 0);
  EXPECT_EQ(bare.opponentDifficulty.length, 0);
  EXPECT_EQ(bare.opponentSpoiler.length, 0);
  // The bare record never set a car, so index 0 was stored and resolves to 225. The default of -1
  // belongs to events that were not read from a file.
  EXPECT_EQ(bare.playerCar, 225);  // index 0

  const Event& e = s1.events[1];
  EXPECT_EQ(e.titleText, 387);
  EXPECT_EQ(e.type, 5);
  // Entry 477 is 0x1DD; its low byte 0xDD is 221, which as a signed byte is 221 - 256 = -35.
  EXPECT_EQ(e.track, -35);
  EXPECT_EQ(e.laps, 3);
  EXPECT_EQ(e.prizeMoney, 123456);
  EXPECT_EQ(e.opponentSpreadStart, -7);
  EXPECT_EQ(e.opponentSpreadEnd, 9);
  EXPECT_EQ(e.raceSetting1, 77);
  EXPECT_EQ(e.raceSetting2, -3);
  EXPECT_EQ(e.raceSetting3, 4);
  EXPECT_EQ(e.hotCarHealthLimit, 50 << 16);
  EXPECT_EQ(e.playerCar, 6);
  EXPECT_EQ(e.playerCarColor, 0x11223344);
  EXPECT_EQ(e.target, 5000);
  EXPECT_EQ(e.timeLimit, 65535);
  EXPECT_EQ(e.skill, 0x8000);
  EXPECT_EQ(e.countValue, -2);
  EXPECT_EQ(e.eventQuads[0], -1);
  EXPECT_EQ(e.eventQuads[1], 168);
  EXPECT_EQ(e.eventQuads[2], 47);
  EXPECT_EQ(e.eventQuads[3], -1);

  // Slot 1 holds the later record; slot 9 was dropped without misaligning
  // what follows; slot 7 is there with no steps.
  const midp::array<CutsceneStep>& slot1 = e.cutscenes[1].steps;
  ASSERT_EQ(slot1.length, 2);
  EXPECT_EQ(slot1[0].kind, CutsceneStep::KIND_MOVIE);
  EXPECT_EQ(slot1[0].nextPortrait, -1);
  EXPECT_EQ(slot1[0].text, 539);
  EXPECT_EQ(slot1[1].kind, 6);
  EXPECT_EQ(slot1[1].nextPortrait, 2);
  EXPECT_EQ(slot1[1].text, 310);
  EXPECT_FALSE(slot1[1].shown);
  for (int k : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(e.cutscenes[k].steps.length, 0) << k;

  ASSERT_EQ(e.opponentCars.length, 2);
  // Opponent cars resolve differently from the player's: index 0 gives 3 here but 225 for the
  // player's car.
  EXPECT_EQ(e.opponentCars[0], 3);
  EXPECT_EQ(e.opponentCars[1], 18);
  EXPECT_EQ(e.opponentDifficulty[0], 0x4000);
  EXPECT_EQ(e.opponentDifficulty[1], 0x10000);
  EXPECT_EQ(e.opponentSpoiler[0], -1);
  EXPECT_EQ(e.opponentSpoiler[1], 2);
}

TEST(EventData, EmptyFileHoldsNoSectors) {
  // Starts with three sectors so that the length of 0 can only come from the read replacing them.
  midp::array<Sector> sectors(3);
  ASSERT_TRUE(readEventData(streamOf(Writer().toByteArray()), sectors));
  EXPECT_EQ(sectors.length, 0);
}

TEST(EventData, TypesAndNames) {
  const struct {
    int type;
    bool race;
    // Types outside 0 to 9 are no race and take text 2, the same text a default sector's name has.
    int name;
  } cases[] = {{0, true, 258},  {1, true, 259},  {2, true, 264},  {3, false, 260}, {4, false, 265}, {5, false, 263},
               {6, false, 261}, {7, true, 262},  {8, false, 477}, {9, false, 41},  {10, false, 2},  {-1, false, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(eventdata::isRaceEvent(c.type), c.race) << c.type;
    EXPECT_EQ(eventdata::eventName(c.type), c.name) << c.type;
  }
}

TEST(EventData, DamagedFilesLeaveNoSectors) {
  const midp::array<signed char> file = twoSectorFile();
  // Every proper prefix must fail, from no bytes to all but the last. The full read first fills
  // the array, so the length of 0 afterwards proves that the failure cleared it.
  for (int n = 0; n < file.length; ++n) {
    midp::array<Sector> sectors;
    ASSERT_TRUE(readEventData(streamOf(file), sectors));
    EXPECT_FALSE(readEventData(streamOf(firstBytes(file, n)), sectors)) << n << " bytes";
    EXPECT_EQ(sectors.length, 0) << n << " bytes";
  }
  // Each count made negative: sectors, events, cut-scenes, steps, opponents.
  const int sectorCount = 0;
  // Offset 19: the sector count, the name index, nine quad indices and four two-byte map values
  // come before the event count.
  const int sector0Events = 1 + 1 + 9 + 8;
  const int sector1Events = sector0Events + 1 + 1 + 9 + 8;
  // 48 bytes of fixed fields stand between an event's start and its cut-scene count. Here that is
  // 38 + 1 + 48 = 87.
  const int bareCutscenes = sector1Events + 1 + 48;
  const int bareOpponents = bareCutscenes + 1;
  const int fullCutscenes = bareOpponents + 1 + 48;
  // Skips the cut-scene count and the first record's slot number to reach its step count.
  const int firstSteps = fullCutscenes + 2;
  // These checks pin each offset to a count before it is patched; a shifted layout would otherwise
  // damage some other field and the test would prove little.
  ASSERT_EQ(file[sector0Events], 0);
  ASSERT_EQ(file[sector1Events], 2);
  ASSERT_EQ(file[bareCutscenes], 0);
  ASSERT_EQ(file[bareOpponents], 0);
  ASSERT_EQ(file[fullCutscenes], 4);
  ASSERT_EQ(file[firstSteps], 1);
  // Counted from the end of the file: two opponents of six bytes each, with their count just
  // before them.
  const int opponents = file.length - 2 * 6 - 1;
  ASSERT_EQ(file[opponents], 2);
  for (int at : {sectorCount, sector0Events, sector1Events, bareCutscenes, bareOpponents, fullCutscenes, firstSteps,
                 opponents}) {
    midp::array<Sector> sectors;
    // 0x80 is -128 as a signed byte, so each count in turn reads as negative.
    EXPECT_FALSE(readEventData(streamOf(patched(file, at, 0x80)), sectors)) << at;
    EXPECT_EQ(sectors.length, 0) << at;
  }
  midp::array<Sector> sectors;
  EXPECT_FALSE(readEventData(nullptr, sectors));
}
