// An index buffer of triangle strips, implicit or explicit. A mesh's commit
// draws it as one list of independent triangles (commitDuplicate).
#pragma once

#include "iphone/microedition/m3g/IndexBuffer.h"

namespace m3g {

class TriangleStripArray : public IndexBuffer {
 public:
  // Empty, of type 8; filled with setFirstIndex or setIndices, then
  // setStripLengths.
  TriangleStripArray();
  // Implicit strips over consecutive vertices from firstIndex.
  TriangleStripArray(int firstIndex, const midp::array<int>& stripLengths);
  // Explicit strips over `indices`.
  TriangleStripArray(const midp::array<int>& indices, const midp::array<int>& stripLengths);

  int getM3GUniqueClassID() const override { return ClassID::TRIANGLE_STRIP_ARRAY; }
  // A new index buffer (count 0) of type 8 holding the strips as
  // independent triangles, three explicit indices each, every triangle with
  // the winding its strip gives it (the parity of its place in the strip);
  // triangles with a repeated index are dropped. Strips that run past the
  // index list are cut at its end, and implicit strips stop at the last
  // vertex a 16-bit index can name. This array is left unchanged.
  IndexBuffer* commitDuplicate() const override;
};

}  // namespace m3g
