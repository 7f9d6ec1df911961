// The text layer's loaded bank back to program start: no languages, chunks
// or groups, no header, an all-zero character map.
#pragma once

#include "iphone/microedition/array.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

namespace testsupport {

inline void clearTextBank() {
  SDKTextUtils::s_languageArray = midp::array<SDKStringLanguage>();
  SDKTextUtils::s_actualChunkArray = midp::array<SDKStringActualChunk>();
  SDKTextUtils::s_storageChunkArray = midp::array<SDKStringStorageChunk>();
  SDKTextUtils::s_groupArray = midp::array<SDKStringGroup>();
  SDKTextUtils::s_textEncodings = 0;
  SDKTextUtils::s_numLangs = SDKTextUtils::s_numStorageChunks = SDKTextUtils::s_numActualChunks = 0;
  SDKTextUtils::s_chunkConfig = SDKTextUtils::s_langIndex = 0;
  SDKTextUtils::s_currentLanguage = nullptr;
  SDKTextUtils::s_forceChunkLoad = SDKTextUtils::s_hdrLoaded = false;
  for (unsigned short& e : SDKTextUtils::s_charMapISO) e = 0;
}

}  // namespace testsupport
