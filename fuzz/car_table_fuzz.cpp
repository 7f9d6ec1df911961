// Feeds "cars.bin" to the car table's reader, opened as the engine opens it,
// and walks every car's fields, gears and the cache groups they name.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/TrackData.h"

// Reads the input into a car table and, if the reader accepts it, uses every index the table's
// count allows, so a column shorter than that count shows up as a bad access. Rejected input ends
// the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CarTable cars;
  if (!readCarData(fuzzsupport::openAsResource(CarTable::RESOURCE_ID, data, size), cars)) return 0;
  fuzzsupport::Touch touch;
  for (int c = 0; c < cars.count(); ++c) {
    touch(cars.makeText[c], cars.descriptionText[c], cars.chassisModel[c], cars.bodyTexture[c], cars.bodykitTexture[c],
          cars.unlockSector[c], cars.unlockEvent[c]);
    touch(cars.requiredStylePoints[c], cars.price[c], cars.tunerCostFactor[c], cars.flags[c], cars.defaultColor[c],
          cars.defaultWheel[c]);
    touch(cars.chassisYMinStock[c], cars.chassisYMaxStock[c], cars.chassisYMinBodykit[c], cars.chassisYMaxBodykit[c]);
    touch(cars.steeringInc[c], cars.steeringRecentreInc[c], cars.steeringMax[c], cars.rollOffset[c], cars.rollSlope[c],
          cars.rollSteer[c]);
    touch(cars.engineSoundHi[c], cars.engineSoundMed[c], cars.engineSoundLo[c]);
    const int gears = cars.numGears[c];
    // The three gear arrays are indexed by one counter below, so their lengths must agree with
    // numGears first: a count of 5 beside an array of 4 traps here.
    if (gears < 0 || gears != cars.gearAccel[c].length || gears != cars.gearMaxSpeed[c].length ||
        gears != cars.gearMinSpeed[c].length)
      __builtin_trap();
    for (int g = 0; g < gears; ++g) touch(cars.gearAccel[c][g], cars.gearMaxSpeed[c][g], cars.gearMinSpeed[c][g]);
    touch(cacheFlagsFor(cars, cars.bodyTexture[c]), cacheFlagsFor(cars, cars.chassisModel[c]));
  }
  // The result depends on the sum, which gives the values read above a use.
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
