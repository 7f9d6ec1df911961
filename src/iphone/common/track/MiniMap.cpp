/*
 * Turns the track spline into a flat m3g scene and draws it each frame. create samples the spline
 * at its nodes for the ribbon and at two distances for the lines, then hangs one arrow mesh per
 * track object in the world and hands it to that object's MiniMapNode, through which it is later
 * moved and coloured. render only places the camera, rescales the arrows and draws. World x and z
 * become map x and y, and map z serves as layer height. create and lineMesh share static work
 * arrays, so two maps must not be built at the same time.
 */
#include "iphone/common/track/MiniMap.h"

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/track/MiniMapNode.h"
#include "iphone/common/track/NonUniformSpline.h"
#include "iphone/common/track/TrackObject.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Background.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Graphics3D.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/PolygonMode.h"
#include "iphone/microedition/m3g/Transform.h"
#include "iphone/microedition/m3g/TriangleStripArray.h"
#include "iphone/microedition/m3g/VertexArray.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"

using M = MathExt;

// Offsets are 2.5, 1.1 and 0.7 world units to each side. Alpha is 0 at the outermost pair and full
// from 1.1 inwards, so the soft edge is the fade between 1.1 and 2.5.
const int MiniMap::LAT_SAMPLES[SAMPLES][2] = {
    {-163840, 0x009F9F9F}, {-72089, static_cast<int>(0xFF9F9F9Fu)}, {-45875, static_cast<int>(0xFF7F7F7Fu)},
    {45875, static_cast<int>(0xFF7F7F7Fu)}, {72089, static_cast<int>(0xFF9F9F9Fu)}, {163840, 0x009F9F9F},
};

midp::array<int> MiniMap::s_tempInt4_1(4);
midp::array<int> MiniMap::s_tempInt4_2(4);

namespace {

constexpr int kOne = 1 << 16;

// 1.0 (65536) becomes 64. The cast keeps 16 bits, so 512.0 would give 32768 and wrap to the
// negative end.
short mapUnits(int v) { return static_cast<short>(v >> 10); }

int shl(int v, int n) { return static_cast<int>(static_cast<unsigned>(v) << n); }

// Culling off and the given blending.
m3g::Appearance* mapAppearance(int blending) {
  m3g::Appearance* a = new m3g::Appearance();
  m3g::PolygonMode* p = new m3g::PolygonMode();
  p->setCulling(m3g::PolygonMode::CULL_NONE);
  a->setPolygonMode(p);
  m3g::CompositingMode* c = new m3g::CompositingMode();
  c->setBlending(blending);
  a->setCompositingMode(c);
  return a;
}

m3g::TriangleStripArray* oneStrip(const midp::array<int>& indices) {
  midp::array<int> lengths(1);
  lengths[0] = indices.length;
  return new m3g::TriangleStripArray(indices, lengths);
}

m3g::VertexBuffer* positionsOnly(const short* xyz, int vertices) {
  m3g::VertexArray* positions = new m3g::VertexArray(vertices, 3, m3g::VertexArray::SHORT);
  positions->set(0, vertices, xyz);
  m3g::VertexBuffer* vb = new m3g::VertexBuffer();
  vb->setPositions(positions, 1.0f, static_cast<const float*>(nullptr));
  return vb;
}

}  // namespace

// The view volume is one unit high and wide, so the scale in render alone decides how much track
// is seen. With both clears off, the map is laid over what is already on the target.
MiniMap::MiniMap() {
  midp::setRef(world, new m3g::World());
  midp::setRef(camera, new m3g::Camera());
  midp::setRef(cameraTransform, new m3g::Transform());
  world->addChild(camera);
  world->setActiveCamera(camera);
  m3g::Background* background = new m3g::Background();
  background->setColorClearEnable(false);
  background->setDepthClearEnable(false);
  world->setBackground(background);
  camera->setParallel(1.0f, 1.0f, -1.0f, 1.0f);
}

// The world goes last because the active camera is cleared through it first. The arrows have no
// field here: each is also referenced by its MiniMapNode and can outlive the map.
MiniMap::~MiniMap() {
  if (world) world->setActiveCamera(nullptr);
  midp::releaseRef(roadMesh);
  midp::releaseRef(firstLineMesh);
  midp::releaseRef(secondLineMesh);
  midp::releaseRef(cameraTransform);
  midp::releaseRef(camera);
  midp::releaseRef(world);
}

// The null checks keep the ribbon and lines from being built twice, but the marker loop has none
// and would add a second set of arrows, so this must run once per map.
void MiniMap::create(NonUniformSpline* spline, bool openTrack, bool showFirstLine, int firstLineDistance,
                     int secondLineDistance, const midp::array<TrackObject*>& objects) {
  midp::array<int>& P = s_tempInt4_1;
  midp::array<int>& T = s_tempInt4_2;
  const int n = spline ? spline->getNodeCount() : 0;
  if (n >= 2 && !roadMesh) {
    // Six vertices across the road at every node.
    const int vertices = SAMPLES * n;
    midp::array<short> xyz(3 * vertices);
    midp::array<signed char> rgba(4 * vertices);
    for (int j = 0; j < n; ++j) {
      spline->getPositionAndTangent(spline->getDistanceAtNode(j), P, T);
      // The spline's tangent is about as long as the chord, so it must be made unit length before
      // the lateral offsets count as world units.
      M::normalise3(&T[0]);
      for (int k = 0; k < SAMPLES; ++k) {
        const int o = LAT_SAMPLES[k][0];
        const unsigned c = static_cast<unsigned>(LAT_SAMPLES[k][1]);
        const int v = SAMPLES * j + k;
        // Steps sideways along (T.z, -T.x). At P = (10, 0, 20) heading +z, the offset 2.5 gives x
        // = 12.5, stored as 800, and y = 20, stored as 1280.
        xyz[3 * v] = mapUnits(P[0] + M::Fmul(T[2], o));
        xyz[3 * v + 1] = mapUnits(P[2] - M::Fmul(T[0], o));
        xyz[3 * v + 2] = 0;
        // The table holds ARGB but the colour array wants R, G, B, A, so alpha is taken from the
        // top byte and written last.
        rgba[4 * v] = static_cast<signed char>((c >> 16) & 0xFF);
        rgba[4 * v + 1] = static_cast<signed char>((c >> 8) & 0xFF);
        rgba[4 * v + 2] = static_cast<signed char>(c & 0xFF);
        rgba[4 * v + 3] = static_cast<signed char>((c >> 24) & 0xFF);
      }
    }
    const midp::array<int> indices = ribbonStrip(n, openTrack);
    m3g::VertexArray* positions = new m3g::VertexArray(vertices, 3, m3g::VertexArray::SHORT);
    positions->set(0, vertices, xyz);
    m3g::VertexArray* colours = new m3g::VertexArray(vertices, 4, m3g::VertexArray::BYTE);
    colours->set(0, vertices, rgba);
    m3g::VertexBuffer* vb = new m3g::VertexBuffer();
    vb->setPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    vb->setColors(colours);
    m3g::Mesh* road = new m3g::Mesh(vb, oneStrip(indices), mapAppearance(m3g::CompositingMode::ALPHA));
    road->commit();
    midp::setRef(roadMesh, road);
    world->addChild(road);
  }
  if (n >= 2 && showFirstLine && !firstLineMesh) midp::setRef(firstLineMesh, lineMesh(spline, firstLineDistance));
  if (n >= 2 && openTrack && !secondLineMesh) midp::setRef(secondLineMesh, lineMesh(spline, secondLineDistance));

  // An arrowhead along +y with a notch at its back, one per object on a
  // buffer of its own for its colour.
  static const short kArrow[12] = {-80, -80, 256, 0, 80, 256, 0, -24, 256, 80, -80, 256};
  // All arrows share the index strip and the appearance. This function holds its own references to
  // them and to the template buffer during the loop, paired with the DECREFs after it.
  m3g::VertexBuffer* shape = positionsOnly(kArrow, 4);
  shape->_incRef();
  midp::array<int> strip(4);
  for (int i = 0; i < 4; ++i) strip[i] = i;
  m3g::TriangleStripArray* indices = oneStrip(strip);
  indices->_incRef();
  m3g::Appearance* look = mapAppearance(m3g::CompositingMode::REPLACE);
  look->_incRef();
  for (int i = 0; i < objects.length; ++i) {
    TrackObject* o = objects[i];
    if (!o || !o->getMiniMapNode()) continue;
    // A separate vertex buffer lets MiniMapNode::setColor change the default colour of one arrow
    // without recolouring the others.
    m3g::VertexBuffer* own = static_cast<m3g::VertexBuffer*>(shape->duplicate());
    m3g::Mesh* marker = new m3g::Mesh(own, indices, look);
    marker->commit();
    o->getMiniMapNode()->setMesh(marker);
    world->addChild(marker);
  }
  midp::DECREF(look);
  midp::DECREF(indices);
  midp::DECREF(shape);
}

// Node j owns vertices 6j to 6j + 5, the order in which create fills them. Two open nodes give 6,
// 0, 7, 1 up to 11, 5. On a closed track the last segment wraps to node 0, so no vertices are
// repeated.
midp::array<int> MiniMap::ribbonStrip(int n, bool openTrack) {
  const int segments = n < 2 ? 0 : (openTrack ? n - 1 : n);
  if (segments < 1) return midp::array<int>();
  midp::array<int> indices(16 * segments - 4);
  int at = 0;
  for (int i = 0; i < segments; ++i) {
    const int next = (i + 1) % n;
    if (i > 0) {
      // Repeating the last index and the next first one makes zero-area triangles between
      // segments. After 11, 5 come 5, 12, 12, 6 and then 12, 6, 13, 7. The even count also keeps
      // the winding of the following triangles.
      const int previous = indices[at - 1];
      indices[at++] = previous;
      indices[at++] = SAMPLES * next;
      indices[at++] = SAMPLES * next;
      indices[at++] = SAMPLES * i;
    }
    for (int k = 0; k < SAMPLES; ++k) {
      indices[at++] = SAMPLES * next + k;
      indices[at++] = SAMPLES * i + k;
    }
  }
  return indices;
}

// Needs a spline and overwrites the shared work arrays. The vertices lie around the origin and the
// translation carries the place, so the shorts hold only the line's size. Its height of 128 lies
// between the ribbon at 0 and the unscaled arrows at 256.
m3g::Mesh* MiniMap::lineMesh(NonUniformSpline* spline, int distance) {
  midp::array<int>& P = s_tempInt4_1;
  midp::array<int>& T = s_tempInt4_2;
  spline->getPositionAndTangent(distance, P, T);
  M::normalise3(&T[0]);
  // The across vector A = (T.z, -T.x); corners 3A + 0.5T and -3A - 0.5T.
  const int ax = T[2], az = -T[0];
  const int c1x = M::Fmul(ax, 3 * kOne) + M::Fmul(T[0], kOne / 2);
  const int c1z = M::Fmul(az, 3 * kOne) + M::Fmul(T[2], kOne / 2);
  const int c2x = -c1x, c2z = -c1z;
  const short xyz[12] = {mapUnits(c1x), mapUnits(c1z), 128, mapUnits(c2x), mapUnits(c1z), 128,
                         mapUnits(c1x), mapUnits(c2z), 128, mapUnits(c2x), mapUnits(c2z), 128};
  m3g::VertexBuffer* vb = positionsOnly(xyz, 4);
  vb->setDefaultColor(static_cast<int>(0xFFFFFFFFu));
  midp::array<int> strip(4);
  for (int i = 0; i < 4; ++i) strip[i] = i;
  m3g::Mesh* line = new m3g::Mesh(vb, oneStrip(strip), mapAppearance(m3g::CompositingMode::REPLACE));
  line->commit();
  line->setTranslationx(shl(P[0], 6), shl(P[2], 6), 0);
  world->addChild(line);
  return line;
}

void MiniMap::render(midp::Graphics* g, int scale, int cx, int cz, int yaw, int x, int y, int w, int h) {
  if (!g) return;
  // Post-multiplied steps act on camera space in reverse: quarter turn, mirrored scale, heading,
  // then the move to the centre. Swapping them would, for instance, scale or turn the centre point
  // too.
  cameraTransform->setIdentity();
  cameraTransform->postTranslatex(shl(cx, 6), shl(cz, 6), -kOne / 2);
  cameraTransform->postRotatex(-yaw, 0, 0, kOne);
  // The view is one unit high, so it spans 960 map units at scale 1.0, which is 15 world units,
  // and 30 at scale 2.0.
  const int s = M::Fmul(CAMERA_SCALE, scale);
  cameraTransform->postScalex(-s, s, s);
  cameraTransform->postRotatex(90 * kOne, 0, 0, kOne);
  camera->setTransform(cameraTransform);
  for (int i = 0; i < world->getChildCount(); ++i) {
    m3g::Node* child = world->getChild(i);
    // Whatever is not the camera, ribbon or a line is taken for an arrow, so a new kind of child
    // must be added here. Growing the arrows with the view keeps their size on screen constant:
    // 160 of 960 units, a sixth of the view.
    if (child == camera || child == roadMesh || child == firstLineMesh || child == secondLineMesh) continue;
    child->setScalex(scale, scale, scale);
  }
  // The rectangle is landscape, the surface portrait (landscape (x, y) is
  // surface (H - y, x), top-left origin, as the renderer's viewports are):
  // the rectangle's surface viewport is (H - y - h, x, h, w). The renderer
  // takes a viewport only while a target is bound.
  const int H = AppEngine_instance ? AppEngine_instance->getHeight() : DEFAULT_DISPLAY_HEIGHT;
  m3g::Graphics3D* g3d = m3g::Graphics3D::getInstance();
  g3d->bindTarget(g);
  const int vx = g3d->getViewportX(), vy = g3d->getViewportY();
  const int vw = g3d->getViewportWidth(), vh = g3d->getViewportHeight();
  // With H = 320, the rectangle (10, 20, 100, 80) gives the viewport (220, 10, 80, 100). The old
  // viewport has to be put back before releaseTarget, while the target is still bound.
  g3d->setViewport(H - y - h, x, h, w);
  g3d->render(world);
  g3d->setViewport(vx, vy, vw, vh);
  g3d->releaseTarget();
}
