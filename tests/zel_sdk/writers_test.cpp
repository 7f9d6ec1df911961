/*
 * Checks the tools that produce text data: decoding UTF-8, encoding for a language, writing text
 * banks and font descriptors, and drawing glyph pages. The writers are tested mostly by their
 * refusals, each starting from input that is accepted and then spoilt in one way. The glyph tests
 * go the whole way round: a generated font is written as a descriptor, loaded by the text engine
 * and drawn through a recording callback, whose rectangles are then looked up in the generated
 * coverage.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextFixtures.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/Image.h"

namespace {

using textdata::BankChunk;
using textdata::TextBank;

// A character needing a surrogate pair becomes a single '?' and decoding resumes right after it,
// while a sequence that is cut short gives one '?' for each of its two bytes.
TEST(TextWriters, Utf8Decoding) {
  EXPECT_EQ(textdata::utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC"), u"a\u00E9\u20AC");
  EXPECT_EQ(textdata::utf8ToUtf16("\xF0\x9F\x98\x80!"), u"?!");  // outside the BMP
  EXPECT_EQ(textdata::utf8ToUtf16("\xE2\x82"), u"??");           // cut short
}

// Encoding 0 writes high byte first. In the one-byte encodings a character that cannot be
// expressed becomes '?', so the text keeps its length.
TEST(TextWriters, EncodeText) {
  std::vector<textdata::CharMap> maps = {textdata::latin1Map(2)};
  EXPECT_EQ(textdata::encodeText(u"a\u00E9", 0, maps), (textdata::Bytes{0, 'a', 0, 0xE9}));
  EXPECT_EQ(textdata::encodeText(u"a\u00E9", 1, maps), (textdata::Bytes{'a', '?'}));
  EXPECT_EQ(textdata::encodeText(u"a\u00E9\u20AC", 2, maps), (textdata::Bytes{'a', 0xE9, '?'}));
}

TEST(TextWriters, BanksThatDoNotFitTheFormatAreRefused) {
  auto base = [] {
    TextBank bank;
    // The French name is split in two because a hex escape takes in every hex digit that follows,
    // and the 'a' after \xA7 would become part of it.
    bank.languages = {{"en", 1, 0, {"English"}},
                      {"fr",
                       2,
                       0,
                       {"Fran\xC3\xA7"
                        "ais"}}};
    bank.charMaps = {textdata::latin1Map(2)};
    BankChunk c;
    // One inner list per language, in language order, all of equal length.
    c.strings = {{"a"}, {"b"}};
    bank.chunks = {c};
    return bank;
  };
  struct Case {
    const char* name;
    void (*change)(TextBank&);
  };
  // Each change breaks a single rule of the valid bank, so a refusal can be traced to that rule.
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  const Case cases[] = {
      {"no languages", [](TextBank& b) { b.languages.clear(); }},
      {"code with a space", [](TextBank& b) { b.languages[0].code = "e n"; }},
      {"code too long", [](TextBank& b) { b.languages[0].code = "abcdef"; }},
      {"header strings differ", [](TextBank& b) { b.languages[1].headerStrings.clear(); }},
      {"no map for an encoding", [](TextBank& b) { b.charMaps.clear(); }},
      {"encoding out of range", [](TextBank& b) { b.languages[1].encoding = 7; }},
      {"string counts differ", [](TextBank& b) { b.chunks[0].strings[1].push_back("c"); }},
      {"missing language", [](TextBank& b) { b.chunks[0].strings.pop_back(); }},
      {"slot not below the chunk count", [](TextBank& b) { b.chunks[0].slot = 2; }},
      {"map not ascending", [](TextBank& b) { b.charMaps[0].unicode[5] = 1; }},
      {"configuration", [](TextBank& b) { b.chunkConfig = 2; }},
  };
  textdata::FileSet files;
  // The unchanged bank must pass first, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(textdata::writeTextBank(base(), files));
  for (const Case& c : cases) {
    TextBank bank = base();
    c.change(bank);
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(textdata::writeTextBank(bank, files, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(TextWriters, FirstTextIdCountsHeaderStringsAndEarlierChunks) {
  TextBank bank;
  bank.languages = {{"en", 1, 0, {"x", "y"}}};
  BankChunk c1, c2;
  c1.strings = {{"a", "b", "c"}};
  c2.strings = {{"d"}};
  bank.chunks = {c1, c2};
  // Header strings take ids 0 and 1, so chunk 1 starts at 2 and chunk 2 at 2 + 3 = 5. Chunk
  // numbers here count from 1, unlike the indexes of bank.chunks.
  EXPECT_EQ(textdata::firstTextId(bank, 1), 2);
  EXPECT_EQ(textdata::firstTextId(bank, 2), 5);
}

TEST(TextWriters, DescriptorRefusesValuesThatDoNotFit) {
  textdata::FontDescription d = texttest::simpleFont({{'a', 10}});
  textdata::Bytes out;
  EXPECT_TRUE(textdata::writeFontDescriptor(d, out));
  // 24 bytes in all for one glyph with one part.
  EXPECT_EQ(out.size(), 12u + 6 * 1 + 6 * 1);
  d.glyphs.push_back(d.glyphs[0]);
  EXPECT_FALSE(textdata::writeFontDescriptor(d, out));  // two glyphs for one code
  // Undoes the duplicate so that the next refusal can only come from the offset, which is above
  // 127, the top of a signed byte.
  d.glyphs.pop_back();
  d.glyphs[0].parts[0].offsetX = 200;
  EXPECT_FALSE(textdata::writeFontDescriptor(d, out));
}

class GlyphFontTest : public texttest::TextTest {};

TEST_F(GlyphFontTest, RendersLegibleGlyphPages) {
  textdata::GlyphFontOptions options;
  options.pixelSize = 14;
  options.characters = textdata::latinCharacters();
  textdata::GeneratedFont generated;
  std::string error;
  ASSERT_TRUE(textdata::generateGlyphFont(options, generated, &error)) << error;
  // The ink count below relies on this width when it turns x and y into y * 256 + x.
  EXPECT_EQ(generated.width, 256);
  EXPECT_LE(generated.height, 256);
  EXPECT_GT(generated.description.baseline, 8);
  EXPECT_GT(generated.description.descent, 1);

  textdata::Bytes descriptor;
  ASSERT_TRUE(generated.descriptor(descriptor, &error)) << error;
  std::unique_ptr<SDKFont> font(SDKTextUtils::loadFont(nullptr, reinterpret_cast<const signed char*>(descriptor.data()),
                                                       static_cast<int>(descriptor.size())));
  EXPECT_EQ(font->glyphCount, static_cast<int>(options.characters.size()));
  unsigned short space = font->getUTFCharOffset(' ');
  // A space draws nothing but must still move the pen.
  EXPECT_EQ(font->getPartCount(space), 0);
  EXPECT_GT(font->getCharAdvance(space), 0);

  // Each glyph's part covers ink in the coverage, and 'W' is wider than 'i'.
  SDKTextUtils::setFont(font.get());
  // One letter standing on the baseline, one with a tail, one accented and one wide.
  for (char16_t c : {u'A', u'g', u'\u00E9', u'W'}) {
    SCOPED_TRACE(static_cast<int>(c));
    // Parts pile up across draws, so without this the size check would fail from the second letter
    // on.
    texttest::drawn().clear();
    // The two-byte encoding is needed for the accented letter.
    SDKString s(1, 0);
    s.setCharAt(0, c);
    s.setLength(1);
    SDKTextUtils::drawSubString(&s, 0, 1, 0, 0, 0, texttest::recordPart);
    ASSERT_EQ(texttest::drawn().size(), 1u);
    const texttest::DrawnPart& p = texttest::drawn()[0];
    int ink = 0;
    for (int y = p.srcY; y < p.srcY + p.height; ++y)
      for (int x = p.srcX; x < p.srcX + p.width; ++x) ink += generated.coverage[static_cast<size_t>(y * 256 + x)] > 128;
    // Demands more covered pixels than the part has columns, counting those above half coverage; a
    // rectangle pointing at an empty area of the page would fail.
    EXPECT_GT(ink, p.width);
    // Ascenders reach above the baseline, the g's tail below it.
    if (c == u'g') {
      EXPECT_GT(p.dstY + p.height, generated.description.baseline);
    }
    if (c == u'A') {
      // The text is drawn at y 0, so the part's lower edge compares directly with the baseline.
      EXPECT_EQ(p.dstY + p.height, generated.description.baseline);
    }
  }
  SDKString wide("W"), narrow("i");
  EXPECT_GT(SDKTextUtils::getSubStringSize(&wide, 0, 1), SDKTextUtils::getSubStringSize(&narrow, 0, 1));

  textdata::Bytes png;
  ASSERT_TRUE(generated.png(0xFF8000, png));
  midp::ByteArrayInputStream* in =
      new midp::ByteArrayInputStream(reinterpret_cast<signed char*>(png.data()), static_cast<int>(png.size()));
  // The test keeps its own reference while the image is decoded and drops it afterwards; png must
  // outlive the stream's use of its bytes.
  in->_incRef();
  midp::Image* image = midp::Image::createImage(in);
  midp::DECREF(in);
  EXPECT_EQ(image->getWidth(), generated.width);
  EXPECT_EQ(image->getHeight(), generated.height);
  delete image;
}

TEST_F(GlyphFontTest, IdeographsGoToTheirPagesAndFailuresAreReported) {
  textdata::GlyphFontOptions options;
  options.characters.assign(1, u'A');
  options.fontPath = "/nonexistent/face.ttf";
  textdata::GeneratedFont generated;
  std::string error;
  EXPECT_FALSE(textdata::generateGlyphFont(options, generated, &error));
  EXPECT_FALSE(error.empty());

  // Back to the defaults, so the missing font path cannot be what makes the next call fail.
  options = textdata::GlyphFontOptions();
  options.pixelSize = 60;
  options.characters = textdata::latinCharacters();  // far too big for one page
  EXPECT_FALSE(textdata::generateGlyphFont(options, generated, &error));

  EXPECT_EQ(textdata::glyphPage('A'), 0);
  // Page 1 runs up to and including 0x6000 and page 2 begins at 0x6001. A code beyond the
  // ideograph pages, like 0x9FB0, falls back to page 0 with the Latin letters.
  EXPECT_EQ(textdata::glyphPage(0x4E00), 1);
  EXPECT_EQ(textdata::glyphPage(0x6000), 1);
  EXPECT_EQ(textdata::glyphPage(0x6001), 2);
  EXPECT_EQ(textdata::glyphPage(0x9FB0), 0);
}

}  // namespace
