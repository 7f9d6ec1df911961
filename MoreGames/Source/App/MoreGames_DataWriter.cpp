/*
 * Builds the data files in memory, as little-endian byte vectors. The file writers share one
 * pattern: the variable part is gathered first, then a header with its counts and sizes is
 * written, and the gathered bytes are appended. The put helpers append to a vector and keep the
 * low bits of what they are given. Texture and card pixels can pass through the run-length
 * compressor on the way.
 */
#include "MoreGames/Source/App/MoreGames_DataWriter.h"

#include <algorithm>
#include <cstring>

#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/Core/Core_Compression.h"

namespace moregames::writer {

namespace {

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The terminating zero unit is written even for an empty string, which thus takes two bytes.
void putUtf16(Bytes& b, const std::u16string& s) {
  for (char16_t c : s) put16(b, c);
  put16(b, 0);
}

void putString(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

}  // namespace

// After a six-byte header the entries follow without lengths or padding, so a reader must walk
// them in order. An entry with five empty strings takes 2 + 2 + 16 + 3 = 23 bytes.
Bytes catalogue(const std::vector<CatalogueEntry>& entries, uint16_t optionFlags) {
  Bytes data;
  for (const CatalogueEntry& e : entries) {
    putUtf16(data, e.title);
    putUtf16(data, e.text);
    put32(data, e.languages);
    put32(data, e.flags);
    put32(data, e.frontImage);
    put32(data, e.backImage);
    putString(data, e.infoLink);
    putString(data, e.secondLink);
    putString(data, e.playLink);
  }
  Bytes file;
  put16(file, static_cast<uint32_t>(entries.size()));
  put16(file, static_cast<uint32_t>(data.size()));
  put16(file, optionFlags);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

Bytes stringBank(const std::vector<std::u16string>& texts) {
  Bytes records, strings;
  for (const std::u16string& t : texts) {
    // In bytes and with the terminator: "AB" gives 2 * (2 + 1) = 6.
    const uint32_t length = static_cast<uint32_t>(2 * (t.size() + 1));
    put16(records, 0);
    put16(records, length);
    put32(records, 0);
    put32(records, 0);
    putUtf16(strings, t);
  }
  Bytes file;
  put16(file, 0);
  put16(file, static_cast<uint32_t>(texts.size()));
  put32(file, static_cast<uint32_t>(records.size() + strings.size()));
  file.insert(file.end(), records.begin(), records.end());
  file.insert(file.end(), strings.begin(), strings.end());
  return file;
}

Bytes texturePack(const std::vector<PackTexture>& textures) {
  Bytes directory, data;
  for (const PackTexture& t : textures) {
    Bytes block = t.compress ? compress(t.pixels) : t.pixels;
    uint8_t name[32] = {};
    // At most 31 characters are copied into the zeroed array, so a longer name is cut and still
    // ends in a zero.
    std::strncpy(reinterpret_cast<char*>(name), t.name.c_str(), 31);
    directory.insert(directory.end(), name, name + 32);
    put32(directory, static_cast<uint32_t>(block.size()));
    put16(directory, static_cast<uint16_t>(t.format));
    put16(directory, t.flags);
    put16(directory, t.width);
    put16(directory, t.height);
    put32(directory, 0);
    data.insert(data.end(), block.begin(), block.end());
  }
  Bytes file;
  put32(file, static_cast<uint32_t>(textures.size()));
  put32(file, static_cast<uint32_t>(data.size()));
  file.insert(file.end(), directory.begin(), directory.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

Bytes cardImage(uint16_t width, uint16_t height, const std::vector<uint16_t>& rgb565, bool compress) {
  Bytes pixels;
  for (uint16_t p : rgb565) put16(pixels, p);
  // The bool parameter hides the function of the same name, hence the qualified call.
  Bytes payload = compress ? writer::compress(pixels) : pixels;
  Bytes file;
  put32(file, static_cast<uint32_t>(payload.size()));
  put32(file, width);
  put32(file, height);
  float u = width / 256.0f, v = height / 256.0f;
  uint32_t bits;
  // Copies the float's bit pattern; a width of 64 gives u = 0.25.
  std::memcpy(&bits, &u, 4);
  put32(file, bits);
  std::memcpy(&bits, &v, 4);
  put32(file, bits);
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// Writes the magic and the unpacked size, then records: a run is its length and value, a literal
// stretch is 0, its length and its bytes. The input 5 5 5 7 8 becomes 3 5, 0 2 7 8. Empty input
// gives the header alone.
Bytes compress(const uint8_t* data, size_t size) {
  Bytes out(kCore_CompressionMagic, kCore_CompressionMagic + 8);
  put32(out, static_cast<uint32_t>(size));
  size_t i = 0;
  size_t literalStart = 0;
  auto flushLiterals = [&](size_t upTo) {
    while (literalStart < upTo) {
      // A length must fit one byte, so 300 literals become stretches of 255 and 45.
      const size_t n = std::min<size_t>(255, upTo - literalStart);
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), data + literalStart, data + literalStart + n);
      literalStart += n;
    }
  };
  while (i < size) {
    size_t run = 1;
    while (i + run < size && run < 255 && data[i + run] == data[i]) ++run;
    // Runs of one or two stay among the literals, where they wait for the next flush.
    if (run >= 3) {
      flushLiterals(i);
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(data[i]);
      i += run;
      literalStart = i;
    } else {
      i += run;
    }
  }
  flushLiterals(size);
  return out;
}

std::string cardImageFileName(uint32_t id) {
  // A 32-bit id needs at most seven letters and the terminator.
  char name[16];
  MoreGames_ImageName(id, name);
  return std::string("mgimage") + name + ".dat";
}

}  // namespace moregames::writer
