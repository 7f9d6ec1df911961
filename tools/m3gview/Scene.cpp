#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "iphone/microedition/m3g/Camera.h"
#include "iphone/microedition/m3g/Mesh.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"

namespace m3gview {

namespace {

using m3g::ClassID;

bool isGroup(const m3g::Node* n) {
  int id = n->getM3GUniqueClassID();
  return id == ClassID::GROUP || id == ClassID::WORLD;
}

bool isMesh(const m3g::Node* n) {
  int id = n->getM3GUniqueClassID();
  return id == ClassID::MESH || id == ClassID::SKINNED_MESH;
}

bool isNode(const m3g::Object3D* o) {
  int id = o->getM3GUniqueClassID();
  return id == ClassID::CAMERA || id == ClassID::GROUP || id == ClassID::MESH || id == ClassID::WORLD;
}

// Every node below `n` (itself included) in tree order, by a stack of its
// own: trees may be deeper than the call stack.
template <class Visit>
void walk(m3g::Node* n, Visit visit) {
  std::vector<m3g::Node*> pending{n};
  while (!pending.empty()) {
    m3g::Node* node = pending.back();
    pending.pop_back();
    visit(node);
    if (!isGroup(node)) continue;
    auto* g = static_cast<m3g::Group*>(node);
    for (int i = g->getChildCount() - 1; i >= 0; --i) pending.push_back(g->getChild(i));
  }
}

// Within one commit budget: a file whose vertex data would pass it renders
// without the meshes refused (the budget says how many).
void commitMeshes(m3g::Node* n) {
  m3g::CommitBudget budget;
  walk(n, [](m3g::Node* node) {
    if (isMesh(node)) static_cast<m3g::Mesh*>(node)->commit();
  });
}

struct Box {
  float lo[3] = {INFINITY, INFINITY, INFINITY};
  float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  bool empty() const { return !(lo[0] <= hi[0]); }
  void add(const float* p) {
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(p[i])) return;
    }
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
};

// The positions of one mesh, whose transform to the world is `toWorld`.
void addMesh(const m3g::Mesh* mesh, const m3g::Transform& toWorld, Box& box) {
  const m3g::VertexBuffer* vb = mesh->getVertexBuffer();
  float scaleBias[4];
  const m3g::VertexArray* positions = vb ? vb->getPositions(scaleBias) : nullptr;
  if (!positions || positions->getVertexCount() < 1) return;
  const int count = positions->getVertexCount(), components = positions->getComponentCount();
  if (components < 2) return;
  std::vector<float> values(static_cast<size_t>(count) * components);
  positions->get(0, count, values.data());
  for (int v = 0; v < count; ++v) {
    const float* p = &values[static_cast<size_t>(v) * components];
    float q[4] = {0, 0, 0, 1};
    for (int c = 0; c < std::min(components, 3); ++c) q[c] = scaleBias[0] * p[c] + scaleBias[1 + c];
    toWorld.transform(q, 4);
    if (q[3] != 0.0f && q[3] != 1.0f)
      for (int c = 0; c < 3; ++c) q[c] /= q[3];
    box.add(q);
  }
}

// The positions of every mesh that renders below `n`, whose transform to
// the world is `toWorld`, walked as the render queue walks the tree.
void addMeshes(const m3g::Node* n, const m3g::Transform& toWorld, Box& box) {
  std::vector<std::pair<const m3g::Node*, m3g::Transform>> pending{{n, toWorld}};
  while (!pending.empty()) {
    auto [node, t] = pending.back();
    pending.pop_back();
    if (!node->isRenderingEnabled()) continue;
    if (isMesh(node)) addMesh(static_cast<const m3g::Mesh*>(node), t, box);
    if (!isGroup(node)) continue;
    auto* g = static_cast<const m3g::Group*>(node);
    for (int i = g->getChildCount() - 1; i >= 0; --i) {
      const m3g::Node* child = g->getChild(i);
      m3g::Transform composite, childToWorld(t);
      child->getCompositeTransform(&composite);
      childToWorld.postMultiply(&composite);
      pending.push_back({child, childToWorld});
    }
  }
}

// Whether the world's active camera can show it: Graphics3D renders nothing
// for a camera outside the world.
bool hasUsableCamera(const m3g::World* world) {
  const m3g::Camera* camera = world->getActiveCamera();
  m3g::Transform t;
  return camera && camera->getTransformTo(world, &t);
}

constexpr float kFieldOfView = 60.0f;  // degrees, across the landscape picture
constexpr float kMargin = 1.1f;

}  // namespace

Scene::Scene(const midp::array<m3g::Object3D*>& roots) {
  for (int i = 0; i < roots.length && !m_world; ++i) {
    if (roots[i]->getM3GUniqueClassID() == ClassID::WORLD && hasUsableCamera(static_cast<m3g::World*>(roots[i])))
      midp::setRef(m_world, static_cast<m3g::World*>(roots[i]));
  }
  if (!m_world) {
    for (int i = 0; i < roots.length && !m_world; ++i)
      if (roots[i]->getM3GUniqueClassID() == ClassID::WORLD) midp::setRef(m_world, static_cast<m3g::World*>(roots[i]));
    if (!m_world) midp::setRef(m_world, new m3g::World());
    // Roots have no parent; a world cannot go inside another.
    for (int i = 0; i < roots.length; ++i) {
      m3g::Object3D* o = roots[i];
      if (isNode(o) && o->getM3GUniqueClassID() != ClassID::WORLD) m_world->addChild(static_cast<m3g::Node*>(o));
    }
    midp::setRef(m_camera, new m3g::Camera());
    m_world->addChild(m_camera);
    m_world->setActiveCamera(m_camera);
  }
  commitMeshes(m_world);
}

Scene::~Scene() {
  midp::releaseRef(m_camera);
  midp::releaseRef(m_world);
}

void Scene::animate(int worldTime) { m_world->animate(worldTime); }

void Scene::frame(int viewportWidth, int viewportHeight) {
  if (!m_camera) return;
  Box box;
  addMeshes(m_world, m3g::Transform(), box);
  float centre[3] = {0, 0, 0}, half[3] = {1, 1, 1};
  if (!box.empty()) {
    for (int i = 0; i < 3; ++i) {
      centre[i] = 0.5f * (box.lo[i] + box.hi[i]);
      half[i] = 0.5f * (box.hi[i] - box.lo[i]);
    }
    // A flat or empty extent still gets a view a little larger than zero.
    float size = std::max({half[0], half[1], half[2]});
    if (size <= 0.0f) size = 1.0f;
    for (int i = 0; i < 2; ++i) half[i] = std::max(half[i], 0.01f * size);
  }
  // Portrait viewport turned to landscape: world x runs along the viewport's
  // height, world y along its width.
  const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
  const float tanX = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
  const float tanY = tanX * aspect;
  // Distance from the camera to the box's front face.
  const float front = kMargin * std::max(half[0] / tanX, half[1] / tanY);
  const float distance = front + half[2];
  m_camera->setPerspective(kFieldOfView, aspect, 0.5f * front, 2.0f * (front + 2.0f * half[2]));
  m_camera->setTranslation(centre[0], centre[1], centre[2] + distance);
  m_camera->setOrientation(90.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace m3gview
