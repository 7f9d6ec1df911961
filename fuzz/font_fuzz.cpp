// Feeds a font descriptor to the font reader, then measures, wraps and
// draws the sample bank's strings in it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TextBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const textdata::FileSet bank = [] {
    textdata::FileSet files;
    textdata::writeTextBank(fuzzsupport::sampleBank(1), files);
    return files;
  }();
  std::unique_ptr<SDKFont> font(
      SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(data), static_cast<int>(size), "fuzzed"));
  fuzzsupport::installBankFiles(bank);
  fuzzsupport::exerciseBank(font.get());
  return 0;
}
