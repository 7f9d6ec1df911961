/*
 * Draws one flat-coloured quad over the current frame through a small M3G scene. The constructor
 * builds the scene once, setColor changes the quad's colour, and apply renders it into the
 * graphics it is given.
 */
#include "iphone/generic/PostEffects.h"

#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"

PostEffects::PostEffects() : world(nullptr), compositingMode(new m3g::CompositingMode()), vertexBuffer(nullptr) {
  m3g::Appearance* appearance = new m3g::Appearance();
  compositingMode->setAlphaThreshold(0.0f);
  compositingMode->setDepthTestEnable(false);
  compositingMode->setDepthWriteEnable(false);
  appearance->setCompositingMode(compositingMode);

  // Strip order: the two lower corners, then the two upper ones, so four vertices make the two
  // triangles of the quad.
  static const short corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
  m3g::VertexArray* positions = new m3g::VertexArray(4, 3, m3g::VertexArray::SHORT);
  positions->set(0, 4, corners);
  vertexBuffer = new m3g::VertexBuffer();
  vertexBuffer->setPositions(positions, 1.0f, static_cast<const float*>(nullptr));

  midp::array<int> strips(1);
  strips[0] = 4;
  m3g::Mesh* mesh = new m3g::Mesh(vertexBuffer, new m3g::TriangleStripArray(0, strips), appearance);

  m3g::World* w = new m3g::World();
  midp::setRef(world, w);
  m3g::Camera* camera = new m3g::Camera();
  camera->setParallel(1.0f, 1.0f, -1.0f, 1.0f);
  w->addChild(camera);
  w->setActiveCamera(camera);
  m3g::Background* background = new m3g::Background();
  background->setColorClearEnable(false);
  background->setDepthClearEnable(false);
  w->setBackground(background);
  w->addChild(mesh);
}

PostEffects::~PostEffects() {
  midp::releaseRef(world);
  // Only world holds a reference here; these two belong to the scene and are just cleared.
  compositingMode = nullptr;
  vertexBuffer = nullptr;
}

// The quad has no colours per vertex, so the buffer's default colour tints all of it.
void PostEffects::setColor(int argb) { vertexBuffer->setDefaultColor(argb); }

void PostEffects::apply(midp::Graphics* g) {
  if (!g) return;
  m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
  g3d->bindTarget(g);
  g3d->render(world);
  g3d->releaseTarget();
}
