#include "iphone/microedition/m3g/Group.h"

namespace m3g {

GroupClass s_class;

::midp::String* GroupClass::getName() const { return new ::midp::String("javax.microedition.m3g.Group"); }

::midp::Object* GroupClass::newInstance() const { return new Group(); }

Group::Group() : m_children(nullptr) {}

Group::~Group() {
  if (m_children) {
    while (m_children->size() > 0) {
      Node* child = m_children->lastElement();
      child->setParent(nullptr);
      m_children->removeElement(child);
    }
    midp::releaseRef(m_children);
  }
}

::midp::Class* Group::getClass() const { return &s_class; }

void Group::duplicateTo(Object3D* target) const {
  Node::duplicateTo(target);
  Group* copy = static_cast<Group*>(target);
  int n = getChildCount();
  for (int i = 0; i < n; ++i) {
    // A child whose class makes no instances (a camera) is left out.
    Object3D* child = m_children->elementAt(i)->duplicate();
    if (child) copy->addChild(static_cast<Node*>(child));
  }
}

void Group::findReference(Object3DFinder& finder) const {
  Node::findReference(finder);
  int n = getChildCount();
  for (int i = 0; i < n && !finder.result; ++i) searchReference(finder, m_children->elementAt(i));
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
