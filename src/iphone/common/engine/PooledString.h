// A string lent by the engine's pool for one scope and given back when the
// scope ends; null when all the pool's strings are lent.
#pragma once

#include "iphone/common/engine/AppEngine.h"

class PooledString {
 public:
  PooledString() : m_s(AppEngine::getStringBuffer()) {}
  ~PooledString() {
    if (m_s) AppEngine::releaseStringBuffer(*m_s);
  }
  PooledString(const PooledString&) = delete;
  PooledString& operator=(const PooledString&) = delete;
  explicit operator bool() const { return m_s != nullptr; }
  SDKStringZel& operator*() const { return *m_s; }

 private:
  SDKStringZel* m_s;
};
