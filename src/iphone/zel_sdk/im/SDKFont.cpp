/*
 * Turns a glyph descriptor into lookup tables and answers how far and in which direction the pen
 * moves. setFontData checks the sizes and glyph records before it stores anything, so a rejected
 * descriptor leaves the cleared state. A character code is first turned into a record offset in
 * glyphData, and that offset then gives advance and part count. The upper half of the 8-bit table
 * depends on the character map, so refreshISOOffsets has to run after a load and after a change of
 * map.
 */
#include "iphone/zel_sdk/im/SDKFont.h"

#include "iphone/zel_sdk/im/SDKTextUtils.h"

namespace {

// Descriptor values are stored high byte first: the bytes 0x01 0x02 give 258.
int readU16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
int readS16(const unsigned char* p) { return static_cast<short>(readU16(p)); }

}  // namespace

SDKFont::SDKFont()
    : image(nullptr),
      glyphDirectionRead(0),
      lineDirectionRead(0),
      leading(0),
      baseline(0),
      descent(0),
      missingAdvanceA(0),
      missingAdvanceB(0),
      glyphCount(0),
      partCount(0),
      isoEncoding(1),
      rotation(0),
      glyphDirection(0),
      lineDirection(0) {}

// The image, isoEncoding and rotation are kept; they do not come from the descriptor.
void SDKFont::clear() {
  glyphDirectionRead = lineDirectionRead = leading = baseline = descent = 0;
  missingAdvanceA = missingAdvanceB = glyphCount = partCount = 0;
  glyphDirection = lineDirection = 0;
  codes = midp::array<unsigned short>();
  glyphOffsets = midp::array<short>();
  glyphData = midp::array<signed char>();
  isoTable = midp::array<unsigned short>();
}

bool SDKFont::setFontData(const signed char* data, int length) {
  clear();
  if (!data || length < HEADER_SIZE) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  int g = readS16(p + 8);
  int parts = readS16(p + 10);
  if (g < 0 || parts < 0) return false;
  // Each glyph takes 2 bytes (advance, part count) plus 6 per part. With 2 glyphs and 3 parts that
  // is 22 bytes; the header and 4 table bytes per glyph bring the least length to 42.
  long dataSize = 2L * g + static_cast<long>(PART_SIZE) * parts;
  if (HEADER_SIZE + 4L * g + dataSize > length) return false;

  // Every glyph record, parts included, must lie inside the glyph data.
  const unsigned char* codesIn = p + HEADER_SIZE;
  const unsigned char* offsetsIn = codesIn + 2 * g;
  const unsigned char* glyphsIn = offsetsIn + 2 * g;
  for (int i = 0; i < g; ++i) {
    int o = readU16(offsetsIn + 2 * i);
    if (o == SDKTextUtils::NO_GLYPH) continue;
    // The first test keeps the read of the part count at o + 1 inside the data.
    if (o + 2 > dataSize || o + 2 + static_cast<long>(PART_SIZE) * glyphsIn[o + 1] > dataSize) return false;
  }

  glyphDirectionRead = static_cast<signed char>(p[1]);
  lineDirectionRead = static_cast<signed char>(p[2]);
  leading = static_cast<signed char>(p[3]);
  baseline = static_cast<signed char>(p[4]);
  descent = static_cast<signed char>(p[5]);
  missingAdvanceA = static_cast<signed char>(p[6]);
  missingAdvanceB = static_cast<signed char>(p[7]);
  glyphCount = g;
  partCount = parts;

  codes = midp::array<unsigned short>(g);
  // One entry more than there are glyphs: index g, which the lookups also pass to getCodePos,
  // reads as NO_GLYPH.
  glyphOffsets = midp::array<short>(g + 1);
  if (dataSize > 0) glyphData = midp::array<signed char>(static_cast<int>(dataSize));
  for (int i = 0; i < g; ++i) {
    codes[i] = static_cast<unsigned short>(readU16(codesIn + 2 * i));
    glyphOffsets[i] = static_cast<short>(readU16(offsetsIn + 2 * i));
  }
  glyphOffsets[g] = static_cast<short>(SDKTextUtils::NO_GLYPH);
  for (long i = 0; i < dataSize; ++i) glyphData[static_cast<int>(i)] = static_cast<signed char>(glyphsIn[i]);

  // Without glyph data both directions stay 0 and advance leaves the pen where it is.
  if (glyphData.length > 0) {
    // Rotation is always 0: the directions in use are the ones read.
    glyphDirection = glyphDirectionRead;
    lineDirection = lineDirectionRead;
  }

  isoTable = midp::array<unsigned short>(256);
  for (int c = 0; c < 128; ++c)
    isoTable[c] = static_cast<unsigned short>(
        SDKTextUtils::getCodePos(codes.elements(), static_cast<unsigned short>(c), 0, g - 1, g));
  return true;
}

void SDKFont::refreshISOOffsets() {
  if (isoTable.length < 256) return;
  for (int i = 0; i < 128; ++i)
    isoTable[128 + i] = static_cast<unsigned short>(
        SDKTextUtils::getCodePos(codes.elements(), SDKTextUtils::s_charMapISO[i], 0, glyphCount - 1, glyphCount));
  int lang = SDKTextUtils::s_langIndex;
  if (lang >= 0 && lang < SDKTextUtils::s_languageArray.length)
    isoEncoding = SDKTextUtils::s_languageArray[lang].encoding;
}

// After a failed load the table is empty, so the first test answers any code with NO_GLYPH.
unsigned short SDKFont::getISOCharOffset(unsigned short code) const {
  if (code >= isoTable.length) return SDKTextUtils::NO_GLYPH;
  int glyph = isoTable[code];
  if (glyph >= glyphOffsets.length) return SDKTextUtils::NO_GLYPH;
  return static_cast<unsigned short>(glyphOffsets[glyph]);
}

unsigned short SDKFont::getUTFCharOffset(unsigned short code) const {
  if (glyphOffsets.length == 0) return SDKTextUtils::NO_GLYPH;
  int glyph = SDKTextUtils::getCodePos(codes.elements(), code, 0, glyphCount - 1, glyphCount);
  return static_cast<unsigned short>(glyphOffsets[glyph]);
}

// The offset addresses the record's first byte, an unsigned advance of 0 to 255; characters
// without a glyph move the pen by the two missing advances added together.
int SDKFont::getCharAdvance(unsigned short offset) const {
  if (offset == SDKTextUtils::NO_GLYPH || offset >= glyphData.length) return missingAdvanceA + missingAdvanceB;
  return static_cast<unsigned char>(glyphData[offset]);
}

int SDKFont::getPartCount(unsigned short offset) const {
  if (offset == SDKTextUtils::NO_GLYPH || offset + 1 >= glyphData.length) return 0;
  return static_cast<unsigned char>(glyphData[offset + 1]);
}

void SDKFont::advance(int* pos, int amount) const {
  switch (glyphDirection) {
    case DIRECTION_RIGHT:
      pos[0] += amount;
      break;
    case DIRECTION_DOWN:
      pos[1] += amount;
      break;
    case DIRECTION_LEFT:
      pos[0] -= amount;
      break;
    case DIRECTION_UP:
      pos[1] -= amount;
      break;
    default:
      break;
  }
}

// This is the step from one wrapped line to the next: baseline 10, descent 3 and leading 2 give
// 15.
int SDKFont::getLineSize() const { return glyphData.length > 0 ? baseline + descent + leading : 0; }
