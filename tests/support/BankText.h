// The characters of the engine's strings and of the text bank's texts, one
// byte each (for ASCII texts).
#pragma once

#include <string>

#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"

namespace testsupport {

inline std::string text(const SDKStringZel& s) {
  std::string out;
  if (const SDKString* str = s.getString())
    for (int i = 0; i < str->length; ++i) out += static_cast<char>(str->charAt(i));
  return out;
}

// The bank's text `id` in the current language.
inline std::string textOf(int id) {
  SDKStringZel t;
  SDKUtils::getString(id, t);
  return text(t);
}

}  // namespace testsupport
