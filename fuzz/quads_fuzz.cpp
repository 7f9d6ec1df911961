// Feeds "quads.bin" to the overlay, then loads every group, plays every
// animation and asks where every quad lies.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ResourceManager resources;  // reads the bundle's file sizes once
  QuadEffectManager quads(resources);
  if (!quads.loadQuadData(fuzzsupport::streamOf(data, size), 480, 320)) return 0;
  for (int g = 0; g < quads.groups.length; ++g)
    if (quads.groups[g].parent == -1) quads.loadQuads(g, 1 + g % 3);
  for (int g = 0; g < quads.groups.length; ++g) quads.loadQuads(g);
  for (int a = 0; a < quads.players.length; ++a) {
    quads.playAnim(a, a & 1 ? AnimPlayerQuad::LOOP : 0);
    quads.updateAnim(a, 37);
    quads.updateAnim(a, 100000);
    quads.playAnimReverse(a, 0);
    quads.updateAnim(a, 5);
  }
  for (int m = 0; m < quads.meshes.length; ++m) {
    quads.getMeshLeft(m);
    quads.getMeshRight(m);
    quads.getMeshTop(m);
    quads.getMeshBottom(m);
    quads.isPointWithinMesh(m, 240, 160, 2, 2);
    quads.setMeshPosition(m, quads.getMeshX(m), quads.getMeshY(m), QuadEffectManager::LEFT);
  }
  for (int g = 0; g < quads.groups.length; ++g) quads.freeQuads(g);
  return 0;
}
