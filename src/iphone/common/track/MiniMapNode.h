// One track object's arrow on the minimap: a referenced mesh that the map
// gives it when it is built. Every operation does nothing without a mesh.
#pragma once

#include "iphone/microedition/m3g/Mesh.h"

class MiniMapNode {
 public:
  MiniMapNode() = default;
  // Releases the mesh.
  virtual ~MiniMapNode();
  MiniMapNode(const MiniMapNode&) = delete;
  MiniMapNode& operator=(const MiniMapNode&) = delete;

  // References the new mesh (may be null), then releases the old one.
  void setMesh(m3g::Mesh* m);
  m3g::Mesh* getMesh() const { return mesh; }

  // World (x, z) in 16.16: the marker at (x << 6, z << 6, 0).
  void setTranslationx(int x, int z);
  // Heading in 16.16 degrees: turned by -yaw about z.
  void setOrientationx(int yaw);
  void setRenderingEnable(bool on);
  // The default colour of the marker's own vertex buffer.
  void setColor(int argb);

  m3g::Mesh* mesh = nullptr;
};
