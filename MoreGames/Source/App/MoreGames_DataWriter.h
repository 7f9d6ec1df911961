// Writers of the module's data files, beside their readers: the catalogue,
// string banks, the texture pack, card images and the run-length
// compression. Used by tests, fuzz seeds and the bundle generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moregames::writer {

using Bytes = std::vector<uint8_t>;

struct CatalogueEntry {
  std::u16string title;
  std::u16string text;
  uint32_t languages = 1;
  uint32_t flags = 0;
  uint32_t frontImage = 0;
  uint32_t backImage = 0;
  std::string infoLink;
  std::string secondLink;
  std::string playLink;
};

// "mgtoc.dat"; the entry data must stay below 64 KiB.
Bytes catalogue(const std::vector<CatalogueEntry>& entries, uint16_t optionFlags);

// "mgstrbnk<code>.dat".
Bytes stringBank(const std::vector<std::u16string>& texts);

struct PackTexture {
  std::string name;
  int16_t format = 0;  // 0 8888, 1 5551, 2 4444, 3 L8A8, 4 565
  uint16_t flags = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes pixels;  // width x height x bytes per pixel, rows as uploaded
  bool compress = false;
};

// "mgtexture.dat".
Bytes texturePack(const std::vector<PackTexture>& textures);

// "mgimage<name>.dat": RGB 565 pixels (two bytes each, little-endian),
// bottom row first.
Bytes cardImage(uint16_t width, uint16_t height, const std::vector<uint16_t>& rgb565, bool compress);

// A compressed block of the bytes.
Bytes compress(const uint8_t* data, size_t size);
inline Bytes compress(const Bytes& data) { return compress(data.data(), data.size()); }

// "mgimage" + the image's name + ".dat".
std::string cardImageFileName(uint32_t id);

}  // namespace moregames::writer
