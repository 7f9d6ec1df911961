// Feeds "objects.bin" to the track-object type reader, opened as the engine
// opens it, and walks every type.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/TrackData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ObjectTable objects;
  if (!readObjectData(fuzzsupport::openAsResource(ObjectTable::RESOURCE_ID, data, size), objects)) return 0;
  fuzzsupport::Touch touch;
  for (int i = 0; i < objects.count(); ++i)
    touch(objects.carType[i], objects.model[i], objects.flags[i], objects.cost[i], objects.weight[i],
          objects.healthMultiplier[i], objects.color[i]);
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
