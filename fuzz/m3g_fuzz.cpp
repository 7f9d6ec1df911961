// Feeds arbitrary bytes to the .m3g loader and uses what it builds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "iphone/microedition/ByteArrayInputStream.h"
#include "iphone/microedition/m3g/Loader.h"

// Each root the loader returns is animated, searched, asked for its references and duplicated,
// then released before the next one is used.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  midp::array<signed char> bytes(static_cast<int>(size));
  if (size > 0) std::memcpy(bytes.elements(), data, size);
  midp::array<m3g::Object3D*> roots = m3g::Loader::load(new midp::ByteArrayInputStream(bytes));
  for (int i = 0; i < roots.length; ++i) {
    m3g::Object3D* o = roots[i];
    o->animate(250);
    o->find(1);
    midp::array<m3g::Object3D*> none;
    o->getReferences(none);
    m3g::Object3D* copy = o->duplicate();
    if (copy) {
      // Taking a reference and dropping it at once frees the copy when nothing else holds it.
      copy->_incRef();
      midp::DECREF(copy);
    }
    midp::DECREF(o);
  }
  return 0;
}
