// The text bank (header, chunks, character maps), the current font, and
// measuring, drawing and wrapping of strings in it. All static.
#pragma once

#include "iphone/microedition/array.h"

class SDKString;
class SDKFont;

namespace midp {
class InputStream;
}

// A language of the bank.
struct SDKStringLanguage {
  int encoding = 0;
  midp::array<signed char> code;           // 5 bytes, padded with spaces
  unsigned char flag = 0;                  // stored, not used here
  midp::array<unsigned short> chunkSizes;  // text bytes of each chunk in this language
};

// A chunk of strings as the header describes it.
struct SDKStringActualChunk {
  int stringCount = 0;
  unsigned char flags = 0;  // CHUNK_HEADER_STRINGS, CHUNK_LANGUAGE_INDEPENDENT
  signed char slot = 0;
};

// A storage slot holding the text of one loaded chunk.
struct SDKStringStorageChunk {
  midp::array<signed char> text;
  midp::array<unsigned short> offsets;  // byte offset of each string, plus a closing one
};

// Sizing and occupancy of a storage slot.
struct SDKStringGroup {
  unsigned short maxTextSize = 0;
  unsigned short maxOffsetCount = 0;
  signed char chunk = 0;  // the chunk the slot holds
};

// Receives each glyph part to draw: copy the width x height rectangle at
// (srcX, srcY) of `image` to (dstX, dstY), top-left aligned.
typedef void (*SDKRenderFunc)(void* image, short dstX, short dstY, short width, short height, short srcX, short srcY);

class SDKTextUtils {
 public:
  static const unsigned char CHUNK_HEADER_STRINGS = 0x80;
  static const unsigned char CHUNK_LANGUAGE_INDEPENDENT = 0x40;

  // Anchor bits of the drawing functions.
  static const int HCENTER = 0x02;
  static const int RIGHT = 0x04;
  static const int VCENTER = 0x10;
  static const int BOTTOM = 0x20;
  static const int BASELINE = 0x40;

  static const unsigned short SOFT_HYPHEN = 0xAD;
  static const unsigned short NO_GLYPH = 0xFFFF;

  // Character-map lookups.
  static int getCodePos(const unsigned short* table, unsigned short code, int lo, int hi, int notFound);
  static unsigned short utf2iso(unsigned short ch);

  // Reads a header of `length` bytes; the number of languages. A header that
  // is short or inconsistent changes nothing and gives 0.
  static int loadTextHeader(const signed char* data, int length);
  // Makes `chunk` the content of its slot in the current language. A missing,
  // short or inconsistent file leaves the slot as it was.
  static void loadStringsChunk(int chunk);
  // Points `out` (a new string when null) at string `id`; an id the bank
  // does not hold gives an empty string.
  static SDKString* getString(long id, SDKString* out);
  // Points `out` (a new one when null) at a header string; `out` unchanged
  // when the language or the index is not in the bank.
  static SDKString* getHeaderString(long language, long index, SDKString* out);
  // 0 when `language` is (now) current, 1 when rejected.
  static int setCurrentLanguage(int language);
  static void loadCharMap(signed char encoding);

  // Fonts.
  // A damaged or missing descriptor gives a font that draws nothing, with
  // one line naming `file` (the descriptor's file name, when known).
  static SDKFont* loadFont(void* image, const signed char* data, int length, const char* file = nullptr);
  static void setFont(SDKFont* font);
  static int getBaselinePosition();
  static int getLeadingSpacing();
  static int getLineSize();
  // Glyph offset of a raw code of `s` in the current font (NO_GLYPH when none).
  static unsigned short getCharOffset(const SDKString* s, unsigned short code);

  // Measuring, drawing and wrapping; runs are clamped to the string.
  static int getSubStringSize(const SDKString* s, int start, int count);
  static void drawSubString(const SDKString* s, int start, int count, int x, int y, int anchor, SDKRenderFunc render);
  // Draws `count` lines from table entry `first` (1 = the first line) of a
  // line-break table holding `tableLength` entries.
  static void drawWrappedString(const SDKString* s, const unsigned short* table, int tableLength, int first, int count,
                                int x, int y, int anchor, SDKRenderFunc render);
  // Breaks the run into lines of at most `width` pixels into `table`, which
  // holds `tableLength` entries: lines that do not fit are left out, the
  // table ending at the last line that fits. With a null table, returns a new
  // table of exactly n + 3 entries (delete[] it).
  static unsigned short* wrapSubString(const SDKString* s, int start, int count, unsigned short* table, int tableLength,
                                       int width, unsigned short newline);

  // Opens a bank file by name: through s_openResource when set, otherwise
  // with the resource lookup (bundle, then documents).
  typedef midp::InputStream* (*ResourceOpener)(const char* name);
  static ResourceOpener s_openResource;
  static midp::InputStream* openResource(const char* name);

  static midp::array<SDKStringLanguage> s_languageArray;
  static midp::array<SDKStringActualChunk> s_actualChunkArray;
  static midp::array<SDKStringStorageChunk> s_storageChunkArray;
  static midp::array<SDKStringGroup> s_groupArray;
  static int s_textEncodings;
  static signed char s_numLangs;
  static signed char s_numStorageChunks;
  static signed char s_numActualChunks;
  static signed char s_chunkConfig;
  static signed char s_langIndex;
  static SDKStringLanguage* s_currentLanguage;
  static bool s_forceChunkLoad;
  static bool s_hdrLoaded;
  static unsigned short s_charMapISO[128];
  static SDKFont* s_currentFont;
  static midp::array<unsigned short> s_wrapOffsets;

 private:
  static void placeRun(const SDKString* s, int& start, int& count);
};
