// A texture image: a format, a size and a complete chain of mip levels, each
// a CPU-side byte buffer in the layout OpenGL ES takes for the format.
//
// Level layouts (row 0 first, each row directly after the one before, no
// row padding):
//   96 ALPHA, 97 LUMINANCE        1 byte a pixel (A or L)
//   98 LUMINANCE_ALPHA            2 bytes a pixel (L, A)
//   99 RGB                        3 bytes a pixel (R, G, B)
//   100 RGBA                      4 bytes a pixel (R, G, B, A)
//   101 RGB565                    one native-order 16-bit value a pixel
//   102 RGBA5551, 103 RGBA4444    one 16-bit value a pixel; never filled
//   120, 121 ATC; 124, 125 PVRTC  the GPU's block data, unchanged
//   122, 123 PVRTC 2 bpp          block data; never filled
// Level i is max(1, width >> i) x max(1, height >> i) pixels and holds
// (bits per pixel x w x h + 7) / 8 bytes, at least 8 (120), 16 (121) or
// 32 (122-125). A level that no commit writes holds zeros.
//
// The box-filtered levels below level 0 are built at the first ask for any of
// them, all at once, each from the one above by integer sums (so each pixel
// is still the truncated average of its whole source block): textures that
// sample level 0 only never pay for them. RGB565 keeps its 8-bit source from
// the commit and packs even level 0 at the first ask. Level buffers are allocated at
// their first write or ask. Asking is not thread-safe: the image is read by
// one thread at a time (the loader's, then the frame thread).
#pragma once

#include "iphone/microedition/m3g/Object3D.h"

namespace m3g {

// The renderer's record of the GL texture made from one image.
struct Image2DPlatformData {
  int textureName;  // 0 while no texture exists
  int magFilter;    // the parameters last set on that texture (GL enums)
  int minFilter;
  int wrapS;
  int wrapT;
  // Called with the record by the image's destructor; null while none is set.
  void (*destructor)(Image2DPlatformData* data);
  // The first image level not uploaded because no filter so far sampled the
  // levels below the base; 0 once the texture has them all.
  int pendingLevel;
};

// The destructor the renderer installs when it creates a texture: any
// thread may run it, so it only queues the name for deletion on the GL
// thread (and sets the record's name to 0).
void glesTextureDestructor(Image2DPlatformData* data);

class Image2D : public Object3D {
 public:
  static constexpr int ALPHA = 96;
  static constexpr int LUMINANCE = 97;
  static constexpr int LUMINANCE_ALPHA = 98;
  static constexpr int RGB = 99;
  static constexpr int RGBA = 100;
  static constexpr int RGB565 = 101;
  static constexpr int RGBA5551 = 102;
  static constexpr int RGBA4444 = 103;
  static constexpr int ATC_RGB = 120;
  static constexpr int ATC_RGBA = 121;
  static constexpr int PVRTC_RGB_2BPP = 122;
  static constexpr int PVRTC_RGBA_2BPP = 123;
  static constexpr int PVRTC_RGB_4BPP = 124;
  static constexpr int PVRTC_RGBA_4BPP = 125;

  // Mutable, format 0, 0x0, no levels, a zeroed platform record.
  Image2D();
  ~Image2D() override;

  // Image2DClass: "javax.microedition.m3g.Image2D".
  MIDP_OBJECT_CLASS
  // Format, bits per pixel, size and mutable flag; the copy gets no levels.
  void duplicateTo(Object3D* target) const override;
  int getM3GUniqueClassID() const override { return ClassID::IMAGE2D; }

  // Stores format and size and makes the levels, each reading as zeros until
  // a commit fills it (buffers come at the first write or ask). A format
  // outside the table makes no levels and leaves the level count; so does a
  // size whose data would not fit an int. Makes the image mutable.
  void set(int format, int width, int height);
  // Fills the levels from level-0 source data and makes the image immutable:
  // formats 96-101 by box filtering pixels of 1 (A or L), 2 (L, A), 3 (R, G,
  // B; also for 101) or 4 (R, G, B, A) bytes (level 0 now, the others when
  // first asked for); ATC levels each after a 12-byte header; PVRTC 4 bpp
  // levels back to back, those 8 pixels wide or narrower sharing one. Other
  // formats store nothing. Reads getCommitSourceSize() bytes.
  void commit(const unsigned char* pixels);
  // The same from one index byte per level-0 pixel into a palette of entries
  // of 1, 2, 3 or 4 bytes (formats 96-100). An index past the palette's last
  // entry selects zeros. Other formats store nothing.
  void commit(const midp::array<signed char>& palette, const signed char* indices);
  // The bytes commit(pixels) reads for this image's format and size; 0 when
  // it reads none.
  int getCommitSourceSize() const;
  // Frees the level buffers; the level count, format and size stay.
  void discard();

  int getFormat() const { return m_format; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  bool isMutable() const { return m_mutable; }
  int getBitsPerPixel() const { return m_bitsPerPixel; }
  int getNumMipMapLevels() const { return m_levelCount; }
  // max(1, size >> level), for any level, held or not.
  int getMipMapWidth(int level) const;
  int getMipMapHeight(int level) const;
  // The buffer of the level (a level past the last gives the last); null
  // when the image holds no levels. Asking for a level below 0 builds the
  // pending ones.
  const unsigned char* getMipMapData(int level) const;
  // The level's byte size (past the last: the last's); 0 without levels.
  int getMipMapDataSize(int level) const;
  // Levels still held: the level count, or 0 after discard.
  int getHeldMipMapLevels() const { return m_heldLevels; }

  Image2DPlatformData* getPlatformData() const { return m_platformData; }

  // Bits per pixel of a format code; 0 outside the table.
  static int bitsPerPixel(int format);
  // Bytes of one palette entry of a format (1 to 4 for 96-100); 0 for a
  // format without palettes.
  static int paletteEntryBytes(int format);

 private:
  long long levelSize(int level) const;
  long long sourceSize() const;
  void freeLevels();
  // The level's buffer, allocated zero-filled when nothing wrote it yet.
  unsigned char* levelBuffer(int level) const;
  // The level's buffer, allocated uninitialised for a caller that fills it.
  unsigned char* allocateLevel(int level) const;
  // Packs RGB565 level 0 from m_source.
  void packSourceLevel() const;
  // Builds every pending level below level 0 (level 0 is there).
  void buildLowerLevels() const;
  template <class Sum>
  void buildLowerLevelsWith(int channels) const;

  Image2DPlatformData* m_platformData;
  int m_format;
  int m_width;
  int m_height;
  bool m_mutable;
  int m_bitsPerPixel;
  int m_levelCount;
  // Entries stay null until their level is written or asked for.
  unsigned char** m_levels;
  int m_heldLevels;
  // Bytes a pixel of the source that the lower levels are still to be built
  // from (level 0, or m_source); 0 when none are pending.
  mutable int m_pendingChannels;
  // RGB565 only: the 8-bit R, G, B level-0 source, kept from the commit
  // until every level is packed.
  mutable unsigned char* m_source;
};

MIDP_METACLASS(Image2DClass)

}  // namespace m3g
