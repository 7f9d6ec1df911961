// Test images for the overlay, written as one-image .m3g files and read with
// the M3G loader (which counts the files it read), and helpers that put
// them and "quads.bin" into a test bundle.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Loader.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "support/AppFolders.h"
#include "support/ByteArrays.h"
#include "support/BytesStream.h"

namespace quadtest {

inline std::atomic<int> g_imageReads{0};

inline midp::array<m3g::Object3D*> loadCounted(midp::InputStream* stream) {
  midp::array<m3g::Object3D*> roots = m3g::Loader::load(stream);
  if (roots.length > 0) ++g_imageReads;
  return roots;
}

using testsupport::bytesOf;

using testsupport::BytesStream;

// An overlay image file of w x h RGBA pixels, pixel(x, y) as 0xRRGGBBAA
// with y down from the picture's top. Overlay images store the picture's
// bottom row first, as the 2D images do: the texture regions of "quads.bin"
// count v from the top on that basis.
template <class Pixel>
testsupport::Bytes imageFile(int w, int h, Pixel pixel) {
  std::vector<unsigned char> rgba;
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      for (int s = 24; s >= 0; s -= 8) rgba.push_back(static_cast<unsigned char>(p >> s));
    }
  m3g::Image2D* image = new m3g::Image2D();
  image->_incRef();
  image->set(m3g::Image2D::RGBA, w, h);
  image->commit(rgba.data());
  testsupport::Bytes file = bytesOf(m3g::M3GWriter::write({image}));
  midp::DECREF(image);
  return file;
}

// A bundle, its resource manager with the M3G loader, and an overlay.
class OverlayBundle : public testsupport::AppFolders {
 public:
  OverlayBundle() : quads(resources) {
    resources.setM3GLoadFunction(&loadCounted);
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
