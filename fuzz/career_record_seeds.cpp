// Seeds of career_record_fuzz: "gamedata" records written for the small
// tables: the default career, one well under way, and one left in the
// middle of a race with a car the tutorial lent.
#include <string>

#include "CareerTables.h"
#include "FuzzSupport.h"

// Writes three records from a single career that is changed step by step, so each file carries
// over whatever the earlier steps set. The state is split: money, cars and results sit in the
// career record, while upgrade levels and shown cut-scene steps are set through the tables' data,
// and both are handed to each write.
int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "career_record_seeds");
  fuzzsupport::CareerTables tables;
  if (!fuzzsupport::makeCareerTables(tables)) {
    std::fprintf(stderr, "career_record_seeds: the small tables did not read back\n");
    return 1;
  }
  const CareerData d = tables.data();
  CareerRecord c;
  career::reset(c, d);
  bool ok = fuzzsupport::writeFile(dir + "/default.bin", career::write(c, d));

  c.gameExists = true;
  c.money = 123456;
  c.stylePoints = 789;
  c.firstRunCounter = 3;
  c.hintFlags[2] = c.hintFlags[9] = true;
  c.garage[0] = 0;
  c.garage[1] = 2;
  // Must equal the number of garage slots that are not -1, here the two filled above;
  // career_record_fuzz traps on a mismatch.
  c.ownedCount = 2;
  c.activeCar = 2;
  c.preTutorialActiveCar = 2;
  // -1 marks a slot without a car.
  c.dealer[0] = -1;
  c.dealer[2] = -1;
  c.carColor[2] = 0xFF112233;
  c.heightSet[2] = true;
  c.height[2] = -0x2000;
  c.clearedStatus[0][0] = c.clearedStatus[0][1] = c.clearedStatus[2][2] = true;
  d.sectors[0].events[0].cutscenes[0].steps[1].shown = true;
  c.bestLap[1] = 61000;
  c.bestRace[1] = 190000;
  c.biggestStyle[2] = 4400;
  c.driftScores[1] = 25000;
  d.upgrades[tunershop::TYPE_PERFORMANCE].groups[tunershop::GROUP_NITRO].levels[2] = 3;
  d.upgrades[tunershop::TYPE_VISUAL].groups[tunershop::GROUP_WHEELS].levels[0] = 1;
  ok = fuzzsupport::writeFile(dir + "/under-way.bin", career::write(c, d)) && ok;

  c.raceInProgress = 1;
  c.raceMode = 2;
  c.currentRaceSector = 2;
  c.currentRaceEvent = 1;
  // Car 3 is in neither garage slot filled above, and ownedCount stays 2.
  c.activeCar = 3;
  c.preTutorialActiveCar = -1;
  ok = fuzzsupport::writeFile(dir + "/in-race.bin", career::write(c, d)) && ok;
  return ok ? 0 : 1;
}
