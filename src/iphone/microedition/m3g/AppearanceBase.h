// The part of an appearance that the render queue sorts by: a layer, a
// compositing mode and a polygon mode.
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

class CompositingMode;
class PolygonMode;

class AppearanceBase : public Object3D {
 public:
  AppearanceBase();
  ~AppearanceBase() override;

  // Layer; the modes shared.
  void duplicateTo(Object3D* target) const override;
  // Tracks, then the compositing mode, then the polygon mode.
  int getReferences(midp::array<Object3D*>& references) const override;

  // The first key of the render order: lower layers draw first.
  void setLayer(int layer) { m_layer = layer; }
  int getLayer() const { return m_layer; }
  // Both take a reference to the new mode (null clears) and release the old.
  void setCompositingMode(CompositingMode* mode);
  CompositingMode* getCompositingMode() const { return m_compositingMode; }
  void setPolygonMode(PolygonMode* mode);
  PolygonMode* getPolygonMode() const { return m_polygonMode; }

 private:
  int m_layer;
  PolygonMode* m_polygonMode;
  CompositingMode* m_compositingMode;
};

}  // namespace m3g
