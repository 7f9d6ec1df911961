// The career: money, style points, the garage and dealer, cleared events,
// records and the current race, with the default career and the "gamedata"
// record's bytes. The fitted upgrade levels live in the tuner catalogue and
// the cut-scene steps' shown flags in the events; the record holds both.
#pragma once

#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/TunerShop.h"
#include "iphone/microedition/array.h"

struct CareerRecord {
  static constexpr int VERSION = 57;
  static constexpr int START_MONEY = 25000;
  static constexpr int HINT_FLAGS = 10;
  // The drift sector, whose events have one drift score each.
  static constexpr int DRIFT_SECTOR = 3;

  CareerRecord() : hintFlags(HINT_FLAGS) {}

  bool gameExists = false;
  signed char activeCar = -1;
  int money = START_MONEY;
  int stylePoints = 0;
  signed char spareByte = 0;
  int firstRunCounter = 0;
  midp::array<bool> hintFlags;
  midp::array<midp::array<bool> > clearedStatus;  // per sector, per event
  midp::array<short> garage;                      // per car, packed, -1 free
  midp::array<int> carColor;
  midp::array<bool> heightSet;
  midp::array<int> height;
  midp::array<int> bestLap;  // per track
  midp::array<int> bestRace;
  midp::array<int> biggestStyle;
  midp::array<int> driftScores;  // per drift event
  int raceInProgress = 0;
  signed char ownedCount = 0;
  midp::array<short> dealer;  // per car, packed, -1 free
  int raceMode = 0;
  signed char currentRaceSector = 0;
  signed char currentRaceEvent = 0;
  // Not saved: the active car before the tutorial lent one.
  int preTutorialActiveCar = 0;
  // The per-car, per-track and per-event tables have been made.
  bool tablesMade = false;
};

// The tables of the data the record is laid out by.
struct CareerData {
  const CarTable& cars;
  int trackCount;
  midp::array<Sector>& sectors;
  midp::array<UpgradeType>& upgrades;
};

namespace career {

// The default career. The first call sizes the tables from the data; the
// race mode, the current race and the race-in-progress field are kept.
void reset(CareerRecord& c, const CareerData& data);
// The active car as the record stores it: -1 while the tutorial has lent a
// car to a player who had none; the car before the tutorial when the active
// car is not in the garage; else the active car.
int savedActiveCar(const CareerRecord& c);
// The bools of the hint flags and the event block.
int boolCount(const CareerData& data);
// The exact length of a record for the data.
long long recordLength(const CareerData& data);
// The record's bytes.
midp::array<signed char> write(const CareerRecord& c, const CareerData& data);
// Reads a record over the career, which the reset made. False, with
// nothing changed, when the version is not 57, item 14 is not the bool
// count of the data, the length is not exact, or the active car, a garage
// or dealer entry or the current race is outside its table.
bool read(const midp::array<signed char>& bytes, CareerRecord& c, const CareerData& data);

}  // namespace career
