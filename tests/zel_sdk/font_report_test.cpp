/*
 * Checks what loading a font prints to stderr: one line naming the file for a damaged or missing
 * descriptor, nothing for a sound one. Each case captures stderr around the load alone, then draws
 * with the failed font to see that no part reaches the callback. A last load goes through
 * SDKUtils.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextFixtures.h"
#include "iphone/zel_sdk/SDKUtils.h"

using texttest::descriptorBytes;
using texttest::simpleFont;

namespace {

using FontReport = texttest::TextTest;

// Counts line ends, so a message without its newline counts as 0 and fails the check for exactly
// one line.
int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A damaged or missing descriptor is said once, naming its file; the font
// still works and draws nothing. A sound one says nothing.
TEST_F(FontReport, DamagedOrMissingDescriptorsGiveOneLineNamingTheFile) {
  const textdata::Bytes good = descriptorBytes(simpleFont({{'A', 7}}));
  // Keeps only the first 11 bytes of the sound descriptor.
  textdata::Bytes cut(good.begin(), good.begin() + 11);
  struct Case {
    const char* file;
    const textdata::Bytes* bytes;
    const char* says;  // null: nothing
  };
  const Case cases[] = {
      {"font_small.bin", &cut, "damaged"},
      {"font_big.bin", nullptr, "missing"},
      {"font_good.bin", &good, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStderr();
    std::unique_ptr<SDKFont> font(SDKTextUtils::loadFont(
        nullptr, c.bytes ? reinterpret_cast<const signed char*>(c.bytes->data()) : nullptr,
        c.bytes ? static_cast<int>(c.bytes->size()) : 0, c.file));
    std::string said = testing::internal::GetCapturedStderr();
    if (!c.says) {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(font->hasGlyphData());
      continue;
    }
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find(c.file), std::string::npos) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_FALSE(font->hasGlyphData());
    SDKTextUtils::setFont(font.get());
    SDKString s("A");
    // The list of drawn parts is static and outlives a test, so it is emptied before the draw.
    texttest::drawn().clear();
    SDKTextUtils::drawSubString(&s, 0, 1, 0, 0, 0, texttest::recordPart);
    EXPECT_TRUE(texttest::drawn().empty());
    // The current font is let go before the unique_ptr deletes it at the end of the pass.
    SDKTextUtils::setFont(nullptr);
  }

  // Through the facade, which reads the name the same way.
  midp::array<signed char> bytes(3);
  testing::internal::CaptureStderr();
  // The facade returns the font as void*, and without an SDKFontZel to own it the test deletes it
  // itself.
  auto* font = static_cast<SDKFont*>(SDKUtils::loadFont(nullptr, bytes, "font_menu.bin"));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("font_menu.bin"), std::string::npos) << said;
  delete font;
}

}  // namespace
