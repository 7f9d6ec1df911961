// The game's entry to the text layer: text bank, fonts, measuring, wrapping
// and drawing on SDKStringZel handles. All static.
#pragma once

#include "iphone/microedition/array.h"
#include "iphone/zel_sdk/SDKStringZel.h"

namespace midp {
class Image;
}

class SDKUtils {
 public:
  // The number of languages; 0 when the header does not load.
  static int loadTextHeader(midp::array<signed char>& data);
  static int chooseLanguage(int language);
  static int setCurrentLanguage(int language);
  static int getCurrentLanguage();
  static int loadStringsChunk(int chunk);

  // A new font (an SDKFont) over `image` and the descriptor bytes.
  static void* loadFont(midp::Image* image, midp::array<signed char>& data);
  static void setFont(void* font);
  static int getBaselinePosition();
  static int getLeadingSpacing();
  static int getLineSize();

  // Points `s` at text `id` (re-pointing the string it shares, if any) and
  // returns a handle sharing it.
  static SDKStringZel getString(int id, SDKStringZel& s);
  static SDKStringZel getHeaderString(int language, int index, SDKStringZel& s);

  static int getStringSize(SDKStringZel& s);
  // Wraps all of `s` into `table`, which bounds the lines kept; with an
  // empty table, returns a new one of exactly n + 3 entries.
  static midp::array<short> wrapString(SDKStringZel& s, midp::array<short>& table, int width, short newline);
  // A new table of data[0] + 3 entries copied from `data`.
  static midp::array<short> convertWrapData(unsigned short* data);
};
