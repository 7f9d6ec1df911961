/*
 * Checks the string class and the text helpers behind it: building strings, reading and writing
 * characters, copying between encodings, appending and filling placeholders. The fixture installs
 * a known character map before each test, so expected values can be worked out by hand. Encoding 0
 * holds two bytes a character, high byte first, while 1 and 2 hold one byte each, and codes from
 * 0x80 up in encoding 2 go through that map. Read-only strings come from literals or from view(),
 * writable ones from the constructor taking a capacity and an encoding.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextFixtures.h"

using texttest::printed;
using texttest::text;

namespace {

// Compared with the captured output character for character, newline included.
const char* COPY_MESSAGE = "Cannot copy characters from a non ASCII string to a non UTF string.\n";

class StringTest : public texttest::TextTest {
 protected:
  // Runs after the base set-up so that this map is the one in force. Its values rise in steps of
  // two from 0x100 to 0x1FE, which leaves the odd codes free for lookups that must fail. Byte 0xE9
  // uses entry 0xE9 - 0x80 = 0x69 and so reads as 0x100 + 2 * 105 = 0x1D2.
  void SetUp() override {
    TextTest::SetUp();
    for (int i = 0; i < 128; ++i) SDKTextUtils::s_charMapISO[i] = static_cast<unsigned short>(0x100 + 2 * i);
  }
};

// A read-only string over a copy of `bytes` in `encoding`.
std::unique_ptr<SDKString> view(const std::vector<int>& bytes, signed char encoding) {
  midp::array<signed char> block(static_cast<int>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) block[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
  auto s = std::make_unique<SDKString>();
  s->setCharData(block, 0, block.length, encoding);
  return s;
}

// Widens char by char without decoding, so it suits ASCII expectations only.
std::u16string u16(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

TEST_F(StringTest, Construction) {
  SDKString empty;
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.encoding, 0);
  EXPECT_FALSE(empty.writable);

  SDKString ascii("hello");
  EXPECT_EQ(ascii.length, 5);
  EXPECT_EQ(ascii.capacity, 0);
  EXPECT_EQ(ascii.encoding, 1);
  EXPECT_FALSE(ascii.writable);
  EXPECT_EQ(text(&ascii), u"hello");

  SDKString utf(4, 0);
  EXPECT_TRUE(utf.writable);
  EXPECT_EQ(utf.capacity, 4);
  // Four characters at two bytes each; the encoding 2 string below needs just four bytes.
  EXPECT_EQ(utf.buffer.length, 8);
  SDKString iso(4, 0x102);  // the low byte is the encoding
  EXPECT_EQ(iso.encoding, 2);
  EXPECT_EQ(iso.buffer.length, 4);
}

TEST_F(StringTest, SetCharDataViewsCharacters) {
  signed char bytes[16] = {};
  SDKString s(10, 0);
  s.setCharData(bytes, 10, 6, 0);
  // Offset and size are passed in bytes but start and length count characters: 10 / 2 = 5 and 6 /
  // 2 = 3. The capacity keeps the byte count, and the string gives up its own buffer and becomes
  // read-only.
  EXPECT_EQ(s.start, 5);
  EXPECT_EQ(s.length, 3);
  EXPECT_EQ(s.capacity, 6);
  EXPECT_FALSE(s.writable);
  EXPECT_EQ(s.buffer.length, 0);

  s.setCharData(bytes, 3, 4, 2);
  EXPECT_EQ(s.start, 3);
  EXPECT_EQ(s.length, 4);
}

TEST_F(StringTest, CharAtMapsOnlyEightBitCodesFromTheMap) {
  auto iso = view({0x41, 0xE9}, 2);
  EXPECT_EQ(iso->charCodeAt(1), 0xE9);
  // charCodeAt gives the stored byte and charAt the mapped character. 0x41 lies below 0x80 and
  // bypasses the map, as does 0xE9 in the two-byte string.
  EXPECT_EQ(iso->charAt(1), SDKTextUtils::s_charMapISO[0x69]);
  EXPECT_EQ(iso->charAt(0), 0x41);
  auto utf = view({0x00, 0xE9, 0x4E, 0x2D}, 0);
  EXPECT_EQ(utf->charAt(0), 0xE9);
  EXPECT_EQ(utf->charCodeAt(1), 0x4E2D);
  EXPECT_EQ(utf->charAt(2), 0);  // past the end
}

TEST_F(StringTest, SetCharAtAndSetLengthStayInsideTheBuffer) {
  SDKString iso(3, 2);
  iso.setCharAt(0, 'a');
  // Entry 63 is 0x17E and is stored as byte 0x80 + 63 = 0xBF.
  iso.setCharAt(1, SDKTextUtils::s_charMapISO[63]);
  iso.setCharAt(2, 0x20AC);  // not in the map: utf2iso gives 256, low byte 0
  iso.setCharAt(3, 'z');     // past the buffer
  iso.setCharAt(-1, 'z');
  // The length is clamped to the capacity of 3 here, and to 0 for the negative value further down.
  iso.setLength(99);
  EXPECT_EQ(iso.length, 3);
  EXPECT_EQ(iso.charCodeAt(0), 'a');
  EXPECT_EQ(iso.charCodeAt(1), 0xBF);
  EXPECT_EQ(iso.charCodeAt(2), 0);
  iso.setLength(-4);
  EXPECT_EQ(iso.length, 0);

  SDKString utf(2, 0);
  utf.setCharAt(1, 0x4E2D);  // just past the length is allowed
  // The character was written while the length was still shorter, so raising the length must
  // reveal it and not clear it.
  utf.setLength(2);
  EXPECT_EQ(utf.charCodeAt(1), 0x4E2D);

  auto chunk = view({'a', 'b'}, 1);
  // A viewed string is read-only: both calls leave it as it was.
  chunk->setCharAt(0, 'x');
  chunk->setLength(1);
  EXPECT_EQ(text(chunk.get()), u"ab");
}

// The reverse lookup returns 128 plus the entry's index, tried at both ends and inside the map. A
// miss gives 256, one more than a byte can hold, so callers can tell it from every real result.
TEST_F(StringTest, Utf2Iso) {
  EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[63]), 0xBF);
  EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[0]), 0x80);
  EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[127]), 0xFF);
  EXPECT_EQ(SDKTextUtils::utf2iso(SDKTextUtils::s_charMapISO[100]), 128 + 100);
  EXPECT_EQ(SDKTextUtils::utf2iso(0x101), 256);
}

TEST_F(StringTest, CopyCharArrayByEncodingPair) {
  struct Case {
    int src, dst;
    int copied;
    bool message;
  };
  // Equal encodings copy as they are, encoding 1 goes into every other one, and 2 widens to 0. The
  // remaining pairs listed copy nothing, return 0 and print the message.
  const Case cases[] = {
      {0, 0, 2, false}, {1, 1, 2, false}, {2, 2, 2, false}, {1, 2, 2, false}, {1, 3, 2, false}, {1, 0, 2, false},
      {2, 0, 2, false}, {0, 1, 0, true},  {0, 2, 0, true},  {2, 3, 0, true},  {2, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src << " -> " << c.dst);
    // Four bytes are enough for two characters in the two-byte encoding, and the larger target
    // leaves room for them after start index 1.
    signed char src[4] = {0x41, static_cast<signed char>(0xE9), 0x00, 0x42};
    signed char dst[8] = {};
    // Starts at a value no case expects, so a result of 0 must come from the call.
    int copied = -1;
    std::string out = printed([&] { copied = SDKString::copyCharArray(src, 0, c.src, dst, 1, c.dst, 2); });
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(out, c.message ? COPY_MESSAGE : "");
  }
  // Widening writes each byte as a big-endian Unicode value.
  signed char src[2] = {0x41, static_cast<signed char>(0xE9)};
  // Unsigned, because the low byte of 0x1D2 is 0xD2 and would compare as a negative number in a
  // signed array.
  unsigned char dst[4] = {};
  SDKString::copyCharArray(src, 0, 2, reinterpret_cast<signed char*>(dst), 0, 0, 2);
  unsigned short mapped = SDKTextUtils::s_charMapISO[0x69];
  EXPECT_EQ(std::vector<int>(dst, dst + 4), (std::vector<int>{0, 0x41, mapped >> 8, mapped & 0xFF}));
}

TEST_F(StringTest, AppendCutsToTheRoomLeft) {
  SDKString s(12, 1);
  SDKString eight("abcdefgh");
  SDKString ten("0123456789");
  // Eight characters fit whole, then only 12 - 8 = 4 of the next ten.
  s.append(&eight)->append(&ten);
  EXPECT_EQ(s.length, 12);
  EXPECT_EQ(text(&s), u"abcdefgh0123");

  SDKString iso(4, 2);
  auto utf = view({0, 'x'}, 0);
  // A refused conversion must leave the length alone, or the string would show characters that
  // were never written.
  EXPECT_EQ(printed([&] { iso.append(utf.get()); }), COPY_MESSAGE);
  EXPECT_EQ(iso.length, 0);

  SDKString readOnly("ab");
  readOnly.append(&eight);
  EXPECT_EQ(text(&readOnly), u"ab");

  SDKString utfBuffer(6, 0);
  auto isoText = view({'a', 0xE9}, 2);
  utfBuffer.append(isoText.get());
  EXPECT_EQ(text(&utfBuffer), (std::u16string{u'a', static_cast<char16_t>(SDKTextUtils::s_charMapISO[0x69])}));
}

// A placeholder is a backslash and one character whose distance from '0' is the index: ':' gives
// 10 and 'A' gives 17, past the eleven entries. An index without a usable string stays in the text
// unchanged, and a doubled backslash yields a single one.
TEST_F(StringTest, ReplaceTable) {
  struct Case {
    const char* name;
    const char* templ;
    std::vector<const char*> params;  // nullptr: an entry without a string
    const char* expected;
  };
  const std::vector<const char*> eleven = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"};
  const Case cases[] = {
      {"no placeholders", "plain text", {}, "plain text"},
      {"empty template", "", {"x"}, ""},
      {"doubled backslash", "a\\\\b", {}, "a\\b"},
      {"backslash and lower case", "a\\xb", {"p"}, "a\\xb"},
      {"trailing backslash", "end\\", {"p"}, "end\\"},
      {"two parameters", "\\0 of \\1", {"2", "5"}, "2 of 5"},
      {"named out of order", "\\1 then \\0", {"2", "5"}, "5 then 2"},
      {"same twice", "\\0\\0", {"abc"}, "abcabc"},
      {"past the list", "[\\9]", {"2", "5"}, "[\\9]"},
      {"punctuation index 10", "<\\:>", eleven, "<p10>"},
      {"capital past the list", "\\A", eleven, "\\A"},
      {"escaped backslash before a digit", "\\\\0", {"p"}, "\\0"},
      {"empty parameter", "x\\0y", {""}, "xy"},
      {"entry without a string", "x\\0y", {nullptr}, "x\\0y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDKString templ(c.templ);
    // Owns the parameters while params holds plain pointers to them; the strings stay put when
    // this vector grows.
    std::vector<std::unique_ptr<SDKString> > owned;
    std::vector<SDKString*> params;
    for (const char* p : c.params) {
      owned.push_back(p ? std::make_unique<SDKString>(p) : nullptr);
      params.push_back(owned.back().get());
    }
    // The caller owns the returned string, hence the unique_ptr.
    std::unique_ptr<SDKString> r(templ.replace(params.data(), static_cast<int>(params.size())));
    EXPECT_EQ(text(r.get()), u16(c.expected));
    EXPECT_EQ(r->encoding, 1);
    EXPECT_FALSE(r->writable);
  }
}

TEST_F(StringTest, ReplaceTurnsToUtfWhenEncodingsDiffer) {
  auto templ = view({0xE9, '\\', '0', '!'}, 2);
  SDKString x("x");
  SDKString* params[] = {&x};
  std::unique_ptr<SDKString> r(templ->replace(params, 1));
  // One parameter in another encoding is enough to make the whole result two-byte, so the
  // template's 0xE9 comes out as 0x1D2.
  EXPECT_EQ(r->encoding, 0);
  EXPECT_EQ(text(r.get()), (std::u16string{static_cast<char16_t>(SDKTextUtils::s_charMapISO[0x69]), u'x', u'!'}));

  auto same = view({'\\', '0'}, 2);
  auto isoParam = view({0xE9}, 2);
  SDKString* isoParams[] = {isoParam.get()};
  std::unique_ptr<SDKString> kept(same->replaceFirst(isoParams[0]));
  // With equal encodings the bytes are copied unmapped.
  EXPECT_EQ(kept->encoding, 2);
  EXPECT_EQ(kept->charCodeAt(0), 0xE9);
}

}  // namespace
