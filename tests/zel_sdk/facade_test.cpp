/*
 * Checks the facade classes that wrap the text layer: SDKStringZel, which shares one counted
 * string between its copies, SDKFontZel, which owns a font, and the static calls of SDKUtils.
 * Those calls take midp arrays and wrappers, pass them on to the static state of SDKTextUtils and
 * hand results back in the same forms. Much of what is checked is identity and reference counts,
 * since a change made through one wrapper has to show in the others.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextFixtures.h"
#include "iphone/microedition/Image.h"
#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/SDKFontZel.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "support/ByteArrays.h"

using texttest::installBank;
using texttest::text;

namespace {

using FacadeTest = texttest::TextTest;

// Each language has one header string, so text id 0 is the header's and chunk 1 starts at id 1.
// Both languages are ASCII and need no character map.
textdata::TextBank smallBank() {
  textdata::TextBank bank;
  bank.languages = {{"en", 1, 0, {"English"}}, {"de", 1, 0, {"Deutsch"}}};
  textdata::BankChunk c;
  c.strings = {{"Race", "Lap \\0 of \\1", "a b c d e f"}, {"Rennen", "Runde \\0 von \\1", "a b c d e f"}};
  bank.chunks = {c};
  return bank;
}

std::u16string textOf(const SDKStringZel& s) { return s.getString() ? text(s.getString()) : u"<none>"; }

// getClass and getName both return objects the caller owns. The classes can be named but not
// created through newInstance, which gives null.
std::string nameOf(const midp::Object& o) {
  std::unique_ptr<midp::Class> c(o.getClass());
  std::unique_ptr<midp::String> n(c->getName());
  EXPECT_EQ(c->newInstance(), nullptr);
  return n->c_str();
}

TEST_F(FacadeTest, ClassNames) {
  SDKStringZel s;
  SDKStringData d;
  SDKFontZel f(nullptr);
  EXPECT_EQ(nameOf(s), "com.zel.sdk.SDKString");
  EXPECT_EQ(nameOf(d), "com.zel.sdk.SDKStringData");
  EXPECT_EQ(nameOf(f), "com.zel.sdk.SDKFont");
}

TEST_F(FacadeTest, CopiesShareOneString) {
  SDKStringZel a(10, 1);
  SDKStringZel b = a;
  SDKStringZel c;
  c = b;
  SDKStringZel tail("xyz");
  b.data->append(tail.data);
  EXPECT_EQ(a.data, c.data);
  EXPECT_EQ(a.data->getRefCount(), 3);
  EXPECT_EQ(textOf(a), u"xyz");
  c.data->setLength(1);
  EXPECT_EQ(a.data->length(), 1);
  // Index 1 is past the current length of 1, so the character shows only once setLength takes it
  // in: "x" becomes "xq".
  a.data->setCharAt(1, 'q');
  a.data->setLength(2);
  EXPECT_EQ(textOf(b), u"xq");
  SDKStringZel& same = c;
  // Releasing the old data before taking the new could free it here. The count has to stay at 3.
  c = same;  // assigning the data already held keeps it
  EXPECT_EQ(c.data->getRefCount(), 3);

  midp::array<SDKStringZel> list(2);
  list[1] = a;
  // Array elements start without data, so only the assigned one adds a reference, from 3 to 4.
  EXPECT_EQ(list[0].data, nullptr);
  EXPECT_EQ(a.data->getRefCount(), 4);
}

TEST_F(FacadeTest, CharAtIsSigned) {
  SDKStringZel s(2, 0);
  s.data->setCharAt(0, static_cast<short>(0xFFFE));
  s.data->setLength(1);
  // The facade returns a signed short, so 0xFFFE reads as -2. The string below it gives the
  // unsigned code.
  EXPECT_EQ(s.data->charAt(0), -2);
  EXPECT_EQ(s.getString()->charCodeAt(0), 0xFFFE);
}

TEST_F(FacadeTest, GetStringRepointsTheSharedString) {
  midp::array<signed char> nothing;
  // An array without data counts as a failed load and gives 0 languages.
  ASSERT_EQ(SDKUtils::loadTextHeader(nothing), 0);
  textdata::FileSet files;
  ASSERT_TRUE(textdata::writeTextBank(smallBank(), files));
  texttest::MemoryFiles::files() = files;
  midp::array<signed char> hdr = testsupport::arrayOf(files["hdr"]);
  ASSERT_EQ(SDKUtils::loadTextHeader(hdr), 2);
  EXPECT_EQ(SDKUtils::loadStringsChunk(1), 10);
  // The bank has a single chunk, yet 77 gives the same 10 as chunk 1, so the result doesn't tell
  // whether anything was loaded.
  EXPECT_EQ(SDKUtils::loadStringsChunk(77), 10);

  SDKStringZel buffer(75, 0);
  SDKStringZel sharer = buffer;
  SDKString* held = buffer.getString();
  SDKStringZel got = SDKUtils::getString(1, buffer);
  EXPECT_EQ(buffer.getString(), held);  // the same string, re-pointed
  EXPECT_EQ(got.data, buffer.data);
  EXPECT_EQ(textOf(sharer), u"Race");
  SDKStringZel more("!");
  // After getString the string points at the bank's text, so append leaves it as it is.
  sharer.data->append(more.data);  // now a read-only view
  EXPECT_EQ(textOf(buffer), u"Race");

  SDKStringZel empty;
  SDKStringZel fresh = SDKUtils::getString(2, empty);
  // A wrapper that came in without data is given a new string, and the returned wrapper shares it.
  ASSERT_NE(empty.data, nullptr);
  EXPECT_EQ(fresh.data, empty.data);
  EXPECT_EQ(textOf(empty), u"Lap \\0 of \\1");

  SDKStringZel header;
  SDKUtils::getHeaderString(1, 0, header);
  EXPECT_EQ(textOf(header), u"Deutsch");
  SDKUtils::getHeaderString(1, 1, header);  // past the header strings
  EXPECT_EQ(textOf(header), u"Deutsch");
  SDKStringZel none;
  SDKUtils::getHeaderString(0, 5, none);
  // A failed lookup doesn't create a string for an empty wrapper.
  EXPECT_EQ(none.data, nullptr);

  EXPECT_EQ(SDKUtils::chooseLanguage(-1), 0);
  // The bank has only languages 0 and 1, so chooseLanguage doesn't limit its answer to the bank.
  // Only the negative value turns into 0.
  EXPECT_EQ(SDKUtils::chooseLanguage(2), 2);
  EXPECT_EQ(SDKUtils::setCurrentLanguage(1), 0);
  EXPECT_EQ(SDKUtils::getCurrentLanguage(), 1);
  // The buffer has to be fetched again after the switch. Its sharer then sees the new text too, as
  // both hold one string.
  SDKUtils::getString(1, buffer);
  EXPECT_EQ(textOf(sharer), u"Rennen");
}

TEST_F(FacadeTest, ReplaceFillsParameters) {
  SDKStringZel templ("Lap \\0 of \\1 \\2");
  midp::array<SDKStringZel> params(2);
  params[0] = SDKStringZel("2");
  params[1] = SDKStringZel("5");
  SDKStringZel r = templ.replace(params);
  // Placeholders are a backslash and a digit that indexes the array. With two parameters \2 has no
  // value and stays in the text.
  EXPECT_EQ(textOf(r), u"Lap 2 of 5 \\2");
  EXPECT_EQ(r.data->getRefCount(), 1);
  // The one element has no data, so \0 stays as well.
  midp::array<SDKStringZel> withEmpty(1);
  EXPECT_EQ(textOf(templ.replace(withEmpty)), u"Lap \\0 of \\1 \\2");
  EXPECT_EQ(textOf(templ.replaceFirst(SDKStringZel("v1.0"))), u"Lap v1.0 of \\1 \\2");
  EXPECT_EQ(SDKStringZel().replace(params).data, nullptr);
}

TEST_F(FacadeTest, WrapStringIntoATableOrANewOne) {
  std::unique_ptr<SDKFont> font(texttest::makeFont(
      texttest::simpleFont({{' ', 5}, {'a', 10}, {'b', 10}, {'c', 10}, {'d', 10}, {'e', 10}, {'f', 10}})));
  SDKUtils::setFont(font.get());
  EXPECT_EQ(SDKUtils::getLineSize(), 15);
  EXPECT_EQ(SDKUtils::getBaselinePosition(), 10);
  EXPECT_EQ(SDKUtils::getLeadingSpacing(), 2);
  SDKStringZel s("a b c d e f");
  // Six letters of 10 and five spaces of 5 make 85.
  EXPECT_EQ(SDKUtils::getStringSize(s), 85);

  midp::array<short> none;
  midp::array<short> made = SDKUtils::wrapString(s, none, 25, '|');
  // A line's trailing space counts towards its width: "a b " is 30 and breaks at 25, while "e f"
  // ends the text and is exactly 25.
  EXPECT_EQ(made[0], 5);  // "a ", "b ", "c ", "d ", "e f"
  // A table holds the line count, the start, one end per line and the wrap character, so 5 lines
  // take 5 + 3 = 8 entries.
  EXPECT_EQ(made.length, 8);

  midp::array<short> table(10);
  midp::array<short> same = SDKUtils::wrapString(s, table, 25, '|');
  EXPECT_EQ(same.data, table.data);
  EXPECT_EQ(table[0], 5);
  EXPECT_EQ(table[6], 11);
  EXPECT_EQ(table[7], '|');

  midp::array<short> tiny(5);  // room for two lines only
  SDKUtils::wrapString(s, tiny, 25, '|');
  EXPECT_EQ(tiny[0], 2);
  // Two lines need all 5 entries. The count is cut to 2, and entry 3 is the end of the second
  // line, "b ", at 4.
  EXPECT_EQ(tiny[3], 4);

  unsigned short raw[] = {2, 0, 4, 7, '|', 99};
  midp::array<short> converted = SDKUtils::convertWrapData(raw);
  // The length comes from the count in front, 2 + 3 = 5, so the 99 behind the table is left out.
  ASSERT_EQ(converted.length, 5);
  EXPECT_EQ(converted[4], '|');

  SDKStringZel empty;
  EXPECT_EQ(SDKUtils::getStringSize(empty), 0);
  EXPECT_EQ(SDKUtils::wrapString(empty, none, 25, '|').length, 0);
}

TEST_F(FacadeTest, FontWrapperOwnsTheFontNotTheImage) {
  midp::array<int> pixels(4);
  midp::Image* image = midp::Image::createRGBImage(pixels, 2, 2, true);
  // This reference is the test's own. It has to be the only one left once the font is gone.
  image->_incRef();
  textdata::Bytes d = texttest::descriptorBytes(texttest::simpleFont({{'a', 10}}));
  midp::array<signed char> bytes = testsupport::arrayOf(d);
  void* font = SDKUtils::loadFont(image, bytes);
  EXPECT_EQ(static_cast<SDKFont*>(font)->image, image);
  SDKFontZel* wrapper = new SDKFontZel(font);
  wrapper->_incRef();
  SDKUtils::setFont(font);
  midp::DECREF(wrapper);  // deletes the font (the sanitizer sees a leak otherwise)
  // Deleting the font also clears it as the current font, so the text layer isn't left with a
  // dangling pointer.
  EXPECT_EQ(SDKTextUtils::s_currentFont, nullptr);
  EXPECT_EQ(image->getRefCount(), 1);
  midp::DECREF(image);
}

}  // namespace
