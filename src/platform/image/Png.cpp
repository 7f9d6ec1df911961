/*
 * Wraps the C codec for C++ callers and adds reading and writing of whole files. Decoding pulls
 * bytes through a DataProvider, which readPngFile builds around an open FILE; encoding goes to
 * memory first, and writePngFile then stores the result. Buffers from the codec come from malloc:
 * decoded pixels pass to the caller, encoded bytes are copied and freed here.
 */
#include "platform/image/Png.h"

#include <cstdio>
#include <cstdlib>

#include "platform/image/png_codec.h"

namespace platform::image {

bool decodePng(const DataProvider& provider, bool bottomRowFirst, DecodedImage& out, const DecodeLimits& limits) {
  out = DecodedImage();
  png_codec_limits l;
  l.max_width = limits.maxWidth;
  l.max_height = limits.maxHeight;
  l.max_chunk_bytes = limits.maxChunkBytes;
  int ok = png_codec_decode(provider.getBytes, provider.info, &l, bottomRowFirst ? 1 : 0, &out.width, &out.height,
                            &out.pixels);
  // Runs after failed decodes too, so a provider that sets releaseInfo must not also release info
  // itself.
  if (provider.releaseInfo) provider.releaseInfo(provider.info);
  return ok != 0;
}

void freePixels(unsigned char* pixels) { std::free(pixels); }

bool encodePng(const unsigned char* rgba, int width, int height, std::vector<unsigned char>& out) {
  out.clear();
  unsigned char* data = nullptr;
  size_t size = 0;
  if (!png_codec_encode(rgba, width, height, static_cast<size_t>(width) * 4, &data, &size)) return false;
  out.assign(data, data + size);
  std::free(data);
  return true;
}

bool writePngFile(const std::string& path, const unsigned char* rgba, int width, int height) {
  std::vector<unsigned char> bytes;
  if (!encodePng(rgba, width, height, bytes)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  // A short write or a failed close removes the file, so no partial PNG stays behind.
  if (!ok) std::remove(path.c_str());
  return ok;
}

namespace {

unsigned long fileGetBytes(void* info, void* buffer, unsigned long count) {
  return static_cast<unsigned long>(std::fread(buffer, 1, count, static_cast<std::FILE*>(info)));
}

}  // namespace

bool readPngFile(const std::string& path, DecodedImage& out) {
  out = DecodedImage();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  DataProvider provider;
  provider.info = f;
  provider.getBytes = fileGetBytes;
  // This provider has no releaseInfo, so the file is still open here and is closed below.
  bool ok = decodePng(provider, false, out);
  std::fclose(f);
  return ok;
}

}  // namespace platform::image
