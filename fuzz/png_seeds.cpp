// Seeds of png_fuzz: pictures written by the platform's PNG writer, and the
// bundle's pictures (written by the same writer) that are small.
#include <string>
#include <vector>

#include "SeedSupport.h"
#include "platform/image/Png.h"

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "png_seeds");
  bool ok = true;
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1, 1}, Size{7, 3}, Size{16, 16}, Size{33, 2}}) {
    std::vector<unsigned char> rgba(static_cast<size_t>(4 * s.w * s.h));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 37 + (i % 4 == 3 ? 200 : 0));
    std::vector<unsigned char> png;
    if (!platform::image::encodePng(rgba.data(), s.w, s.h, png)) {
      ok = false;
      continue;
    }
    ok = fuzzsupport::writeFile(dir + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png", png) && ok;
  }
  fuzzsupport::copyBundleFiles(dir, ".png", 16384);
  return ok ? 0 : 1;
}
