// A bitmap font: a glyph image and the glyph descriptor that says where each
// character's parts lie in it and how far the pen moves after it.
#pragma once

#include "iphone/microedition/array.h"

class SDKFont {
 public:
  // Pen movements of the glyph and line directions.
  static const int DIRECTION_RIGHT = 1;
  static const int DIRECTION_DOWN = 2;
  static const int DIRECTION_LEFT = 4;
  static const int DIRECTION_UP = 8;

  static const int HEADER_SIZE = 12;
  static const int PART_SIZE = 6;  // source x, source y, x offset, y offset, width, height

  SDKFont();
  ~SDKFont() = default;
  SDKFont(const SDKFont&) = delete;
  SDKFont& operator=(const SDKFont&) = delete;

  // Parses a descriptor of `length` bytes; false when null, short or
  // inconsistent data left the font without tables and every metric 0.
  bool setFontData(const signed char* data, int length);
  // Rebuilds the glyphs of the 8-bit codes 128 to 255 from the current map.
  void refreshISOOffsets();
  unsigned short getISOCharOffset(unsigned short code) const;
  unsigned short getUTFCharOffset(unsigned short code) const;
  int getCharAdvance(unsigned short offset) const;
  // Moves the pen (pos[0], pos[1]) along the glyph direction.
  void advance(int* pos, int amount) const;
  int getLineSize() const;

  // Parts of the glyph record at `offset` (0 for NO_GLYPH); part i starts at
  // byte offset + 2 + 6 * i of glyphData.
  int getPartCount(unsigned short offset) const;
  bool hasGlyphData() const { return glyphData.length > 0; }

  void* image;  // not owned
  int glyphDirectionRead;
  int lineDirectionRead;
  int leading;
  int baseline;
  int descent;
  int missingAdvanceA;
  int missingAdvanceB;
  int glyphCount;
  int partCount;
  midp::array<unsigned short> codes;
  midp::array<short> glyphOffsets;  // glyphCount + 1 entries, the last 0xFFFF
  midp::array<signed char> glyphData;
  midp::array<unsigned short> isoTable;
  int isoEncoding;
  int rotation;
  int glyphDirection;
  int lineDirection;

 private:
  void clear();
};
