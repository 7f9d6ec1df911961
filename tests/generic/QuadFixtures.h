// Test images for the overlay: a stand-in M3G loader whose "file" is one
// RGBA image (a width byte, a height byte, then the pixels, top row first),
// and helpers that put such files and "quads.bin" into a test bundle.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/ByteArrayInputStream.h"
#include "support/AppFolders.h"

namespace quadtest {

inline std::atomic<int> g_imageReads{0};

inline midp::array<m3g::Object3D*> loadImageFile(midp::InputStream* stream) {
  midp::array<m3g::Object3D*> roots;
  if (!stream) return roots;
  stream->_incRef();
  std::vector<unsigned char> bytes;
  for (int c; (c = stream->read()) != -1;) bytes.push_back(static_cast<unsigned char>(c));
  midp::DECREF(stream);
  if (bytes.size() < 2) return roots;
  int w = bytes[0], h = bytes[1];
  if (bytes.size() != 2u + 4u * w * h) return roots;
  ++g_imageReads;
  m3g::Image2D* image = new m3g::Image2D();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(bytes.data() + 2);
  image->_incRef();
  roots = midp::array<m3g::Object3D*>(1);
  roots[0] = image;
  return roots;
}

// An image of w x h pixels, each pixel(x, y) as 0xRRGGBBAA.
template <class Pixel>
testsupport::Bytes imageFile(int w, int h, Pixel pixel) {
  testsupport::Bytes b{static_cast<unsigned char>(w), static_cast<unsigned char>(h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(p >> s));
    }
  return b;
}

inline testsupport::Bytes bytesOf(const midp::array<signed char>& a) {
  const auto* p = reinterpret_cast<const unsigned char*>(a.elements());
  return p ? testsupport::Bytes(p, p + a.length) : testsupport::Bytes();
}

// A stream over bytes it keeps alive itself.
class BytesStream : public midp::ByteArrayInputStream {
 public:
  explicit BytesStream(const midp::array<signed char>& b) : ByteArrayInputStream(b.elements(), b.length), bytes(b) {}
  midp::array<signed char> bytes;
};

// A bundle, its resource manager with the image loader, and an overlay.
class OverlayBundle : public testsupport::AppFolders {
 public:
  OverlayBundle() : quads(resources) {
    resources.setM3GLoadFunction(&loadImageFile);
    g_imageReads = 0;
  }

  // Writes the image file that QUAD_TEXTURE[tableIndex] names.
  bool putImage(int tableIndex, const testsupport::Bytes& file) {
    return testsupport::writeFile(
        bundle + "/" + ResourceManager::RESOURCE_FILENAMES_LIST[QuadEffectManager::QUAD_TEXTURE[tableIndex]], file);
  }
  bool load(const midp::array<signed char>& file) { return quads.loadQuadData(new BytesStream(file), 480, 320); }

  ResourceManager resources;
  QuadEffectManager quads;
};

}  // namespace quadtest
