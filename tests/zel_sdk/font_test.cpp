/*
 * Loads small hand-described fonts and checks what SDKFont holds and how a character code becomes
 * a glyph record: code to glyph index, index to record offset, offset to advance and parts. 0xFFFF
 * is the offset that means "no glyph" on both the UTF path and the table path. Lookup, measuring
 * and drawing go through SDKTextUtils, whose current font and language are static, so a test has
 * to set them before it asks for an offset. Recorded parts collect in drawn(), which tests clear
 * before the drawing they check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TextFixtures.h"

using texttest::descriptorBytes;
using texttest::drawn;
using texttest::installBank;
using texttest::makeFont;
using texttest::simpleFont;

namespace {

using FontTest = texttest::TextTest;

// Glyph record offset of a code, as the font holds it.
unsigned short offsetOf(const SDKFont& f, uint16_t code) { return f.getUTFCharOffset(code); }

// Three glyphs with 1 + 2 + 1 parts give the part count of 4. The offset table has one entry more
// than there are glyphs: index 3 holds 0xFFFF, so a code without a glyph can be given index 3 and
// still be looked up like the others.
TEST_F(FontTest, ParsesTheDescriptor) {
  std::unique_ptr<SDKFont> f(makeFont(simpleFont({{'A', 7}, {'B', 8, 2}, {0xE9, 6}})));
  EXPECT_EQ(f->glyphCount, 3);
  EXPECT_EQ(f->partCount, 4);
  EXPECT_EQ(f->baseline, 10);
  EXPECT_EQ(f->getLineSize(), 15);
  EXPECT_EQ(f->glyphDirection, 1);
  EXPECT_EQ(f->lineDirection, 2);
  EXPECT_EQ(f->glyphOffsets.length, 4);
  EXPECT_EQ(static_cast<unsigned short>(f->glyphOffsets[3]), 0xFFFF);
  EXPECT_EQ(f->getCharAdvance(offsetOf(*f, 'B')), 8);
  EXPECT_EQ(f->getPartCount(offsetOf(*f, 'B')), 2);
  EXPECT_EQ(f->getCharAdvance(offsetOf(*f, 'Z')), 5);  // missing: A + B
  EXPECT_EQ(f->getISOCharOffset('A'), offsetOf(*f, 'A'));
  EXPECT_EQ(f->getISOCharOffset('Z'), 0xFFFF);  // G, whose offset is "no glyph"
  EXPECT_EQ(f->isoTable[0xE9], 0);              // no map applied yet
  EXPECT_EQ(f->isoEncoding, 1);
}

// With no glyphs, only the end entry is left in the offset table. Each character then takes the
// missing advance of 5, so "abc" measures 3 * 5 = 15, and drawing it records no part.
TEST_F(FontTest, EmptyFontAdvancesByTheMissingAdvanceOnly) {
  std::unique_ptr<SDKFont> f(makeFont(simpleFont({})));
  EXPECT_EQ(f->glyphOffsets.length, 1);
  EXPECT_EQ(f->getLineSize(), 0);
  SDKTextUtils::setFont(f.get());
  SDKString s("abc");
  EXPECT_EQ(SDKTextUtils::getSubStringSize(&s, 0, 3), 15);
  drawn().clear();
  SDKTextUtils::drawSubString(&s, 0, 3, 0, 0, 0, texttest::recordPart);
  EXPECT_TRUE(drawn().empty());
}

// A descriptor that fails a check gives a font object with zeroed fields, not null and not a
// half-filled font. Callers can still ask it for offsets and get 0xFFFF.
TEST_F(FontTest, DamagedDescriptorLoadsNothing) {
  const textdata::Bytes good = descriptorBytes(simpleFont({{'A', 7}, {'B', 8, 2}}));
  // Layout: 12 header bytes, 2 codes, 2 offsets, then glyph A (8 bytes) and B (14).
  struct Damage {
    const char* name;
    std::function<void(textdata::Bytes&)> apply;
  };
  // The good descriptor is 12 + 4 + 4 + 22 = 42 bytes. Bytes 8 and 10 are the high bytes of the
  // two counts, so setting their top bit makes the counts negative. Nine glyphs would need 12 + 9
  // * 4 = 48 bytes before any glyph data.
  const Damage damages[] = {
      {"negative glyph count", [](textdata::Bytes& b) { b[8] = 0x80; }},
      {"negative part count", [](textdata::Bytes& b) { b[10] = 0xFF; }},
      {"more glyphs than bytes", [](textdata::Bytes& b) { b[9] = 9; }},
      {"glyph offset past the data",
       [](textdata::Bytes& b) {
         // Bytes 18 and 19 are B's offset. 21 is the last index of the 22 glyph bytes, so even the
         // two bytes that open a record, advance and part count, do not fit there.
         b[18] = 0;
         b[19] = 21;
       }},
      {"parts past the data", [](textdata::Bytes& b) { b[20 + 1] = 4; }},
  };
  // Takes ownership of the loaded font and checks both lookup paths, since each uses a table of
  // its own.
  auto expectEmpty = [](const textdata::Bytes& b) {
    std::unique_ptr<SDKFont> f(
        SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(b.data()), static_cast<int>(b.size())));
    EXPECT_FALSE(f->hasGlyphData());
    EXPECT_EQ(f->glyphCount, 0);
    EXPECT_EQ(f->baseline, 0);
    EXPECT_EQ(f->getUTFCharOffset('A'), 0xFFFF);
    EXPECT_EQ(f->getISOCharOffset('A'), 0xFFFF);
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    textdata::Bytes bad = good;
    d.apply(bad);
    expectEmpty(bad);
  }
  // Every proper prefix, from no bytes to one byte short, must load as empty, so the size check
  // has to cover the header, both tables and the glyph data.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    expectEmpty(textdata::Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
  }
  std::unique_ptr<SDKFont> none(SDKTextUtils::loadFont(nullptr, nullptr, 0));
  EXPECT_FALSE(none->hasGlyphData());
}

// Directions are single bits: 1 right, 2 down, 4 left, 8 up. The values are compared whole, so 0
// and the combination 3 leave the pen at (10, 20).
TEST_F(FontTest, AdvanceMovesAlongTheGlyphDirection) {
  struct Case {
    int direction;
    int x, y;
  };
  const Case cases[] = {{1, 13, 20}, {2, 10, 23}, {4, 7, 20}, {8, 10, 17}, {0, 10, 20}, {3, 10, 20}};
  for (const Case& c : cases) {
    SDKFont f;
    f.glyphDirection = c.direction;
    int pos[2] = {10, 20};
    f.advance(pos, 3);
    EXPECT_EQ(pos[0], c.x) << c.direction;
    EXPECT_EQ(pos[1], c.y) << c.direction;
  }
}

// en: ASCII, pl: encoding 2 (Latin-1), cz: encoding 3 (codes 128+ -> U+0400+).
textdata::TextBank mapBank() {
  textdata::TextBank bank;
  textdata::CharMap three;
  three.encoding = 3;
  // Entry i of a map stands for code 128 + i. Code 0xE9 is 233, entry 105 or 0x69, and so becomes
  // U+0469, which the lookup tests below rely on.
  for (int i = 0; i < 128; ++i) three.unicode[static_cast<size_t>(i)] = static_cast<uint16_t>(0x400 + i);
  bank.languages = {{"en", 1, 0, {}}, {"pl", 2, 0, {}}, {"cz", 3, 0, {}}};
  bank.charMaps = {textdata::latin1Map(2), three};
  textdata::BankChunk c;
  c.strings = {{"a"}, {"b"}, {"c"}};
  bank.chunks = {c};
  return bank;
}

TEST_F(FontTest, GlyphLookupByEncoding) {
  ASSERT_EQ(installBank(mapBank()), 3);
  std::unique_ptr<SDKFont> f(makeFont(simpleFont({{'A', 7}, {0xE9, 6}, {0x469, 5}})));
  // FIRST is the offset of glyph 0. Codes of 128 and above have index 0 in the table until a map
  // is applied, so a lookup made too early yields this offset and not 0xFFFF.
  const unsigned short A = offsetOf(*f, 'A'), E_ACUTE = offsetOf(*f, 0xE9), CYRILLIC = offsetOf(*f, 0x469);
  const unsigned short FIRST = static_cast<unsigned short>(f->glyphOffsets[0]);

  SDKString utf(1, 0), ascii(1, 1), iso2(1, 2), iso3(1, 3);
  EXPECT_EQ(SDKTextUtils::getCharOffset(&utf, 'A'), 0xFFFF);  // no current font
  SDKTextUtils::setFont(f.get());                             // under ASCII: no refresh
  EXPECT_EQ(f->isoEncoding, 1);
  struct Case {
    const char* name;
    int language;
    const SDKString* s;
    unsigned short code, expected;
  };
  const Case before[] = {
      {"utf", 0, &utf, 0xE9, E_ACUTE},
      {"utf missing", 0, &utf, 'Q', 0xFFFF},
      {"ascii", 0, &ascii, 'A', A},
      {"ascii missing", 0, &ascii, 'Q', 0xFFFF},
      {"own encoding, no map applied", 1, &iso2, 0xE9, FIRST},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.name);
    // Assigned directly and not through setCurrentLanguage, so that no map is loaded and the font
    // keeps the table it was built with.
    SDKTextUtils::s_currentLanguage = &SDKTextUtils::s_languageArray[c.language];
    EXPECT_EQ(SDKTextUtils::getCharOffset(c.s, c.code), c.expected);
  }
  // The last case left language 1 current; going back to 0 makes the call below a real change of
  // language.
  SDKTextUtils::s_currentLanguage = &SDKTextUtils::s_languageArray[0];

  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(1), 0);  // loads map 2, refreshes the current font
  EXPECT_EQ(f->isoEncoding, 2);
  EXPECT_EQ(SDKTextUtils::getCharOffset(&iso2, 0xE9), E_ACUTE);
  EXPECT_EQ(SDKTextUtils::getCharOffset(&iso3, 0xE9), 0xFFFF);  // not the language's encoding
  EXPECT_EQ(SDKTextUtils::getCharOffset(&iso3, 'A'), A);

  ASSERT_EQ(SDKTextUtils::setCurrentLanguage(2), 0);
  EXPECT_EQ(f->isoEncoding, 3);
  EXPECT_EQ(SDKTextUtils::getCharOffset(&iso3, 0xE9), CYRILLIC);
}

// A language change refreshes the table of the current font alone. Another font keeps its old
// encoding until setFont makes it current, and then takes the map of the latest language, 3,
// without passing through 2.
TEST_F(FontTest, OtherFontsRefreshWhenTheyBecomeCurrent) {
  ASSERT_EQ(installBank(mapBank()), 3);
  std::unique_ptr<SDKFont> current(makeFont(simpleFont({{0xE9, 6}, {0x469, 5}})));
  std::unique_ptr<SDKFont> other(makeFont(simpleFont({{0xE9, 6}, {0x469, 5}})));
  SDKTextUtils::setFont(current.get());
  SDKTextUtils::setCurrentLanguage(1);
  SDKTextUtils::setCurrentLanguage(2);
  EXPECT_EQ(current->isoEncoding, 3);
  EXPECT_EQ(other->isoEncoding, 1);
  EXPECT_EQ(other->isoTable[0xE9], 0);
  SDKTextUtils::setFont(other.get());
  EXPECT_EQ(other->isoEncoding, 3);
  EXPECT_EQ(other->isoTable[0xE9], 1);  // U+0469 is its second glyph
}

// The codes lie on both sides of the range's ends: 0x4DFF and 0x9FB0 stay on page 0, 0x4E00 and
// 0x9FAF do not. The page is added to the part's own srcY: 0x9FAF has 0xA * 16 = 160 and is read
// from 160 + 512 = 672.
TEST_F(FontTest, IdeographsTakeTheirPartsFromLaterPages) {
  std::unique_ptr<SDKFont> f(
      makeFont(simpleFont({{'A', 4}, {0x4DFF, 4}, {0x4E00, 4}, {0x5000, 4}, {0x6001, 4}, {0x9FAF, 4}, {0x9FB0, 4}})));
  SDKTextUtils::setFont(f.get());
  const char16_t codes[] = {u'A', 0x4DFF, 0x4E00, 0x5000, 0x6001, 0x9FAF, 0x9FB0};
  const int pages[] = {0, 0, 256, 256, 512, 512, 0};
  SDKString s(7, 0);
  for (int i = 0; i < 7; ++i) s.setCharAt(i, codes[i]);
  s.setLength(7);
  drawn().clear();
  SDKTextUtils::drawSubString(&s, 0, 7, 0, 0, 0, texttest::recordPart);
  ASSERT_EQ(drawn().size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(drawn()[static_cast<size_t>(i)].srcY, ((codes[i] >> 4) & 0x0F) * 16 + pages[i]);
}

}  // namespace
