// Seeds of object_table_fuzz: the bundle's "objects.bin", a file of no
// object types and a small one with lookup indices inside and past the table.
#include "SeedSupport.h"
#include "iphone/common/engine/TrackData.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "object_table_seeds");
  bool ok = fuzzsupport::copyBundleFile("objects.bin", dir + "/bundle-objects.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", ObjectFileWriter().toByteArray()) && ok;

  ObjectFileWriter small;
  small.add({0, 1, 1, 150, 0x8000, 0x10000, 0xC0C0C0});
  small.add({5, 31, 2, 0, 0x30000, 0x20000, 0x102030});
  small.add({0xFFFF, 32, 0xFF, -40, -1, 0, 0});  // past the lookups
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
