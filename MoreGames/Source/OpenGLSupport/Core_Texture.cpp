/*
 * Keeps a growing list of texture records, each with a GL texture made from pixel data, and fills
 * it from pack files. A pack load runs in two reads chained by callbacks: the header gives the
 * size of the pool block, then the whole file is read into it and parsed, and each usable entry
 * becomes a listed texture. One load's state sits in a single static record, because the read
 * callbacks receive nothing but a result. A record needs its format descriptor set before its GL
 * texture can be made. Once listed, a record belongs to the list, and releasing it deletes its GL
 * texture too.
 */
#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"

#include <cstdio>
#include <cstring>

#include "MoreGames/Source/Core/Core_Compression.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_FileIO.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Utils.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"

namespace moregames {

Core_TexMeta gsCore_TexMeta8888;
Core_TexMeta gsCore_TexMeta5551;
Core_TexMeta gsCore_TexMeta4444;
Core_TexMeta gsCore_TexMetaL8A8;
Core_TexMeta gsCore_TexMeta565;

namespace {

Core_Texture** g_list = nullptr;
int g_count = 0;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more
// shifted by 24 would overflow a signed int.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The pack being loaded.
struct PackLoad {
  char path[1024];
  uint8_t header[8];
  uint8_t* block;
  size_t total;
  void (*callback)(int);
};
PackLoad g_pack;
uint8_t* g_packBlock = nullptr;  // the loaded pack, kept until clean-up

// The callback is cleared before it is called, so it runs at most once per load and may itself
// start the next pack. Clearing it afterwards would wipe the callback that the new load had just
// stored.
void finishPack(int result) {
  void (*cb)(int) = g_pack.callback;
  g_pack.callback = nullptr;
  if (cb) cb(result);
}

void takePackEntry(const Core_TexturePackEntry& entry, void*) { Core_BindTexturePackEntry(entry, 0); }

void packRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) {
    Core_MemFree(g_pack.block);
    g_pack.block = nullptr;
    finishPack(1);
    return;
  }
  Core_ParseTexturePack(g_pack.block, g_pack.total, takePackEntry, nullptr);
  // The previous pack's block goes only now, after a complete read, so a failed load leaves it in
  // place. Textures do not point into it, because glTexImage2D copies the pixels.
  if (g_packBlock) Core_MemFree(g_packBlock);
  g_packBlock = g_pack.block;
  g_pack.block = nullptr;
  finishPack(0);
}

void packHeaderRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) {
    finishPack(1);
    return;
  }
  const uint64_t count = le32(g_pack.header), size = le32(g_pack.header + 4);
  const long long fileSize = Core_FileIO_FileSize(g_pack.path, false);
  // Header, 48 bytes per directory entry, then pixel data: 2 entries with 1000 bytes of data give
  // 8 + 96 + 1000 = 1104. The 64-bit sum cannot wrap for any 32-bit count, and checking it against
  // the file's size keeps a false header from asking for a huge block.
  const uint64_t total = 8 + 48 * count + size;
  if (count == 0 || size == 0 || fileSize < 0 || total > static_cast<uint64_t>(fileSize)) {
    finishPack(1);
    return;
  }
  g_pack.block = static_cast<uint8_t*>(Core_MemTryAlloc(static_cast<size_t>(total)));
  if (!g_pack.block) {
    finishPack(2);
    return;
  }
  g_pack.total = static_cast<size_t>(total);
  Core_FileIO_LoadFile(g_pack.path, g_pack.block, g_pack.total, packRead, false);
}

}  // namespace

void Core_TexMeta_Setup() {
  // In OpenGL ES 1.1 the internal format must equal the pixel format, so the first and third
  // fields match in each descriptor.
  gsCore_TexMeta8888 = {GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, 4};
  gsCore_TexMeta5551 = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, 2};
  gsCore_TexMeta4444 = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 2};
  gsCore_TexMetaL8A8 = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_LUMINANCE_ALPHA, 2};
  gsCore_TexMeta565 = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB, 2};
}

const Core_TexMeta* Core_TexMetaForFormat(int format) {
  // A zero bytesPerPixel marks the descriptors as not yet filled, so a lookup works even before
  // the explicit setup.
  if (gsCore_TexMeta8888.bytesPerPixel == 0) Core_TexMeta_Setup();
  switch (format) {
    case 0: return &gsCore_TexMeta8888;
    case 1: return &gsCore_TexMeta5551;
    case 2: return &gsCore_TexMeta4444;
    case 3: return &gsCore_TexMetaL8A8;
    case 4: return &gsCore_TexMeta565;
    default: return nullptr;
  }
}

Core_Texture* Core_CreateTexture(const char* name, uint16_t width, uint16_t height, uint16_t group) {
  auto* t = static_cast<Core_Texture*>(Core_MemAlloc(sizeof(Core_Texture)));
  if (!t) return nullptr;
  std::memset(t, 0, sizeof *t);
  // At most 31 characters are copied into the zeroed record, so the last byte stays as the
  // terminator.
  if (name) std::strncpy(t->name, name, sizeof t->name - 1);
  t->width = width;
  t->height = height;
  t->group = group;
  return t;
}

bool Core_BindTexture(Core_Texture* texture, const void* pixels) {
  if (!texture || !texture->meta) return false;
  glGenTextures(1, &texture->glName);
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  const GLint filter = (texture->flags & kCore_TexNearest) ? GL_NEAREST : GL_LINEAR;
  const GLint wrap = (texture->flags & kCore_TexClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  // Only level 0 is uploaded, so the minifying filter must be one without mipmaps; GL's default
  // expects them and would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexImage2D(GL_TEXTURE_2D, 0, texture->meta->internalFormat, texture->width, texture->height, 0,
               texture->meta->format, texture->meta->type, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  texture->flags |= kCore_TexOwnsGL;
  return true;
}

void Core_FreeTexture(Core_Texture* texture) {
  if (!texture) return;
  if ((texture->flags & kCore_TexOwnsGL) && texture->glName) glDeleteTextures(1, &texture->glName);
  Core_MemFree(texture);
}

Core_Texture* Core_BindTexturePackEntry(const Core_TexturePackEntry& entry, uint16_t group) {
  const Core_TexMeta* meta = Core_TexMetaForFormat(entry.format);
  if (!meta) return nullptr;
  Core_Texture* t = Core_CreateTexture(nullptr, entry.width, entry.height, group);
  if (!t) return nullptr;
  std::memcpy(t->name, entry.name, sizeof t->name);
  t->name[sizeof t->name - 1] = '\0';
  t->flags = kCore_TexOwnsGL;
  // Only the first match of nearest, clamp and flag 16 is kept. Entry flags of 12 (nearest and
  // clamp) give a nearest texture that still repeats.
  if (entry.flags & kCore_TexNearest)
    t->flags |= kCore_TexNearest;
  else if (entry.flags & kCore_TexClamp)
    t->flags |= kCore_TexClamp;
  else if (entry.flags & kCore_TexFlag16)
    t->flags |= kCore_TexFlag16;
  if (entry.flags & kCore_TexUnpacked) t->flags |= kCore_TexUnpacked;
  t->meta = meta;
  Core_BindTexture(t, entry.pixels);
  // Zero means a duplicate or a list that could not grow. The record is still ours then, and
  // freeing it also deletes the GL texture just made.
  if (Core_AddTexture(t) == 0) {
    Core_FreeTexture(t);
    return nullptr;
  }
  return t;
}

int Core_AddTexture(Core_Texture* texture) {
  if (!texture) return 0;
  for (int i = 0; i < g_count; ++i) {
    if (g_list[i]->group == texture->group && stricmp(g_list[i]->name, texture->name) == 0) return 0;
  }
  // Room is added 16 slots at a time: the 17th texture moves the list to 32 slots. Only the
  // pointers move, so texture pointers held by callers stay valid.
  if (g_count % 16 == 0) {
    auto** grown = static_cast<Core_Texture**>(Core_MemAlloc(sizeof(Core_Texture*) * (g_count + 16)));
    if (!grown) return 0;
    if (g_list) {
      std::memcpy(grown, g_list, sizeof(Core_Texture*) * g_count);
      Core_MemFree(g_list);
    }
    g_list = grown;
  }
  g_list[g_count++] = texture;
  return g_count;
}

// Groups are ignored here, so when two groups hold the same name the one added earlier is
// returned.
Core_Texture* Core_GetTexture(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < g_count; ++i) {
    if (stricmp(g_list[i]->name, name) == 0) return g_list[i];
  }
  return nullptr;
}

bool Core_ReleaseTexture(const char* name) {
  if (!name) return false;
  for (int i = 0; i < g_count; ++i) {
    if (stricmp(g_list[i]->name, name) != 0) continue;
    Core_FreeTexture(g_list[i]);
    // Closes the gap while keeping the order, which decides the match among equal names. The name
    // argument may lie inside the record just freed, as it does when all textures are released, so
    // it must not be read from here on.
    std::memmove(g_list + i, g_list + i + 1, sizeof(Core_Texture*) * (g_count - i - 1));
    if (--g_count == 0) {
      Core_MemFree(g_list);
      g_list = nullptr;
    }
    return true;
  }
  return false;
}

void Core_ReleaseAllTextures() {
  while (g_count > 0) Core_ReleaseTexture(g_list[0]->name);
}

int Core_GetTextureCount() { return g_count; }

void Core_AddTexturePack(const char* path, void (*callback)(int result)) {
  // Checked before the shared load record is touched; a path may have up to 1023 characters plus
  // its terminator.
  if (!path || !*path || std::strlen(path) >= sizeof g_pack.path) {
    Core_FatalAlert("Core_AddTexturePack: error");
    if (callback) callback(1);
    return;
  }
  std::memset(&g_pack, 0, sizeof g_pack);
  std::strcpy(g_pack.path, path);
  g_pack.callback = callback;
  Core_FileIO_LoadFile(g_pack.path, g_pack.header, sizeof g_pack.header, packHeaderRead, false);
}

void Core_TexturePack_Free() {
  if (g_packBlock) Core_MemFree(g_packBlock);
  g_packBlock = nullptr;
}

bool Core_ParseTexturePack(const uint8_t* file, size_t size, void (*take)(const Core_TexturePackEntry&, void*),
                           void* context) {
  if (!file || size < 8) return false;
  const uint64_t count = le32(file), dataSize = le32(file + 4);
  if (count == 0 || 8 + 48 * count > size || 8 + 48 * count + dataSize > size) return false;
  const uint8_t* data = file + 8 + 48 * count;
  uint64_t pos = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* d = file + 8 + 48 * i;
    const uint32_t blockSize = le32(d + 32);
    // pos never exceeds dataSize, so the subtraction cannot wrap. Blocks lie back to back without
    // stored offsets, so pos advances even for entries skipped below; otherwise later entries
    // would get the wrong pixels.
    if (blockSize > dataSize - pos) return false;
    const uint8_t* block = data + pos;
    pos += blockSize;

    Core_TexturePackEntry e;
    std::memcpy(e.name, d, sizeof e.name);
    e.format = static_cast<int16_t>(le16(d + 36));
    // The unpacked flag is dropped from the file's value because it is set below, only for blocks
    // really decompressed here.
    e.flags = le16(d + 38) & static_cast<uint16_t>(~kCore_TexUnpacked);
    e.width = le16(d + 40);
    e.height = le16(d + 42);
    e.size = blockSize;
    e.pixels = block;
    const Core_TexMeta* meta = Core_TexMetaForFormat(e.format);
    if (!std::memchr(e.name, '\0', sizeof e.name) || !meta) continue;
    // Computed in 64 bits, as 65535 x 65535 x 4 does not fit in 32. A 64 x 32 texture in format 2
    // needs 4096 bytes.
    const uint64_t needed = static_cast<uint64_t>(e.width) * e.height * meta->bytesPerPixel;
    if (Core_IsDataCompressed(block, blockSize)) {
      void* unpacked = nullptr;
      size_t got = 0;
      if (!Core_UncompressData(block, blockSize, &unpacked, &got, static_cast<size_t>(needed))) continue;
      // Unpacked data must match the needed size exactly, whereas a raw block may be longer than
      // needed.
      if (got != needed) {
        Core_MemFree(unpacked);
        continue;
      }
      e.size = static_cast<uint32_t>(got);
      e.flags |= kCore_TexUnpacked;
      e.pixels = static_cast<const uint8_t*>(unpacked);
      if (take) take(e, context);
      Core_MemFree(unpacked);
    } else {
      if (needed > blockSize) continue;
      if (take) take(e, context);
    }
  }
  return true;
}

}  // namespace moregames
