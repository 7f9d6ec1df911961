// Feeds "tunershop.bin" to the tuner catalogue's reader, opened as the
// engine opens it, then walks every type, group and item and asks the
// shop's price and level rules about each of them.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/CarData.h"
#include "iphone/common/engine/TunerShop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  midp::array<UpgradeType> types;
  if (!readTunershopData(fuzzsupport::openAsResource(tunershop::RESOURCE_ID, data, size), types)) return 0;
  // Two cars, one of them dearer to tune, each with a level in every group
  // (as the career's reset makes them).
  CarTable cars;
  cars.makeText = midp::array<short>(2);
  cars.tunerCostFactor = midp::array<int>(2);
  cars.tunerCostFactor[0] = tunershop::ONE;
  cars.tunerCostFactor[1] = 0x2C000;
  fuzzsupport::Touch touch;
  for (int t = 0; t < types.length; ++t) {
    UpgradeType& type = types[t];
    if (type.groupQuads.length != type.groups.length) __builtin_trap();
    touch(type.nameText);
    for (int g = 0; g < type.groups.length; ++g) {
      UpgradeGroup& group = type.groups[g];
      touch(group.nameText, group.groupValue, type.groupQuads[g]);
      for (int i = 0; i < group.items.length; ++i) {
        const UpgradeItem& item = group.items[i];
        if (item.groupIndex != g || item.itemIndex != i) __builtin_trap();
        touch(item.nameText, item.cost, item.adjustment, item.thirdValue);
        for (int car = 0; car < cars.count(); ++car) touch(tunershop::accessoryCost(types, cars, car, t, g, i));
      }
      group.levels = midp::array<signed char>(cars.count());
      for (int level = -1; level <= group.items.length + 1; ++level) {
        group.levels[1] = static_cast<signed char>(level);
        touch(tunershop::itemOfLevel(types, t, g, level), tunershop::level(types, 1, t, g));
        touch(tunershop::adjustment(types, g, level));
      }
      touch(tunershop::maxAdjustment(types, g));
    }
  }
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
