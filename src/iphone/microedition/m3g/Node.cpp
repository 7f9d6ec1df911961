#include "iphone/microedition/m3g/Node.h"

#include "iphone/microedition/Thread.h"
#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

midp::VectorSE<Node>* Node::s_nodeList = nullptr;
std::atomic<bool> Node::s_nodeListLocked{false};

namespace {

// Created once, by the first node, whichever thread makes it; never released.
midp::VectorSE<Node>* scratchList() {
  static midp::VectorSE<Node>* list = [] {
    auto* l = new midp::VectorSE<Node>(10, 10);
    l->_incRef();
    Node::s_nodeList = l;
    return l;
  }();
  return list;
}

// Appends `from` and its ancestors up to, not including, `to`. True when `to`
// was met, false when the root was passed.
bool walkUp(midp::VectorSE<Node>* list, Node* from, const Node* to) {
  list->addElement(from);
  for (Node* p = from->getParent();; p = p->getParent()) {
    if (p == to) return true;
    if (!p) return false;
    list->addElement(p);
  }
}

// Empties the list keeping its capacity. Its references are dropped without
// deleting: a root that nobody holds must survive a query.
void clearList(midp::VectorSE<Node>* list) {
  for (int i = 0; i < list->m_elementCount; ++i) {
    Node* n = list->m_elementData[i];
    list->m_elementData[i] = nullptr;
    n->_decRef();
  }
  list->m_elementCount = 0;
}

}  // namespace

Node::Node() : m_parent(nullptr), m_renderingEnable(true), m_alphaFactor(65536), m_scope(-1) { scratchList(); }

Node::~Node() { m_parent = nullptr; }

void Node::updateAnimationProperty(int property, const midp::array<float>& v) {
  Transformable::updateAnimationProperty(property, v);
  if (v.length < 1) return;
  if (property == AnimationProperty::ALPHA)
    m_alphaFactor = roundToFixed(v[0]);
  else if (property == AnimationProperty::VISIBILITY)
    m_renderingEnable = v[0] > 0.5f;
}

void Node::updateAnimationProperty(int property, const midp::array<int>& v) {
  Transformable::updateAnimationProperty(property, v);
  if (v.length < 1) return;
  if (property == AnimationProperty::ALPHA)
    m_alphaFactor = v[0];
  else if (property == AnimationProperty::VISIBILITY)
    m_renderingEnable = v[0] >= 32768;
}

void Node::duplicateTo(Object3D* target) const {
  Transformable::duplicateTo(target);
  Node* copy = static_cast<Node*>(target);
  copy->m_alphaFactor = m_alphaFactor;
  copy->m_renderingEnable = m_renderingEnable;
  copy->m_scope = m_scope;
}

void Node::setAlphaFactor(float alpha) { m_alphaFactor = roundToFixed(alpha); }

float Node::getAlphaFactor() const { return fixedToFloat(m_alphaFactor); }

bool Node::getTransformTo(const Node* target, Transform* out) const {
  if (!target) return false;
  Node* self = const_cast<Node*>(this);
  Node* other = const_cast<Node*>(target);
  self->_incRef();
  other->_incRef();
  while (s_nodeListLocked.exchange(true, std::memory_order_acquire)) midp::Thread::yield();

  bool related = true;
  if (target == this) {
    out->setIdentity();
  } else {
    midp::VectorSE<Node>* list = scratchList();
    bool down = false;
    if (!walkUp(list, self, other)) {
      clearList(list);
      down = walkUp(list, other, self);
      related = down;
    }
    if (related) {
      // K(Pk) x ... x K(P1) x K(N): the far end's own composite takes no part.
      out->setIdentity();
      for (int i = list->size() - 1; i >= 0; --i) list->elementAt(i)->getCompositeTransformCumulative(out);
      if (down) out->invert();
    }
    clearList(list);
  }

  s_nodeListLocked.store(false, std::memory_order_release);
  // The callers hold their own references: release without deleting.
  self->_decRef();
  other->_decRef();
  return related;
}

}  // namespace m3g
