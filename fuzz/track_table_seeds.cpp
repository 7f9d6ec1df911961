// Seeds of track_table_fuzz: the bundle's "tracks.bin", a file of no
// environments or tracks and a small one with a track whose environment is
// past the table.
#include "SeedSupport.h"
#include "iphone/common/engine/TrackData.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "track_table_seeds");
  bool ok = fuzzsupport::copyBundleFile("tracks.bin", dir + "/bundle-tracks.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", TrackFileWriter().toByteArray()) && ok;

  TrackFileWriter small;
  small.addEnvironment({0, 1, 2, 3, 0x203040});
  small.addEnvironment({4, 5, 0xFFFF, 49, 0x7F000000});
  small.addTrack({0, 6, 0, 5200});
  small.addTrack({1, 7, TrackTable::FLAG_POINT_TO_POINT, 8100});
  small.addTrack({5, 0x1234, 0xFF, -1});  // environment past the table
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
