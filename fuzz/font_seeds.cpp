// Seeds of font_fuzz: descriptors written by the font writer, the bundle's
// among them.
#include <string>

#include "SeedSupport.h"
#include "TextBank.h"

// Turns three descriptions, the sample font, a tiny one and a default-constructed one, into
// descriptor files, then copies the bundle's. A description that fails is reported and skipped,
// and the exit code turns to 1.
int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "font_seeds");
  textdata::FontDescription small;
  small.baseline = 4;
  small.glyphDirection = 4;
  small.lineDirection = 8;
  small.glyphs = {{'A', 5, {{0, 0, 0, 4, 5, 5}}}, {'B', 5, {{5, 0, 0, 4, 5, 5}, {10, 0, 1, 2, 1, 1}}}, {0xE9, 3, {}}};
  bool ok = true;
  int n = 0;
  for (const textdata::FontDescription& d : {fuzzsupport::sampleFont(), small, textdata::FontDescription()}) {
    textdata::Bytes bytes;
    std::string error;
    if (!textdata::writeFontDescriptor(d, bytes, &error)) {
      std::fprintf(stderr, "font: %s\n", error.c_str());
      ok = false;
      continue;
    }
    // The number advances only here, so a skipped description leaves no gap in the names.
    ok = fuzzsupport::writeFile(dir + "/font-" + std::to_string(n++) + ".rff", bytes) && ok;
  }
  fuzzsupport::copyBundleFiles(dir, ".rff", 65536);
  return ok ? 0 : 1;
}
