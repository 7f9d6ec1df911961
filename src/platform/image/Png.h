// PNG decoding (the platform's image decoder) and PNG writing (frames).
#pragma once

#include <string>
#include <vector>

namespace platform::image {

// A sequential data provider: the decoder pulls the bytes through these.
struct DataProvider {
  void* info = nullptr;
  // Up to `count` bytes into `buffer`; the number given, 0 at the end.
  unsigned long (*getBytes)(void* info, void* buffer, unsigned long count) = nullptr;
  long long (*skipForward)(void* info, long long count) = nullptr;
  void (*rewind)(void* info) = nullptr;
  // Called once when the decoder is done with the provider.
  void (*releaseInfo)(void* info) = nullptr;
};

// What a decode may cost: bigger pictures or chunks make it fail.
struct DecodeLimits {
  unsigned int maxWidth = 4096;
  unsigned int maxHeight = 4096;
  unsigned long maxChunkBytes = 8ul << 20;
};

// A decoded picture: premultiplied RGBA, 4 bytes a pixel, rows of width * 4
// bytes. `pixels` comes from malloc; the caller owns it (free with freePixels).
struct DecodedImage {
  int width = 0;
  int height = 0;
  unsigned char* pixels = nullptr;
};

// Decodes the whole stream. Any failure (not a PNG, damaged, truncated, over
// the limits) gives false and an empty image; nothing is printed.
bool decodePng(const DataProvider& provider, bool bottomRowFirst, DecodedImage& out,
               const DecodeLimits& limits = DecodeLimits());
void freePixels(unsigned char* pixels);

// Encodes RGBA pixels (rows top first, width * 4 bytes each) as a PNG.
bool encodePng(const unsigned char* rgba, int width, int height, std::vector<unsigned char>& out);
// Encodes and writes a PNG file; false when encoding or writing fails.
bool writePngFile(const std::string& path, const unsigned char* rgba, int width, int height);
// Reads and decodes a PNG file (rows top first).
bool readPngFile(const std::string& path, DecodedImage& out);

}  // namespace platform::image
