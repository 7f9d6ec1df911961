// The text bank the text targets work on: two languages (one UTF, one in
// an 8-bit encoding with a character map), header strings and three chunks
// in both file layouts. A target replaces one of its files with the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"
#include "support/TextState.h"
#include "tools/text/FontWriter.h"
#include "tools/text/TextBankWriter.h"

namespace fuzzsupport {

inline textdata::TextBank sampleBank(int chunkConfig) {
  textdata::TextBank bank;
  bank.chunkConfig = chunkConfig;
  textdata::BankLanguage en{"EN", 0, 0, {"Start", "Options"}};
  textdata::BankLanguage fr{"FR", 2, 1, {"D\xc3\xa9marrer", "R\xc3\xa9glages"}};
  bank.languages = {en, fr};
  textdata::BankChunk menu;
  menu.slot = 1;
  menu.strings = {{"Race", "Garage", "Quit\nnow"}, {"Course", "Garage", "Quitter\xc2\xad maintenant"}};
  textdata::BankChunk shared;
  shared.flags = textdata::BankChunk::LANGUAGE_INDEPENDENT;
  shared.slot = 2;
  shared.strings = {{"v1.0", "%d km/h"}};
  textdata::BankChunk more;
  more.slot = 1;
  more.strings = {{"Lap"}, {"Tour"}};
  bank.chunks = {menu, shared, more};
  bank.charMaps = {textdata::latin1Map(2)};
  return bank;
}

// A font with a glyph for the ASCII letters and the accented ones in use.
inline textdata::FontDescription sampleFont() {
  textdata::FontDescription d;
  d.baseline = 9;
  d.descent = 3;
  d.leading = 2;
  d.missingAdvanceA = 3;
  d.missingAdvanceB = 1;
  for (uint16_t c = 32; c < 128; ++c) d.glyphs.push_back({c, 6, {{c % 16 * 8, c / 16 * 12, 0, 9, 6, 12}}});
  d.glyphs.push_back({0xE9, 6, {{0, 0, 0, 9, 6, 12}, {8, 0, 1, 12, 3, 2}}});
  d.glyphs.push_back({0xAD, 4, {}});
  return d;
}

inline textdata::FileSet& bankFiles() {
  static textdata::FileSet files;
  return files;
}

inline midp::InputStream* openBankFile(const char* name) {
  auto it = bankFiles().find(name);
  if (it == bankFiles().end()) return nullptr;
  return new midp::ByteArrayInputStream(reinterpret_cast<signed char*>(it->second.data()),
                                        static_cast<int>(it->second.size()));
}

inline void ignorePart(void*, short, short, short, short, short, short) {}

// Back to no bank, then the given files behind the text layer's opener.
inline void installBankFiles(const textdata::FileSet& files) {
  testsupport::clearTextBank();
  SDKTextUtils::s_openResource = &openBankFile;
  bankFiles() = files;
}

// Loads the header, then in each language every chunk, every string and
// every header string, measured, wrapped and drawn in `font`.
inline void exerciseBank(SDKFont* font) {
  textdata::Bytes& hdr = bankFiles()["hdr"];
  int languages = SDKTextUtils::loadTextHeader(reinterpret_cast<signed char*>(hdr.data()), static_cast<int>(hdr.size()));
  SDKTextUtils::setFont(font);
  for (int l = 0; l < languages && l < 8; ++l) {
    SDKTextUtils::setCurrentLanguage(l);
    for (int c = 1; c < SDKTextUtils::s_numActualChunks && c < 16; ++c) SDKTextUtils::loadStringsChunk(c);
    for (long id = 0; id < 64; ++id) {
      SDKString* s = SDKTextUtils::getString(id, nullptr);
      SDKTextUtils::getSubStringSize(s, 0, s->length);
      SDKTextUtils::drawSubString(s, 0, s->length, 10, 10, SDKTextUtils::HCENTER, &ignorePart);
      unsigned short table[16];
      SDKTextUtils::wrapSubString(s, 0, s->length, table, 16, 40, '\n');
      SDKTextUtils::drawWrappedString(s, table, 16, 1, 3, 0, 0, 0, &ignorePart);
      delete s;
    }
    for (long index = 0; index < 4; ++index)
      if (SDKString* h = SDKTextUtils::getHeaderString(l, index, nullptr)) delete h;
  }
  SDKTextUtils::setFont(nullptr);
}

// One run of a text target: the sample bank in the layout the input's first
// byte picks, `replace` given its files and the rest of the input, then loaded
// and used in every language with the sample font.
template <class Replace>
int fuzzBank(const uint8_t* data, size_t size, Replace replace) {
  static std::unique_ptr<SDKFont> font = [] {
    textdata::Bytes d;
    textdata::writeFontDescriptor(sampleFont(), d);
    return std::unique_ptr<SDKFont>(
        SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(d.data()), static_cast<int>(d.size())));
  }();
  if (size == 0) return 0;
  textdata::FileSet files;
  textdata::writeTextBank(sampleBank(data[0] & 1), files);
  replace(files, textdata::Bytes(data + 1, data + size));
  installBankFiles(files);
  exerciseBank(font.get());
  return 0;
}

// A text target's seeds: the layout byte, then each file of the sample bank
// whose name starts with `prefix`, in both layouts, written to "<layout>-<name>".
inline bool writeBankSeeds(const std::string& dir, const char* prefix) {
  bool ok = true;
  for (int config = 0; config < 2; ++config) {
    textdata::FileSet files;
    std::string error;
    if (!textdata::writeTextBank(sampleBank(config), files, &error)) {
      std::fprintf(stderr, "text bank: %s\n", error.c_str());
      return false;
    }
    for (const auto& [name, bytes] : files) {
      if (name.rfind(prefix, 0) != 0) continue;
      textdata::Bytes seed{static_cast<unsigned char>(config)};
      seed.insert(seed.end(), bytes.begin(), bytes.end());
      ok = writeFile(dir + "/" + std::to_string(config) + "-" + name, seed) && ok;
    }
  }
  return ok;
}

}  // namespace fuzzsupport
