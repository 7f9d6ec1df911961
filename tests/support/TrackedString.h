// A string that reports its own destruction, to check who deletes it.
#pragma once

#include "iphone/microedition/String.h"

namespace testsupport {

class TrackedString : public midp::String {
 public:
  TrackedString(const char* s, bool* destroyed) : midp::String(s), m_destroyed(destroyed) { *destroyed = false; }
  ~TrackedString() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

}  // namespace testsupport
