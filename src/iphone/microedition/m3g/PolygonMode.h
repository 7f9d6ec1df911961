// Culling, winding and shading of a submesh's polygons.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

// Six independent settings: a setter stores its value and notifies nobody, so a reader sees a
// change only by calling the getter again. A field added here also needs a line in duplicateTo, or
// copies keep the constructor's default for it.
class PolygonMode : public Object3D {
 public:
  // The three groups do not overlap (160 to 162, 164 to 165, 168 to 169), so a value given to the
  // wrong setter matches no constant of that setting.
  static constexpr int CULL_BACK = 160;
  static constexpr int CULL_FRONT = 161;
  static constexpr int CULL_NONE = 162;
  static constexpr int SHADE_FLAT = 164;
  static constexpr int SHADE_SMOOTH = 165;
  static constexpr int WINDING_CCW = 168;
  static constexpr int WINDING_CW = 169;

  PolygonMode();

  // PolygonModeClass: "javax.microedition.m3g.PolygonMode".
  MIDP_OBJECT_CLASS
  void duplicateTo(Object3D* target) const override;
  int getM3GUniqueClassID() const override { return ClassID::POLYGON_MODE; }

  // Values are stored unchecked.
  void setCulling(int mode) { m_culling = mode; }
  int getCulling() const { return m_culling; }
  void setWinding(int mode) { m_winding = mode; }
  int getWinding() const { return m_winding; }
  void setShading(int mode) { m_shading = mode; }
  int getShading() const { return m_shading; }
  // Kept for the file format; there is no lighting.
  void setTwoSidedLightingEnable(bool enable) { m_twoSidedLightingEnable = enable; }
  bool isTwoSidedLightingEnabled() const { return m_twoSidedLightingEnable; }
  void setLocalCameraLightingEnable(bool enable) { m_localCameraLightingEnable = enable; }
  bool isLocalCameraLightingEnabled() const { return m_localCameraLightingEnable; }
  void setPerspectiveCorrectionEnable(bool enable) { m_perspectiveCorrectionEnable = enable; }
  bool isPerspectiveCorrectionEnabled() const { return m_perspectiveCorrectionEnable; }

 private:
  // Starts as CULL_BACK but can hold any int afterwards, so a switch over it needs a default case.
  int m_culling;
  int m_winding;
  int m_shading;
  bool m_twoSidedLightingEnable;
  bool m_localCameraLightingEnable;
  bool m_perspectiveCorrectionEnable;
};

MIDP_METACLASS(PolygonModeClass)

}  // namespace m3g
