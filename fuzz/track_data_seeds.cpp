// Seeds of track_data_fuzz: the bundle's circuit, sprint and tutorial
// track-data files.
#include "SeedSupport.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "track_data_seeds");
  bool ok = true;
  for (const char* name : {"hillside_circuit.bin", "hillside_sprint.bin", "downtown_tutorial.bin"})
    ok = fuzzsupport::copyBundleFile(name, dir + "/bundle-" + name) && ok;
  return ok ? 0 : 1;
}
