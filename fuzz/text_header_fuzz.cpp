// The sample text bank with the bank header ("hdr") replaced by the input, in both
// file layouts (the first byte picks one), loaded and used in every language.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TextBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<SDKFont> font = [] {
    textdata::Bytes d;
    textdata::writeFontDescriptor(fuzzsupport::sampleFont(), d);
    return std::unique_ptr<SDKFont>(
        SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(d.data()), static_cast<int>(d.size())));
  }();
  if (size == 0) return 0;
  textdata::FileSet files;
  textdata::writeTextBank(fuzzsupport::sampleBank(data[0] & 1), files);
  textdata::Bytes input(data + 1, data + size);
  files["hdr"] = input;
  fuzzsupport::installBankFiles(files);
  fuzzsupport::exerciseBank(font.get());
  return 0;
}
