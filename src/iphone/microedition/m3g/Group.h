// A node with an ordered list of child nodes, each held by reference.
#pragma once

#include "iphone/microedition/m3g/Node.h"

namespace m3g {

class Group : public Node {
 public:
  Group();
  ~Group() override;

  // The one static GroupClass, s_class, for groups and worlds alike.
  ::midp::Class* getClass() const override;
  // The Node part, then a duplicate of each child that can be duplicated.
  void duplicateTo(Object3D* target) const override;
  // Tracks first, then the children in order.
  void findReference(Object3DFinder& finder) const override;
  int getReferences(midp::array<Object3D*>& references) const override;
  int getM3GUniqueClassID() const override { return ClassID::GROUP; }

  // Makes this group the child's parent and appends it (null is ignored).
  // The caller adds a node that has no parent, never this group or one of
  // its ancestors.
  void addChild(Node* child);
  // Clears the node's parent whether or not it is a child here, then removes
  // its first entry and releases the group's reference.
  void removeChild(Node* child);
  int getChildCount() const;
  Node* getChild(int index) const;

 private:
  midp::VectorSE<Node>* m_children;
};

// Makes empty groups ("javax.microedition.m3g.Group"). Its single instance
// lives for the program; taking and releasing references never deletes it.
class GroupClass : public ::midp::Class {
 public:
  ::midp::String* getName() const override;
  ::midp::Object* newInstance() const override;
  bool _decRef() override { return false; }
  void _incRef() override {}
};

extern GroupClass s_class;

}  // namespace m3g
