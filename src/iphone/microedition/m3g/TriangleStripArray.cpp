#include "iphone/microedition/m3g/TriangleStripArray.h"

#include <vector>

namespace m3g {

namespace {

constexpr long long MAX_INDEX = 65535;

}  // namespace

TriangleStripArray::TriangleStripArray() { m_primitiveType = TRIANGLES; }

TriangleStripArray::TriangleStripArray(int firstIndex, const midp::array<int>& stripLengths)
    : IndexBuffer(TRIANGLES, stripLengths, firstIndex) {}

TriangleStripArray::TriangleStripArray(const midp::array<int>& indices, const midp::array<int>& stripLengths)
    : IndexBuffer(TRIANGLES, stripLengths, indices) {}

IndexBuffer* TriangleStripArray::commitDuplicate() const {
  std::vector<int> list;
  // Odd places in a strip swap the last two vertices, so every triangle
  // keeps the strip's winding even where degenerate ones are dropped.
  auto append = [&list](int k, int a, int b, int c) {
    list.push_back(a);
    list.push_back(k % 2 == 0 ? b : c);
    list.push_back(k % 2 == 0 ? c : b);
  };
  if (m_firstIndex >= 0) {
    // Vertices past what a 16-bit index names end the list.
    long long base = m_firstIndex;
    for (int s = 0; s < m_stripLengths.length && base + 2 <= MAX_INDEX; ++s) {
      int length = m_stripLengths[s];
      for (int k = 2; k < length && base + k <= MAX_INDEX; ++k) {
        int a = static_cast<int>(base + k - 2);
        append(k, a, a + 1, a + 2);
      }
      base += length;
    }
  } else {
    // Negative first indices all mean the list, as the renderer reads them.
    long long offset = 0;
    const long long available = m_indices.length;
    for (int s = 0; s < m_stripLengths.length && offset < available; ++s) {
      int length = m_stripLengths[s];
      for (int k = 2; k < length && offset + k < available; ++k) {
        int i0 = m_indices[static_cast<int>(offset + k - 2)];
        int i1 = m_indices[static_cast<int>(offset + k - 1)];
        int i2 = m_indices[static_cast<int>(offset + k)];
        if (i0 == i1 || i1 == i2 || i0 == i2) continue;
        append(k, i0, i1, i2);
      }
      offset += length;
    }
  }
  midp::array<int> merged(static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) merged[static_cast<int>(i)] = list[i];
  return new IndexBuffer(TRIANGLES, static_cast<int>(list.size() / 3), merged);
}

}  // namespace m3g
