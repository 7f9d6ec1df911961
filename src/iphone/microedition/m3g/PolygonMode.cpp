/*
 * Gives a new polygon mode its defaults and copies the settings on duplication, where duplicateTo
 * overwrites the defaults that the factory's constructor call has just set.
 */
#include "iphone/microedition/m3g/PolygonMode.h"

namespace m3g {

MIDP_CLASS_IMPL(PolygonMode, PolygonModeClass, "javax.microedition.m3g.PolygonMode", new PolygonMode())

PolygonMode::PolygonMode()
    : m_culling(CULL_BACK),
      m_winding(WINDING_CCW),
      m_shading(SHADE_SMOOTH),
      m_twoSidedLightingEnable(false),
      m_localCameraLightingEnable(false),
      m_perspectiveCorrectionEnable(false) {}

void PolygonMode::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  // The cast is unchecked: target has to be a PolygonMode, as an object from this class's
  // metaobject is.
  PolygonMode* copy = static_cast<PolygonMode*>(target);
  copy->m_culling = m_culling;
  copy->m_winding = m_winding;
  copy->m_shading = m_shading;
  copy->m_twoSidedLightingEnable = m_twoSidedLightingEnable;
  copy->m_localCameraLightingEnable = m_localCameraLightingEnable;
  copy->m_perspectiveCorrectionEnable = m_perspectiveCorrectionEnable;
}

}  // namespace m3g
