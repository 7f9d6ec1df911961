// The game's text value: a cheap handle over shared, counted string data.
#pragma once

#include "iphone/microedition/Object.h"

class SDKString;

// Shared object behind SDKStringZel handles; owns one SDKString.
class SDKStringData : public midp::Object {
 public:
  SDKStringData() = default;
  ~SDKStringData() override;
  MIDP_OBJECT_CLASS

  SDKString* string = nullptr;
};

MIDP_METACLASS(SDKStringDataClass)

class SDKStringZel : public midp::Object {
 public:
  SDKStringZel() = default;
  SDKStringZel(const SDKStringZel& other);
  SDKStringZel& operator=(const SDKStringZel& other);
  ~SDKStringZel() override;
  MIDP_OBJECT_CLASS

  SDKStringData* data = nullptr;
};

MIDP_METACLASS(SDKStringZelClass)
