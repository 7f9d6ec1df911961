// Feeds "anim3d.bin" (the 3D clip table) to its reader and walks the clips
// and windows it gives.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "iphone/generic/AnimationManager3D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimationManager3D clips;
  midp::InputStream* in = fuzzsupport::streamOf(data, size);
  in->_incRef();
  bool read = clips.readAnimFile(in);
  midp::DECREF(in);
  if (!read) return 0;
  long long sum = 0;
  for (int c = 0; c < clips.getClipCount(); ++c) {
    sum += clips.clipEnds[c] - clips.clipStarts[c];
    for (int w = 0; w < clips.windowStarts[c].length; ++w)
      sum += clips.windowEnds[c][w] - clips.windowStarts[c][w] + clips.windowFlags[c][w];
  }
  return sum == 0x7FFFFFFFFFFFLL ? 1 : 0;
}
