// Feeds one input to the promotion module's four file parsers and its
// decompressor: the catalogue (for every language), a string bank, a
// texture pack (unpacking its blocks) and a card image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/Core/Core_Compression.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"

using namespace moregames;

namespace {

void touchEntry(const Core_TexturePackEntry& e, void*) {
  // Read every pixel byte the entry claims.
  volatile uint8_t sum = 0;
  for (uint32_t i = 0; i < e.size; ++i) sum = sum + e.pixels[i];
  (void)std::strlen(e.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core_MemoryInit(kCore_MemoryBudget);

  // Catalogue.
  std::vector<MoreGames_Entry> entries(64);
  std::vector<Core_UTF16> texts(size / 2 + 1);
  for (uint32_t bits : {1u, 4u, 63u}) {
    const unsigned n = MoreGames_ParseCatalogue(data, size, bits, entries.data(), 64, texts.data(), texts.size());
    for (unsigned i = 0; i < n; ++i) {
      (void)Core_StrLen(entries[i].title);
      (void)Core_StrLen(entries[i].text);
      (void)std::strlen(entries[i].infoLink);
      (void)std::strlen(entries[i].playLink);
    }
  }

  // String bank (parsed in place, in a pool block like the loader's).
  if (auto* block = static_cast<uint8_t*>(Core_MemTryAlloc(size))) {
    if (size) std::memcpy(block, data, size);
    Core_StringBank bank = {};
    bool outOfMemory = false;
    if (Core_ParseStringBank(block, size, &bank, &outOfMemory)) {
      for (int i = 0; i < bank.count; ++i) (void)std::strlen(bank.records[i].text8), (void)Core_StrLen(bank.records[i].text16);
      Core_FreeStringBank(&bank);
    } else {
      Core_MemFree(block);
    }
  }

  // Texture pack.
  Core_ParseTexturePack(data, size, touchEntry, nullptr);

  // Card image.
  std::vector<uint8_t> slot(kMoreGames_SlotBytes);
  MoreGames_CardImage image;
  if (MoreGames_ParseCardImage(data, size, slot.data(), &image)) {
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height * 2; ++i) sum = sum + image.pixels[i];
  }

  // The decompressor on its own, into a small and a large destination.
  size_t got = 0;
  uint8_t small[64];
  Core_UncompressInto(data, size, small, sizeof small, &got);
  void* out = nullptr;
  if (Core_UncompressData(data, size, &out, &got, 1 << 20)) Core_MemFree(out);

  Core_MemoryClose();
  return 0;
}
