// Seeds of anim2d_image_fuzz: the bundle's "image.bin" and one written here.
#include "anim2d_seeds.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "anim2d_image_seeds");
  bool ok = fuzzsupport::copyBundleFile("image.bin", dir + "/bundle-image.bin");
  ok = fuzzsupport::writeFile(dir + "/written-image.bin", fuzzsupport::someSubimages()) && ok;
  return ok ? 0 : 1;
}
