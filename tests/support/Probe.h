// A counted object that reports its destruction (when given a flag), to
// check who deletes it.
#pragma once

#include "iphone/microedition/Object.h"

namespace testsupport {

class Probe : public midp::Object {
 public:
  explicit Probe(bool* destroyed = nullptr) : m_destroyed(destroyed) {
    if (destroyed) *destroyed = false;
  }
  ~Probe() override {
    if (m_destroyed) *m_destroyed = true;
  }
  midp::Class* getClass() const override { return nullptr; }

 private:
  bool* m_destroyed;
};

}  // namespace testsupport
