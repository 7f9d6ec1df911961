// Records the glyphs the text drawing blits while it is installed, one call
// each (until a frame installs its own target), and finds runs of them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/microedition/Object.h"
#include "iphone/zel_sdk/SDKUtils.h"

namespace testsupport {

class TextRecorder {
 public:
  TextRecorder() : m_g(new RecordingGraphics()) {
    m_g->_incRef();
    SDKUtils::setGraphics(m_g);
  }
  ~TextRecorder() {
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(m_g);
  }
  TextRecorder(const TextRecorder&) = delete;
  TextRecorder& operator=(const TextRecorder&) = delete;
  std::vector<std::string> take() {
    std::vector<std::string> calls;
    calls.swap(m_g->calls);
    return calls;
  }

 private:
  RecordingGraphics* m_g;
};

// True when `part` appears in `whole` as one unbroken run.
inline bool containsRun(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

}  // namespace testsupport
