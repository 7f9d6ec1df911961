#include "iphone/zel_sdk/SDKUtils.h"

#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

int SDKUtils::loadTextHeader(midp::array<signed char>& data) {
  return SDKTextUtils::loadTextHeader(data.elements(), data.length);
}

int SDKUtils::chooseLanguage(int language) { return language == -1 ? 0 : language; }

int SDKUtils::setCurrentLanguage(int language) { return SDKTextUtils::setCurrentLanguage(language); }

int SDKUtils::getCurrentLanguage() { return SDKTextUtils::s_langIndex; }

int SDKUtils::loadStringsChunk(int chunk) {
  SDKTextUtils::loadStringsChunk(chunk);
  return 10;
}

void* SDKUtils::loadFont(midp::Image* image, midp::array<signed char>& data) {
  return SDKTextUtils::loadFont(image, data.elements(), data.length);
}

void SDKUtils::setFont(void* font) { SDKTextUtils::setFont(static_cast<SDKFont*>(font)); }

int SDKUtils::getBaselinePosition() { return SDKTextUtils::getBaselinePosition(); }

int SDKUtils::getLeadingSpacing() { return SDKTextUtils::getLeadingSpacing(); }

int SDKUtils::getLineSize() { return SDKTextUtils::getLineSize(); }

SDKStringZel SDKUtils::getString(int id, SDKStringZel& s) {
  if (SDKString* held = s.getString())
    SDKTextUtils::getString(id, held);
  else
    s.setZELString(SDKTextUtils::getString(id, nullptr));
  return s;
}

SDKStringZel SDKUtils::getHeaderString(int language, int index, SDKStringZel& s) {
  if (SDKString* held = s.getString())
    SDKTextUtils::getHeaderString(language, index, held);
  else if (SDKString* made = SDKTextUtils::getHeaderString(language, index, nullptr))
    s.setZELString(made);
  return s;
}

int SDKUtils::getStringSize(SDKStringZel& s) {
  SDKString* str = s.getString();
  return str ? SDKTextUtils::getSubStringSize(str, 0, str->length) : 0;
}

midp::array<short> SDKUtils::wrapString(SDKStringZel& s, midp::array<short>& table, int width, short newline) {
  SDKString* str = s.getString();
  if (!str) return table;
  unsigned short nl = static_cast<unsigned short>(newline);
  if (table.length > 0) {
    SDKTextUtils::wrapSubString(str, 0, str->length, reinterpret_cast<unsigned short*>(table.elements()), table.length,
                                width, nl);
    return table;
  }
  unsigned short* made = SDKTextUtils::wrapSubString(str, 0, str->length, nullptr, 0, width, nl);
  midp::array<short> result = convertWrapData(made);
  delete[] made;
  return result;
}

midp::array<short> SDKUtils::convertWrapData(unsigned short* data) {
  if (!data) return midp::array<short>();
  int n = data[0] + 3;
  midp::array<short> result(n);
  for (int i = 0; i < n; ++i) result[i] = static_cast<short>(data[i]);
  return result;
}
