/*
 * Deletes counted objects on their last release and pairs raw array allocation with its matching
 * delete.
 */
#include "iphone/microedition/Object.h"

#include <new>

namespace midp {

bool DECREF(ReferenceCounted* p) {
  if (!p) return false;
  // Releasing a never-held object, at count 0, does not delete it.
  if (p->_decRef()) {
    delete p;
    return true;
  }
  return false;
}

}  // namespace midp

void* __raw_alloc(unsigned int n) { return ::operator new[](n); }

void __raw_dealloc(void* p) {
  if (p) ::operator delete[](p);
}
