#include "iphone/microedition/m3g/Image2D.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "iphone/microedition/iphone/TextureDeletion.h"

namespace m3g {

MIDP_CLASS_IMPL(Image2D, Image2DClass, "javax.microedition.m3g.Image2D", new Image2D())

namespace {

// Source bytes a pixel of the box-filtered formats; 0 for the others.
int filteredChannels(int format) {
  switch (format) {
    case Image2D::ALPHA:
    case Image2D::LUMINANCE:
      return 1;
    case Image2D::LUMINANCE_ALPHA:
      return 2;
    case Image2D::RGB:
    case Image2D::RGB565:
      return 3;
    case Image2D::RGBA:
      return 4;
    default:
      return 0;
  }
}

int minimumLevelSize(int format) {
  switch (format) {
    case Image2D::ATC_RGB:
      return 8;
    case Image2D::ATC_RGBA:
      return 16;
    case Image2D::PVRTC_RGB_2BPP:
    case Image2D::PVRTC_RGBA_2BPP:
    case Image2D::PVRTC_RGB_4BPP:
    case Image2D::PVRTC_RGBA_4BPP:
      return 32;
    default:
      return 0;
  }
}

constexpr int ATC_LEVEL_HEADER = 12;
// PVRTC levels this wide or narrower share the data of the first of them.
constexpr int PVRTC_SHARED_WIDTH = 8;

}  // namespace

void glesTextureDestructor(Image2DPlatformData* data) {
  int name = data->textureName;
  if (name == 0) return;
  data->textureName = 0;
  glesRemoveTexture(name);
}

int Image2D::paletteEntryBytes(int format) { return format == RGB565 ? 0 : filteredChannels(format); }

int Image2D::bitsPerPixel(int format) {
  switch (format) {
    case ALPHA:
    case LUMINANCE:
      return 8;
    case LUMINANCE_ALPHA:
    case RGB565:
    case RGBA5551:
    case RGBA4444:
      return 16;
    case RGB:
      return 24;
    case RGBA:
      return 32;
    case ATC_RGB:
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP:
      return 4;
    case ATC_RGBA:
      return 8;
    case PVRTC_RGB_2BPP:
    case PVRTC_RGBA_2BPP:
      return 2;
    default:
      return 0;
  }
}

Image2D::Image2D()
    : m_platformData(new Image2DPlatformData()),
      m_format(0),
      m_width(0),
      m_height(0),
      m_mutable(true),
      m_bitsPerPixel(0),
      m_levelCount(0),
      m_levels(nullptr),
      m_heldLevels(0) {}

Image2D::~Image2D() {
  freeLevels();
  if (m_platformData) {
    if (m_platformData->destructor) m_platformData->destructor(m_platformData);
    delete m_platformData;
    m_platformData = nullptr;
  }
}

void Image2D::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  Image2D* copy = static_cast<Image2D*>(target);
  copy->m_format = m_format;
  copy->m_bitsPerPixel = m_bitsPerPixel;
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_mutable = m_mutable;
}

void Image2D::freeLevels() {
  for (int i = 0; i < m_heldLevels; ++i) delete[] m_levels[i];
  delete[] m_levels;
  m_levels = nullptr;
  m_heldLevels = 0;
}

int Image2D::getMipMapWidth(int level) const {
  if (level < 0) level = 0;
  if (level > 31) level = 31;
  int w = m_width >> level;
  return w > 1 ? w : 1;
}

int Image2D::getMipMapHeight(int level) const {
  if (level < 0) level = 0;
  if (level > 31) level = 31;
  int h = m_height >> level;
  return h > 1 ? h : 1;
}

long long Image2D::levelSize(int level) const {
  long long bytes = (static_cast<long long>(m_bitsPerPixel) * getMipMapWidth(level) * getMipMapHeight(level) + 7) / 8;
  long long minimum = minimumLevelSize(m_format);
  return bytes < minimum ? minimum : bytes;
}

long long Image2D::sourceSize() const {
  if (m_levelCount == 0) return 0;
  int channels = filteredChannels(m_format);
  if (channels) {
    if (m_width <= 0 || m_height <= 0) return 0;
    return static_cast<long long>(channels) * m_width * m_height;
  }
  long long total = 0;
  switch (m_format) {
    case ATC_RGB:
    case ATC_RGBA:
      for (int i = 0; i < m_levelCount; ++i) total += ATC_LEVEL_HEADER + levelSize(i);
      return total;
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP: {
      long long offset = 0;
      for (int i = 0; i < m_levelCount; ++i) {
        long long size = levelSize(i);
        if (offset + size > total) total = offset + size;
        if (getMipMapWidth(i) > PVRTC_SHARED_WIDTH) offset += size;
      }
      return total;
    }
    default:
      return 0;
  }
}

int Image2D::getCommitSourceSize() const { return static_cast<int>(sourceSize()); }

void Image2D::set(int format, int width, int height) {
  freeLevels();
  m_format = format;
  m_width = width;
  m_height = height;
  m_mutable = true;
  m_bitsPerPixel = bitsPerPixel(format);
  if (m_bitsPerPixel == 0) return;

  // The smallest n for which 2^n exceeds both sides.
  int count = 0;
  while (count < 31 && ((1LL << count) <= width || (1LL << count) <= height)) ++count;
  m_levelCount = count;
  // Sizes are ints: an image whose levels or source would not fit one has
  // no levels.
  long long largest = levelSize(0);
  if (largest > INT_MAX || sourceSize() > INT_MAX) {
    m_levelCount = 0;
    return;
  }

  m_levels = new unsigned char*[count];
  for (int i = 0; i < count; ++i) m_levels[i] = new unsigned char[static_cast<size_t>(levelSize(i))]();
  m_heldLevels = count;
}

// Every level from the level-0 source, never from the level above: pixel
// (x, y) of a level averages the source block of 2^sy rows by 2^sx columns
// at (x << sx, y << sy), where a shift becomes the level number whenever that
// side shrinks and stops growing once the side is 1 pixel. The averages
// truncate. `fetch(i)` gives the channels of source pixel i.
template <class Fetch>
void Image2D::filterLevels(int channels, Fetch fetch) {
  if (m_width <= 0 || m_height <= 0) return;
  int sx = 0, sy = 0;
  for (int level = 0; level < m_heldLevels; ++level) {
    int w = getMipMapWidth(level), h = getMipMapHeight(level);
    if (level > 0) {
      if (w != getMipMapWidth(level - 1)) sx = level;
      if (h != getMipMapHeight(level - 1)) sy = level;
    }
    unsigned char* out = m_levels[level];
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (int by = 0; by < (1 << sy); ++by) {
          size_t row = static_cast<size_t>((y << sy) + by) * static_cast<size_t>(m_width);
          for (int bx = 0; bx < (1 << sx); ++bx) {
            const unsigned char* p = fetch(row + static_cast<size_t>((x << sx) + bx));
            for (int c = 0; c < channels; ++c) sum[c] += p[c];
          }
        }
        unsigned char avg[4];
        for (int c = 0; c < channels; ++c) avg[c] = static_cast<unsigned char>(sum[c] >> (sx + sy));
        if (m_format == RGB565) {
          uint16_t packed = static_cast<uint16_t>(((avg[0] & 0xF8) << 8) | ((avg[1] & 0xFC) << 3) | (avg[2] >> 3));
          std::memcpy(out, &packed, 2);
          out += 2;
        } else {
          std::memcpy(out, avg, static_cast<size_t>(channels));
          out += channels;
        }
      }
    }
  }
}

void Image2D::commit(const unsigned char* pixels) {
  m_mutable = false;
  if (m_heldLevels == 0) return;
  int channels = filteredChannels(m_format);
  if (channels) {
    filterLevels(channels, [pixels, channels](size_t i) { return pixels + i * static_cast<size_t>(channels); });
    return;
  }
  switch (m_format) {
    case ATC_RGB:
    case ATC_RGBA: {
      size_t offset = ATC_LEVEL_HEADER;
      for (int i = 0; i < m_heldLevels; ++i) {
        size_t size = static_cast<size_t>(levelSize(i));
        std::memcpy(m_levels[i], pixels + offset, size);
        offset += size + ATC_LEVEL_HEADER;
      }
      break;
    }
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP: {
      size_t offset = 0;
      for (int i = 0; i < m_heldLevels; ++i) {
        size_t size = static_cast<size_t>(levelSize(i));
        std::memcpy(m_levels[i], pixels + offset, size);
        if (getMipMapWidth(i) > PVRTC_SHARED_WIDTH) offset += size;
      }
      break;
    }
    default:
      break;
  }
}

void Image2D::commit(const midp::array<signed char>& palette, const signed char* indices) {
  m_mutable = false;
  if (m_heldLevels == 0) return;
  int channels = paletteEntryBytes(m_format);
  if (!channels) return;
  const unsigned char* entries = reinterpret_cast<const unsigned char*>(palette.elements());
  int entryCount = palette.length / channels;
  static const unsigned char kNone[4] = {0, 0, 0, 0};
  filterLevels(channels, [=](size_t i) {
    int index = static_cast<unsigned char>(indices[i]);
    return index < entryCount ? entries + index * channels : kNone;
  });
}

void Image2D::discard() { freeLevels(); }

const unsigned char* Image2D::getMipMapData(int level) const {
  if (m_heldLevels == 0) return nullptr;
  if (level < 0) level = 0;
  if (level >= m_heldLevels) level = m_heldLevels - 1;
  return m_levels[level];
}

int Image2D::getMipMapDataSize(int level) const {
  if (m_levelCount == 0) return 0;
  if (level < 0) level = 0;
  if (level >= m_levelCount) level = m_levelCount - 1;
  return static_cast<int>(levelSize(level));
}

}  // namespace m3g
