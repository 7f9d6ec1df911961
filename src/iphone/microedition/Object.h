// Root of the reference-counted object model and the metaobject pattern.
#pragma once

#include <atomic>
#include <cstdint>

namespace midp {

class Class;
class InputStream;
class String;

// Intrusive reference count. A new object starts at 0 (creating does not
// hold); _decRef reports when the caller released the last reference.
// The count is atomic: objects cross threads without locks.
class ReferenceCounted {
 public:
  ReferenceCounted() : m__refCount(0) {}
  // A copy is a new object: it never inherits the source's holders.
  ReferenceCounted(const ReferenceCounted&) : m__refCount(0) {}
  ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }
  virtual ~ReferenceCounted() { m__refCount.store(-1, std::memory_order_relaxed); }

  // True exactly when the count was 1: the caller must delete the object.
  virtual bool _decRef() { return m__refCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  virtual void _incRef() { m__refCount.fetch_add(1, std::memory_order_relaxed); }
  int getRefCount() const { return m__refCount.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> m__refCount;
};

// Releases one reference; deletes the object when it was the last.
bool DECREF(ReferenceCounted* p);

class Object : public ReferenceCounted {
 public:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  ~Object() override = default;

  virtual Class* getClass() const = 0;
  virtual bool equals(const Object* o) const { return o == this; }
  virtual int hashCode() const { return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))); }
};

// Metaobject base. getName and newInstance hand new objects to the caller.
class Class : public Object {
 public:
  Class* getClass() const override { return const_cast<Class*>(this); }
  virtual String* getName() const = 0;
  virtual Object* newInstance() const = 0;

  // Opens a resource: the bundle first, then the documents folder. The name
  // is referenced for the call; the stream is new (count 0) or null.
  static InputStream* getResourceAsStream(String* name);
};

// Takes a reference on `next`, releases the one on `slot`, then stores
// `next`: safe when `next` is already held in `slot`.
template <class T, class U>
inline void setRef(T*& slot, U* next) {
  if (next) static_cast<Object*>(next)->_incRef();
  if (slot) DECREF(static_cast<Object*>(slot));
  slot = next;
}

// Releases the reference held in `slot` and clears it.
template <class T>
inline void releaseRef(T*& slot) {
  T* old = slot;
  slot = nullptr;
  if (old) DECREF(static_cast<Object*>(old));
}

}  // namespace midp

void* __raw_alloc(unsigned int n);
void __raw_dealloc(void* p);

// The "X + XClass" pattern. In the class body of X:
//     MIDP_OBJECT_CLASS
// after the class, in the header:
//     MIDP_METACLASS(XClass)
// and in one source file, in X's namespace:
//     MIDP_CLASS_IMPL(X, XClass, "dotted.Name", new X())   // or nullptr
#define MIDP_OBJECT_CLASS ::midp::Class* getClass() const override;

#define MIDP_METACLASS(MetaName)                  \
  class MetaName : public ::midp::Class {         \
   public:                                        \
    ::midp::String* getName() const override;     \
    ::midp::Object* newInstance() const override; \
  };

#define MIDP_CLASS_IMPL(ClassName, MetaName, dottedName, newInstanceExpr)              \
  ::midp::Class* ClassName::getClass() const { return new MetaName(); }                \
  ::midp::String* MetaName::getName() const { return new ::midp::String(dottedName); } \
  ::midp::Object* MetaName::newInstance() const { return newInstanceExpr; }
