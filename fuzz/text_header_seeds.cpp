// Seeds of the text targets' inputs: a layout byte, then the file the
// target replaces, as the bank writer writes it.
#include <string>

#include "TextBank.h"

namespace {

bool writeSeeds(const std::string& dir, const char* prefix) {
  bool ok = true;
  for (int config = 0; config < 2; ++config) {
    textdata::FileSet files;
    std::string error;
    if (!textdata::writeTextBank(fuzzsupport::sampleBank(config), files, &error)) {
      std::fprintf(stderr, "text bank: %s\n", error.c_str());
      return false;
    }
    for (const auto& [name, bytes] : files) {
      if (name.rfind(prefix, 0) != 0) continue;
      textdata::Bytes seed{static_cast<unsigned char>(config)};
      seed.insert(seed.end(), bytes.begin(), bytes.end());
      ok = fuzzsupport::writeFile(dir + "/" + std::to_string(config) + "-" + name, seed) && ok;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = fuzzsupport::seedFolder(argc, argv, "text_header_seeds");
  return writeSeeds(dir, "hdr") ? 0 : 1;
}
