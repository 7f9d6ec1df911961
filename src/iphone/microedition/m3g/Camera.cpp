/*
 * Stores projection settings and turns them into a matrix only when one is asked for. The parallel
 * and perspective setters record four parameters, and getProjection rebuilds the matrix from them.
 * A generic camera keeps the matrix it was given.
 */
#include "iphone/microedition/m3g/Camera.h"

#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

Camera::Camera() : m_projectionType(GENERIC), m_params{0.0f, 0.0f, 0.0f, 0.0f} {}

void Camera::duplicateTo(Object3D* target) const {
  Node::duplicateTo(target);
  Camera* copy = static_cast<Camera*>(target);
  copy->m_projectionType = m_projectionType;
  for (int i = 0; i < 4; ++i) copy->m_params[i] = m_params[i];
  // A generic camera's matrix cannot be rebuilt from the parameters, so it has to be copied as
  // well.
  copy->m_projection = m_projection;
}

void Camera::setProjection(int type, float first, float aspect, float near, float far) {
  m_params[0] = first;
  m_params[1] = aspect;
  m_params[2] = near;
  m_params[3] = far;
  m_projectionType = type;
}

void Camera::setPerspective(float fovy, float aspect, float near, float far) {
  setProjection(PERSPECTIVE, fovy, aspect, near, far);
}

void Camera::setPerspectivex(int fovy, int aspect, int near, int far) {
  setPerspective(fixedToFloat(fovy), fixedToFloat(aspect), fixedToFloat(near), fixedToFloat(far));
}

void Camera::setParallel(float height, float aspect, float near, float far) {
  setProjection(PARALLEL, height, aspect, near, far);
}

void Camera::setGeneric(const Transform* transform) {
  m_projectionType = GENERIC;
  m_projection.set(transform);
}

int Camera::getProjection(Transform* out) const {
  if (out) {
    updateCachedProjectionTransform();
    out->set(&m_projection);
  }
  return m_projectionType;
}

void Camera::updateCachedProjectionTransform() const {
  // For a generic camera m_projection is the source, not a cache, and must stay untouched.
  if (m_projectionType != PARALLEL && m_projectionType != PERSPECTIVE) return;
  float a = m_params[1], n = m_params[2], f = m_params[3];
  float m[16] = {};
  if (m_projectionType == PARALLEL) {
    float h = m_params[0];
    m[0] = 2.0f / (h * a);
    m[5] = 2.0f / h;
    m[10] = -2.0f / (f - n);
    m[11] = -(n + f) / (f - n);
    m[15] = 1.0f;
  } else {
    // tan(fovy / 2) by the first five terms of its series, on purpose.
    float x = m_params[0] * 0.008726646f;
    float x2 = x * x;
    float x3 = x2 * x;
    float x5 = x3 * x2;
    float x7 = x5 * x2;
    float x9 = x7 * x2;
    // At 90 degrees x is about 0.7854 and t about 0.9992 instead of 1; the shortfall grows with
    // the angle.
    float t = x + x3 * 0.33333334f + x5 * 0.13333334f + x7 * 0.053968254f + x9 * 0.021869488f;
    m[0] = 1.0f / (t * a);
    m[5] = 1.0f / t;
    // Together with the -1 in m[14], which makes w equal to -z, this maps the near plane to -1 and
    // the far plane to 1. With near 1 and far 3, m[10] is -2 and m[11] is -3: z = -3 gives 3 / 3 =
    // 1.
    m[10] = -(f + n) / (f - n);
    m[11] = f * (n * -2.0f) / (f - n);
    m[14] = -1.0f;
    m[15] = 0.0f;
  }
  m_projection.set(m);
}

}  // namespace m3g
