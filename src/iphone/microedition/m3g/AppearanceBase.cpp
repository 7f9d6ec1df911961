/*
 * Keeps the layer and counted references to the two modes for derived appearances. The setters
 * exchange references, the destructor releases them, and copying or listing starts with the
 * Object3D part.
 */
#include "iphone/microedition/m3g/AppearanceBase.h"

#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/PolygonMode.h"

namespace m3g {

AppearanceBase::AppearanceBase() : m_layer(0), m_polygonMode(nullptr), m_compositingMode(nullptr) {}

AppearanceBase::~AppearanceBase() {
  midp::releaseRef(m_polygonMode);
  midp::releaseRef(m_compositingMode);
}

void AppearanceBase::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  AppearanceBase* copy = static_cast<AppearanceBase*>(target);
  copy->m_layer = m_layer;
  // Assigning the pointer directly would leave the copy releasing a reference that it never took.
  copy->setCompositingMode(m_compositingMode);
  copy->setPolygonMode(m_polygonMode);
}

int AppearanceBase::getReferences(midp::array<Object3D*>& references) const {
  int n = Object3D::getReferences(references);
  n = putReference(references, n, m_compositingMode);
  return putReference(references, n, m_polygonMode);
}

void AppearanceBase::setCompositingMode(CompositingMode* mode) { midp::setRef(m_compositingMode, mode); }

void AppearanceBase::setPolygonMode(PolygonMode* mode) { midp::setRef(m_polygonMode, mode); }

}  // namespace m3g
