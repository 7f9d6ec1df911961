// Feeds "tracks.bin" to the environment and track reader, opened as the
// engine opens it, and walks every environment and track, and each track's
// environment as the engine's getters look it up.
#include <cstddef>
#include <cstdint>

#include "GameDataFuzz.h"
#include "iphone/common/engine/TrackData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TrackTable tracks;
  if (!readTrackData(fuzzsupport::openAsResource(TrackTable::RESOURCE_ID, data, size), tracks)) return 0;
  const int environments = tracks.environmentCount();
  if (tracks.environmentMap.length != environments || tracks.skyDomeModel.length != environments ||
      tracks.skyDomeTexture.length != environments || tracks.fogColor.length != environments)
    __builtin_trap();
  fuzzsupport::Touch touch;
  for (int e = 0; e < environments; ++e)
    touch(tracks.environmentModel[e], tracks.environmentMap[e], tracks.skyDomeModel[e], tracks.skyDomeTexture[e],
          tracks.fogColor[e]);
  const int count = tracks.trackCount();
  if (tracks.trackDataResource.length != count || tracks.trackFlags.length != count ||
      tracks.trackDistance.length != count)
    __builtin_trap();
  for (int t = 0; t < count; ++t) {
    touch(tracks.trackDataResource[t], tracks.trackFlags[t], tracks.trackDistance[t]);
    const int e = tracks.trackEnvironment[t];
    if (e >= 0 && e < environments) touch(tracks.environmentModel[e], tracks.skyDomeModel[e]);
  }
  return touch.sum == 0x7FFFFFFFFFFFULL ? 1 : 0;
}
