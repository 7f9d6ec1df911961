#include "iphone/zel_sdk/SDKStringZel.h"

#include "iphone/microedition/String.h"

MIDP_CLASS_IMPL(SDKStringData, SDKStringDataClass, "com.zel.sdk.SDKStringData", nullptr)
MIDP_CLASS_IMPL(SDKStringZel, SDKStringZelClass, "com.zel.sdk.SDKString", nullptr)

// Owns its SDKString once the text layer provides one.
SDKStringData::~SDKStringData() = default;

SDKStringZel::SDKStringZel(const SDKStringZel& other) : midp::Object(), data(other.data) {
  if (data) data->_incRef();
}

SDKStringZel& SDKStringZel::operator=(const SDKStringZel& other) {
  midp::setRef(data, other.data);
  return *this;
}

SDKStringZel::~SDKStringZel() { midp::releaseRef(data); }
