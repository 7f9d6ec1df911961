/*
 * Connects text handles to SDKTextUtils, turning arrays into pointers and lengths, and handles
 * into the strings they hold. Drawing goes down to the text layer with renderFunc as callback,
 * which comes back once for each glyph part and blits into the shared s_graphics. A font must be
 * set and a graphics target given before text can appear; without either, nothing is drawn.
 */
#include "iphone/zel_sdk/SDKUtils.h"

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/Image.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

midp::Graphics* SDKUtils::s_graphics = nullptr;

void SDKUtils::setGraphics(midp::Graphics* g) { midp::setRef(s_graphics, g); }

void SDKUtils::renderFunc(void* image, short dstX, short dstY, short width, short height, short srcX, short srcY) {
  if (!s_graphics) return;
  // Anchor 9 holds none of drawRegion's anchor bits: top-left placement.
  s_graphics->drawRegion(static_cast<const midp::Image*>(image), srcX, srcY, width, height, 0, dstX, dstY, 9);
}

int SDKUtils::loadTextHeader(midp::array<signed char>& data) {
  return SDKTextUtils::loadTextHeader(data.elements(), data.length);
}

// Only -1 is changed, to language 0; other values pass through as they are.
int SDKUtils::chooseLanguage(int language) { return language == -1 ? 0 : language; }

int SDKUtils::setCurrentLanguage(int language) { return SDKTextUtils::setCurrentLanguage(language); }

int SDKUtils::getCurrentLanguage() { return SDKTextUtils::s_langIndex; }

int SDKUtils::loadStringsChunk(int chunk) {
  SDKTextUtils::loadStringsChunk(chunk);
  return 10;
}

void* SDKUtils::loadFont(midp::Image* image, midp::array<signed char>& data, const char* file) {
  return SDKTextUtils::loadFont(image, data.elements(), data.length, file);
}

void SDKUtils::setFont(void* font) { SDKTextUtils::setFont(static_cast<SDKFont*>(font)); }

int SDKUtils::getBaselinePosition() { return SDKTextUtils::getBaselinePosition(); }

int SDKUtils::getLeadingSpacing() { return SDKTextUtils::getLeadingSpacing(); }

int SDKUtils::getLineSize() { return SDKTextUtils::getLineSize(); }

// A held string is re-pointed in place, so the other handles sharing its data show the new text
// too. An empty handle gets data of its own instead.
SDKStringZel SDKUtils::getString(int id, SDKStringZel& s) {
  if (SDKString* held = s.getString())
    SDKTextUtils::getString(id, held);
  else
    s.setZELString(SDKTextUtils::getString(id, nullptr));
  return s;
}

// When no header string is made, an empty handle stays empty, and so does the returned copy.
SDKStringZel SDKUtils::getHeaderString(int language, int index, SDKStringZel& s) {
  if (SDKString* held = s.getString())
    SDKTextUtils::getHeaderString(language, index, held);
  else if (SDKString* made = SDKTextUtils::getHeaderString(language, index, nullptr))
    s.setZELString(made);
  return s;
}

void SDKUtils::drawString(SDKStringZel& s, int x, int y, int anchor) {
  if (SDKString* str = s.getString()) SDKTextUtils::drawSubString(str, 0, str->length, x, y, anchor, renderFunc);
}

int SDKUtils::getStringSize(SDKStringZel& s) {
  SDKString* str = s.getString();
  return str ? SDKTextUtils::getSubStringSize(str, 0, str->length) : 0;
}

midp::array<short> SDKUtils::wrapString(SDKStringZel& s, midp::array<short>& table, int width, short newline) {
  SDKString* str = s.getString();
  if (!str) return table;
  unsigned short nl = static_cast<unsigned short>(newline);
  // A caller's table is filled in place and its length limits the lines, so 5 entries keep at most
  // 2.
  if (table.length > 0) {
    SDKTextUtils::wrapSubString(str, 0, str->length, reinterpret_cast<unsigned short*>(table.elements()), table.length,
                                width, nl);
    return table;
  }
  // With a null table the wrapper returns memory from new[], so it is copied into an array and
  // freed here.
  unsigned short* made = SDKTextUtils::wrapSubString(str, 0, str->length, nullptr, 0, width, nl);
  midp::array<short> result = convertWrapData(made);
  delete[] made;
  return result;
}

void SDKUtils::drawWrappedString(SDKStringZel& s, midp::array<short>& table, int first, int count, int x, int y,
                                 int anchor) {
  SDKString* str = s.getString();
  if (!str) return;
  SDKTextUtils::drawWrappedString(str, reinterpret_cast<const unsigned short*>(table.elements()), table.length, first,
                                  count, x, y, anchor, renderFunc);
}

midp::array<short> SDKUtils::convertWrapData(unsigned short* data) {
  if (!data) return midp::array<short>();
  // data[0] is the line count; the count itself, the end offset and the newline code make up the
  // other 3. Two lines give 5 entries: count, two starts, end, newline.
  int n = data[0] + 3;
  midp::array<short> result(n);
  for (int i = 0; i < n; ++i) result[i] = static_cast<short>(data[i]);
  return result;
}
