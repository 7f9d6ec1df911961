// A node with a projection: generic matrix, parallel or perspective.
#pragma once

#include "iphone/microedition/m3g/Node.h"

namespace m3g {

class Camera : public Node {
 public:
  static constexpr int GENERIC = 48;
  static constexpr int PARALLEL = 49;
  static constexpr int PERSPECTIVE = 50;

  Camera();

  int getM3GUniqueClassID() const override { return ClassID::CAMERA; }
  // Cameras make no instances, so duplicate() gives null; a direct call
  // still copies the whole camera.
  void duplicateTo(Object3D* target) const override;

  // Field of view in degrees, aspect (width / height), near, far.
  void setPerspective(float fovy, float aspect, float near, float far);
  void setPerspectivex(int fovy, int aspect, int near, int far);
  // Height of the view volume, aspect, near, far.
  void setParallel(float height, float aspect, float near, float far);
  void setGeneric(const Transform* transform);
  // Copies the (recomputed) projection into `out` when it is not null;
  // returns the projection type in every case.
  int getProjection(Transform* out) const;
  void updateCachedProjectionTransform() const;

  int getProjectionType() const { return m_projectionType; }
  const float* getProjectionParameters() const { return m_params; }

 private:
  // Field of view or height first, then aspect ratio and clipping planes.
  void setProjection(int type, float first, float aspect, float near, float far);

  int m_projectionType;
  float m_params[4];
  mutable Transform m_projection;
};

}  // namespace m3g
