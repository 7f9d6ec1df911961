// The vertex data of a mesh: positions (with a scale and a bias), normals,
// colours and two texture-coordinate units (each with a scale and an s, t
// bias), plus a default colour used when there is no colour array.
//
// commit() packs every attribute into one interleaved block and replaces
// each array by one viewing its slice. One vertex is laid out as
//   positions  at 0
//   normals    at n  = align4(size(positions))
//   colours    at c  = align4(n + size(normals))
//   unit 0     at t0 = align4(c + size(colours))
//   unit 1     at t1 = align4(t0 + size(unit 0))
//   stride        s  = align4(t1 + size(unit 1))
// where size(A) is A's component count x component size (0 when absent)
// and align4 rounds up to a multiple of 4; a buffer without positions
// starts at byte 0 with the next attribute present. Values keep their
// component type (scale and bias stay with the buffer). The block holds
// vertex count x s bytes: padding is 0, except that the byte after a
// 3-component byte colour is 0xFF, so the colours can be drawn as 4
// unsigned bytes with stride s. Every committed array has the buffer's
// vertex count; an array that was shorter leaves the rest of its slice 0
// (0xFF in the colour padding). The block is counted: the buffer and every
// array viewing it hold it, so it lives as long as the last of them.
#pragma once

#include "iphone/microedition/m3g/VertexArray.h"

namespace m3g {

// One texture-coordinate unit: the array (held), its scale and the s and t
// bias (a third component has none).
class VertexArrayTextureUnit {
 public:
  VertexArrayTextureUnit(VertexArray* array, float scale, float biasS, float biasT);
  VertexArrayTextureUnit(const VertexArrayTextureUnit&) = delete;
  VertexArrayTextureUnit& operator=(const VertexArrayTextureUnit&) = delete;
  virtual ~VertexArrayTextureUnit();

  VertexArray* m_array;
  float m_scale;
  float m_bias[2];
};

// What the vertex blocks committed on one thread may take in all while the
// budget lives (one load's scene, say): a commit that would pass it is
// refused and counted, and the budget's end says how many were. Budgets
// nest; without one, a single block may take MAX_BLOCK_BYTES.
class CommitBudget {
 public:
  static constexpr long long DEFAULT_BYTES = 256LL << 20;
  static constexpr long long MAX_BLOCK_BYTES = DEFAULT_BYTES;

  explicit CommitBudget(long long bytes = DEFAULT_BYTES);
  ~CommitBudget();
  CommitBudget(const CommitBudget&) = delete;
  CommitBudget& operator=(const CommitBudget&) = delete;

  // Takes `bytes` from the thread's budget (or checks them against
  // MAX_BLOCK_BYTES without one); false, counted, when they do not fit.
  static bool take(long long bytes);
  // Counts (or without a budget, says) a block memory could not hold.
  static void refuseUnheld(long long bytes);
  long long left() const { return m_left; }
  int refused() const { return m_refused; }

 private:
  long long m_left;
  int m_refused;
  CommitBudget* m_previous;
};

class VertexBuffer : public Object3D {
 public:
  static constexpr int TEXTURE_UNITS = 2;

  // Editable, no arrays, default colour 0xFFFFFFFF, position scale 1 and
  // bias 0.
  VertexBuffer();
  ~VertexBuffer() override;

  // VertexBufferClass: "javax.microedition.m3g.VertexBuffer".
  MIDP_OBJECT_CLASS
  // Shares the source's arrays (committed ones too) into the fresh, editable
  // target, with scales, biases and the default colour.
  void duplicateTo(Object3D* target) const override;
  int getM3GUniqueClassID() const override { return ClassID::VERTEX_BUFFER; }

  // The array setters are ignored once committed; null clears. Each
  // recomputes the vertex count. A bias array with elements holds x, y, z;
  // an empty one (or a null pointer) means 0, 0, 0.
  void setPositions(VertexArray* positions, float scale, midp::array<float> bias);
  void setPositions(VertexArray* positions, float scale, const float* bias);
  void setNormals(VertexArray* normals);
  void setColors(VertexArray* colors);
  // Unit 0 or 1 (any other is ignored); the bias holds s, t, or is null.
  void setTexCoords(int unit, VertexArray* texCoords, float scale, const float* bias);
  void setTexCoords(int unit, VertexArray* texCoords, float scale, const midp::array<float>& bias);
  // 0xAARRGGBB; works after commit too.
  void setDefaultColor(int argb) { m_defaultColor = argb; }

  // The positions; writes scale, bias x, y, z into `scaleBias` when given
  // (an array only when it holds four).
  VertexArray* getPositions(float* scaleBias) const;
  VertexArray* getPositions(midp::array<float>& scaleBias) const;
  // The unit's array (null for an empty slot or a unit other than 0 and 1);
  // writes scale, bias s, bias t, 0 when given.
  VertexArray* getTexCoords(int unit, float* scaleBias) const;
  VertexArray* getTexCoords(int unit, midp::array<float>& scaleBias) const;
  VertexArray* getNormals() const { return m_normals; }
  VertexArray* getColors() const { return m_colors; }
  int getDefaultColor() const { return m_defaultColor; }
  // That of the first array present among positions, colours, normals,
  // unit 0, unit 1; 0 without arrays.
  int getVertexCount() const { return m_vertexCount; }
  void updateVertexCount();
  bool isEditable() const { return m_editable; }

  // Packs the arrays into the interleaved block (layout above) and stops
  // editing; true once committed. A block over the commit budget, or one
  // that memory cannot hold, is refused: false, with the buffer as it was.
  bool commit();
  // A new committed duplicate of this buffer (count 0). Its interleaved
  // block and arrays are shared by every duplicate made while neither this
  // buffer nor its arrays change, so meshes sharing a buffer share one
  // committed block; each keeps a default colour of its own. Null when the
  // commit was refused.
  VertexBuffer* committedForm();
  // The committed block (empty before commit) and its stride.
  const midp::array<unsigned char>& getInterleavedBlock() const { return m_block; }
  int getInterleavedStride() const { return m_stride; }

 private:
  int m_vertexCount;
  int m_defaultColor;
  VertexArray* m_positions;
  float m_positionScale;
  float m_positionBias[3];
  VertexArray* m_colors;
  VertexArray* m_normals;
  midp::array<VertexArrayTextureUnit*> m_texUnits;
  bool m_editable;
  midp::array<unsigned char> m_block;
  int m_stride;
  unsigned m_revision = 0;  // changes with every setter
  VertexBuffer* m_committedForm = nullptr;
  unsigned m_committedStamp[6] = {};  // revisions it was made from

  void stamp(unsigned* out) const;
};

MIDP_METACLASS(VertexBufferClass)

}  // namespace m3g
