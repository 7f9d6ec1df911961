/*
 * Checks that default fonts are separate objects over one shared system font and that text is
 * measured by code points. The expected width is the number of code points times the font's
 * advance, cut to an int. stringWidth holds a reference to its string during the call, so a new
 * string passed to it is deleted on return.
 */
#include "iphone/microedition/Font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "iphone/microedition/String.h"
#include "iphone/microedition/iphone/FontIPhone.h"
#include "support/TrackedString.h"

TEST(Font, DefaultFontsAreDistinctOverOneSystemFont) {
  midp::Font* a = midp::Font::getDefaultFont();
  midp::Font* b = midp::Font::getDefaultFont();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getRefCount(), 0);
  auto* fa = dynamic_cast<midp::FontIPhone*>(a);
  auto* fb = dynamic_cast<midp::FontIPhone*>(b);
  ASSERT_TRUE(fa && fb);
  EXPECT_EQ(fa->m_font.get(), fb->m_font.get());
  EXPECT_EQ(fa->m_font->pointSize(), platform::font::SystemFont::systemFontSize());

  midp::Class* c = a->getClass();
  midp::String* name = c->getName();
  EXPECT_STREQ(name->c_str(), "javax.microedition.lcdui.Font");
  EXPECT_EQ(c->newInstance(), nullptr);
  // Nothing holds a reference to these objects, so they are deleted directly.
  delete name;
  delete c;
  delete a;
  delete b;
}

TEST(Font, StringWidthCountsCodePointsAndTruncates) {
  midp::Font* font = midp::Font::getDefaultFont();
  const float advance = dynamic_cast<midp::FontIPhone*>(font)->m_font->advance();
  ASSERT_NE(advance, std::floor(advance));  // so truncation shows
  struct Case {
    const char* what;
    const char* text;
    int codePoints;  // -1: not valid UTF-8, measures 0
  };
  // The two-byte case has five bytes but three code points. One bad sequence makes the whole text
  // measure 0, even after valid letters, as in the case that is cut short.
  const Case cases[] = {
      {"one", "a", 1},
      {"two", "ab", 2},
      {"three", "abc", 3},
      {"two-byte form", "\xC3\xA9t\xC3\xA9", 3},
      {"three-byte form", "\xE2\x82\xAC", 1},
      {"four-byte form", "\xF0\x9F\x8F\x81!", 2},
      {"empty", "", 0},
      {"stray continuation", "a\x80", -1},
      {"lone lead byte", "\xFF", -1},
      {"cut short", "ab\xC3", -1},
      {"overlong", "\xC0\x80", -1},
      {"surrogate", "\xED\xA0\x80", -1},
      {"above the last code point", "\xF4\x90\x80\x80", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cut comes once, after the product: with an advance of 7.5, three code points give 22,
    // not 3 * 7 = 21.
    int expected = c.codePoints <= 0 ? 0 : static_cast<int>(static_cast<float>(c.codePoints) * advance);
    EXPECT_EQ(font->stringWidth(new midp::String(c.text)), expected);
  }
  EXPECT_EQ(font->stringWidth(new midp::String()), 0);
  EXPECT_EQ(font->stringWidth(nullptr), 0);
  delete font;
}

TEST(Font, StringWidthReferencesTheStringForTheCall) {
  midp::Font* font = midp::Font::getDefaultFont();
  bool destroyed;
  font->stringWidth(new testsupport::TrackedString("ab", &destroyed));
  EXPECT_TRUE(destroyed);

  auto* held = new testsupport::TrackedString("ab", &destroyed);
  held->_incRef();
  EXPECT_GT(font->stringWidth(held), 0);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(held->getRefCount(), 1);
  midp::DECREF(held);
  delete font;
}
