/*
 * Does the arithmetic of a 4x4 matrix stored row by row, with the translation in elements 3, 7 and
 * 11. The post methods multiply on the right, so the operation added last is the first to act on a
 * vector. Rotations pass from angle and axis to a quaternion, then to a 3x3 block that
 * postMultiply_34 applies. The 16.16 variants convert and call the float ones, except
 * angleAxisToQuatx, which does its own calculation.
 */
#include "iphone/microedition/m3g/Transform.h"

#include <cmath>
#include <cstring>

#include "iphone/microedition/Math.h"
#include "iphone/microedition/String.h"
#include "iphone/microedition/m3g/Fixed.h"

namespace m3g {

MIDP_CLASS_IMPL(Transform, TransformClass, "javax.microedition.m3g.Transform", new Transform())

const float Transform::s_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Transform::Transform() { setIdentity(); }

// Identity comes first because set ignores null: a null argument gives an identity matrix.
Transform::Transform(const Transform* other) {
  setIdentity();
  set(other);
}

void Transform::setIdentity() { std::memcpy(m_matrix, s_identity, sizeof m_matrix); }

void Transform::set(const Transform* other) {
  // The self test also keeps memcpy from getting overlapping ranges, which it does not allow.
  if (other && other != this) std::memcpy(m_matrix, other->m_matrix, sizeof m_matrix);
}

// memmove, because m16 may point into this very matrix, for example from elements().
void Transform::set(const float* m16) { std::memmove(m_matrix, m16, sizeof m_matrix); }

void Transform::set(const midp::array<float>& m16) { set(m16.elements()); }

void Transform::get(float* m16) const { std::memmove(m16, m_matrix, sizeof m_matrix); }

void Transform::postMultiply(const Transform* other) {
  float o[16];
  std::memcpy(o, other->m_matrix, sizeof o);  // other may be this matrix
  for (int r = 0; r < 4; ++r) {
    float* row = m_matrix + 4 * r;
    // Saved before the loop: row[c] is overwritten while later columns still need the old values.
    float a0 = row[0], a1 = row[1], a2 = row[2], a3 = row[3];
    for (int c = 0; c < 4; ++c) row[c] = a0 * o[c] + a1 * o[4 + c] + a2 * o[8 + c] + a3 * o[12 + c];
  }
}

void Transform::postMultiply_34(const Transform* other) {
  float o[16];
  std::memcpy(o, other->m_matrix, sizeof o);
  for (int r = 0; r < 3; ++r) {
    float* row = m_matrix + 4 * r;
    float a0 = row[0], a1 = row[1], a2 = row[2], a3 = row[3];
    for (int c = 0; c < 3; ++c) row[c] = a0 * o[c] + a1 * o[4 + c] + a2 * o[8 + c];
    // With other's row 3 taken as 0 0 0 1, a3 is multiplied by 1 here and by 0 in the three
    // columns above.
    row[3] = a0 * o[3] + a1 * o[7] + a2 * o[11] + a3;
  }
}

void Transform::postTranslate(float tx, float ty, float tz) {
  for (int r = 0; r < 3; ++r) {
    float* row = m_matrix + 4 * r;
    // Only column 3 changes, by the offset turned and scaled through the existing block: after a
    // scale by 2, postTranslate(1, 0, 0) adds 2 to element 3. Row 3 is not updated, so it must be
    // 0 0 0 1 for an exact product.
    row[3] += row[0] * tx + row[1] * ty + row[2] * tz;
  }
}

void Transform::postTranslatex(int tx, int ty, int tz) {
  postTranslate(fixedToFloat(tx), fixedToFloat(ty), fixedToFloat(tz));
}

void Transform::postScale(float sx, float sy, float sz) {
  // All four rows, so the product also holds for a matrix whose row 3 is not 0 0 0 1.
  for (int r = 0; r < 4; ++r) {
    float* row = m_matrix + 4 * r;
    row[0] *= sx;
    row[1] *= sy;
    row[2] *= sz;
  }
}

void Transform::postScalex(int sx, int sy, int sz) { postScale(fixedToFloat(sx), fixedToFloat(sy), fixedToFloat(sz)); }

void Transform::postRotate(float angle, float ax, float ay, float az) {
  float q[4];
  angleAxisToQuat(angle, ax, ay, az, q);
  postRotateQuat(q[0], q[1], q[2], q[3]);
}

void Transform::postRotatex(int angle, int ax, int ay, int az) {
  postRotate(fixedToFloat(angle), fixedToFloat(ax), fixedToFloat(ay), fixedToFloat(az));
}

void Transform::postRotateQuat(float x, float y, float z, float w) {
  float lengthSquared = x * x + y * y + z * z + w * w;
  if (lengthSquared == 0.0f) return;  // no rotation rather than a matrix of NaNs
  // The runtime's square root here; the axis lengths use the exact one.
  float k = 1.0f / midp::Math::sqrt(lengthSquared);
  x *= k;
  y *= k;
  z *= k;
  w *= k;
  Transform r;
  float* m = r.m_matrix;
  // r starts as identity, so the elements not written here are already right. Example: (0, 0,
  // 0.7071, 0.7071), 90 degrees about z, gives m[0] = 0, m[1] = -1, m[4] = 1, m[5] = 0, which
  // turns the x axis onto y.
  m[0] = 1.0f - (2.0f * y * y + 2.0f * z * z);
  m[1] = 2.0f * x * y - 2.0f * z * w;
  m[2] = 2.0f * x * z + 2.0f * y * w;
  m[4] = 2.0f * x * y + 2.0f * z * w;
  m[5] = 1.0f - (2.0f * x * x + 2.0f * z * z);
  m[6] = 2.0f * y * z - 2.0f * x * w;
  m[8] = 2.0f * x * z - 2.0f * y * w;
  m[9] = 2.0f * y * z + 2.0f * x * w;
  m[10] = 1.0f - (2.0f * x * x + 2.0f * y * y);
  postMultiply_34(&r);
}

void Transform::postRotateQuatx(int qx, int qy, int qz, int qw) {
  postRotateQuat(fixedToFloat(qx), fixedToFloat(qy), fixedToFloat(qz), fixedToFloat(qw));
}

void Transform::invert() {
  // The inverse of x -> Ax + t has the block A^-1 and the translation -A^-1 t, so t is saved
  // before it is cleared and used after the block is inverted. Scale 2 with translation (6, 0, 0)
  // becomes scale 0.5 with (-3, 0, 0).
  float t0 = m_matrix[3], t1 = m_matrix[7], t2 = m_matrix[11];
  m_matrix[3] = m_matrix[7] = m_matrix[11] = 0.0f;
  m_matrix[12] = m_matrix[13] = m_matrix[14] = 0.0f;
  m_matrix[15] = 1.0f;
  invert3x3();
  for (int r = 0; r < 3; ++r) {
    float* row = m_matrix + 4 * r;
    row[3] = -(row[0] * t0 + row[1] * t1 + row[2] * t2);
  }
}

void Transform::invert3x3() {
  float a00 = m_matrix[0], a01 = m_matrix[1], a02 = m_matrix[2];
  float a10 = m_matrix[4], a11 = m_matrix[5], a12 = m_matrix[6];
  float a20 = m_matrix[8], a21 = m_matrix[9], a22 = m_matrix[10];
  // Cofactors of the first row serve twice: they give the determinant and, divided by it, the
  // first column of the inverse.
  float c00 = a11 * a22 - a12 * a21;
  float c01 = a12 * a20 - a10 * a22;
  float c02 = a10 * a21 - a11 * a20;
  // The block must have a non-zero determinant; the division has no fallback.
  float inv = 1.0f / (a00 * c00 + a01 * c01 + a02 * c02);
  m_matrix[0] = c00 * inv;
  m_matrix[1] = (a02 * a21 - a01 * a22) * inv;
  m_matrix[2] = (a01 * a12 - a02 * a11) * inv;
  m_matrix[4] = c01 * inv;
  m_matrix[5] = (a00 * a22 - a02 * a20) * inv;
  m_matrix[6] = (a02 * a10 - a00 * a12) * inv;
  m_matrix[8] = c02 * inv;
  m_matrix[9] = (a01 * a20 - a00 * a21) * inv;
  m_matrix[10] = (a00 * a11 - a01 * a10) * inv;
}

void Transform::transform(midp::array<float>& vectors) const { transform(vectors.elements(), vectors.length); }

void Transform::transform(float* v, int count) const {
  // A trailing partial vector is left alone.
  for (int i = 0; i + 3 < count; i += 4) {
    // Copied out because the results go back into the same four floats. There is no division by w
    // afterwards.
    float x = v[i], y = v[i + 1], z = v[i + 2], w = v[i + 3];
    for (int r = 0; r < 4; ++r) {
      const float* row = m_matrix + 4 * r;
      v[i + r] = row[0] * x + row[1] * y + row[2] * z + row[3] * w;
    }
  }
}

void Transform::angleAxisToQuat(float angle, float ax, float ay, float az, float* quat) {
  float axisSquared = ax * ax + ay * ay + az * az;
  if (axisSquared == 0.0f) {
    // A zero axis names no rotation.
    quat[0] = quat[1] = quat[2] = 0.0f;
    quat[3] = 1.0f;
    return;
  }
  // Half the angle in radians: 90 degrees gives PI / 4.
  float h = angle * midp::Math::PI / 360.0f;
  float s = midp::Math::sin(h);
  float c = midp::Math::cos(h);
  float inv = 1.0f / std::sqrt(axisSquared);
  quat[0] = inv * (s * ax);
  quat[1] = inv * (s * ay);
  quat[2] = inv * (s * az);
  quat[3] = c;
}

void Transform::angleAxisToQuatx(int angle, int ax, int ay, int az, int* quat) {
  // Gives the exact identity, which Transformable compares against to skip the rotation.
  if (angle == 0 || (ax == 0 && ay == 0 && az == 0)) {
    quat[0] = quat[1] = quat[2] = 0;
    quat[3] = 65536;
    return;
  }
  // 23592960 is 360 * 65536, so this is half the angle in radians again, from 16.16 degrees.
  float h = static_cast<float>(angle) * midp::Math::PI / 23592960.0f;
  float s = midp::Math::sin(h);
  float c = midp::Math::cos(h);
  float fx = fixedToFloat(ax), fy = fixedToFloat(ay), fz = fixedToFloat(az);
  float k = 1.0f / std::sqrt(fx * fx + fy * fy + fz * fz);
  // The axis component stays in 16.16 while k comes from the converted axis, so the product is
  // already 16.16. For 90 degrees about (0, 0, 65536), z is 0.7071 * 65536 = 46340.95, and adding
  // 0.5 before truncation gives 46341.
  quat[0] = truncToInt(0.5f + k * (s * static_cast<float>(ax)));
  quat[1] = truncToInt(0.5f + k * (s * static_cast<float>(ay)));
  quat[2] = truncToInt(0.5f + k * (s * static_cast<float>(az)));
  quat[3] = truncToInt(0.5f + c * 65536.0f);
}

}  // namespace m3g
