/*
 * Stores and edits text in one- or two-byte characters. Views read a block held elsewhere, while
 * strings built with a capacity can be changed; setCharAt, setLength and append do nothing on the
 * others. Reading goes through charCodeAt, which applies the start offset, and charAt maps high
 * 8-bit codes to Unicode on top of it. Copying between encodings happens in copyCharArray, which
 * both append and replace use.
 */
#include "iphone/zel_sdk/im/SDKString.h"

#include <cstring>

#include "iphone/microedition/System.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

namespace {

const unsigned short BACKSLASH = 0x5C;
const unsigned short FIRST_PLACEHOLDER = 0x30;  // '0'
const unsigned short LAST_PLACEHOLDER = 0x5A;   // 'Z'

unsigned short clampToShort(long n) { return static_cast<unsigned short>(n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n)); }

}  // namespace

SDKString::SDKString() : data(nullptr), start(0), length(0), capacity(0), encoding(SDK_ENCODING_UTF), writable(false) {}

SDKString::SDKString(const char* s) : SDKString() {
  encoding = SDK_ENCODING_ASCII;
  size_t n = s ? std::strlen(s) : 0;
  length = clampToShort(static_cast<long>(n));
  if (length == 0) return;
  buffer = midp::array<signed char>(length);
  std::memcpy(buffer.elements(), s, length);
  data = buffer.elements();
}

SDKString::SDKString(int capacity, int encoding) : SDKString() {
  this->encoding = static_cast<signed char>(encoding & 0xFF);
  this->capacity = clampToShort(capacity);
  writable = true;
  int bytes = this->encoding == SDK_ENCODING_UTF ? this->capacity * 2 : this->capacity;
  if (bytes > 0) buffer = midp::array<signed char>(bytes);
  data = buffer.elements();
}

// data still points at the old storage afterwards, so the callers set it again before it is read.
void SDKString::releaseStorage() {
  buffer = midp::array<signed char>();
  m_viewed = midp::array<signed char>();
}

void SDKString::setCharData(signed char* data, long startByte, long byteLength, signed char encoding) {
  releaseStorage();
  this->data = data;
  this->encoding = encoding;
  writable = false;
  unsigned short bytes = static_cast<unsigned short>(byteLength);
  capacity = bytes;
  // start and length count characters, so for two-byte text byte 6 and 10 bytes become start 3 and
  // length 5; capacity keeps the 10 bytes.
  if (encoding == SDK_ENCODING_UTF) {
    start = static_cast<int>(startByte >> 1);
    length = static_cast<unsigned short>(bytes >> 1);
  } else {
    start = static_cast<int>(startByte);
    length = bytes;
  }
}

void SDKString::setCharData(const midp::array<signed char>& block, long startByte, long byteLength,
                            signed char encoding) {
  // The block may be this string's own m_viewed; the extra reference keeps it alive while the
  // storage is released.
  midp::array<signed char> keep = block;
  setCharData(block.elements(), startByte, byteLength, encoding);
  m_viewed = keep;
}

// The encoding must be set first, because it decides the byte count. writable is not touched, so a
// result built by replace stays read-only.
void SDKString::allocNewData(int n) {
  unsigned short count = clampToShort(n);
  releaseStorage();
  int bytes = encoding == SDK_ENCODING_UTF ? count * 2 : count;
  if (bytes > 0) buffer = midp::array<signed char>(bytes);
  data = buffer.elements();
  start = 0;
  length = count;
  capacity = count;
}

unsigned short SDKString::charCodeAt(long i) const {
  if (i < 0 || i >= length) return 0;
  if (encoding == SDK_ENCODING_UTF) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data) + (start + i) * 2;
    return static_cast<unsigned short>((p[0] << 8) | p[1]);
  }
  return static_cast<unsigned char>(data[start + i]);
}

unsigned short SDKString::charAt(int i) const {
  unsigned short c = charCodeAt(i);
  if (encoding == SDK_ENCODING_UTF || c < 128) return c;
  return SDKTextUtils::s_charMapISO[c - 128];
}

// The limit is the capacity, not the length, so text can be filled in first and shown by setLength
// later. start is left out of the index because it is 0 in a writable string.
void SDKString::setCharAt(int i, unsigned short ch) {
  if (!writable || i < 0 || i >= capacity) return;
  if (encoding == SDK_ENCODING_UTF) {
    data[i * 2] = static_cast<signed char>(ch >> 8);
    data[i * 2 + 1] = static_cast<signed char>(ch & 0xFF);
    return;
  }
  unsigned short code = ch <= 127 ? ch : SDKTextUtils::utf2iso(ch);
  data[i] = static_cast<signed char>(code & 0xFF);
}

void SDKString::setLength(long n) {
  if (!writable) return;
  length = static_cast<unsigned short>(n < 0 ? 0 : (n > capacity ? capacity : n));
}

SDKString* SDKString::append(const SDKString* other) {
  if (!writable || !other) return this;
  // With capacity 10, length 7 and 5 characters to add, 3 are copied. A refused copy returns 0 and
  // leaves the length alone.
  int room = capacity - length;
  int n = other->length < room ? other->length : room;
  length = static_cast<unsigned short>(
      length + copyCharArray(other->data, other->start, other->encoding, data, length, encoding, n));
  return this;
}

int SDKString::copyCharArray(const signed char* src, int srcStart, int srcEncoding, signed char* dst, int dstStart,
                             int dstEncoding, int count) {
  // ASCII bytes fit any 8-bit encoding as they are, and 8-bit text can widen to two bytes.
  // Narrowing two-byte text, or copying text of encoding 2 and above into a different 8-bit
  // encoding, is refused.
  bool sameBytes = srcEncoding == dstEncoding || (srcEncoding == SDK_ENCODING_ASCII && dstEncoding != SDK_ENCODING_UTF);
  bool widen = srcEncoding != SDK_ENCODING_UTF && dstEncoding == SDK_ENCODING_UTF;
  if (!sameBytes && !widen) {
    midp::System::println("Cannot copy characters from a non ASCII string to a non UTF string.");
    return 0;
  }
  if (count <= 0 || !src || !dst) return 0;
  if (sameBytes) {
    int unit = srcEncoding == SDK_ENCODING_UTF ? 2 : 1;
    std::memmove(dst + static_cast<long>(dstStart) * unit, src + static_cast<long>(srcStart) * unit,
                 static_cast<size_t>(count) * unit);
    return count;
  }
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(src[srcStart + i]);
    unsigned short ch = b < 128 ? b : SDKTextUtils::s_charMapISO[b - 128];
    dst[(dstStart + i) * 2] = static_cast<signed char>(ch >> 8);
    dst[(dstStart + i) * 2 + 1] = static_cast<signed char>(ch & 0xFF);
  }
  return count;
}

SDKString* SDKString::replace(SDKString* const* params, int paramCount) const {
  // The parameter a backslash at i names, or null when it names none.
  auto paramAt = [&](int i) -> const SDKString* {
    unsigned short c = charCodeAt(i + 1);
    if (c < FIRST_PLACEHOLDER || c > LAST_PLACEHOLDER) return nullptr;
    int index = c - FIRST_PLACEHOLDER;
    return params && index < paramCount ? params[index] : nullptr;
  };

  SDKString* result = new SDKString();
  result->encoding = encoding;

  // The first pass finds the final length and encoding, the second copies. In "a\0b" with a
  // parameter of 3 characters the 4 become 5, as the 2 placeholder characters go.
  long total = length;
  for (int i = 0; i + 1 < length; ++i) {
    if (charCodeAt(i) != BACKSLASH) continue;
    if (charCodeAt(i + 1) == BACKSLASH) {
      --total;
      ++i;
    } else if (const SDKString* p = paramAt(i)) {
      total += p->length - 2;
      // Mixed encodings need two-byte storage, the one target that takes all of them.
      if (p->encoding != result->encoding) result->encoding = SDK_ENCODING_UTF;
      ++i;
    }
  }
  result->allocNewData(static_cast<int>(total < 0 ? 0 : total));

  int written = 0;
  auto put = [&](const signed char* src, int srcStart, int srcEncoding, int count) {
    int room = result->capacity - written;
    // Needed when the total passes 65535 and allocNewData cuts the buffer to that size.
    if (count > room) count = room;
    written += copyCharArray(src, srcStart, srcEncoding, result->data, written, result->encoding, count);
  };
  int runStart = 0;
  for (int i = 0; i + 1 < length; ++i) {
    if (charCodeAt(i) != BACKSLASH) continue;
    if (charCodeAt(i + 1) == BACKSLASH) {
      put(data, start + runStart, encoding, i - runStart);
      runStart = i + 1;  // the second backslash opens the next run
      ++i;
    } else if (const SDKString* p = paramAt(i)) {
      put(data, start + runStart, encoding, i - runStart);
      put(p->data, p->start, p->encoding, p->length);
      runStart = i + 2;
      ++i;
    }
  }
  // The tail includes a lone backslash at the very end, where the loop does not look.
  put(data, start + runStart, encoding, length - runStart);
  return result;
}

// The one-entry list fills each "\0" in the text, not just the first; "\1" and up stay for a later
// call. Double backslashes are reduced on each call as well.
SDKString* SDKString::replaceFirst(SDKString* p) const {
  SDKString* list[1] = {p};
  return replace(list, 1);
}
