// The sample text bank with the character maps ("charmap") replaced by the input, in both
// file layouts (the first byte picks one), loaded and used in every language.
#include <cstddef>
#include <cstdint>

#include "TextBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzsupport::fuzzBank(data, size, [](textdata::FileSet& files, const textdata::Bytes& input) {
    files["charmap"] = input;
  });
}
