/*
 * Builds an image's mip chain in CPU memory, doing at commit only the work that cannot wait. set
 * works out the level count and makes a table of null buffer pointers, commit stores the incoming
 * data, and getMipMapData finishes what is still owed before it hands out a buffer. The debt lives
 * in two mutable fields: m_source, an unpacked RGB565 level 0, and m_pendingChannels, non-zero
 * while lower levels wait to be filtered. A commit stores data only after a set that produced
 * levels, and set or discard drops buffers and debt together. The GL texture record is separate
 * and lasts until the image's destructor.
 */
#include "iphone/microedition/m3g/Image2D.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "iphone/microedition/iphone/TextureDeletion.h"

namespace m3g {

MIDP_CLASS_IMPL(Image2D, Image2DClass, "javax.microedition.m3g.Image2D", new Image2D())

namespace {

// Source bytes a pixel of the box-filtered formats; 0 for the others.
int filteredChannels(int format) {
  // RGB565 counts 3 because its source arrives as 8-bit R, G, B and is packed to 2 bytes only
  // later.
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

// Block formats cannot shrink below a whole unit of data. A 1x1 level at 4 bits a pixel works out
// at (4 + 7) / 8 = 1 byte, yet takes 8 bytes as ATC_RGB and 32 as PVRTC.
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

// Bytes skipped before each ATC level's data, the first included; their content is not read.
constexpr int ATC_LEVEL_HEADER = 12;
// PVRTC levels this wide or narrower share the data of the first of them.
constexpr int PVRTC_SHARED_WIDTH = 8;

}  // namespace

// The name is zeroed before it is handed on, so a second call with the same record queues nothing.
void glesTextureDestructor(Image2DPlatformData* data) {
  int name = data->textureName;
  if (name == 0) return;
  data->textureName = 0;
  glesRemoveTexture(name);
}

// RGB565 is excluded although it is box-filtered, so the palette commit stores nothing for it and
// never has to deal with m_source.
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
      m_heldLevels(0),
      m_pendingChannels(0),
      m_source(nullptr) {}

Image2D::~Image2D() {
  // Level buffers are independent of the platform record. The record's own hook must run before
  // the delete, since it reads the texture name from it.
  freeLevels();
  if (m_platformData) {
    if (m_platformData->destructor) m_platformData->destructor(m_platformData);
    delete m_platformData;
    m_platformData = nullptr;
  }
}

// The level count is not copied along with the size, so a new copy reports no levels until set is
// called on it.
void Image2D::duplicateTo(Object3D* target) const {
  Object3D::duplicateTo(target);
  Image2D* copy = static_cast<Image2D*>(target);
  copy->m_format = m_format;
  copy->m_bitsPerPixel = m_bitsPerPixel;
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_mutable = m_mutable;
}

// Loops over m_heldLevels, the length of the pointer table, and not over m_levelCount, which
// discard leaves standing. Entries never allocated are null, and deleting those does nothing.
void Image2D::freeLevels() {
  for (int i = 0; i < m_heldLevels; ++i) delete[] m_levels[i];
  delete[] m_levels;
  m_levels = nullptr;
  m_heldLevels = 0;
  delete[] m_source;
  m_source = nullptr;
  m_pendingChannels = 0;
}

// An existing buffer is reused, so a second commit writes over the first one's levels in place.
// Its size depends on format and dimensions, which is why set frees every buffer before changing
// them.
unsigned char* Image2D::allocateLevel(int level) const {
  if (!m_levels[level]) m_levels[level] = new unsigned char[static_cast<size_t>(levelSize(level))];
  return m_levels[level];
}

unsigned char* Image2D::levelBuffer(int level) const {
  if (!m_levels[level]) m_levels[level] = new unsigned char[static_cast<size_t>(levelSize(level))]();
  return m_levels[level];
}

int Image2D::getMipMapWidth(int level) const {
  if (level < 0) level = 0;
  // Shifting a 32-bit int by 32 or more is undefined, so the level is capped at 31, where the
  // result is 1 anyway.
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

// Rounds up to whole bytes, then raises the result to the format's minimum. It depends only on
// format and size, so it also works for levels no longer held.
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
      // Mirrors the offsets commit uses. A 16x16 image has levels of 128, 32, 32, 32 and 32 bytes;
      // only the first moves the offset, so the total is 128 + 32 = 160. The maximum is kept
      // because levels sharing an offset can differ in size: at 8x32 they all start at 0 and the
      // first, 128 bytes, decides.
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

// The cast loses nothing, because set leaves no levels, and so a size of 0, when the source would
// exceed an int.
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
  // Must be stored before the check below, since sourceSize answers 0 for a level count of 0. An
  // 8x8 image gets 4 levels (8, 4, 2, 1), a 5x3 image gets 3 (5x3, 2x1, 1x1).
  m_levelCount = count;
  // Sizes are ints: an image whose levels or source would not fit one has
  // no levels.
  long long largest = levelSize(0);
  if (largest > INT_MAX || sourceSize() > INT_MAX) {
    m_levelCount = 0;
    return;
  }

  // The trailing parentheses null every entry, and null is what marks a level as not yet
  // allocated.
  m_levels = new unsigned char*[count]();
  m_heldLevels = count;
}

namespace {

// One level's block sums from the level above: each output pixel adds the
// xs x ys input pixels at (x * xs, y * ys), channel by channel. `out` may be
// `in` (the sums then shrink in place: no pixel is overwritten before it is
// read).
template <int C, class In, class Sum>
void sumBlocks(const In* in, int inWidth, Sum* out, int width, int height, int xs, int ys) {
  // The stride comes from the input width, not from width * xs: halving 5 columns gives 2, which
  // read columns 0 to 3, and the fifth must still be stepped over.
  const size_t inRow = static_cast<size_t>(inWidth) * C;
  for (int y = 0; y < height; ++y) {
    const In* r0 = in + static_cast<size_t>(y) * static_cast<size_t>(ys) * inRow;
    const In* r1 = ys == 2 ? r0 + inRow : nullptr;
    Sum* o = out + static_cast<size_t>(y) * static_cast<size_t>(width) * C;
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(x) * static_cast<size_t>(xs) * C;
      // A pixel's sums are collected here and stored only when all channels are done, because with
      // `out` equal to `in` the first output pixel lies on top of its own inputs.
      Sum s[C];
      for (int c = 0; c < C; ++c) {
        Sum v = r0[at + c];
        if (xs == 2) v += r0[at + C + c];
        if (r1) {
          v += r1[at + c];
          if (xs == 2) v += r1[at + C + c];
        }
        s[c] = v;
      }
      for (int c = 0; c < C; ++c) o[c] = s[c];
      o += C;
    }
  }
}

// Turns the run-time channel count into a template argument, so the per-channel loops have a
// constant length. The default case serves 4.
template <class In, class Sum>
void sumBlocks(int channels, const In* in, int inWidth, Sum* out, int width, int height, int xs, int ys) {
  switch (channels) {
    case 1:
      sumBlocks<1>(in, inWidth, out, width, height, xs, ys);
      break;
    case 2:
      sumBlocks<2>(in, inWidth, out, width, height, xs, ys);
      break;
    case 3:
      sumBlocks<3>(in, inWidth, out, width, height, xs, ys);
      break;
    default:
      sumBlocks<4>(in, inWidth, out, width, height, xs, ys);
      break;
  }
}

// Keeps the top 5, 6 and 5 bits, red highest. For (255, 128, 8) the parts are 0xF800, 0x0400 and
// 0x0001, together 0xFC01.
uint16_t pack565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

}  // namespace

// Pixel (x, y) of level i averages the level-0 block of 2^sy rows by 2^sx
// columns at (x << sx, y << sy), where a shift becomes the level number
// whenever that side shrinks and stops growing once the side is 1 pixel; the
// averages truncate. Each level's block sums are the sums of 2, or 4, sums of
// the level above, so one pass per level reads only the level above.
template <class Sum>
void Image2D::buildLowerLevelsWith(int channels) const {
  // For RGB565 the lower levels average the 8-bit source. Its level 0 could not stand in, as it
  // holds 2 packed bytes a pixel and not 3 channels. The other formats filter level 0 directly.
  const unsigned char* source = m_source ? m_source : m_levels[0];
  // Sized for level 1, the largest of the lower levels, so one buffer serves them all.
  std::unique_ptr<Sum[]> sums(
      new Sum[static_cast<size_t>(getMipMapWidth(1)) * static_cast<size_t>(getMipMapHeight(1)) * channels]);
  int aboveWidth = m_width, aboveHeight = m_height, shift = 0;
  for (int level = 1; level < m_heldLevels; ++level) {
    int w = getMipMapWidth(level), h = getMipMapHeight(level);
    int xs = w != aboveWidth ? 2 : 1, ys = h != aboveHeight ? 2 : 1;
    // Counts the halvings so far, so each sum covers 2^shift source pixels and the right shift is
    // the division. An 8x2 image has shifts of 2 at 4x1, 3 at 2x1 and 4 at 1x1, where 16 pixels
    // are averaged.
    shift += (xs == 2) + (ys == 2);
    if (level == 1)
      sumBlocks(channels, source, aboveWidth, sums.get(), w, h, xs, ys);
    else
      sumBlocks(channels, static_cast<const Sum*>(sums.get()), aboveWidth, sums.get(), w, h, xs, ys);
    unsigned char* out = allocateLevel(level);
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (m_format == RGB565) {
      for (size_t i = 0; i < pixels; ++i) {
        const Sum* p = sums.get() + 3 * i;
        uint16_t packed = pack565(static_cast<unsigned>(p[0] >> shift), static_cast<unsigned>(p[1] >> shift),
                                  static_cast<unsigned>(p[2] >> shift));
        std::memcpy(out + 2 * i, &packed, 2);
      }
    } else {
      for (size_t i = 0; i < pixels * channels; ++i) out[i] = static_cast<unsigned char>(sums[i] >> shift);
    }
    aboveWidth = w;
    aboveHeight = h;
  }
}

void Image2D::packSourceLevel() const {
  unsigned char* out = allocateLevel(0);
  const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = m_source + 3 * i;
    uint16_t packed = pack565(p[0], p[1], p[2]);
    std::memcpy(out + 2 * i, &packed, 2);
  }
  // With lower levels pending the source must survive, since buildLowerLevels reads it and then
  // frees it. Only a single-level image is finished with it here.
  if (m_pendingChannels == 0) {
    delete[] m_source;
    m_source = nullptr;
  }
}

void Image2D::buildLowerLevels() const {
  const int channels = m_pendingChannels;
  m_pendingChannels = 0;
  if (channels == 0) return;
  // The deepest block holds 2^(halvings of both sides) pixels: 32-bit sums
  // hold 255 times up to 2^24 of them.
  int halvings = 0;
  for (int level = 1; level < m_heldLevels; ++level)
    halvings += (getMipMapWidth(level) != getMipMapWidth(level - 1)) +
                (getMipMapHeight(level) != getMipMapHeight(level - 1));
  // A 4096x4096 image has 12 + 12 = 24 halvings, and 255 * 2^24 = 4278190080 still fits 32 bits;
  // 8192x4096 has 25 and takes the wider sums.
  if (halvings <= 24)
    buildLowerLevelsWith<uint32_t>(channels);
  else
    buildLowerLevelsWith<uint64_t>(channels);
  delete[] m_source;
  m_source = nullptr;
}

void Image2D::commit(const unsigned char* pixels) {
  // Set before the checks, so a commit that stores nothing still makes the image immutable.
  m_mutable = false;
  if (m_heldLevels == 0) return;
  int channels = filteredChannels(m_format);
  if (channels) {
    delete[] m_source;
    m_source = nullptr;
    m_pendingChannels = 0;
    if (m_width <= 0 || m_height <= 0) return;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (m_format == RGB565) {
      // Packed at the first ask, level 0 included.
      delete[] m_levels[0];
      m_levels[0] = nullptr;
      m_source = new unsigned char[3 * count];
      std::memcpy(m_source, pixels, 3 * count);
    } else {
      std::memcpy(allocateLevel(0), pixels, count * static_cast<size_t>(channels));
    }
    if (m_heldLevels > 1) m_pendingChannels = channels;
    return;
  }
  switch (m_format) {
    case ATC_RGB:
    case ATC_RGBA: {
      size_t offset = ATC_LEVEL_HEADER;
      for (int i = 0; i < m_heldLevels; ++i) {
        size_t size = static_cast<size_t>(levelSize(i));
        std::memcpy(allocateLevel(i), pixels + offset, size);
        offset += size + ATC_LEVEL_HEADER;
      }
      break;
    }
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP: {
      size_t offset = 0;
      for (int i = 0; i < m_heldLevels; ++i) {
        size_t size = static_cast<size_t>(levelSize(i));
        std::memcpy(allocateLevel(i), pixels + offset, size);
        // Widths of 8 and below leave the offset alone, so the levels after the first such one
        // read from the same place.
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
  m_pendingChannels = 0;
  if (m_width <= 0 || m_height <= 0) return;
  const unsigned char* entries = reinterpret_cast<const unsigned char*>(palette.elements());
  // Whole entries only: 10 bytes of RGB palette give 3 entries, and the odd byte is never used.
  const int entryCount = palette.length / channels;
  const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  unsigned char* out = allocateLevel(0);
  static const unsigned char kNone[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i, out += channels) {
    // Index bytes are signed in the array but count from 0 to 255, so -1 means entry 255.
    int index = static_cast<unsigned char>(indices[i]);
    const unsigned char* entry = index < entryCount ? entries + index * channels : kNone;
    for (int c = 0; c < channels; ++c) out[c] = entry[c];
  }
  if (m_heldLevels > 1) m_pendingChannels = channels;
}

void Image2D::discard() { freeLevels(); }

const unsigned char* Image2D::getMipMapData(int level) const {
  if (m_heldLevels == 0) return nullptr;
  if (level < 0) level = 0;
  if (level >= m_heldLevels) level = m_heldLevels - 1;
  // Packing comes before the lower levels because building those frees m_source. In the other
  // order level 0 would stay null and levelBuffer would return zeros for it.
  if (m_source && !m_levels[0]) packSourceLevel();
  if (level > 0 && m_pendingChannels) buildLowerLevels();
  return levelBuffer(level);
}

int Image2D::getMipMapDataSize(int level) const {
  // Tests the level count and not the held levels, so sizes can still be asked for after discard,
  // when getMipMapData gives null.
  if (m_levelCount == 0) return 0;
  if (level < 0) level = 0;
  if (level >= m_levelCount) level = m_levelCount - 1;
  return static_cast<int>(levelSize(level));
}

}  // namespace m3g
