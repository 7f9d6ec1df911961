// How vertex arrays reach OpenGL ES 1.1. Arrays of a type and size ES takes
// are handed over as they are; the others go through a float copy that the
// renderer keeps per array and rebuilds whenever the array's contents
// change: ES 1.1 has no half floats, and takes colours only as four
// unsigned bytes, fixed or float values (so 3-component colours other than
// a committed block's padded bytes, and short colours, are converted).
#pragma once

#include <vector>

#include "platform/gl/GLES.h"

namespace m3g {

class VertexArray;

// What a gl*Pointer call is given; `pointer` null when the array cannot be
// drawn.
struct GLArray {
  GLint size = 0;
  GLenum type = 0;
  GLsizei stride = 0;
  const void* pointer = nullptr;
};

class GLArrays {
 public:
  // Positions and texture coordinates: 2 to 4 components of byte, short,
  // fixed or float as stored; half floats as a float copy.
  GLArray coordinates(const VertexArray* array);
  // Normals: 3 components, likewise.
  GLArray normals(const VertexArray* array);
  // Colours: 4 unsigned bytes (3-byte colours of a committed block, whose
  // fourth byte is 0xFF padding, included), or 4 fixed or float values as
  // stored; anything else of 3 or 4 components as a copy of 4 floats (bytes
  // and shorts read unsigned, 255 and 65535 being 1.0; alpha 1.0 for 3
  // components).
  GLArray colours(const VertexArray* array);

  // Called once per paint: drops the copies no draw used since the last
  // call, so copies of arrays that are gone do not pile up.
  void sweep();
  int copyCount() const { return static_cast<int>(m_copies.size()); }
  // Copies built (or rebuilt) so far.
  int conversions() const { return m_conversions; }

 private:
  struct Copy {
    const VertexArray* source = nullptr;
    int vertexCount = 0, componentCount = 0, componentType = 0;
    bool asColour = false;
    std::vector<unsigned char> snapshot;  // the source's vertex bytes, packed
    std::vector<float> floats;
    bool used = false;
  };

  GLArray converted(const VertexArray* array, bool asColour);
  static void snapshotOf(const VertexArray* array, std::vector<unsigned char>& out);
  static void convert(const VertexArray* array, bool asColour, std::vector<float>& out);

  std::vector<Copy> m_copies;
  std::vector<unsigned char> m_scratch;
  int m_conversions = 0;
};

}  // namespace m3g
