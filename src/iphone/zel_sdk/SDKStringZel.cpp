/*
 * Lets game code pass text around as cheap values. A handle points at a counted data object, which
 * in turn owns one string and deletes it. Copying a handle shares the data, so a change to
 * characters or length through one copy shows in the others. The replace methods leave the source
 * alone and wrap their new string in fresh data.
 */
#include "iphone/zel_sdk/SDKStringZel.h"

#include <vector>

#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/im/SDKString.h"

MIDP_CLASS_IMPL(SDKStringData, SDKStringDataClass, "com.zel.sdk.SDKStringData", nullptr)
MIDP_CLASS_IMPL(SDKStringZel, SDKStringZelClass, "com.zel.sdk.SDKString", nullptr)

// ---- SDKStringData ----------------------------------------------------------

SDKStringData::SDKStringData(int capacity, int encoding) : string(new SDKString(capacity, encoding)) {}

SDKStringData::SDKStringData(const char* s) : string(new SDKString(s)) {}

SDKStringData::~SDKStringData() { delete string; }

int SDKStringData::length() const { return string ? string->length : 0; }

// The other object may hold no string; SDKString::append takes the null and changes nothing.
void SDKStringData::append(SDKStringData* o) {
  if (string && o) string->append(o->string);
}

// Codes above 0x7FFF come out negative, as 0x8000 gives -32768; setCharAt casts back to unsigned,
// so a value read here can be passed back unchanged.
short SDKStringData::charAt(int i) const { return string ? static_cast<short>(string->charAt(i)) : 0; }

void SDKStringData::setCharAt(int i, short ch) {
  if (string) string->setCharAt(i, static_cast<unsigned short>(ch));
}

void SDKStringData::setLength(int n) {
  if (string) string->setLength(n);
}

SDKStringData* SDKStringData::replace(midp::array<SDKStringZel>& params) {
  std::vector<SDKString*> list(static_cast<size_t>(params.length > 0 ? params.length : 0));
  // An empty handle gives a null entry, and its placeholder then stays in the text.
  for (int i = 0; i < params.length; ++i) list[static_cast<size_t>(i)] = params[i].getString();
  SDKStringData* result = new SDKStringData();
  result->string = string ? string->replace(list.data(), params.length) : new SDKString();
  return result;
}

// ---- SDKStringZel -----------------------------------------------------------

SDKStringZel::SDKStringZel(const SDKStringZel& other) : midp::Object(), data(other.data) {
  if (data) data->_incRef();
}

SDKStringZel::SDKStringZel(int capacity, int encoding) { midp::setRef(data, new SDKStringData(capacity, encoding)); }

SDKStringZel::SDKStringZel(const char* s) { midp::setRef(data, new SDKStringData(s)); }

SDKStringZel& SDKStringZel::operator=(const SDKStringZel& other) {
  midp::setRef(data, other.data);
  return *this;
}

SDKStringZel::~SDKStringZel() { midp::releaseRef(data); }

// Fresh data is made instead of changing the old object, so other handles that share it keep their
// text.
void SDKStringZel::setZELString(SDKString* s) {
  SDKStringData* next = new SDKStringData();
  next->string = s;
  midp::setRef(data, next);
}

SDKStringZel SDKStringZel::replace(midp::array<SDKStringZel>& params) {
  SDKStringZel result;
  if (data) midp::setRef(result.data, data->replace(params));
  return result;
}

SDKStringZel SDKStringZel::replaceFirst(const SDKStringZel& p) const {
  SDKStringZel result;
  if (!getString()) return result;
  SDKStringData* next = new SDKStringData();
  next->string = getString()->replaceFirst(p.getString());
  midp::setRef(result.data, next);
  return result;
}
