// Feeds bytes to the platform's PNG decoder through a data provider that
// hands them out in uneven pieces, with both row orders.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/image/Png.h"

namespace {

// at never passes size, since both readers clamp to what is left, so size - at cannot wrap.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t at;
};

unsigned long getBytes(void* info, void* buffer, unsigned long count) {
  auto* s = static_cast<Source*>(info);
  size_t left = s->size - s->at;
  size_t n = count < left ? count : left;
  // At an odd offset a request for 8 bytes, with that many left, yields 5. The + 1 keeps a
  // shortened read at 2 bytes or more, so it is never 0, which would look like the end of the
  // data.
  if (n > 1 && (s->at & 1)) n = n / 2 + 1;  // short reads now and then
  std::memcpy(buffer, s->data + s->at, n);
  s->at += n;
  return n;
}

long long skipForward(void* info, long long count) {
  auto* s = static_cast<Source*>(info);
  size_t left = s->size - s->at;
  // A negative count skips nothing; it is ruled out before the unsigned comparison, where -1 would
  // become huge.
  size_t n = count < 0 ? 0 : (static_cast<unsigned long long>(count) < left ? static_cast<size_t>(count) : left);
  s->at += n;
  return static_cast<long long>(n);
}

void rewind(void* info) { static_cast<Source*>(info)->at = 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::image::DecodeLimits limits;
  limits.maxWidth = limits.maxHeight = 1024;
  limits.maxChunkBytes = 1 << 20;
  for (bool bottomRowFirst : {false, true}) {
    Source source{data, size, 0};
    platform::image::DataProvider provider;
    provider.info = &source;
    provider.getBytes = &getBytes;
    provider.skipForward = &skipForward;
    provider.rewind = &rewind;
    platform::image::DecodedImage image;
    if (platform::image::decodePng(provider, bottomRowFirst, image, limits)) {
      unsigned sum = 0;
      // 61 is one more than a multiple of 4, so successive samples move through all four bytes of
      // a pixel.
      for (long i = 0; i < 4L * image.width * image.height; i += 61) sum += image.pixels[i];
      platform::image::freePixels(image.pixels);
      if (sum == 0xFFFFFFFFu) return 1;
    }
  }
  return 0;
}
