// Base of the buffers: capacity, limit, position and mark. Nothing here
// checks an index, a limit or a capacity.
#pragma once

#include "iphone/microedition/Object.h"

namespace nio {

class Buffer : public midp::Object {
 public:
  explicit Buffer(int capacity) : m_capacity(capacity), m_limit(0), m_position(0), m_mark(-1) {}

  // Buffers have no metaobject.
  midp::Class* getClass() const override { return nullptr; }
  virtual bool isReadOnly() const = 0;

  Buffer* position(int p) {
    m_position = p;
    return this;
  }
  Buffer* limit(int l) {
    m_limit = l;
    return this;
  }
  Buffer* rewind() {
    m_position = 0;
    m_mark = -1;
    return this;
  }
  void requireValidIndex(int) const {}

  int m_capacity;
  int m_limit;
  int m_position;
  int m_mark;  // -1: none
};

}  // namespace nio
