// Feeds "splines.bin" to the spline reader, opened as the engine opens it,
// and walks every spline's bounding box and nodes.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/TrackData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SplineTable splines;
  if (!readSplineData(fuzzsupport::openAsResource(SplineTable::RESOURCE_ID, data, size), splines)) return 0;
  if (splines.nodes.length != splines.count()) __builtin_trap();
  fuzzsupport::Touch touch;
  for (int s = 0; s < splines.count(); ++s) {
    const midp::array<int>& box = splines.boundingBoxes[s];
    if (box.length != 4) __builtin_trap();
    for (int k = 0; k < 4; ++k) touch(box[k]);
    const midp::array<midp::array<int> >& nodes = splines.nodes[s];
    for (int n = 0; n < nodes.length; ++n) {
      if (nodes[n].length != 4) __builtin_trap();
      for (int k = 0; k < 4; ++k) touch(nodes[n][k]);
    }
  }
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
