// Raw, uninitialised storage for n elements of T; release with __raw_dealloc.
#pragma once

#include "iphone/microedition/Object.h"

template <class T>
struct allocator {
  // Null when n elements would not fit the allocator's 32-bit byte count.
  static T* allocate(unsigned int n) {
    if (n > 0xFFFFFFFFu / sizeof(T)) return nullptr;
    return static_cast<T*>(__raw_alloc(static_cast<unsigned int>(n * sizeof(T))));
  }
};
