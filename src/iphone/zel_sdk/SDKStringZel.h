// The game's text value: a cheap handle over shared, counted string data.
#pragma once

#include "iphone/microedition/Object.h"
#include "iphone/microedition/array.h"

class SDKString;
class SDKStringZel;

// Shared object behind SDKStringZel handles; owns one SDKString.
class SDKStringData : public midp::Object {
 public:
  SDKStringData() = default;
  // A writable string of `capacity` characters.
  SDKStringData(int capacity, int encoding);
  // A read-only ASCII copy of `s`.
  explicit SDKStringData(const char* s);
  ~SDKStringData() override;
  SDKStringData(const SDKStringData&) = delete;
  SDKStringData& operator=(const SDKStringData&) = delete;
  MIDP_OBJECT_CLASS

  int length() const;
  void append(SDKStringData* o);
  short charAt(int i) const;
  void setCharAt(int i, short ch);
  void setLength(int n);
  // A new data object (count 0) owning this string with its placeholders
  // filled from `params` in array order.
  SDKStringData* replace(midp::array<SDKStringZel>& params);

  SDKString* string = nullptr;
};

MIDP_METACLASS(SDKStringDataClass)

class SDKStringZel : public midp::Object {
 public:
  SDKStringZel() = default;
  SDKStringZel(const SDKStringZel& other);
  SDKStringZel(int capacity, int encoding);
  explicit SDKStringZel(const char* s);
  SDKStringZel& operator=(const SDKStringZel& other);
  ~SDKStringZel() override;
  MIDP_OBJECT_CLASS

  // Drops the shared data and takes new data owning `s`.
  void setZELString(SDKString* s);
  SDKStringZel replace(midp::array<SDKStringZel>& params);
  SDKStringZel replaceFirst(const SDKStringZel& p) const;

  // The owned string, or null for an empty handle.
  SDKString* getString() const { return data ? data->string : nullptr; }

  SDKStringData* data = nullptr;
};

MIDP_METACLASS(SDKStringZelClass)
