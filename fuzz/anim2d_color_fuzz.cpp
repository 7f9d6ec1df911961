// Feeds "color.bin" (the palette) to its reader over fresh tables, then measures
// every frame of every animation.
#include <cstddef>
#include <cstdint>

#include "anim2d_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzsupport::fuzzAnimTable(data, size, &AnimationManager::readColorsFile);
}
