/*
 * Orders the render queue so that entries sharing render state come out next to each other. The
 * comparison goes from layer and blending through the appearance's parts to the buffers, stopping
 * at the first key that differs.
 */
#include "iphone/microedition/m3g/renderer/RenderNode.h"

#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Fog.h"
#include "iphone/microedition/m3g/IndexBuffer.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Texture2D.h"
#include "iphone/microedition/m3g/VertexBuffer.h"

namespace m3g {

namespace {

// -1, 0 or 1 as a was made before, is, or was made after b; null first.
int compareObjects(const Object3D* a, const Object3D* b) {
  if (a == b) return 0;
  if (!a || !b) return a ? 1 : -1;
  // Serials, unlike addresses, make the order independent of where objects were allocated.
  return a->getSerial() < b->getSerial() ? -1 : 1;
}

// Fog and textures exist only on a full appearance.
const Appearance* full(const AppearanceBase* a) {
  return a && a->getM3GUniqueClassID() == ClassID::APPEARANCE ? static_cast<const Appearance*>(a) : nullptr;
}

}  // namespace

bool RenderNode::operator<(const RenderNode& other) const {
  if (layer != other.layer) return layer < other.layer;
  // Two different blendings, neither of them REPLACE, decide nothing here and go on to the
  // appearance keys.
  if (blending != other.blending) {
    if (blending == CompositingMode::REPLACE) return true;
    if (other.blending == CompositingMode::REPLACE) return false;
  }
  if (appearance != other.appearance) {
    const Appearance* a = full(appearance);
    const Appearance* b = full(other.appearance);
    const Object3D* keysA[5] = {a ? a->getTexture(0) : nullptr, a ? a->getTexture(1) : nullptr, a ? a->getFog() : nullptr,
                            appearance ? appearance->getCompositingMode() : nullptr,
                            appearance ? appearance->getPolygonMode() : nullptr};
    const Object3D* keysB[5] = {b ? b->getTexture(0) : nullptr, b ? b->getTexture(1) : nullptr, b ? b->getFog() : nullptr,
                            other.appearance ? other.appearance->getCompositingMode() : nullptr,
                            other.appearance ? other.appearance->getPolygonMode() : nullptr};
    // Distinct appearances whose five parts are the same objects tie here, so the buffers decide
    // as they would for one shared appearance.
    for (int i = 0; i < 5; ++i) {
      int c = compareObjects(keysA[i], keysB[i]);
      if (c != 0) return c < 0;
    }
  }
  int c = compareObjects(vertexBuffer, other.vertexBuffer);
  if (c != 0) return c < 0;
  // Entries with equal keys are neither before the other, so only a stable sort keeps them in
  // queue order.
  return compareObjects(indexBuffer, other.indexBuffer) < 0;
}

}  // namespace m3g
