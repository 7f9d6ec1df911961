// An input stream over bytes it keeps alive itself, so it may be handed over
// to a reader that releases it at any time.
#pragma once

#include "iphone/microedition/ByteArrayInputStream.h"

namespace testsupport {

class BytesStream : public midp::ByteArrayInputStream {
 public:
  explicit BytesStream(const midp::array<signed char>& b) : ByteArrayInputStream(b.elements(), b.length), bytes(b) {}
  midp::array<signed char> bytes;
};

}  // namespace testsupport
