// A run of characters in one of the text bank's encodings: either a read-only
// view into loaded text or a writable buffer of fixed capacity.
#pragma once

#include "iphone/microedition/array.h"

// Encodings of a string and of a language (a signed byte).
constexpr signed char SDK_ENCODING_UTF = 0;    // two bytes a character, big-endian Unicode value
constexpr signed char SDK_ENCODING_ASCII = 1;  // one byte a character, codes 0 to 127
constexpr signed char SDK_ENCODING_ISO = 2;    // 2 and above: codes 128 to 255 map through the character map

class SDKString {
 public:
  // Empty, read-only, encoding 0.
  SDKString();
  // Read-only ASCII copy of the bytes before the NUL.
  explicit SDKString(const char* s);
  // Writable, empty, room for `capacity` characters (at most 65535).
  SDKString(int capacity, int encoding);
  ~SDKString() = default;
  SDKString(const SDKString&) = delete;
  SDKString& operator=(const SDKString&) = delete;

  // Makes the string a read-only view of `byteLength` bytes at `startByte`.
  void setCharData(signed char* data, long startByte, long byteLength, signed char encoding);
  // The same over a shared block, which the view keeps alive.
  void setCharData(const midp::array<signed char>& block, long startByte, long byteLength, signed char encoding);
  // A new zeroed buffer of n characters; length and capacity n, start 0.
  void allocNewData(int n);

  // Raw stored code of character i (0 outside the string).
  unsigned short charCodeAt(long i) const;
  // Unicode value of character i: 8-bit codes of 128 and above map through
  // the current character map (0 outside the string).
  unsigned short charAt(int i) const;
  // Writable strings only, anywhere in the buffer (also just past the length).
  void setCharAt(int i, unsigned short ch);
  // Writable strings only; clamped to 0..capacity.
  void setLength(long n);
  // Appends as much of `other` as fits; returns this.
  SDKString* append(const SDKString* other);

  // Copies `count` characters between encodings; the number copied.
  static int copyCharArray(const signed char* src, int srcStart, int srcEncoding, signed char* dst, int dstStart,
                           int dstEncoding, int count);

  // A new string with the placeholders "\0".."\Z" replaced by the entries of
  // `params` (`paramCount` of them) and "\\" by one backslash. A placeholder
  // naming no entry, or a null one, stays as it is. The caller owns the result.
  SDKString* replace(SDKString* const* params, int paramCount) const;
  SDKString* replaceFirst(SDKString* p) const;

  int getLength() const { return length; }
  bool isWritable() const { return writable; }

  midp::array<signed char> buffer;  // owned storage; empty for views
  signed char* data;                // character 0 of the storage
  int start;                        // first character within data
  unsigned short length;            // characters
  unsigned short capacity;          // buffer characters, or viewed bytes
  signed char encoding;
  bool writable;

 private:
  void releaseStorage();

  midp::array<signed char> m_viewed;  // the block a view reads from
};
