// The game's entry to the text layer: text bank, fonts, measuring, wrapping
// and drawing on SDKStringZel handles. All static.
#pragma once

#include "iphone/microedition/array.h"
#include "iphone/zel_sdk/SDKStringZel.h"

namespace midp {
class Graphics;
class Image;
}  // namespace midp

class SDKUtils {
 public:
  // The target glyph parts are drawn into; the engine sets it each paint.
  static void setGraphics(midp::Graphics* g);

  // The number of languages; 0 when the header does not load.
  static int loadTextHeader(midp::array<signed char>& data);
  static int chooseLanguage(int language);
  static int setCurrentLanguage(int language);
  static int getCurrentLanguage();
  static int loadStringsChunk(int chunk);

  // A new font (an SDKFont) over `image` and the descriptor bytes read from
  // `file` (named in the line a damaged descriptor gives).
  static void* loadFont(midp::Image* image, midp::array<signed char>& data, const char* file = nullptr);
  static void setFont(void* font);
  static int getBaselinePosition();
  static int getLeadingSpacing();
  static int getLineSize();

  // Points `s` at text `id` (re-pointing the string it shares, if any) and
  // returns a handle sharing it.
  static SDKStringZel getString(int id, SDKStringZel& s);
  static SDKStringZel getHeaderString(int language, int index, SDKStringZel& s);

  // Empty handles draw nothing and measure 0.
  static void drawString(SDKStringZel& s, int x, int y, int anchor);
  static int getStringSize(SDKStringZel& s);
  // Wraps all of `s` into `table`, which bounds the lines kept; with an
  // empty table, returns a new one of exactly n + 3 entries.
  static midp::array<short> wrapString(SDKStringZel& s, midp::array<short>& table, int width, short newline);
  // Draws `count` lines of the table from line `first` (counted from 1).
  static void drawWrappedString(SDKStringZel& s, midp::array<short>& table, int first, int count, int x, int y,
                                int anchor);
  // A new table of data[0] + 3 entries copied from `data`.
  static midp::array<short> convertWrapData(unsigned short* data);

  // Blits a glyph part from the font image into s_graphics, top-left aligned.
  static void renderFunc(void* image, short dstX, short dstY, short width, short height, short srcX, short srcY);

  static midp::Graphics* s_graphics;
};
