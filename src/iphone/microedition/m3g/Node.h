// A transformable element of the scene tree: parent, rendering switch, alpha
// factor and scope mask.
#pragma once

#include <atomic>

#include "iphone/microedition/m3g/Transformable.h"

namespace m3g {

class Node : public Transformable {
 public:
  Node();
  ~Node() override;

  // Alpha (256) and visibility (276), after the Transformable properties.
  void updateAnimationProperty(int property, const midp::array<float>& value) override;
  void updateAnimationProperty(int property, const midp::array<int>& value) override;
  void duplicateTo(Object3D* target) const override;

  Node* getParent() const { return m_parent; }
  // Stores the pointer only; groups call it.
  void setParent(Node* parent) { m_parent = parent; }
  void setRenderingEnable(bool enable) { m_renderingEnable = enable; }
  bool isRenderingEnabled() const { return m_renderingEnable; }
  // Stored as int(v * 65536 + 0.5).
  void setAlphaFactor(float alpha);
  void setAlphaFactorx(int alpha) { m_alphaFactor = alpha; }
  float getAlphaFactor() const;
  int getAlphaFactorx() const { return m_alphaFactor; }
  void setScope(int scope) { m_scope = scope; }
  int getScope() const { return m_scope; }
  // There is no picking.
  void setPickingEnable(bool) {}

  // The transform from this node's space to `target`'s, for a target that is
  // this node, an ancestor or a descendant; otherwise false with `out`
  // unchanged. Safe to call from several threads at once.
  bool getTransformTo(const Node* target, Transform* out) const;

  // Scratch list of getTransformTo and the flag that guards it.
  static midp::VectorSE<Node>* s_nodeList;
  static std::atomic<bool> s_nodeListLocked;

  Node* m_parent;  // holds no reference
  bool m_renderingEnable;
  int m_alphaFactor;  // 16.16
  int m_scope;
};

}  // namespace m3g
