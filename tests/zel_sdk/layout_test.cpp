/*
 * Checks how the text layer measures, wraps and places text, using a font whose advances are round
 * numbers so that results can be worked out by hand. Wrapping fills a table of line ends, and
 * wrapped drawing reads that table together with the same string, so the two calls have to agree
 * on text and font. Drawing goes to recordPart, which collects parts in drawn() in place of
 * painting them. The current font is static state of SDKTextUtils; the fixtures own the font and
 * set it again whenever they replace it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextFixtures.h"

using texttest::drawn;
using texttest::DrawnPart;
using texttest::makeFont;
using texttest::printed;
using texttest::recordPart;
using texttest::simpleFont;

namespace {

// Doubles as the character that forces a line break and as the value that closes a wrap table. A
// table reads: line count, start of the first line, end of each line, NEWLINE; n lines take n + 3
// entries.
const unsigned short NEWLINE = '|';

// Letters advance 10, space 5, soft hyphen 4, 'W' 35, '|' 3. Each glyph is
// one part, advance - 1 wide and `baseline` tall, standing on the baseline,
// so with the usual directions a part lands at the pen position.
std::vector<texttest::SimpleGlyph> glyphs() {
  std::vector<texttest::SimpleGlyph> g = {{' ', 5}, {'W', 35}, {'|', 3}, {0xAD, 4}};
  for (char c = 'a'; c <= 'z'; ++c) g.push_back({static_cast<uint16_t>(c), 10});
  return g;
}

// A UTF string of the text.
std::unique_ptr<SDKString> utf(const std::u16string& t) {
  // The characters are stored first and the length is set afterwards; the size given to the
  // constructor is the room for them.
  auto s = std::make_unique<SDKString>(static_cast<int>(t.size()), 0);
  for (size_t i = 0; i < t.size(); ++i) s->setCharAt(static_cast<int>(i), t[i]);
  s->setLength(static_cast<long>(t.size()));
  return s;
}

// Holds the font that is current during a test. `image` is an int whose address merely marks the
// font's picture: tests compare the pointer and nothing reads it as an image.
class LayoutTest : public texttest::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    font.reset(makeFont(simpleFont(glyphs()), &image));
    SDKTextUtils::setFont(font.get());
    drawn().clear();
  }
  // reset() deletes the previous font, which was the current one, so setFont has to follow before
  // anything is measured or drawn.
  void useFont(const textdata::FontDescription& d) {
    font.reset(makeFont(d, &image));
    SDKTextUtils::setFont(font.get());
  }
  std::vector<int> wrap(const std::u16string& t, int width) {
    auto s = utf(t);
    // With no table passed in, wrapSubString returns an array that the caller has to delete. The
    // copy takes table[0] + 3 entries, which includes the closing NEWLINE.
    std::unique_ptr<unsigned short[]> table(
        SDKTextUtils::wrapSubString(s.get(), 0, s->length, nullptr, 0, width, NEWLINE));
    return std::vector<int>(table.get(), table.get() + table[0] + 3);
  }
  // x of every part drawn, and the y of the first.
  std::vector<int> xs() const {
    std::vector<int> v;
    for (const DrawnPart& p : drawn()) v.push_back(p.dstX);
    return v;
  }

  int image = 0;
  std::unique_ptr<SDKFont> font;
};

// The whole text is 10 + 10 + 5 + 10 + 4 = 39: measuring counts a soft hyphen even where drawing
// would leave it out. A start of -2 with a count of 3 covers positions -2 to 0, so only 'a' is
// counted. Without a current font the size is 0.
TEST_F(LayoutTest, MeasuringCountsEveryCharacter) {
  auto s = utf(u"ab c\u00AD");
  EXPECT_EQ(SDKTextUtils::getSubStringSize(s.get(), 0, 5), 39);
  EXPECT_EQ(SDKTextUtils::getSubStringSize(s.get(), 1, 2), 15);
  EXPECT_EQ(SDKTextUtils::getSubStringSize(s.get(), 3, 99), 14);  // clamped to the string
  EXPECT_EQ(SDKTextUtils::getSubStringSize(s.get(), -2, 3), 10);
  auto missing = utf(u"a?");
  EXPECT_EQ(SDKTextUtils::getSubStringSize(missing.get(), 0, 2), 15);  // '?' advances A + B
  SDKTextUtils::setFont(nullptr);
  EXPECT_EQ(SDKTextUtils::getSubStringSize(s.get(), 0, 5), 0);
}

// A line may be exactly as wide as the limit: "ab cd" is 45 and fits in 45. When the next space
// overflows, the line goes back to the earlier break at 3, leaving "cd ef" for the second. In "abc
// de" at 33 there is no earlier break, so the line ends before the space, which opens the next
// one. 'W' is wider than 30: it gets a line of its own after an empty one, hence the two zeros. A
// newline at the end adds an empty last line, 3 to 3.
TEST_F(LayoutTest, WrapTable) {
  struct Case {
    const char* name;
    std::u16string text;
    int width;
    std::vector<int> table;
  };
  const Case cases[] = {
      {"empty run", u"", 30, {1, 0, 0, NEWLINE}},
      {"newline character", u"abcde|fg", 100, {2, 0, 6, 8, NEWLINE}},
      {"newline at the end", u"ab|", 100, {2, 0, 3, 3, NEWLINE}},
      {"word wider than the width", u"abcdefg", 30, {3, 0, 3, 6, 7, NEWLINE}},
      {"character wider than the width", u"Wab", 30, {3, 0, 0, 1, 3, NEWLINE}},
      {"break at spaces", u"ab cd ef", 40, {3, 0, 3, 6, 8, NEWLINE}},
      {"space overflows", u"ab cd ef", 45, {2, 0, 3, 8, NEWLINE}},
      {"space overflows without a break point", u"abc de", 33, {2, 0, 3, 6, NEWLINE}},
      {"soft hyphen", u"abc\u00ADdef", 45, {2, 0, 4, 7, NEWLINE}},
      {"everything fits", u"ab cd", 100, {1, 0, 5, NEWLINE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrap(c.text, c.width), c.table);
  }
}

// A caller's table of capacity n has room for n - 3 lines; the count in entry 0 is lowered to
// match and NEWLINE still closes the table. Capacity 6 keeps three of the five lines. Below 3
// entries only what fits is written, down to nothing at 0.
TEST_F(LayoutTest, WrapKeepsToTheCallersTable) {
  auto s = utf(u"abcdefghijklm");  // five lines of three at width 30
  const unsigned short SENTINEL = 0xBEEF;
  struct Case {
    int capacity;
    std::vector<int> table;
  };
  const Case cases[] = {
      {9, {5, 0, 3, 6, 9, 12, 13, NEWLINE}},
      {6, {3, 0, 3, 6, 9, NEWLINE}},  // the lines that fit; the rest is left out
      {4, {1, 0, 3, NEWLINE}},
      {3, {0, 0, NEWLINE}},
      {1, {0}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<unsigned short> buffer(12, SENTINEL);
    unsigned short* r = SDKTextUtils::wrapSubString(s.get(), 0, s->length, buffer.data(), c.capacity, 30, NEWLINE);
    EXPECT_EQ(r, buffer.data());
    std::vector<int> written(buffer.begin(), buffer.begin() + static_cast<long>(c.table.size()));
    EXPECT_EQ(written, c.table);
    // Entries from the capacity on must still hold the sentinel, which shows that nothing was
    // written past the end the caller gave.
    for (size_t i = static_cast<size_t>(c.capacity); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], SENTINEL) << i;
  }
}

// At width 10 every letter is a line, so 120 letters need 120 + 3 = 123 entries. The line ends are
// gathered in the shared s_wrapOffsets, which has to be at least that long afterwards.
TEST_F(LayoutTest, WorkingTableGrowsForLongTexts) {
  std::vector<int> t = wrap(std::u16string(120, u'a'), 10);
  ASSERT_EQ(t.size(), 123u);
  EXPECT_EQ(t[0], 120);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[120], 119);
  EXPECT_EQ(t[121], 120);
  EXPECT_EQ(t[122], NEWLINE);
  EXPECT_GE(SDKTextUtils::s_wrapOffsets.length, 123);
}

// Anchors shift the start by the text's size: "ab" is 20 wide, so RIGHT starts at 80 and HCENTER
// at 90. An odd width is halved downwards: "a " is 15, half is 7, x is 93. BASELINE moves up by
// the baseline of 10, BOTTOM by the line size of 15.
TEST_F(LayoutTest, AnchorTable) {
  struct Case {
    const char* name;
    std::u16string text;
    int anchor;
    int x, y;  // where the first part lands, for a string drawn at (100, 50)
  };
  const Case cases[] = {
      {"left top", u"ab", 0, 100, 50},
      {"right", u"ab", SDKTextUtils::RIGHT, 80, 50},
      {"centre", u"ab", SDKTextUtils::HCENTER, 90, 50},
      {"centre of an odd width", u"a ", SDKTextUtils::HCENTER, 93, 50},
      {"right wins over centre", u"ab", SDKTextUtils::RIGHT | SDKTextUtils::HCENTER, 80, 50},
      {"baseline", u"ab", SDKTextUtils::BASELINE, 100, 40},
      {"bottom", u"ab", SDKTextUtils::BOTTOM, 100, 35},
      {"baseline wins over bottom", u"ab", SDKTextUtils::BASELINE | SDKTextUtils::BOTTOM, 100, 40},
      {"vertical centre is for wrapped text only", u"ab", SDKTextUtils::VCENTER, 100, 50},
      {"right bottom", u"ab", SDKTextUtils::RIGHT | SDKTextUtils::BOTTOM, 80, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn().clear();
    auto s = utf(c.text);
    SDKTextUtils::drawSubString(s.get(), 0, s->length, 100, 50, c.anchor, recordPart);
    ASSERT_FALSE(drawn().empty());
    EXPECT_EQ(drawn()[0].dstX, c.x);
    EXPECT_EQ(drawn()[0].dstY, c.y);
    EXPECT_EQ(drawn()[0].image, &image);
  }
  // Right-anchored text ends exactly at x: the last glyph's advance reaches it.
  drawn().clear();
  auto s = utf(u"abc");
  SDKTextUtils::drawSubString(s.get(), 0, 3, 100, 50, SDKTextUtils::RIGHT, recordPart);
  EXPECT_EQ(xs(), (std::vector<int>{70, 80, 90}));
}

// When the glyph direction is left or up, the part has to lie before the pen: parts are 9 wide, so
// leftward text starts at 100 - 9 = 91 and upward text at 50 - 9 = 41. With lines running left,
// the part lies 10 to the left of the anchor, at x 90.
TEST_F(LayoutTest, DirectionsPlaceParts) {
  struct Case {
    int glyphDirection, lineDirection;
    int x0, y0, x1, y1;  // the two parts of "ab" drawn at (100, 50)
  };
  const Case cases[] = {
      {1, 2, 100, 50, 110, 50}, {4, 2, 91, 50, 81, 50},   {2, 1, 100, 50, 100, 60},
      {2, 4, 90, 50, 90, 60},   {8, 1, 100, 41, 100, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glyphDirection << "/" << c.lineDirection);
    textdata::FontDescription d = simpleFont(glyphs());
    d.glyphDirection = c.glyphDirection;
    d.lineDirection = c.lineDirection;
    useFont(d);
    drawn().clear();
    auto s = utf(u"ab");
    SDKTextUtils::drawSubString(s.get(), 0, 2, 100, 50, 0, recordPart);
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_EQ(drawn()[0].dstX, c.x0);
    EXPECT_EQ(drawn()[0].dstY, c.y0);
    EXPECT_EQ(drawn()[1].dstX, c.x1);
    EXPECT_EQ(drawn()[1].dstY, c.y1);
  }
}

// Inside a run the soft hyphen is neither drawn nor given an advance, so 'c' lands at 20. At the
// end of the run the hyphen itself lands at 20. Both runs give the same positions, and the part's
// width, 4 - 1 = 3, tells them apart.
TEST_F(LayoutTest, SoftHyphenIsDrawnOnlyAtTheEndOfARun) {
  auto s = utf(u"ab\u00ADc");
  SDKTextUtils::drawSubString(s.get(), 0, 4, 0, 0, 0, recordPart);
  EXPECT_EQ(xs(), (std::vector<int>{0, 10, 20}));
  drawn().clear();
  SDKTextUtils::drawSubString(s.get(), 0, 3, 0, 0, 0, recordPart);
  EXPECT_EQ(xs(), (std::vector<int>{0, 10, 20}));
  EXPECT_EQ(drawn()[2].width, 3);  // the hyphen's part
}

// The source cell comes from the code's low byte: 'b' is 0x62, so column 2 gives srcX 32 and row 6
// gives srcY 96. The part is 10 - 1 = 9 wide and 10 tall.
TEST_F(LayoutTest, PartsCarryTheirSourceRectangles) {
  auto s = utf(u"b");
  SDKTextUtils::drawSubString(s.get(), 0, 1, 7, 8, 0, recordPart);
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0], (DrawnPart{&image, 7, 8, 9, 10, ('b' & 0x0F) * 16, (('b' >> 4) & 0x0F) * 16}));
}

// The message comes with each draw call, not once per string or language, and does not stop the
// drawing. Encodings 0 and 1 belong to no particular language and stay silent, as does a string in
// the language's own encoding.
TEST_F(LayoutTest, EncodingMismatchIsReported) {
  midp::array<SDKStringLanguage> languages(1);
  languages[0].encoding = 2;
  SDKTextUtils::s_languageArray = languages;
  SDKTextUtils::s_currentLanguage = &SDKTextUtils::s_languageArray[0];
  SDKString iso3(2, 3), iso2(2, 2), ascii("ab");
  iso3.setCharAt(0, 'a');
  iso3.setLength(1);
  auto u = utf(u"ab");
  EXPECT_EQ(
      printed([&] {
        SDKTextUtils::drawSubString(&iso3, 0, 1, 0, 0, 0, recordPart);
        SDKTextUtils::drawSubString(&iso3, 0, 1, 0, 0, 0, recordPart);
      }),
      "ERROR: SDKTextUtils::drawString: SDKString has encoding 3, but the currently set language has encoding 2\n"
      "ERROR: SDKTextUtils::drawString: SDKString has encoding 3, but the currently set language has encoding 2\n");
  EXPECT_EQ(drawn().size(), 2u);  // drawn anyway
  EXPECT_EQ(printed([&] {
              SDKTextUtils::drawSubString(u.get(), 0, 2, 0, 0, 0, recordPart);
              SDKTextUtils::drawSubString(&ascii, 0, 2, 0, 0, 0, recordPart);
              SDKTextUtils::drawSubString(&iso2, 0, 0, 0, 0, 0, recordPart);
            }),
            "");
}

// Wraps "aa bb cc" at 25 into three lines: "aa " is 25 wide and the next letter would make it 35.
// The table is {3, 0, 3, 6, 8, NEWLINE}, which fits in its 8 entries.
class WrappedDrawTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    useFont(simpleFont(glyphs(), 8, 2, 2));  // line size 12, leading 2
    text = utf(u"aa bb cc");
    SDKTextUtils::wrapSubString(text.get(), 0, text->length, table, 8, 25, NEWLINE);
    ASSERT_EQ(table[0], 3);
  }
  // y of the first part of each line drawn, for x = 100, y = 100.
  std::vector<int> lineTops(int first, int count, int anchor) {
    drawn().clear();
    SDKTextUtils::drawWrappedString(text.get(), table, 8, first, count, 100, 100, anchor, recordPart);
    std::vector<int> ys;
    // The parts of a line share one y, so a change of y marks the next line. A line without parts
    // leaves no entry.
    for (const DrawnPart& p : drawn())
      if (ys.empty() || ys.back() != p.dstY) ys.push_back(p.dstY);
    return ys;
  }

  std::unique_ptr<SDKString> text;
  unsigned short table[8] = {};
};

TEST_F(WrappedDrawTest, BlockOffsets) {
  struct Case {
    const char* name;
    int first, count, anchor;
    std::vector<int> tops;
  };
  const Case cases[] = {
      {"top", 1, 3, 0, {100, 112, 124}},
      {"bottom", 1, 3, SDKTextUtils::BOTTOM, {66, 78, 90}},
      {"last line of a bottom block", 3, 1, SDKTextUtils::BOTTOM, {66}},
      {"vertical centre", 1, 3, SDKTextUtils::VCENTER, {83, 95, 107}},
      {"lines past the table are not drawn", 2, 5, 0, {100, 112}},
      {"entry 0 is no line", 0, 2, 0, {112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lineTops(c.first, c.count, c.anchor), c.tops);
  }
  // Each line's closing space is left out: two letters a line.
  lineTops(1, 3, 0);
  EXPECT_EQ(drawn().size(), 6u);
}

// '|' has a glyph here, 3 wide, so its absence shows that drawing drops the newline and not that
// the font lacks it. The second line starts again at x 0.
TEST_F(WrappedDrawTest, NewlineCharacterIsLeftOut) {
  text = utf(u"abcde|fg");
  SDKTextUtils::wrapSubString(text.get(), 0, text->length, table, 8, 100, NEWLINE);
  drawn().clear();
  SDKTextUtils::drawWrappedString(text.get(), table, 8, 1, 2, 0, 0, 0, recordPart);
  EXPECT_EQ(xs(), (std::vector<int>{0, 10, 20, 30, 40, 0, 10}));
}

// The first line is positions 0 to 4, so the soft hyphen is the last character of its run and is
// drawn at 30. Unlike a closing space or a newline, it is kept.
TEST_F(WrappedDrawTest, SoftHyphenEndsItsLine) {
  text = utf(u"abc\u00ADdef");
  SDKTextUtils::wrapSubString(text.get(), 0, text->length, table, 8, 45, NEWLINE);
  drawn().clear();
  SDKTextUtils::drawWrappedString(text.get(), table, 8, 1, 2, 0, 0, 0, recordPart);
  EXPECT_EQ(xs(), (std::vector<int>{0, 10, 20, 30, 0, 10, 20}));
}

}  // namespace
