// Fixed-length arrays with reference semantics over a shared storage block.
#pragma once

#include <new>

#include "iphone/microedition/Object.h"
#include "iphone/microedition/stl/allocator.h"

namespace midp {

// The shared, counted storage of one or more array handles.
class array_data : public ReferenceCounted {
 public:
  array_data(void* elements, int elementSize, int count, bool ownsElements)
      : elements(elements), elementSize(elementSize), count(count), ownsElements(ownsElements) {}

  void* elements;
  int elementSize;
  int count;
  bool ownsElements;
};

class array_base : public Object {
 public:
  array_base() : length(0), data(nullptr) {}
  array_base(int length, array_data* data) : length(length), data(data) {
    if (data) data->_incRef();
  }
  array_base(const array_base& other) : Object(), length(other.length), data(other.data) {
    if (data) data->_incRef();
  }
  ~array_base() override = default;

  array_base& operator=(const array_base& other) {
    setLengthAndData(other.length, other.data);
    return *this;
  }

  // Attaches `newData` (reference taken before the old block is released,
  // so re-attaching the block already held is safe).
  void setLengthAndData(int newLength, array_data* newData) {
    if (newData) newData->_incRef();
    discard();
    data = newData;
    length = newLength;
  }

  // Detaches and releases the block; the untyped form never touches elements.
  virtual void discard() {
    array_data* d = data;
    data = nullptr;
    length = 0;
    if (d && d->_decRef()) delete d;
  }

  Class* getClass() const override;

  int length;
  array_data* data;
};

MIDP_METACLASS(ArrayClass)

template <class T>
class array : public array_base {
 public:
  array() = default;
  explicit array(int n) {
    if (n < 1) return;
    T* storage = allocator<T>::allocate(static_cast<unsigned int>(n));
    if (!storage) return;
    // Each element is a copy of a default value of its own, so no two
    // elements share anything.
    for (int i = 0; i < n; ++i) {
      T tmp{};
      ::new (static_cast<void*>(storage + i)) T(tmp);
    }
    setLengthAndData(n, new array_data(storage, static_cast<int>(sizeof(T)), n, true));
  }
  array(const array& other) : array_base(other) {}
  array& operator=(const array& other) {
    array_base::operator=(other);
    return *this;
  }
  ~array() override { release(); }

  void discard() override { release(); }

  // No range test: callers keep 0 <= i < length.
  T& operator[](int i) const { return static_cast<T*>(data->elements)[i]; }
  // First element, or null for an empty array.
  T* elements() const { return data ? static_cast<T*>(data->elements) : nullptr; }

 private:
  // Detaches the block; the last holder destroys the elements in index
  // order and frees the storage.
  void release() {
    int n = length;
    array_data* d = data;
    void* storage = d ? d->elements : nullptr;
    bool owns = d ? d->ownsElements : false;
    data = nullptr;
    length = 0;
    if (!d || !d->_decRef()) return;
    delete d;
    if (!owns || !storage) return;
    T* p = static_cast<T*>(storage);
    for (int i = 0; i < n; ++i) p[i].~T();
    if (n != 0) __raw_dealloc(storage);
  }
};

// `rows` independent rows of `cols` zero-valued elements.
template <class T>
array<array<T> > array2D(int rows, int cols) {
  array<array<T> > result;
  if (rows < 1) return result;
  result = array<array<T> >(rows);
  for (int r = 0; r < rows; ++r) result[r] = array<T>(cols);
  return result;
}

}  // namespace midp
