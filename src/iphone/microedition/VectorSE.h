// Growable list of counted object pointers; one reference per element.
#pragma once

#include "iphone/microedition/String.h"

namespace midp {

// Slots from m_elementCount up to m_capacity are kept null, and null elements are allowed. There
// is no locking here; sharing threads must bring their own, as Runtime does for its timers.
template <class T>
class VectorSE : public Object {
 public:
  class VectorClass : public Class {
   public:
    String* getName() const override { return new String("java.util.Vector"); }
    Object* newInstance() const override { return nullptr; }
  };

  explicit VectorSE(int initialCapacity = 10, int capacityIncrement = 10)
      : m_capacityIncrement(capacityIncrement), m_capacity(0), m_elementCount(0), m_elementData(nullptr) {
    ensureCapacity(initialCapacity);
  }
  VectorSE(const VectorSE&) = delete;
  VectorSE& operator=(const VectorSE&) = delete;
  ~VectorSE() override {
    removeAllElements();
    delete[] m_elementData;
  }

  Class* getClass() const override { return new VectorClass(); }

  int size() const { return m_elementCount; }
  // No range test, and no reference is taken for the caller.
  T* elementAt(int index) const { return m_elementData[index]; }
  // Needs a non-empty list, since a count of 0 would read index -1.
  T* lastElement() const { return m_elementData[m_elementCount - 1]; }
  // Compares addresses, not contents, and finds the first match.
  int indexOf(const T* e) const {
    for (int i = 0; i < m_elementCount; ++i)
      if (m_elementData[i] == e) return i;
    return -1;
  }
  bool contains(const T* e) const { return indexOf(e) >= 0; }

  void addElement(T* e) {
    if (m_elementCount == m_capacity) {
      // A full list of 10 with an increment of 10 grows to 20.
      int newCapacity = m_elementCount + m_capacityIncrement;
      if (newCapacity > m_elementCount) reallocate(newCapacity);
    }
    int i = m_elementCount++;
    take(e);
    T* old = m_elementData[i];
    m_elementData[i] = e;
    drop(old);
  }

  void removeElement(T* e) {
    int i = indexOf(e);
    if (i == -1) return;
    // Closes the gap by shifting left, taking each reference before the overwritten one is
    // dropped. Removing A from A, B, C puts B in slot 0 and drops A, then puts C in slot 1 and
    // drops B's extra reference; C's old slot is cleared below.
    for (int j = i + 1; j < m_elementCount; ++j) {
      T* p = m_elementData[j];
      T* q = m_elementData[j - 1];
      take(p);
      m_elementData[j - 1] = p;
      drop(q);
    }
    T* last = m_elementData[m_elementCount - 1];
    m_elementData[m_elementCount - 1] = nullptr;
    drop(last);
    --m_elementCount;
  }

  void removeAllElements() {
    for (int i = 0; i < m_elementCount; ++i) {
      T* p = m_elementData[i];
      // The slot is cleared before the release, so it does not point at a deleted object. Capacity
      // is kept.
      m_elementData[i] = nullptr;
      drop(p);
    }
    m_elementCount = 0;
  }

  void ensureCapacity(int minCapacity) {
    if (minCapacity > m_capacity) reallocate(minCapacity);
  }

  int m_capacityIncrement;
  int m_capacity;
  int m_elementCount;
  T** m_elementData;

 private:
  void reallocate(int newCapacity) {
    m_capacity = newCapacity;
    T** slots = new T*[newCapacity];
    // References move with the pointers, so no counts change; delete[] frees just the slot array.
    for (int i = 0; i < m_elementCount; ++i) slots[i] = m_elementData[i];
    delete[] m_elementData;
    m_elementData = slots;
    for (int i = m_elementCount; i < newCapacity; ++i) m_elementData[i] = nullptr;
  }
  static void take(T* e) {
    if (e) static_cast<Object*>(e)->_incRef();
  }
  static void drop(T* e) {
    if (e) DECREF(static_cast<Object*>(e));
  }
};

}  // namespace midp
