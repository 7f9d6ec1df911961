// Raw, uninitialised storage for n elements of T; release with __raw_dealloc.
#pragma once

#include "iphone/microedition/Object.h"

template <class T>
struct allocator {
  static T* allocate(unsigned int n) { return static_cast<T*>(__raw_alloc(n * sizeof(T))); }
};
