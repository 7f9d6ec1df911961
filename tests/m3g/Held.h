// Test helper: holds one counted reference for the scope.
#pragma once

#include "iphone/microedition/Object.h"

template <class T>
class Held {
 public:
  explicit Held(T* p = nullptr) : m_p(p) {
    if (m_p) static_cast<midp::Object*>(m_p)->_incRef();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (m_p) midp::DECREF(static_cast<midp::Object*>(m_p));
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  operator T*() const { return m_p; }  // NOLINT: used like the pointer

 private:
  T* m_p;
};
