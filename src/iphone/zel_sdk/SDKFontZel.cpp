/*
 * Gives a loaded font an owner: the constructor takes the pointer, and the destructor withdraws it
 * as current font before deleting it.
 */
#include "iphone/zel_sdk/SDKFontZel.h"

#include "iphone/microedition/String.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

MIDP_CLASS_IMPL(SDKFontZel, SDKFontZelClass, "com.zel.sdk.SDKFont", nullptr)

SDKFontZel::SDKFontZel(void* font) : font(static_cast<SDKFont*>(font)) {}

SDKFontZel::~SDKFontZel() {
  // A deleted font must not stay current.
  if (SDKTextUtils::s_currentFont == font) SDKTextUtils::s_currentFont = nullptr;
  delete font;
}
