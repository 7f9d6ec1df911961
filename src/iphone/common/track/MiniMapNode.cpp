/*
 * Forwards a track object's position, heading, visibility and colour to its arrow mesh, converting
 * world values to map values on the way, and shares ownership of that mesh with the map's world.
 */
#include "iphone/common/track/MiniMapNode.h"

#include "iphone/microedition/m3g/VertexBuffer.h"

MiniMapNode::~MiniMapNode() { setMesh(nullptr); }

void MiniMapNode::setMesh(m3g::Mesh* m) {
  // Counting the new mesh first keeps it alive when the same mesh is set again.
  if (m) m->_incRef();
  if (mesh) midp::DECREF(mesh);
  mesh = m;
}

void MiniMapNode::setTranslationx(int x, int z) {
  if (!mesh) return;
  mesh->setTranslationx(static_cast<int>(static_cast<unsigned>(x) << 6), static_cast<int>(static_cast<unsigned>(z) << 6),
                        0);
}

void MiniMapNode::setOrientationx(int yaw) {
  if (!mesh) return;
  // MiniMap::render turns its camera by -yaw as well, so an arrow with the map's own yaw keeps a
  // fixed direction on screen.
  mesh->setOrientationx(-yaw, 0, 0, 1 << 16);
}

void MiniMapNode::setRenderingEnable(bool on) {
  if (!mesh) return;
  mesh->setRenderingEnable(on);
}

void MiniMapNode::setColor(int argb) {
  if (!mesh) return;
  if (m3g::VertexBuffer* vb = mesh->getVertexBuffer()) vb->setDefaultColor(argb);
}
