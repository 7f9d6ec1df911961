// Feeds a "gamedata" record to the career's checked read over the default
// career of small written tables; an accepted record's cars, race and levels
// are walked, and the record the game would save from it must read back.
#include <cstddef>
#include <cstdint>

#include "CareerTables.h"
#include "FuzzSupport.h"
#include "iphone/common/engine/CareerRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzsupport::CareerTables* const tables = [] {
    auto* t = new fuzzsupport::CareerTables();
    if (!fuzzsupport::makeCareerTables(*t)) __builtin_trap();
    return t;
  }();
  const CareerData d = tables->data();
  CareerRecord c;
  career::reset(c, d);
  if (!career::read(fuzzsupport::arrayOf(data, size), c, d)) return 0;

  const CarTable& cars = tables->cars;
  fuzzsupport::Touch touch;
  touch(c.money, c.stylePoints, c.firstRunCounter, c.raceMode, c.ownedCount);
  if (c.activeCar != -1) {
    touch(cars.price[c.activeCar], c.carColor[c.activeCar], c.height[c.activeCar]);
    for (int t = 0; t < d.upgrades.length; ++t)
      for (int g = 0; g < d.upgrades[t].groups.length; ++g) {
        const int level = tunershop::level(d.upgrades, c.activeCar, t, g);
        const int item = tunershop::itemOfLevel(d.upgrades, t, g, level);
        touch(level, item, tunershop::accessoryCost(d.upgrades, cars, c.activeCar, t, g, item));
      }
  }
  int owned = 0;
  for (int i = 0; i < c.garage.length; ++i) {
    if (c.garage[i] != -1) {
      ++owned;
      touch(cars.price[c.garage[i]], cars.numGears[c.garage[i]]);
    }
    if (c.dealer[i] != -1) touch(cars.price[c.dealer[i]]);
    touch(c.carColor[i], c.heightSet[i], c.height[i]);
  }
  if (owned != c.ownedCount) __builtin_trap();
  const Event& race = d.sectors[c.currentRaceSector].events[c.currentRaceEvent];
  touch(race.type, race.track);
  for (int t = 0; t < c.bestLap.length; ++t) touch(c.bestLap[t], c.bestRace[t], c.biggestStyle[t]);
  for (int i = 0; i < c.driftScores.length; ++i) touch(c.driftScores[i]);
  for (int s = 0; s < c.clearedStatus.length; ++s)
    for (int e = 0; e < c.clearedStatus[s].length; ++e) touch(c.clearedStatus[s][e]);
  for (int i = 0; i < c.hintFlags.length; ++i) touch(c.hintFlags[i]);

  // What the game saves from this career is a record it reads again.
  midp::array<signed char> saved = career::write(c, d);
  CareerRecord again;
  career::reset(again, d);
  if (saved.length != career::recordLength(d) || !career::read(saved, again, d)) __builtin_trap();
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
