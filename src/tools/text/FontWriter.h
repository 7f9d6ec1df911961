// Writes ".rff" glyph descriptors, and makes bitmap fonts (descriptor and
// glyph-page PNGs) from a TrueType font with FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/text/TextBankWriter.h"

namespace textdata {

struct GlyphPart {
  int srcX = 0, srcY = 0;        // in the glyph's page, 0 to 255
  int offsetX = 0, offsetY = 0;  // from the pen; offsetY is the part's bottom above the baseline
  int width = 0, height = 0;
};

struct Glyph {
  uint16_t code = 0;
  int advance = 0;
  std::vector<GlyphPart> parts;
};

struct FontDescription {
  int glyphDirection = 1;  // 1 right, 2 down, 4 left, 8 up
  int lineDirection = 2;
  int leading = 0;
  int baseline = 0;
  int descent = 0;
  int missingAdvanceA = 0;
  int missingAdvanceB = 0;
  std::vector<Glyph> glyphs;  // any order; written by ascending code
};

// The descriptor bytes; false (and a message) when a value does not fit.
bool writeFontDescriptor(const FontDescription& font, Bytes& out, std::string* error = nullptr);

// Which 256-pixel page of the glyph image holds a character's parts.
int glyphPage(uint16_t code);

struct GlyphFontOptions {
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int pixelSize = 12;
  std::u16string characters;  // the characters the font gets
  int pageWidth = 256;
  int leading = 2;
  int padding = 1;  // empty pixels around each glyph in the image
};

// A font made from a TrueType face: its description and the glyph coverage
// (one byte a pixel, rows top first) of the whole image.
struct GeneratedFont {
  FontDescription description;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> coverage;

  bool descriptor(Bytes& out, std::string* error = nullptr) const {
    return writeFontDescriptor(description, out, error);
  }
  // The glyph image in one colour (0xRRGGBB), coverage as alpha.
  bool png(uint32_t rgb, Bytes& out) const;
};

// Renders the characters into glyph pages; false (and a message) when the
// face cannot be read or the glyphs do not fit their pages.
bool generateGlyphFont(const GlyphFontOptions& options, GeneratedFont& out, std::string* error = nullptr);

// Printable ASCII and the Latin-1 letters and signs.
std::u16string latinCharacters();

}  // namespace textdata
