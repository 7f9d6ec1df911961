#include "iphone/microedition/m3g/Group.h"

#include <utility>
#include <vector>

namespace m3g {

GroupClass s_class;

::midp::String* GroupClass::getName() const { return new ::midp::String("javax.microedition.m3g.Group"); }

::midp::Object* GroupClass::newInstance() const { return new Group(); }

Group::Group() : m_children(nullptr) {}

namespace {

// Children of groups being destroyed that still wait for their release;
// set while the outermost group destructor of this thread runs, so that a
// deep tree is freed one level after another instead of by recursion.
thread_local std::vector<Node*>* t_released = nullptr;

bool isPlainGroup(const Node* node) { return node->getM3GUniqueClassID() == ClassID::GROUP; }

}  // namespace

Group::~Group() {
  if (!m_children) return;
  std::vector<Node*> released;
  const bool outermost = t_released == nullptr;
  if (outermost) t_released = &released;
  while (m_children->size() > 0) {
    Node* child = m_children->lastElement();
    child->setParent(nullptr);
    child->_incRef();
    t_released->push_back(child);
    m_children->removeElement(child);
  }
  midp::releaseRef(m_children);
  if (!outermost) return;
  while (!released.empty()) {
    Node* child = released.back();
    released.pop_back();
    midp::DECREF(child);
  }
  t_released = nullptr;
}

::midp::Class* Group::getClass() const { return &s_class; }

// Nested groups are copied level by level with a stack of their own, so
// that a deep tree does not recurse.
void Group::duplicateTo(Object3D* target) const {
  Node::duplicateTo(target);
  std::vector<std::pair<const Group*, Group*>> pending{{this, static_cast<Group*>(target)}};
  while (!pending.empty()) {
    auto [source, copy] = pending.back();
    pending.pop_back();
    int n = source->getChildCount();
    for (int i = 0; i < n; ++i) {
      const Node* child = source->m_children->elementAt(i);
      if (isPlainGroup(child)) {
        const Group* group = static_cast<const Group*>(child);
        Group* childCopy = new Group();
        group->Node::duplicateTo(childCopy);
        copy->addChild(childCopy);
        pending.push_back({group, childCopy});
        continue;
      }
      // A child whose class makes no instances (a camera) is left out.
      Object3D* childCopy = child->duplicate();
      if (childCopy) copy->addChild(static_cast<Node*>(childCopy));
    }
  }
}

// Depth first in child order as by recursion, with a stack of nested groups.
void Group::findReference(Object3DFinder& finder) const {
  Node::findReference(finder);
  std::vector<std::pair<const Group*, int>> path{{this, 0}};
  while (!path.empty() && !finder.result) {
    auto& [group, next] = path.back();
    if (next >= group->getChildCount()) {
      path.pop_back();
      continue;
    }
    const Node* child = group->m_children->elementAt(next++);
    if (!isPlainGroup(child)) {
      searchReference(finder, child);
      continue;
    }
    const Group* inner = static_cast<const Group*>(child);
    if (inner->m_userID == finder.userID) {
      finder.result = const_cast<Group*>(inner);
      break;
    }
    inner->Node::findReference(finder);
    path.push_back({inner, 0});
  }
}

int Group::getReferences(midp::array<Object3D*>& references) const {
  int n = Node::getReferences(references);
  int count = getChildCount();
  for (int i = 0; i < count; ++i) n = putReference(references, n, m_children->elementAt(i));
  return n;
}

void Group::addChild(Node* child) {
  if (!child) return;
  child->setParent(this);
  if (!m_children) midp::setRef(m_children, new midp::VectorSE<Node>(10, 10));
  m_children->addElement(child);
}

void Group::removeChild(Node* child) {
  if (!child) return;
  child->setParent(nullptr);
  if (m_children) m_children->removeElement(child);
}

int Group::getChildCount() const { return m_children ? m_children->size() : 0; }

Node* Group::getChild(int index) const {
  if (index < 0 || index >= getChildCount()) return nullptr;
  return m_children->elementAt(index);
}

}  // namespace m3g
