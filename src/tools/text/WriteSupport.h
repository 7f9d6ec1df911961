// Shared by the text writers: big-endian values appended to a byte vector
// (each stored in its low 8 or 16 bits), and failing with a message.
#pragma once

#include <string>

#include "tools/text/TextBankWriter.h"

namespace textdata {

inline void put8(Bytes& b, int v) { b.push_back(static_cast<unsigned char>(v & 0xFF)); }
inline void put16(Bytes& b, int v) {
  put8(b, v >> 8);
  put8(b, v);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Stores the message when there is room for it; always false.
inline bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace textdata
