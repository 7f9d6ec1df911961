// The module's textures: pixel-format descriptors, texture records from the
// pool, their GL textures and the list of named textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gl/GLES.h"

namespace moregames {

struct Core_TexMeta {
  GLint internalFormat = 0;
  GLenum type = 0;
  GLenum format = 0;
  int bytesPerPixel = 0;
};

extern Core_TexMeta gsCore_TexMeta8888;
extern Core_TexMeta gsCore_TexMeta5551;
extern Core_TexMeta gsCore_TexMeta4444;
extern Core_TexMeta gsCore_TexMetaL8A8;
extern Core_TexMeta gsCore_TexMeta565;

// Fills the five descriptors.
void Core_TexMeta_Setup();
// The descriptor of a texture-pack format (0 8888, 1 5551, 2 4444, 3 L8A8,
// 4 565); null for any other.
const Core_TexMeta* Core_TexMetaForFormat(int format);

enum : uint16_t {
  kCore_TexOwnsGL = 2,
  kCore_TexNearest = 4,
  kCore_TexClamp = 8,
  kCore_TexFlag16 = 16,
  kCore_TexUnpacked = 32,
};

struct Core_Texture {
  char name[32];
  uint16_t group;
  uint16_t flags;
  uint16_t width;
  uint16_t height;
  GLuint glName;
  const Core_TexMeta* meta;
};

// A texture-pack entry as read from the file, checked: a name that ends
// within its 32 bytes, a known format and pixels that hold width x height.
struct Core_TexturePackEntry {
  char name[32];
  uint32_t size;  // bytes of pixels (the unpacked size when unpacked)
  int16_t format;
  uint16_t flags;
  uint16_t width;
  uint16_t height;
  const uint8_t* pixels;
};

// A zeroed record from the pool with the name's first 31 characters.
Core_Texture* Core_CreateTexture(const char* name, uint16_t width, uint16_t height, uint16_t group);
// Creates and fills the record's GL texture (pixels may be null).
bool Core_BindTexture(Core_Texture* texture, const void* pixels);
// Deletes its GL texture (when it owns one) and frees the record.
void Core_FreeTexture(Core_Texture* texture);
// Makes a texture from a pack entry and adds it to the list; a refused
// duplicate is released. The texture, or null.
Core_Texture* Core_BindTexturePackEntry(const Core_TexturePackEntry& entry, uint16_t group);

// The list: appends; refuses (0) a texture whose group and name (without
// regard to case) match one in the list; else the new count.
int Core_AddTexture(Core_Texture* texture);
// The first texture whose name matches without regard to case; null for a
// null name or no match.
Core_Texture* Core_GetTexture(const char* name);
// Releases the first texture of that name; false when none matches.
bool Core_ReleaseTexture(const char* name);
void Core_ReleaseAllTextures();
int Core_GetTextureCount();

// Loads a texture pack from the bundle (relative path) with group 0 and
// calls back: 0 loaded, 1 unreadable or empty, 2 too large for the pool.
// The pack's block is kept until Core_Rendering_Cleanup.
void Core_AddTexturePack(const char* path, void (*callback)(int result));
// Frees the kept pack block.
void Core_TexturePack_Free();

// Parses a whole texture pack file. Calls `take` for every entry that can
// be made into a texture (compressed blocks unpacked into pool blocks that
// are freed after the call); false when the header or directory is bad or
// a block would leave the pixel data (the entries before it are taken).
bool Core_ParseTexturePack(const uint8_t* file, size_t size, void (*take)(const Core_TexturePackEntry&, void*),
                           void* context);

}  // namespace moregames
