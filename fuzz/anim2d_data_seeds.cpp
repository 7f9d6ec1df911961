// Seeds of anim2d_data_fuzz: the bundle's "animdata.bin" and one written here.
#include "anim2d_seeds.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "anim2d_data_seeds");
  bool ok = fuzzsupport::copyBundleFile("animdata.bin", dir + "/bundle-animdata.bin");
  ok = fuzzsupport::writeFile(dir + "/written-animdata.bin", fuzzsupport::everyPrimitive()) && ok;
  return ok ? 0 : 1;
}
