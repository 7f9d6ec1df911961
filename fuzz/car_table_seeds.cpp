// Seeds of car_table_fuzz: the bundle's "cars.bin", a file of no cars and
// small tables with no gears, many gears and lookup indices past the tables.
#include "SeedSupport.h"
#include "iphone/common/engine/CarData.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "car_table_seeds");
  bool ok = fuzzsupport::copyBundleFile("cars.bin", dir + "/bundle-cars.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", CarFileWriter().toByteArray()) && ok;

  CarFileWriter small;
  CarRecord plain;
  plain.makeIndex = 3;
  plain.chassisIndex = 7;
  plain.price = 12000;
  plain.flags = CarTable::FLAG_BUYABLE;
  plain.color = 0x336699;
  small.add(plain);  // no gears
  CarRecord geared = plain;
  geared.makeIndex = geared.descriptionIndex = geared.chassisIndex = 0xFF;  // past the lookups
  geared.soundHiIndex = geared.soundMedIndex = geared.soundLoIndex = 0xFE;
  geared.unlockSector = 2;
  geared.unlockEvent = 0xFF;
  geared.tunerCostFactor = 0x28000;
  for (int g = 0; g < 7; ++g) geared.gears.push_back({0x40000 - 0x6000 * g, 50 + 30 * g});
  geared.gears.push_back({1, 0x7FFFFFFF});  // a top speed that wraps when shifted
  small.add(geared);
  CarRecord police = plain;
  police.flags = CarTable::FLAG_POLICE | CarTable::FLAG_CIVILIAN;
  police.gears = {{0x20000, 90}};
  small.add(police);
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
