/*
 * Resets, saves and restores a player's career as one fixed-layout big-endian record. Part of the
 * state lives in the career record and part in the game data, where the shown marks of cutscene
 * steps and the upgrade levels are kept, so all three operations touch both. reset must run first,
 * because it builds the tables that reading fills. The record's length follows entirely from the
 * game data, and reading refuses any other length. Writing, reading and the length sums describe
 * the same layout and have to change together.
 */
#include "iphone/common/engine/CareerRecord.h"

#include "iphone/common/engine/DataFile.h"
#include "iphone/generic/BigEndianWriter.h"
#include "iphone/microedition/ByteArrayInputStream.h"

namespace career {

namespace {

// Gives 0 when the data has no drift sector, so the score table is then empty.
int driftCount(const CareerData& d) {
  return CareerRecord::DRIFT_SECTOR < d.sectors.length ? d.sectors[CareerRecord::DRIFT_SECTOR].events.length : 0;
}

// Every group holds one level per car, so this total times the car count is the number of levels
// saved.
int groupCount(const CareerData& d) {
  int n = 0;
  for (int t = 0; t < d.upgrades.length; ++t) n += d.upgrades[t].groups.length;
  return n;
}

// -1 stands for no car and is accepted: with 3 cars the valid values are -1 to 2.
bool inCars(int v, int n) { return v >= -1 && v < n; }

}  // namespace

void reset(CareerRecord& c, const CareerData& d) {
  const int n = d.cars.count();
  const int t = d.trackCount;
  // Tables are made on the first call only and keep those sizes; later calls just refill them.
  if (!c.tablesMade) {
    c.tablesMade = true;
    c.clearedStatus = midp::array<midp::array<bool> >(d.sectors.length);
    for (int s = 0; s < d.sectors.length; ++s) c.clearedStatus[s] = midp::array<bool>(d.sectors[s].events.length);
    c.garage = midp::array<short>(n);
    c.carColor = midp::array<int>(n);
    c.heightSet = midp::array<bool>(n);
    c.height = midp::array<int>(n);
    c.dealer = midp::array<short>(n);
    c.bestLap = midp::array<int>(t);
    c.bestRace = midp::array<int>(t);
    c.biggestStyle = midp::array<int>(t);
    c.driftScores = midp::array<int>(driftCount(d));
    // Upgrade levels belong to the game data, not the record, yet are created here with one entry
    // per car.
    for (int ty = 0; ty < d.upgrades.length; ++ty)
      for (int g = 0; g < d.upgrades[ty].groups.length; ++g) d.upgrades[ty].groups[g].levels = midp::array<signed char>(n);
  }
  c.gameExists = false;
  c.money = CareerRecord::START_MONEY;
  c.activeCar = -1;
  c.stylePoints = 0;
  c.spareByte = 0;
  c.ownedCount = 0;
  c.firstRunCounter = 0;
  for (int i = c.hintFlags.length - 1; i >= 0; --i) c.hintFlags[i] = false;
  for (int s = 0; s < c.clearedStatus.length; ++s) {
    midp::array<bool>& row = c.clearedStatus[s];
    for (int e = 0; e < row.length; ++e) {
      row[e] = false;
      // The row was sized on the first call, so the event is looked up in the data only if it
      // exists there.
      if (s >= d.sectors.length || e >= d.sectors[s].events.length) continue;
      const Event& ev = d.sectors[s].events[e];
      for (int k = 0; k < ev.cutscenes.length; ++k)
        for (int i = 0; i < ev.cutscenes[k].steps.length; ++i) ev.cutscenes[k].steps[i].shown = false;
    }
  }
  for (int car = 0; car < c.garage.length; ++car) {
    // Garage entries hold car indices and start empty, while each dealer entry starts with its own
    // car.
    c.garage[car] = -1;
    c.carColor[car] = d.cars.has(car) ? d.cars.defaultColor[car] : 0;
    c.heightSet[car] = false;
    c.height[car] = 0;
    c.dealer[car] = static_cast<short>(car);
  }
  for (int i = 0; i < c.bestLap.length; ++i) c.bestLap[i] = c.bestRace[i] = c.biggestStyle[i] = 0;
  // Drift scores start at -1, so a score of 0 can be told from the initial value.
  for (int i = 0; i < c.driftScores.length; ++i) c.driftScores[i] = -1;
  for (int ty = 0; ty < d.upgrades.length; ++ty)
    for (int g = 0; g < d.upgrades[ty].groups.length; ++g) {
      midp::array<signed char>& levels = d.upgrades[ty].groups[g].levels;
      for (int car = 0; car < levels.length; ++car) levels[car] = 0;
    }
}

// Saves the active car only if it is in the garage, and otherwise falls back to the car held
// before the tutorial. With active car 7 not in the garage and 2 held before, 2 is saved. A held
// value of -1 is saved as it is, without searching the garage.
int savedActiveCar(const CareerRecord& c) {
  const int p = c.preTutorialActiveCar;
  if (p == -1) return -1;
  for (int i = 0; i < c.garage.length; ++i)
    if (c.garage[i] == c.activeCar) return c.activeCar;
  return p;
}

// Must equal the number of flag bytes write puts out: the hints, one per event and one per
// cutscene step. An event whose two cutscenes have 3 and 1 steps adds 5.
int boolCount(const CareerData& d) {
  int n = CareerRecord::HINT_FLAGS;
  for (int s = 0; s < d.sectors.length; ++s) {
    const midp::array<Event>& events = d.sectors[s].events;
    for (int e = 0; e < events.length; ++e) {
      ++n;
      for (int k = 0; k < events[e].cutscenes.length; ++k) n += events[e].cutscenes[k].steps.length;
    }
  }
  return n;
}

// The fixed head is 35 bytes and the flag count 4. A car takes 17, a track 12, a drift score 4 and
// a level 4. With 10 cars, 4 tracks, 6 drift scores and 5 groups that is 39 + 170 + 48 + 24 + 200
// = 481 bytes plus the flags.
long long recordLength(const CareerData& d) {
  const long long n = d.cars.count();
  return 35 + boolCount(d) + 4 + 17 * n + 12LL * d.trackCount + 4LL * driftCount(d) + 4 * n * groupCount(d);
}

// Fields have no tags, so their order is the format. Several tables are written from last to first
// while cutscene steps, cars and tracks go forwards; pass repeats each direction exactly.
midp::array<signed char> write(const CareerRecord& c, const CareerData& d) {
  BigEndianWriter out;
  out.u32(CareerRecord::VERSION);
  out.u8(c.gameExists ? 1 : 0);
  out.u32(savedActiveCar(c));
  out.u32(c.money);
  out.u32(c.stylePoints);
  out.u32(c.spareByte);
  out.u8(c.raceInProgress != 0 ? 1 : 0);
  out.u32(c.raceMode);
  out.u32(c.currentRaceSector);
  out.u32(c.currentRaceEvent);
  out.u8(c.firstRunCounter);
  int bools = 0;
  for (int i = c.hintFlags.length - 1; i >= 0; --i, ++bools) out.u8(c.hintFlags[i] ? 1 : 0);
  for (int s = c.clearedStatus.length - 1; s >= 0; --s) {
    const midp::array<bool>& row = c.clearedStatus[s];
    for (int e = row.length - 1; e >= 0; --e) {
      out.u8(row[e] ? 1 : 0);
      ++bools;
      if (s >= d.sectors.length || e >= d.sectors[s].events.length) continue;
      const Event& ev = d.sectors[s].events[e];
      for (int k = 0; k < ev.cutscenes.length; ++k)
        for (int i = 0; i < ev.cutscenes[k].steps.length; ++i, ++bools) out.u8(ev.cutscenes[k].steps[i].shown ? 1 : 0);
    }
  }
  // The count follows the flags, so a reader can check that its cutscene data matches that of the
  // writer.
  out.u32(bools);
  for (int car = 0; car < c.garage.length; ++car) {
    // An empty slot goes out as 0xFFFFFFFF and comes back as -1, because the reader takes signed
    // words.
    out.u32(c.garage[car]);
    out.u32(c.carColor[car]);
    out.u8(c.heightSet[car] ? 1 : 0);
    out.u32(c.height[car]);
    out.u32(c.dealer[car]);
  }
  for (int t = 0; t < c.bestLap.length; ++t) {
    out.u32(c.bestLap[t]);
    out.u32(c.bestRace[t]);
    out.u32(c.biggestStyle[t]);
  }
  for (int i = c.driftScores.length - 1; i >= 0; --i) out.u32(c.driftScores[i]);
  for (int ty = d.upgrades.length - 1; ty >= 0; --ty)
    for (int g = d.upgrades[ty].groups.length - 1; g >= 0; --g) {
      const midp::array<signed char>& levels = d.upgrades[ty].groups[g].levels;
      for (int car = levels.length - 1; car >= 0; --car) out.u32(levels[car]);
    }
  return out.toByteArray();
}

namespace {

// One pass over a record whose length is right: checks it, and stores its
// fields when `store` is set.
bool pass(midp::array<signed char>& bytes, CareerRecord& c, const CareerData& d, bool store) {
  datafile::Reader in(new midp::ByteArrayInputStream(bytes));
  const int n = d.cars.count();
  // Failed checks gather in ok while reading goes on, and the verdict comes at the end.
  bool ok = in.s32() == CareerRecord::VERSION;
  const bool exists = in.u8() != 0;
  const int active = in.s32();
  ok = ok && inCars(active, n);
  const int money = in.s32();
  const int style = in.s32();
  const int spare = in.s32();
  const bool inProgress = in.u8() != 0;
  const int mode = in.s32();
  const int sector = in.s32();
  const int event = in.s32();
  // Sector 0 with event 0 is accepted unchecked, so it passes even if the data has no such event.
  // The sector is tested before it is used as an index.
  if (sector != 0 || event != 0)
    ok = ok && sector >= 0 && sector < d.sectors.length && event >= 0 && event < d.sectors[sector].events.length;
  const int firstRun = in.s8();
  if (store) {
    c.gameExists = exists;
    c.activeCar = static_cast<signed char>(active);
    c.money = money;
    c.stylePoints = style;
    c.spareByte = static_cast<signed char>(spare);
    c.raceInProgress = inProgress ? 1 : 0;
    c.raceMode = mode;
    c.currentRaceSector = static_cast<signed char>(sector);
    c.currentRaceEvent = static_cast<signed char>(event);
    c.firstRunCounter = firstRun;
  }
  for (int i = c.hintFlags.length - 1; i >= 0; --i) {
    const bool v = in.u8() != 0;
    if (store) c.hintFlags[i] = v;
  }
  for (int s = c.clearedStatus.length - 1; s >= 0; --s) {
    midp::array<bool>& row = c.clearedStatus[s];
    for (int e = row.length - 1; e >= 0; --e) {
      const bool cleared = in.u8() != 0;
      if (store) row[e] = cleared;
      if (s >= d.sectors.length || e >= d.sectors[s].events.length) continue;
      const Event& ev = d.sectors[s].events[e];
      for (int k = 0; k < ev.cutscenes.length; ++k)
        for (int i = 0; i < ev.cutscenes[k].steps.length; ++i) {
          const bool shown = in.u8() != 0;
          if (store) ev.cutscenes[k].steps[i].shown = shown;
        }
    }
  }
  // If a check has failed already, the count is not read and the later fields shift by 4 bytes.
  // The result is false by then, and the storing pass runs only after a checking pass without
  // failures.
  ok = ok && in.s32() == boolCount(d);
  // The number of owned cars is not in the record; it is counted again from the garage entries
  // that are not -1.
  if (store) c.ownedCount = 0;
  for (int car = 0; car < c.garage.length; ++car) {
    const int garage = in.s32();
    const int color = in.s32();
    const bool heightSet = in.u8() != 0;
    const int height = in.s32();
    const int dealer = in.s32();
    ok = ok && inCars(garage, n) && inCars(dealer, n);
    if (!store) continue;
    c.garage[car] = static_cast<short>(garage);
    c.carColor[car] = color;
    c.heightSet[car] = heightSet;
    c.height[car] = height;
    c.dealer[car] = static_cast<short>(dealer);
    if (garage != -1) ++c.ownedCount;
  }
  for (int t = 0; t < c.bestLap.length; ++t) {
    const int lap = in.s32(), race = in.s32(), style = in.s32();
    if (!store) continue;
    c.bestLap[t] = lap;
    c.bestRace[t] = race;
    c.biggestStyle[t] = style;
  }
  for (int i = c.driftScores.length - 1; i >= 0; --i) {
    const int score = in.s32();
    if (store) c.driftScores[i] = score;
  }
  for (int ty = d.upgrades.length - 1; ty >= 0; --ty)
    for (int g = d.upgrades[ty].groups.length - 1; g >= 0; --g) {
      midp::array<signed char>& levels = d.upgrades[ty].groups[g].levels;
      for (int car = levels.length - 1; car >= 0; --car) {
        const int level = in.s32();
        if (store) levels[car] = static_cast<signed char>(level);
      }
    }
  // Also false if any read ran past the end of the bytes.
  return ok && in.ok();
}

}  // namespace

// The first pass only checks, so a refused record leaves both the career and the game data as they
// were. Each pass opens its own stream, so the second starts again at the first byte. Before reset
// there are no tables, and reading returns false.
bool read(const midp::array<signed char>& bytes, CareerRecord& c, const CareerData& d) {
  if (!c.tablesMade || bytes.length != recordLength(d)) return false;
  midp::array<signed char> b = bytes;
  if (!pass(b, c, d, false)) return false;
  return pass(b, c, d, true);
}

}  // namespace career
