/*
 * Draws scenes into a bound target through a renderer kept for that target. Rendering a world sets
 * its active camera, clears, and then draws its nodes. Rendering a node flattens the tree into a
 * queue of submeshes, sorts the queue and sends each entry to the renderer. The queue, the sort
 * scratch and the transform pool are kept between calls to avoid new allocations. A target must be
 * bound before the camera and viewport are set, because those setters reach only the current
 * renderer.
 */
#include "iphone/microedition/m3g/Graphics3D.h"

#include <vector>

#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/Appearance.h"
#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/World.h"

namespace m3g {

MIDP_CLASS_IMPL(Graphics3D, Graphics3DClass, "javax.microedition.m3g.Graphics3D", nullptr)

Graphics3D::Graphics3D()
    : m_camera(nullptr),
      m_cameraScope(-1),
      m_target(nullptr),
      m_hints(0),
      m_viewport{0, 0, 0, 0},
      m_queue(nullptr),
      m_sortScratch(nullptr),
      m_queueCount(0),
      m_queueCapacity(0),
      m_transformPool(new midp::VectorSE<Transform>(10, 10)),
      m_poolIndex(0) {}

Graphics3D::~Graphics3D() {
  for (int i = 0; i < m_targetTable.size(); ++i) {
    Renderer* r = m_targetTable.entry(i).value;
    m_targetTable.entry(i).value = nullptr;
    delete r;
  }
  midp::releaseRef(m_camera);
  midp::releaseRef(m_target);
  delete m_transformPool;
  delete[] m_queue;
  delete[] m_sortScratch;
}

Graphics3D* Graphics3D::getInstance() {
  // Made once, thread-safely, and never released.
  static Graphics3D* const s_instance = implementation_Graphics3D_getInstance();
  return s_instance;
}

Renderer* Graphics3D::createRenderer(midp::Object* target) {
  return implementation_Graphics3D_getRendererForTarget(target);
}

Renderer* Graphics3D::getRenderer() const {
  if (!m_target) return nullptr;
  Renderer** r = m_targetTable.find(m_target);
  return r ? *r : nullptr;
}

void Graphics3D::bindTarget(midp::Object* target, int hints) {
  if (!target) return;
  midp::setRef(m_target, target);
  m_hints = hints;
  Renderer*& renderer = m_targetTable[target];
  // A renderer is made on the first bind and reused afterwards. If none could be made the entry
  // stays null, and the next bind tries again.
  if (!renderer) renderer = createRenderer(target);
}

void Graphics3D::releaseTarget() { midp::releaseRef(m_target); }

void Graphics3D::setCamera(Camera* camera, const Transform* transform) {
  midp::setRef(m_camera, camera);
  if (transform) {
    m_cameraTransform.set(transform);
    m_viewTransform.set(transform);
    // The argument maps camera space to world space; the view needs the opposite direction.
    m_viewTransform.invert();
  } else {
    m_cameraTransform.setIdentity();
    m_viewTransform.setIdentity();
  }
  if (camera) {
    // The projection and scope are read here once, so later changes to the camera take effect only
    // at the next setCamera.
    camera->getProjection(&m_projection);
    m_cameraScope = camera->getScope();
  } else {
    m_projection.setIdentity();
    m_cameraScope = -1;
  }
  if (Renderer* r = getRenderer()) r->setProjectionAndViewTransform(&m_projection, &m_viewTransform);
}

Camera* Graphics3D::getCamera(Transform* transform) const {
  if (transform) transform->set(&m_cameraTransform);
  return m_camera;
}

void Graphics3D::setViewport(int x, int y, int width, int height) {
  m_viewport[0] = x;
  m_viewport[1] = y;
  m_viewport[2] = width;
  m_viewport[3] = height;
  if (Renderer* r = getRenderer()) r->setViewport(x, y, width, height);
}

void Graphics3D::clear(const Background* background) {
  // The viewport starts at zero size, so nothing is cleared until setViewport has been called.
  if (m_viewport[2] == 0 || m_viewport[3] == 0) return;
  if (Renderer* r = getRenderer()) r->clear(background);
}

void Graphics3D::render(const VertexBuffer* vertices, const IndexBuffer* indices, const AppearanceBase* appearance,
                        const Transform* transform, int scope, float alphaFactor) const {
  // One shared bit is enough: scope 3 is drawn by camera scope 2, scope 1 is not. The camera scope
  // -1 accepts every scope but 0.
  if ((scope & m_cameraScope) == 0) return;
  Renderer* r = getRenderer();
  if (!r) return;
  r->pushModelTransform(transform);
  r->render(vertices, indices, appearance, alphaFactor);
  r->popModelTransform();
}

void Graphics3D::render(const World* world) {
  if (!world) return;
  Camera* camera = world->getActiveCamera();
  // Leaving here skips the clear too, so the target keeps its previous contents.
  if (!camera || !camera->getTransformTo(world, &m_worldCameraTransform)) return;
  setCamera(camera, &m_worldCameraTransform);
  clear(world->getBackground());
  render(world, nullptr);
}

void Graphics3D::render(const Node* node, const Transform* transform) {
  m_queueCount = 0;
  // Rewinding the index reuses the pooled transforms. Entries queued by an earlier call point into
  // them and must not be used after this.
  m_poolIndex = 0;
  if (!node || !getRenderer()) return;
  compileRenderableNodeList(node, transform, m_cameraScope);
  sortQueue();
  for (int i = 0; i < m_queueCount; ++i) {
    const RenderNode& e = m_queue[i];
    render(e.vertexBuffer, e.indexBuffer, e.appearance, e.transform, e.node->getScope(), e.node->getAlphaFactor());
  }
  m_queueCount = 0;
}

void Graphics3D::queue(const RenderNode& entry) {
  if (m_queueCount == m_queueCapacity) {
    // Capacity goes 0, 9, 20, 34 and so on. The scratch array grows with the queue because
    // sortQueue needs room for every entry, but its contents need no copying. The entry passed in
    // must not lie inside m_queue, which is freed before the final assignment.
    int capacity = m_queueCapacity + m_queueCapacity / 4 + 9;
    RenderNode* grown = new RenderNode[capacity];
    for (int i = 0; i < m_queueCount; ++i) grown[i] = m_queue[i];
    delete[] m_queue;
    delete[] m_sortScratch;
    m_queue = grown;
    m_sortScratch = new RenderNode[capacity];
    m_queueCapacity = capacity;
  }
  m_queue[m_queueCount++] = entry;
}

// Groups are walked with a stack of their own (deep trees do not recurse),
// children in order, so that the queue holds the meshes in scene order.
void Graphics3D::compileRenderableNodeList(const Node* node, const Transform* transform, int scope) {
  // The root's own transform is never applied; the caller's transform takes its place. A disabled
  // group hides everything below it.
  if (!node->isRenderingEnabled()) return;
  const Group* root = m3g_cast<Group>(node);
  if (!root) {
    queueMesh(node, transform, scope);
    return;
  }
  struct Level {
    const Group* group;
    int next;
    Transform transform;  // to the root's space, for the group's children
  };
  std::vector<Level> path;
  path.push_back({root, 0, transform ? Transform(*transform) : Transform()});
  const bool rootHasTransform = transform != nullptr;
  while (!path.empty()) {
    Level& level = path.back();
    if (level.next >= level.group->getChildCount()) {
      path.pop_back();
      continue;
    }
    const Node* child = level.group->getChild(level.next++);
    if (!child || !child->isRenderingEnabled()) continue;
    Transform childTransform;
    // Directly below a root without a transform there is nothing to multiply by, so the child's
    // own transform is enough.
    if (path.size() > 1 || rootHasTransform) {
      childTransform.set(&level.transform);
      child->getCompositeTransformCumulative(&childTransform);
    } else {
      child->getCompositeTransform(&childTransform);
    }
    // push_back may move the levels in memory, so level must not be used from here on.
    if (const Group* group = m3g_cast<Group>(child))
      path.push_back({group, 0, childTransform});
    else
      queueMesh(child, &childTransform, scope);
  }
}

void Graphics3D::queueMesh(const Node* node, const Transform* transform, int scope) {
  const Mesh* mesh = m3g_cast<Mesh>(node);
  if (!mesh || (mesh->getScope() & scope) == 0) return;
  // A mesh without vertices, or one whose indices reach past them, draws
  // nothing.
  const VertexBuffer* vertices = mesh->getVertexBuffer();
  if (!vertices || !mesh->isDrawable()) return;

  // All submeshes of a mesh share one pooled transform. The pool holds pointers, so growing it
  // leaves transforms that are already queued where they are.
  if (m_poolIndex == m_transformPool->size()) m_transformPool->addElement(new Transform());
  Transform* pooled = m_transformPool->elementAt(m_poolIndex++);
  if (transform) {
    pooled->set(transform);
  } else {
    pooled->setIdentity();
  }

  int submeshes = mesh->getSubmeshCount();
  for (int i = 0; i < submeshes; ++i) {
    const Appearance* appearance = mesh->getAppearance(i);
    const IndexBuffer* indices = mesh->getIndexBuffer(i);
    if (!appearance || !indices) continue;
    const CompositingMode* mode = appearance->getCompositingMode();
    RenderNode entry;
    entry.node = mesh;
    entry.transform = pooled;
    entry.layer = appearance->getLayer();
    // A missing mode is sorted as REPLACE, which is also the blending of a new CompositingMode.
    entry.blending = mode ? mode->getBlending() : CompositingMode::REPLACE;
    entry.appearance = appearance;
    entry.indexBuffer = indices;
    entry.vertexBuffer = vertices;
    queue(entry);
  }
}

void Graphics3D::sortQueue() {
  // Stable, so that equal entries are drawn in scene order every frame:
  // insertion sort of short runs, then merges between the queue and the
  // scratch array (no allocation).
  constexpr int kRun = 8;
  int n = m_queueCount;
  for (int start = 0; start < n; start += kRun) {
    int end = start + kRun < n ? start + kRun : n;
    for (int i = start + 1; i < end; ++i) {
      RenderNode e = m_queue[i];
      int j = i;
      // The strict comparison stops at an equal entry, which keeps scene order.
      while (j > start && e < m_queue[j - 1]) {
        m_queue[j] = m_queue[j - 1];
        --j;
      }
      m_queue[j] = e;
    }
  }
  RenderNode* from = m_queue;
  RenderNode* to = m_sortScratch;
  // With 20 entries the runs are 0-7, 8-15 and 16-19. Width 8 merges the first two and copies the
  // third, then width 16 merges the rest. Clipping mid and hi to n leaves the right run empty when
  // there is no partner.
  for (int width = kRun; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = lo + width < n ? lo + width : n;
      int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int a = lo, b = mid, o = lo;
      // Ties take the left run first.
      while (a < mid && b < hi) to[o++] = from[b] < from[a] ? from[b++] : from[a++];
      while (a < mid) to[o++] = from[a++];
      while (b < hi) to[o++] = from[b++];
    }
    RenderNode* t = from;
    from = to;
    to = t;
  }
  // An odd number of passes ends in the scratch array: 12 entries take one pass and are copied
  // back, 20 take two and are already in place.
  if (from != m_queue)
    for (int i = 0; i < n; ++i) m_queue[i] = from[i];
}

}  // namespace m3g
