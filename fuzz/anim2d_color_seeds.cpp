// Seeds of anim2d_color_fuzz: the bundle's "color.bin" and one written here.
#include "anim2d_seeds.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "anim2d_color_seeds");
  bool ok = fuzzsupport::copyBundleFile("color.bin", dir + "/bundle-color.bin");
  ok = fuzzsupport::writeFile(dir + "/written-color.bin", fuzzsupport::somePalette()) && ok;
  return ok ? 0 : 1;
}
