// Seeds of tunershop_fuzz: the bundle's "tunershop.bin", a file of no types
// and a small catalogue with an empty group and indices past the lookups.
#include "SeedSupport.h"
#include "iphone/common/engine/TunerShop.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "tunershop_seeds");
  bool ok = fuzzsupport::copyBundleFile("tunershop.bin", dir + "/bundle-tunershop.bin");
  ok = fuzzsupport::writeFile(dir + "/none.bin", TunershopFileWriter().toByteArray()) && ok;

  TunershopFileWriter small;
  TunershopFileWriter::Type performance{0, {}};
  for (int g = 0; g < 4; ++g) {
    TunershopFileWriter::Group group{1 + g, g, 5 + g, {}};
    for (int i = 0; i < g + 1; ++i) group.items.push_back({10 + i, 1000 * (i + 1), 0x10000 + 0x1800 * (i + 1), 0});
    performance.groups.push_back(group);
  }
  small.add(performance);
  TunershopFileWriter::Type visual{1, {}};
  visual.groups.push_back({6, 4, 9, {{20, 3000, 0, 2}}});
  visual.groups.push_back({7, 0xFF, 0xFF, {}});  // no items, indices past the lookups
  visual.groups.push_back({0xFF, 5, 10, {{0xFF, -5, 0x7FFFFFFF, -1}, {21, 0x7FFFFFFF, 1, 3}}});
  small.add(visual);
  ok = fuzzsupport::writeFile(dir + "/small.bin", small.toByteArray()) && ok;
  return ok ? 0 : 1;
}
