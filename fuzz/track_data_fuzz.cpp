// Feeds arbitrary bytes to the track-data file's reader and walks what it
// accepted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "iphone/common/race/TrackDataFile.h"
#include "iphone/microedition/ByteArrayInputStream.h"

// Input the reader refuses ends the run at once; for accepted input, fields of the sections, their
// meshes and the placements are summed so that they are really read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  midp::array<signed char> bytes(static_cast<int>(size));
  // An empty input may come with a null pointer, which memcpy must not get even for zero bytes.
  if (size > 0) std::memcpy(bytes.elements(), data, size);
  TrackDataFile file;
  std::string fault;
  if (!readTrackDataFile(new midp::ByteArrayInputStream(bytes), file, &fault)) return 0;
  int sum = 0;
  for (const TrackDataFile::Section& s : file.sections)
    for (const TrackDataFile::Mesh& m : s.meshes) sum += m.kind + m.childIndex + s.splineId;
  for (const TrackDataFile::Placement& p : file.placements) sum += p.type;
  return sum == -1 ? 1 : 0;
}
