#include "iphone/microedition/m3g/renderer/RenderNode.h"

#include <cstdint>

#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"

namespace m3g {

namespace {

// -1, 0 or 1 as a's address is below, equal to or above b's.
int compareAddress(const void* a, const void* b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Fog and textures exist only on a full appearance.
const Appearance* full(const AppearanceBase* a) {
  return a && a->getM3GUniqueClassID() == ClassID::APPEARANCE ? static_cast<const Appearance*>(a) : nullptr;
}

}  // namespace

bool RenderNode::operator<(const RenderNode& other) const {
  if (layer != other.layer) return layer < other.layer;
  if (blending != other.blending) {
    if (blending == CompositingMode::REPLACE) return true;
    if (other.blending == CompositingMode::REPLACE) return false;
  }
  if (appearance != other.appearance) {
    const Appearance* a = full(appearance);
    const Appearance* b = full(other.appearance);
    const void* keysA[5] = {a ? a->getTexture(0) : nullptr, a ? a->getTexture(1) : nullptr, a ? a->getFog() : nullptr,
                            appearance ? appearance->getCompositingMode() : nullptr,
                            appearance ? appearance->getPolygonMode() : nullptr};
    const void* keysB[5] = {b ? b->getTexture(0) : nullptr, b ? b->getTexture(1) : nullptr, b ? b->getFog() : nullptr,
                            other.appearance ? other.appearance->getCompositingMode() : nullptr,
                            other.appearance ? other.appearance->getPolygonMode() : nullptr};
    for (int i = 0; i < 5; ++i) {
      int c = compareAddress(keysA[i], keysB[i]);
      if (c != 0) return c < 0;
    }
  }
  int c = compareAddress(vertexBuffer, other.vertexBuffer);
  if (c != 0) return c < 0;
  return compareAddress(indexBuffer, other.indexBuffer) < 0;
}

}  // namespace m3g
