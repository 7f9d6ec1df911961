// The text bank's header, chunk files and character maps and a font
// descriptor, written byte by byte from their layouts without the project's
// writers and read by the text layer: every field is checked, so a field
// that writer and reader both swap or misread shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TextFixtures.h"

using texttest::MemoryFiles;
using texttest::text;

namespace {

// Big-endian bytes, written by hand.
struct Fixture {
  std::vector<unsigned char> bytes;
  Fixture& u8(int v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    return *this;
  }
  Fixture& s16(int v) { return u8(v >> 8).u8(v); }
  Fixture& s16s(std::initializer_list<int> vs) {
    for (int v : vs) s16(v);
    return *this;
  }
  Fixture& ascii(const std::string& s) {
    for (char c : s) u8(c);
    return *this;
  }
  // Two bytes a character.
  Fixture& utf(const std::u16string& s) {
    for (char16_t c : s) s16(c);
    return *this;
  }
  // A chunk block: count + 1 offsets, then the text.
  Fixture& block(std::initializer_list<int> offsets, const Fixture& textBytes) {
    s16s(offsets);
    bytes.insert(bytes.end(), textBytes.bytes.begin(), textBytes.bytes.end());
    return *this;
  }
};

Fixture asciiText(const std::string& s) { return Fixture().ascii(s); }

// Two languages, "en" (ASCII) and "fr" (encoding 2), two header strings
// each, three storage slots and chunks 1 (slot 1), 2 (language-independent,
// slot 2) and 3 (slot 1 again). Text sizes differ between languages and
// chunks, so a size read for the wrong one shows.
Fixture header(int config, int maskHigh = 0x01, int maskMid = 0x00, int maskLow = 0x16) {
  Fixture h;
  h.u8(0xEE).u8(config).u8(maskHigh).u8(maskMid).u8(maskLow);
  h.s16(2);      // header strings per language
  h.u8(2);       // languages
  h.u8(3 - 1);   // storage slots
  h.u8(4 - 1);   // actual chunks
  h.ascii("en   ").u8(1).u8(0x5A).s16s({0, 4, 8});
  h.ascii("fr   ").u8(2).u8(0xA5).s16s({8, 12, 18});
  h.utf(u"En").utf(u"Hi").utf(u"Fr").utf(u"Sa!");  // 18 bytes
  h.u8(0x01).s16(3).s16s({6, 7});               // chunk 1: slot 1, sizes en, fr
  h.u8(0x40 | 0x02).s16(2).s16s({4, 0});        // chunk 2: language-independent, slot 2
  h.u8(0x01).s16(1).s16s({3, 7});               // chunk 3: slot 1
  return h;
}

// 0xE9 0x74 0xE9 in encoding 2.
const std::string kFrench = "\xE9t\xE9";

Fixture englishChunk(int c) {
  switch (c) {
    case 1:
      return Fixture().block({0, 1, 3, 6}, asciiText("abcdef"));
    case 2:
      return Fixture().block({0, 2, 4}, Fixture().utf(u"Z\u20AC"));
    default:
      return Fixture().block({0, 3}, asciiText("car"));
  }
}

Fixture frenchChunk(int c) {
  return c == 1 ? Fixture().block({0, 3, 5, 7}, asciiText(kFrench + "xyz!")) : Fixture().block({0, 7}, asciiText("voiture"));
}

// Three maps of 128 codes: the one counted for encoding 1, then those of
// encodings 2 and 4 (the mask has bits 1, 2 and 4).
Fixture charmap() {
  Fixture m;
  for (int base : {0x0AA0, 0x0100, 0x0400})
    for (int i = 0; i < 128; ++i) m.s16(base + i);
  return m;
}

void install(const std::string& name, const Fixture& f) { MemoryFiles::files()[name] = f.bytes; }

int loadHeader(const Fixture& h) {
  install("hdr", h);
  auto& bytes = MemoryFiles::files()["hdr"];
  return SDKTextUtils::loadTextHeader(reinterpret_cast<const signed char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
}

std::u16string stringById(long id) {
  std::unique_ptr<SDKString> s(SDKTextUtils::getString(id, nullptr));
  return text(s.get());
}

std::u16string headerString(long language, long index) {
  std::unique_ptr<SDKString> s(SDKTextUtils::getHeaderString(language, index, nullptr));
  return text(s.get());
}

std::string code(const SDKStringLanguage& l) {
  return std::string(reinterpret_cast<const char*>(l.code.elements()), static_cast<size_t>(l.code.length));
}

std::vector<int> sizes(const SDKStringLanguage& l) {
  return std::vector<int>(l.chunkSizes.elements(), l.chunkSizes.elements() + l.chunkSizes.length);
}

using BankFixture = texttest::TextTest;

}  // namespace

TEST_F(BankFixture, EveryHeaderField) {
  install("charmap", charmap());
  ASSERT_EQ(loadHeader(header(0)), 2);
  EXPECT_EQ(SDKTextUtils::s_chunkConfig, 0);
  EXPECT_EQ(SDKTextUtils::s_textEncodings, 0x010016);
  EXPECT_EQ(SDKTextUtils::s_numLangs, 2);
  EXPECT_EQ(SDKTextUtils::s_numStorageChunks, 3);
  EXPECT_EQ(SDKTextUtils::s_numActualChunks, 4);
  EXPECT_TRUE(SDKTextUtils::s_hdrLoaded);

  ASSERT_EQ(SDKTextUtils::s_languageArray.length, 2);
  const SDKStringLanguage& en = SDKTextUtils::s_languageArray[0];
  const SDKStringLanguage& fr = SDKTextUtils::s_languageArray[1];
  EXPECT_EQ(code(en), "en   ");
  EXPECT_EQ(en.encoding, 1);
  EXPECT_EQ(en.flag, 0x5A);
  EXPECT_EQ(sizes(en), (std::vector<int>{0, 6, 4, 3}));
  EXPECT_EQ(code(fr), "fr   ");
  EXPECT_EQ(fr.encoding, 2);
  EXPECT_EQ(fr.flag, 0xA5);
  EXPECT_EQ(sizes(fr), (std::vector<int>{0, 7, 0, 7}));
  EXPECT_EQ(SDKTextUtils::s_currentLanguage, &SDKTextUtils::s_languageArray[0]);

  struct ChunkFields {
    int count, flags, slot;
  } chunks[] = {{2, 0x80, 0}, {3, 0, 1}, {2, 0x40, 2}, {1, 0, 1}};
  ASSERT_EQ(SDKTextUtils::s_actualChunkArray.length, 4);
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].stringCount, chunks[c].count);
    EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].flags, chunks[c].flags);
    EXPECT_EQ(SDKTextUtils::s_actualChunkArray[c].slot, chunks[c].slot);
  }
  // Slot 1 must fit chunk 1 (4 offsets, up to 7 bytes) and chunk 3.
  struct GroupFields {
    int maxText, maxOffsets;
  } groups[] = {{0, 0}, {7, 4}, {4, 3}, {0, 0}};
  ASSERT_EQ(SDKTextUtils::s_groupArray.length, 4);
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(SDKTextUtils::s_groupArray[g].maxTextSize, groups[g].maxText);
    EXPECT_EQ(SDKTextUtils::s_groupArray[g].maxOffsetCount, groups[g].maxOffsets);
  }
  ASSERT_EQ(SDKTextUtils::s_storageChunkArray.length, 3);

  EXPECT_EQ(headerString(0, 0), u"En");
  EXPECT_EQ(headerString(0, 1), u"Hi");
  EXPECT_EQ(headerString(1, 0), u"Fr");
  EXPECT_EQ(headerString(1, 1), u"Sa!");
  EXPECT_EQ(stringById(1), u"Hi");
}

TEST_F(BankFixture, EncodingMaskBytesAreSignExtended) {
  struct Case {
    int high, mid, low, mask;
  } cases[] = {
      {0x01, 0x00, 0x16, 0x010016},
      {0x00, 0x02, 0x00, 0x000200},
      {0x00, 0x80, 0x06, static_cast<int>(0xFFFF8006)},
      {0x00, 0x00, 0x86, static_cast<int>(0xFFFFFF86)},
      {0x81, 0x00, 0x02, static_cast<int>(0xFF810002)},
  };
  install("charmap", charmap());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    ASSERT_EQ(loadHeader(header(0, c.high, c.mid, c.low)), 2);
    EXPECT_EQ(SDKTextUtils::s_textEncodings, c.mask);
  }
}

TEST_F(BankFixture, ChunksOfOneFilePerLanguage) {
  install("charmap", charmap());
  Fixture en, fr;
  for (int c = 1; c <= 3; ++c) {
    Fixture b = englishChunk(c);
    en.bytes.insert(en.bytes.end(), b.bytes.begin(), b.bytes.end());
  }
  for (int c : {1, 3}) {  // the other languages' files lack the shared chunk
    Fixture b = frenchChunk(c);
    fr.bytes.insert(fr.bytes.end(), b.bytes.begin(), b.bytes.end());
  }
  install("t_en", en);
  install("t_fr", fr);
  ASSERT_EQ(loadHeader(header(0)), 2);

  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(2), u"a");
  EXPECT_EQ(stringById(3), u"bc");
  EXPECT_EQ(stringById(4), u"def");
  SDKTextUtils::loadStringsChunk(2);
  EXPECT_EQ(stringById(5), u"Z");
  EXPECT_EQ(stringById(6), u"\u20AC");
  SDKTextUtils::loadStringsChunk(3);  // behind chunks 1 and 2 in t_en
  EXPECT_EQ(stringById(7), u"car");

  // French: chunk 3 lies behind chunk 1 only; its codes of 128 and above map
  // through the map of encoding 2, the second of the file.
  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  EXPECT_EQ(stringById(7), u"voiture");
  EXPECT_EQ(stringById(6), u"\u20AC");  // shared, stays
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(2), u"\u0169t\u0169");
  EXPECT_EQ(stringById(3), u"xy");
  EXPECT_EQ(stringById(4), u"z!");
  for (int i = 0; i < 128; ++i) ASSERT_EQ(SDKTextUtils::s_charMapISO[i], 0x0100 + i) << i;
  SDKTextUtils::loadCharMap(4);  // after bits 1 and 2: the third map
  for (int i = 0; i < 128; ++i) ASSERT_EQ(SDKTextUtils::s_charMapISO[i], 0x0400 + i) << i;
}

TEST_F(BankFixture, ChunksOfOneFilePerChunk) {
  install("charmap", charmap());
  for (int c = 1; c <= 3; ++c) install("t_en" + std::to_string(c), englishChunk(c));
  for (int c : {1, 3}) install("t_fr" + std::to_string(c), frenchChunk(c));
  ASSERT_EQ(loadHeader(header(1)), 2);
  EXPECT_EQ(SDKTextUtils::s_chunkConfig, 1);
  SDKTextUtils::loadStringsChunk(3);
  EXPECT_EQ(stringById(7), u"car");
  SDKTextUtils::loadStringsChunk(2);
  EXPECT_EQ(stringById(6), u"\u20AC");
  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);
  EXPECT_EQ(stringById(7), u"voiture");
  SDKTextUtils::loadStringsChunk(1);
  EXPECT_EQ(stringById(4), u"z!");
  EXPECT_EQ(MemoryFiles::opens()["t_fr3"], 1);
  EXPECT_EQ(MemoryFiles::opens()["t_fr1"], 1);
  EXPECT_EQ(MemoryFiles::opens()["t_en2"], 1);
  EXPECT_EQ(MemoryFiles::opens().count("t_fr2"), 0u);
}

// ---- font descriptor

using FontFixture = texttest::TextTest;

TEST_F(FontFixture, EveryDescriptorField) {
  Fixture f;
  f.u8(0x99);                              // not used
  f.u8(4).u8(2);                           // glyph direction left, line direction down
  f.u8(2).u8(10).u8(-3);                   // leading, baseline, descent
  f.u8(4).u8(-1);                          // missing advances A and B
  f.s16(3).s16(4);                         // glyphs, parts
  f.s16s({0x41, 0x5000, 0x9FB0});          // codes, ascending
  f.s16s({0, 8, 22});                      // glyph record offsets
  f.u8(200).u8(1).u8(250).u8(255).u8(-2).u8(5).u8(7).u8(9);
  f.u8(6).u8(2).u8(1).u8(2).u8(-128).u8(127).u8(3).u8(4).u8(5).u8(6).u8(0).u8(-1).u8(255).u8(1);
  f.u8(0).u8(1).u8(9).u8(8).u8(7).u8(6).u8(5).u8(4);
  ASSERT_EQ(f.bytes.size(), 12u + 6 * 3 + 6 * 4);
  std::unique_ptr<SDKFont> font(SDKTextUtils::loadFont(
      nullptr, reinterpret_cast<const signed char*>(f.bytes.data()), static_cast<int>(f.bytes.size())));
  ASSERT_NE(font, nullptr);

  EXPECT_EQ(font->glyphDirectionRead, 4);
  EXPECT_EQ(font->lineDirectionRead, 2);
  EXPECT_EQ(font->leading, 2);
  EXPECT_EQ(font->baseline, 10);
  EXPECT_EQ(font->descent, -3);
  EXPECT_EQ(font->missingAdvanceA, 4);
  EXPECT_EQ(font->missingAdvanceB, -1);
  EXPECT_EQ(font->glyphCount, 3);
  EXPECT_EQ(font->partCount, 4);
  ASSERT_EQ(font->codes.length, 3);
  EXPECT_EQ(font->codes[0], 0x41);
  EXPECT_EQ(font->codes[1], 0x5000);
  EXPECT_EQ(font->codes[2], 0x9FB0);
  ASSERT_EQ(font->glyphOffsets.length, 4);
  EXPECT_EQ(font->glyphOffsets[0], 0);
  EXPECT_EQ(font->glyphOffsets[1], 8);
  EXPECT_EQ(font->glyphOffsets[2], 22);
  EXPECT_EQ(static_cast<unsigned short>(font->glyphOffsets[3]), 0xFFFF);
  ASSERT_EQ(font->glyphData.length, 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(font->glyphData[i] & 0xFF, f.bytes[12 + 12 + i]) << i;
  EXPECT_EQ(font->rotation, 0);
  EXPECT_EQ(font->glyphDirection, 4);
  EXPECT_EQ(font->lineDirection, 2);
  EXPECT_EQ(font->isoEncoding, 1);

  ASSERT_EQ(font->isoTable.length, 256);
  EXPECT_EQ(font->isoTable[0x41], 0);
  EXPECT_EQ(font->isoTable[0x42], 3);  // no glyph
  EXPECT_EQ(font->isoTable[128], 0);   // until a map is applied
  EXPECT_EQ(font->getISOCharOffset(0x41), 0);
  EXPECT_EQ(font->getUTFCharOffset(0x5000), 8);
  EXPECT_EQ(font->getUTFCharOffset(0x9FB0), 22);
  EXPECT_EQ(font->getUTFCharOffset(0x42), 0xFFFF);
  EXPECT_EQ(font->getCharAdvance(0), 200);  // unsigned
  EXPECT_EQ(font->getCharAdvance(8), 6);
  EXPECT_EQ(font->getCharAdvance(22), 0);
  EXPECT_EQ(font->getCharAdvance(0xFFFF), 3);
  EXPECT_EQ(font->getPartCount(8), 2);
  EXPECT_EQ(font->getLineSize(), 9);
  int pen[2] = {50, 60};
  font->advance(pen, 7);
  EXPECT_EQ(pen[0], 43);
  EXPECT_EQ(pen[1], 60);
}
