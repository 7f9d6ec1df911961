// Shared helpers of the text tests: in-memory bank files behind the text
// layer's resource opener, a reset of its static state, small fonts and a
// render callback that records the glyph parts it is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"
#include "support/TextState.h"
#include "tools/text/FontWriter.h"
#include "tools/text/TextBankWriter.h"

namespace texttest {

// The files the text layer may open, and how often each was opened.
struct MemoryFiles {
  static textdata::FileSet& files() {
    static textdata::FileSet f;
    return f;
  }
  static std::map<std::string, int>& opens() {
    static std::map<std::string, int> o;
    return o;
  }
  static midp::InputStream* open(const char* name) {
    ++opens()[name];
    auto it = files().find(name);
    if (it == files().end()) return nullptr;
    return new midp::ByteArrayInputStream(reinterpret_cast<signed char*>(it->second.data()),
                                          static_cast<int>(it->second.size()));
  }
  static int totalOpens() {
    int n = 0;
    for (auto& [name, count] : opens()) n += count;
    return n;
  }
};

// Back to program start: no bank, no font, an all-zero map.
inline void resetTextState() {
  testsupport::clearTextBank();
  SDKTextUtils::s_currentFont = nullptr;
  SDKTextUtils::s_openResource = &MemoryFiles::open;
  MemoryFiles::files().clear();
  MemoryFiles::opens().clear();
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { resetTextState(); }
  void TearDown() override {
    resetTextState();
    SDKTextUtils::s_openResource = nullptr;
  }
};

// Writes the bank into the memory files and loads its header.
inline int installBank(const textdata::TextBank& bank) {
  std::string error;
  textdata::FileSet files;
  EXPECT_TRUE(textdata::writeTextBank(bank, files, &error)) << error;
  MemoryFiles::files() = files;
  textdata::Bytes& hdr = MemoryFiles::files()["hdr"];
  return SDKTextUtils::loadTextHeader(reinterpret_cast<signed char*>(hdr.data()), static_cast<int>(hdr.size()));
}

// The characters of a string as Unicode text (charAt).
inline std::u16string text(const SDKString* s) {
  std::u16string out;
  for (int i = 0; i < s->length; ++i) out.push_back(static_cast<char16_t>(s->charAt(i)));
  return out;
}

// A font whose glyph for each code is one part of `w` x `h` at the source
// position given by the code (x = code & 0xFF's column), advancing `advance`.
struct SimpleGlyph {
  uint16_t code;
  int advance;
  int partCount = 1;
};

inline textdata::FontDescription simpleFont(const std::vector<SimpleGlyph>& glyphs, int baseline = 10, int descent = 3,
                                            int leading = 2) {
  textdata::FontDescription d;
  d.baseline = baseline;
  d.descent = descent;
  d.leading = leading;
  d.missingAdvanceA = 4;
  d.missingAdvanceB = 1;
  for (const SimpleGlyph& s : glyphs) {
    textdata::Glyph g;
    g.code = s.code;
    g.advance = s.advance;
    for (int p = 0; p < s.partCount; ++p) {
      textdata::GlyphPart part;
      part.srcX = (s.code & 0x0F) * 16 + p;
      part.srcY = ((s.code >> 4) & 0x0F) * 16;
      part.offsetX = p;
      part.offsetY = 0;  // sits on the baseline
      part.width = s.advance > 1 ? s.advance - 1 : 1;
      part.height = baseline;
      g.parts.push_back(part);
    }
    d.glyphs.push_back(g);
  }
  return d;
}

inline textdata::Bytes descriptorBytes(const textdata::FontDescription& d) {
  textdata::Bytes b;
  std::string error;
  EXPECT_TRUE(textdata::writeFontDescriptor(d, b, &error)) << error;
  return b;
}

inline SDKFont* makeFont(const textdata::FontDescription& d, void* image = nullptr) {
  textdata::Bytes b = descriptorBytes(d);
  return SDKTextUtils::loadFont(image, reinterpret_cast<const signed char*>(b.data()), static_cast<int>(b.size()));
}

// Every part the renderer hands over.
struct DrawnPart {
  void* image;
  int dstX, dstY, width, height, srcX, srcY;
  bool operator==(const DrawnPart&) const = default;
};

inline std::vector<DrawnPart>& drawn() {
  static std::vector<DrawnPart> parts;
  return parts;
}

inline void recordPart(void* image, short dstX, short dstY, short width, short height, short srcX, short srcY) {
  drawn().push_back({image, dstX, dstY, width, height, srcX, srcY});
}

// Runs `f` and returns what it printed.
template <class F>
std::string printed(F f) {
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace texttest
