/*
 * Loads the catalogue, string bank, texture pack and card images through a chain of read
 * callbacks, with g_state naming the step in progress. The catalogue's header gives the size for a
 * second read of the whole file; its entries are filtered by language, then the bank and the pack
 * follow and g_ready is set. Errors meet in resourcesError, which picks a fallback by state, so
 * the state must be set before a read begins. Card images load later, one at a time, into a fixed
 * set of texture slots shared among the entries.
 */
#include "MoreGames/Source/App/MoreGames_Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MoreGames/Source/App/MoreGames_Events.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Compression.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_FileIO.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Strings.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"

namespace moregames {

namespace {

// Built from single bytes, so the data may start at an odd address.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

const Core_UTF16 kEmptyText[1] = {0};
const char kEmptyLink[1] = {'\0'};

MoreGames_CatalogueHeader g_header = {};
// Kept after the read, because resourcesError takes the option flags from here when the catalogue
// is lost.
uint8_t g_headerBytes[6];
uint16_t g_hostFlags = 0;
MoreGames_ResourcesState g_state = MoreGames_ResIdle;
bool g_ready = false;
// Must live as long as g_entries: the entries' links point into this block.
uint8_t* g_tocBlock = nullptr;
MoreGames_Entry* g_entries = nullptr;
// Titles and texts copied out of the file, which may hold them at odd addresses.
Core_UTF16* g_texts = nullptr;
uint32_t g_languageBits = kCore_LangEnglish;

struct SlotBlock {
  MoreGames_ImageSlot slots[kMoreGames_SlotCount];
};
SlotBlock* g_slots = nullptr;
uint8_t* g_slotPixels = nullptr;

char g_dataPath[1024] = "";
// Shared by the calls of MoreGames_Resources_DataPath; the next one overwrites it.
char g_pathBuffer[1024] = "";
char g_moviePath[1024] = "";

// The card image being loaded.
struct ImageLoad {
  unsigned index;
  bool front;
  int slot;
  char path[1024];
  uint8_t sizeBytes[4];
  uint32_t payload;
  // Owned here while the read runs; imageRead, an error or the unload frees it.
  uint8_t* block;
};
ImageLoad g_image;

void startTexturePack();

void freeCatalogue() {
  if (g_tocBlock) Core_MemFree(g_tocBlock);
  if (g_entries) Core_MemFree(g_entries);
  if (g_texts) Core_MemFree(g_texts);
  g_tocBlock = nullptr;
  g_entries = nullptr;
  g_texts = nullptr;
}

// The single empty entry of a catalogue that could not be read.
bool useEmptyEntry() {
  // Drops whatever a half-finished load left, since the strings below replace it.
  freeCatalogue();
  g_entries = static_cast<MoreGames_Entry*>(Core_MemTryAlloc(sizeof(MoreGames_Entry)));
  if (!g_entries) return false;
  std::memset(g_entries, 0, sizeof(MoreGames_Entry));
  MoreGames_Entry& e = g_entries[0];
  e.title = e.text = kEmptyText;
  e.infoLink = e.secondLink = e.playLink = kEmptyLink;
  e.languageMask = kCore_LangEnglish;
  // A count of one lets callers go on as with a real catalogue.
  g_header.count = 1;
  g_header.size = 0;
  return true;
}

// Null leaves the entry without a texture, so a later MoreGames_LoadImageData can try again; the
// default texture stops that.
Core_Texture* imageFallback(bool alwaysDefault) {
  if (alwaysDefault || (g_header.optionFlags & kMoreGames_OptionDefaultImage)) return Core_GetTexture("default");
  return nullptr;
}

void setImageTexture(Core_Texture* texture) {
  if (!g_entries || g_image.index >= g_header.count) return;
  MoreGames_Entry& e = g_entries[g_image.index];
  (g_image.front ? e.frontTexture : e.backTexture) = texture;
}

// A loading error: event 11, then the outcome for its kind and state.
unsigned g_errors = 0;

// Kind 4 means memory ran out and fails the load whatever the state. Other kinds move on: a bad
// catalogue becomes one empty entry, a missing bank is skipped, and a bad card image gets a
// fallback texture.
void resourcesError(int kind) {
  ++g_errors;
  MoreGames_Events_Send(MoreGames_EventError, nullptr);
  if (kind == 4) {
    g_state = MoreGames_ResFailed;
    return;
  }
  switch (g_state) {
    case MoreGames_ResTocHeader:
    case MoreGames_ResToc:
      // The flags outlive the lost entries. The host's bits are added only when the header had
      // been accepted and the body failed.
      g_header.optionFlags = le16(g_headerBytes + 4) | (g_state == MoreGames_ResToc ? g_hostFlags : 0);
      if (!useEmptyEntry()) {
        g_state = MoreGames_ResFailed;
        return;
      }
      startTexturePack();
      return;
    case MoreGames_ResStringBank:
      startTexturePack();
      return;
    case MoreGames_ResTexturePack:
      g_state = MoreGames_ResIdle;
      // Ready even without the pack; MoreGames_Start then finds its textures missing and fails the
      // start itself.
      g_ready = true;
      return;
    case MoreGames_ResImageSize:
      setImageTexture(imageFallback(false));
      g_state = MoreGames_ResIdle;
      return;
    case MoreGames_ResImage:
      if (g_image.block) Core_MemFree(g_image.block);
      g_image.block = nullptr;
      setImageTexture(imageFallback(true));
      g_state = MoreGames_ResIdle;
      return;
    default:
      g_state = MoreGames_ResFailed;
      return;
  }
}

void texturePackDone(int result) {
  if (result == 2) return resourcesError(4);
  if (result != 0) return resourcesError(2);
  g_state = MoreGames_ResIdle;
  g_ready = true;
}

void startTexturePack() {
  // Set before the call, because the callback may run inside it and an error there is handled by
  // state.
  g_state = MoreGames_ResTexturePack;
  Core_AddTexturePack(MoreGames_Resources_DataPath("mgtexture.dat"), texturePackDone);
}

void stringBankDone(int result) {
  if (result == 2) return resourcesError(4);
  if (result != 0) return resourcesError(2);
  startTexturePack();
}

void catalogueRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) return resourcesError(2);
  // The size field leaves out the six header bytes, which the block also holds.
  const size_t fileBytes = static_cast<size_t>(g_header.size) + 6;
  uint32_t bits = Core_GetSystemLanguage();
  // Sized for the file's full count, as the number that match the language is not known yet.
  g_entries = static_cast<MoreGames_Entry*>(Core_MemTryAlloc(sizeof(MoreGames_Entry) * g_header.count));
  g_texts = static_cast<Core_UTF16*>(Core_MemTryAlloc(static_cast<size_t>(g_header.size) + 2));
  if (!g_entries || !g_texts) return resourcesError(4);
  std::memset(g_entries, 0, sizeof(MoreGames_Entry) * g_header.count);
  // The units fit the allocation for odd sizes too: 101 bytes of data give 51 units, or 102 bytes,
  // in a block of 103.
  const size_t textUnits = g_header.size / 2 + 1;
  unsigned taken =
      MoreGames_ParseCatalogue(g_tocBlock, fileBytes, bits, g_entries, g_header.count, g_texts, textUnits);
  // Nothing in the system's language: a second pass accepts English as well. If that finds nothing
  // either, the empty entry takes over.
  if (taken == 0 && !(bits & kCore_LangEnglish)) {
    bits |= kCore_LangEnglish;
    taken = MoreGames_ParseCatalogue(g_tocBlock, fileBytes, bits, g_entries, g_header.count, g_texts, textUnits);
  }
  if (taken == 0) return resourcesError(2);
  g_languageBits = bits;
  g_header.count = static_cast<uint16_t>(taken);
  // Trims the array to the entries taken. A plain copy will do, since their pointers lead into
  // g_texts and g_tocBlock and not into the array itself.
  auto* exact = static_cast<MoreGames_Entry*>(Core_MemTryAlloc(sizeof(MoreGames_Entry) * taken));
  if (!exact) return resourcesError(4);
  std::memcpy(exact, g_entries, sizeof(MoreGames_Entry) * taken);
  Core_MemFree(g_entries);
  g_entries = exact;
  g_state = MoreGames_ResStringBank;
  char bank[32];
  std::snprintf(bank, sizeof bank, "mgstrbnk%s.dat", Core_LanguageCodeForBits(bits));
  Core_AddStringBank(MoreGames_Resources_DataPath(bank), stringBankDone);
}

void catalogueHeaderRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) return resourcesError(2);
  g_header.count = le16(g_headerBytes);
  g_header.size = le16(g_headerBytes + 2);
  g_header.optionFlags = le16(g_headerBytes + 4);
  if (g_header.count == 0) return resourcesError(2);
  g_header.optionFlags |= g_hostFlags;
  // The file is read again from its start, header included, because MoreGames_ParseCatalogue
  // expects the whole of it.
  const size_t total = static_cast<size_t>(g_header.size) + 6;
  g_tocBlock = static_cast<uint8_t*>(Core_MemTryAlloc(total));
  if (!g_tocBlock) return resourcesError(4);
  g_state = MoreGames_ResToc;
  Core_FileIO_LoadFile(MoreGames_Resources_DataPath("mgtoc.dat"), g_tocBlock, total, catalogueRead, false);
}

bool createSlots() {
  if (g_slots) return true;
  g_slots = static_cast<SlotBlock*>(Core_MemTryAlloc(sizeof(SlotBlock)));
  g_slotPixels = static_cast<uint8_t*>(Core_MemTryAlloc(kMoreGames_SlotBytes * kMoreGames_SlotCount));
  if (!g_slots || !g_slotPixels) {
    // One of the two may have succeeded; both go, so a set g_slots implies that the pixels exist.
    if (g_slots) Core_MemFree(g_slots);
    if (g_slotPixels) Core_MemFree(g_slotPixels);
    g_slots = nullptr;
    g_slotPixels = nullptr;
    return false;
  }
  std::memset(g_slots, 0, sizeof(SlotBlock));
  std::memset(g_slotPixels, 0, kMoreGames_SlotBytes * kMoreGames_SlotCount);
  Core_TexMeta_Setup();
  // The texture calls below act on the current context.
  MoreGames_Window_MakeCurrent();
  for (int s = 0; s < kMoreGames_SlotCount; ++s) {
    MoreGames_ImageSlot& slot = g_slots->slots[s];
    slot.pixels = g_slotPixels + kMoreGames_SlotBytes * s;
    // Zero would name the first entry as owner, so a free slot is marked -1.
    slot.owner = -1;
    char name[24];  // "mgslot" and any int
    std::snprintf(name, sizeof name, "mgslot%d", s);
    slot.texture = Core_CreateTexture(name, kMoreGames_SlotSide, kMoreGames_SlotSide, 0);
    if (!slot.texture) continue;
    // The format is set before the bind. imageRead later uploads with glTexSubImage2D, which needs
    // the texture's storage to exist already.
    slot.texture->meta = &gsCore_TexMeta565;
    slot.texture->flags = kCore_TexClamp;
    Core_BindTexture(slot.texture, nullptr);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) Core_Log("OpenGL error 0x%04X in %s\n", error, "MoreGames_Resources_BindTexture");
  }
  return true;
}

void freeSlots() {
  if (!g_slots) return;
  // The textures go first, as the block freed next holds the pointers to them.
  for (MoreGames_ImageSlot& slot : g_slots->slots) Core_FreeTexture(slot.texture);
  Core_MemFree(g_slots);
  Core_MemFree(g_slotPixels);
  g_slots = nullptr;
  g_slotPixels = nullptr;
}

void imageRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) return resourcesError(2);
  MoreGames_ImageSlot& slot = g_slots->slots[g_image.slot];
  MoreGames_CardImage image;
  // Compressed pixels are unpacked straight into the slot. A refusal here runs in the image state,
  // so the error path frees the block and shows the default texture.
  if (!MoreGames_ParseCardImage(g_image.block, static_cast<size_t>(g_image.payload) + 20, slot.pixels, &image))
    return resourcesError(2);
  // Uncompressed pixels still lie in the file block, which is freed below, so they are copied to
  // the slot.
  if (image.pixels != slot.pixels) std::memcpy(slot.pixels, image.pixels, static_cast<size_t>(image.width) * image.height * 2);
  slot.texture->width = image.width;
  slot.texture->height = image.height;
  slot.u = image.u;
  slot.v = image.v;
  MoreGames_Window_MakeCurrent();
  glBindTexture(GL_TEXTURE_2D, slot.texture->glName);
  // Rows are packed without padding: a width of 3 gives 6 bytes, where the default alignment of 4
  // would step by 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Replaces just the image's part of the larger texture; the slot's u and v tell how much of it
  // is in use.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, slot.pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  Core_MemFree(g_image.block);
  g_image.block = nullptr;
  g_state = MoreGames_ResIdle;
}

void imageSizeRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) return resourcesError(2);
  g_image.payload = le32(g_image.sizeBytes);
  const long long fileSize = Core_FileIO_FileSize(g_image.path, false);
  // The first test keeps the subtraction from going below zero, which would turn into a huge
  // unsigned number. A payload of 1000 needs a file of at least 1020 bytes.
  if (fileSize < 20 || g_image.payload > static_cast<unsigned long long>(fileSize) - 20) {
    // The read of the whole file would come up short.
    g_state = MoreGames_ResImage;
    return resourcesError(2);
  }
  const size_t total = static_cast<size_t>(g_image.payload) + 20;
  g_image.block = static_cast<uint8_t*>(Core_MemTryAlloc(total));
  // Reported as kind 2 and not 4: one picture that does not fit in memory should not fail the
  // whole module.
  if (!g_image.block) return resourcesError(2);
  g_state = MoreGames_ResImage;
  Core_FileIO_LoadFile(g_image.path, g_image.block, total, imageRead, false);
}

}  // namespace

// The result lasts until the next call. A path that does not fit becomes the empty string, never a
// cut-off name; a null name gives the folder.
const char* MoreGames_Resources_DataPath(const char* name) {
  const int n = std::snprintf(g_pathBuffer, sizeof g_pathBuffer, "%s%s", g_dataPath, name ? name : "");
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_pathBuffer) g_pathBuffer[0] = '\0';
  return g_pathBuffer;
}

const char* MoreGames_Resources_MoviePath() {
  const int n = std::snprintf(g_moviePath, sizeof g_moviePath, "%sMovies/", g_dataPath);
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_moviePath) g_moviePath[0] = '\0';
  return g_moviePath;
}

// Writes the id in base 26, lowest digit first, with z for 0 and a for 25: 0 gives "z", 26 gives
// "zy" and 28 gives "xy". The buffer needs room for seven letters and a zero.
void MoreGames_ImageName(uint32_t id, char* out) {
  int n = 0;
  do {
    out[n++] = static_cast<char>('z' - id % 26);
    id /= 26;
  } while (id != 0);
  out[n] = '\0';
}

// Walks the entries in file order and takes those whose mask shares a bit with languageBits, up to
// capacity. It returns the number taken. Damage or a full text buffer ends the walk, and the
// entries taken before it stay valid.
unsigned MoreGames_ParseCatalogue(const uint8_t* file, size_t size, uint32_t languageBits, MoreGames_Entry* entries,
                                  unsigned capacity, Core_UTF16* texts, size_t textUnits) {
  if (!file || size < 6 || !entries) return 0;
  const unsigned count = le16(file);
  // The smaller of the real and the declared size, so a wrong size field cannot lead past the
  // buffer.
  const size_t end = std::min<size_t>(size, static_cast<size_t>(le16(file + 2)) + 6);
  size_t pos = 6, used = 0;
  unsigned taken = 0;
  // The UTF-16 string at pos: its unit count, or -1 when it does not end in the data.
  auto utf16End = [&](size_t at) -> long {
    // Steps by whole units, so the high byte of one and the low byte of the next are not mistaken
    // for a terminator: 41 00 00 00 is one unit long.
    for (size_t p = at; p + 2 <= end; p += 2) {
      if (file[p] == 0 && file[p + 1] == 0) return static_cast<long>((p - at) / 2);
    }
    return -1;
  };
  auto link = [&](size_t at) -> long {
    if (at >= end) return -1;
    const void* nul = std::memchr(file + at, 0, end - at);
    return nul ? static_cast<long>(static_cast<const uint8_t*>(nul) - (file + at)) : -1;
  };
  for (unsigned i = 0; i < count && taken < capacity; ++i) {
    const long titleUnits = utf16End(pos);
    if (titleUnits < 0) break;
    const size_t titleAt = pos;
    pos += 2 * (titleUnits + 1);
    const long textUnitsHere = utf16End(pos);
    if (textUnitsHere < 0) break;
    const size_t textAt = pos;
    pos += 2 * (textUnitsHere + 1);
    // Cannot wrap, because both terminators were found before end and pos is at most end.
    if (end - pos < 16) break;
    const uint32_t mask = le32(file + pos), flags = le32(file + pos + 4), front = le32(file + pos + 8),
                   back = le32(file + pos + 12);
    pos += 16;
    size_t links[3];
    bool ok = true;
    for (size_t& l : links) {
      const long len = link(pos);
      if (len < 0) {
        ok = false;
        break;
      }
      l = pos;
      pos += static_cast<size_t>(len) + 1;
    }
    // Without a length field there is no way to find the next entry after a broken one.
    if (!ok) break;
    // Tested only after the links have been stepped over, so that pos stands at the next entry.
    if (!(mask & languageBits)) continue;
    // Counts both terminators: "AB" and "C" need 3 + 2 = 5 units.
    const size_t units = static_cast<size_t>(titleUnits + 1 + textUnitsHere + 1);
    if (!texts || used + units > textUnits) break;
    MoreGames_Entry& e = entries[taken++];
    std::memset(&e, 0, sizeof e);
    Core_UTF16* title = texts + used;
    // Runs to titleUnits inclusive, which copies the terminator too.
    for (long u = 0; u <= titleUnits; ++u) title[u] = le16(file + titleAt + 2 * u);
    used += titleUnits + 1;
    Core_UTF16* text = texts + used;
    for (long u = 0; u <= textUnitsHere; ++u) text[u] = le16(file + textAt + 2 * u);
    used += textUnitsHere + 1;
    e.title = title;
    e.text = text;
    e.languageMask = mask;
    e.flags = flags;
    e.frontImage = front;
    e.backImage = back;
    // The links are not copied, so the file's bytes must outlive the entries.
    e.infoLink = reinterpret_cast<const char*>(file + links[0]);
    e.secondLink = reinterpret_cast<const char*>(file + links[1]);
    e.playLink = reinterpret_cast<const char*>(file + links[2]);
  }
  return taken;
}

// Checks a whole card file and tells where its pixels are: in out when they were compressed,
// otherwise within file itself. The caller must therefore keep file until it has copied them; out
// may be null only for uncompressed data.
bool MoreGames_ParseCardImage(const uint8_t* file, size_t size, uint8_t* out, MoreGames_CardImage* image) {
  if (!file || size < 20 || !image) return false;
  const uint32_t payload = le32(file);
  if (payload > size - 20) return false;
  const uint32_t width = le32(file + 4) & 0xFFFF, height = le32(file + 8) & 0xFFFF;
  if (width > kMoreGames_SlotSide || height > kMoreGames_SlotSide) return false;
  // Two bytes per pixel: 64 x 32 needs 4096. Extra data is accepted, a shortage is not.
  const size_t needed = static_cast<size_t>(width) * height * 2;
  image->width = static_cast<uint16_t>(width);
  image->height = static_cast<uint16_t>(height);
  std::memcpy(&image->u, file + 12, 4);
  std::memcpy(&image->v, file + 16, 4);
  const uint8_t* data = file + 20;
  if (Core_IsDataCompressed(data, payload)) {
    size_t got = 0;
    // The slot's size caps the output, whatever length the compressed data claims.
    if (!out || !Core_UncompressInto(data, payload, out, kMoreGames_SlotBytes, &got) || got < needed) return false;
    image->pixels = out;
  } else {
    if (payload < needed) return false;
    image->pixels = data;
  }
  return true;
}

// True means only that the load did not fail outright: after a bad catalogue the single empty
// entry stands in, and the errors are counted.
bool MoreGames_LoadResources(const char* path, uint16_t optionFlags) {
  MoreGames_UnloadResources();
  const int n = std::snprintf(g_dataPath, sizeof g_dataPath, "%s/", path ? path : "");
  // The margin of 32 leaves room for the file names that are appended to this folder.
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_dataPath - 32) {
    g_dataPath[0] = '\0';
    g_state = MoreGames_ResFailed;
    return false;
  }
  g_header = {};
  g_errors = 0;
  // A header that cannot be read then yields zero option flags, not those of an earlier run.
  std::memset(g_headerBytes, 0, sizeof g_headerBytes);
  g_hostFlags = optionFlags;
  g_languageBits = Core_GetSystemLanguage();
  g_state = MoreGames_ResTocHeader;
  Core_FileIO_LoadFile(MoreGames_Resources_DataPath("mgtoc.dat"), g_headerBytes, sizeof g_headerBytes,
                       catalogueHeaderRead, false);
  if (g_state != MoreGames_ResFailed && !createSlots()) resourcesError(4);
  return g_state != MoreGames_ResFailed;
}

void MoreGames_UnloadResources() {
  freeCatalogue();
  freeSlots();
  if (g_image.block) Core_MemFree(g_image.block);
  g_image.block = nullptr;
  // Also clears the option flags. The error count is left until the next load.
  g_header = {};
  g_ready = false;
  g_state = MoreGames_ResIdle;
}

// Gives the entry a slot and starts the read of its image. True means the read was started, not
// that it succeeded; false also covers an image that is already there or another load in progress,
// since g_image holds one at a time.
bool MoreGames_LoadImageData(unsigned index, bool front) {
  if (!g_entries || g_header.count == 0) {
    Core_FatalAlert("MoreGames_LoadImageData: ERROR");
    return false;
  }
  if (index >= g_header.count || !g_slots || g_state != MoreGames_ResIdle) return false;
  MoreGames_Entry& e = g_entries[index];
  int slot = -1;
  if (front) {
    if (e.frontTexture) return false;
    for (int s = 0; s < kMoreGames_BackSlot && slot < 0; ++s) {
      if (g_slots->slots[s].owner < 0) slot = s;
    }
    if (slot < 0) {
      // With no free slot, the one whose owner lies farthest from index gives way; on a tie the
      // later slot does. For index 5 and owners 2, 3 and 8 the distances are 3, 2 and 3, so 8
      // loses its slot.
      long farthest = -1;
      for (int s = 0; s < kMoreGames_BackSlot; ++s) {
        const long d = std::labs(static_cast<long>(g_slots->slots[s].owner) - static_cast<long>(index));
        if (d >= farthest) {
          farthest = d;
          slot = s;
        }
      }
    }
    const int previous = g_slots->slots[slot].owner;
    // The old owner must forget the texture, or it would show the new entry's picture and never
    // reload its own.
    if (previous >= 0 && previous < g_header.count) g_entries[previous].frontTexture = nullptr;
    g_slots->slots[slot].owner = static_cast<int>(index);
    // Set before the pixels arrive, which makes repeated calls return false; a failed read
    // replaces it with a fallback.
    e.frontTexture = g_slots->slots[slot].texture;
  } else {
    if (!(e.flags & kMoreGames_EntryHasBack) || e.backTexture) return false;
    // Back images share a single slot, so a new one always displaces the last.
    slot = kMoreGames_BackSlot;
    const int previous = g_slots->slots[slot].owner;
    if (previous >= 0 && previous < g_header.count) g_entries[previous].backTexture = nullptr;
    g_slots->slots[slot].owner = static_cast<int>(index);
    e.backTexture = g_slots->slots[slot].texture;
  }
  g_image.index = index;
  g_image.front = front;
  g_image.slot = slot;
  // An error before the block is allocated must find nothing to free.
  g_image.block = nullptr;
  char name[16];
  MoreGames_ImageName(front ? e.frontImage : e.backImage, name);
  char file[32];
  std::snprintf(file, sizeof file, "mgimage%s.dat", name);
  // Copied, because the path is used again for the second read and the shared buffer may have
  // changed by then.
  std::snprintf(g_image.path, sizeof g_image.path, "%s", MoreGames_Resources_DataPath(file));
  g_state = MoreGames_ResImageSize;
  Core_FileIO_LoadFile(g_image.path, g_image.sizeBytes, sizeof g_image.sizeBytes, imageSizeRead, false);
  return true;
}

MoreGames_Entry* MoreGames_GetEntry(unsigned index) {
  return (g_entries && index < g_header.count) ? &g_entries[index] : nullptr;
}

unsigned MoreGames_GetEntryCount() { return g_entries ? g_header.count : 0; }

MoreGames_ImageSlot* MoreGames_GetImageInfo(unsigned index, bool front) {
  if (!g_slots) return nullptr;
  // The one back slot is returned whatever the index, even when another entry owns it.
  if (!front) return &g_slots->slots[kMoreGames_BackSlot];
  for (int s = 0; s < kMoreGames_BackSlot; ++s) {
    if (g_slots->slots[s].owner == static_cast<int>(index)) return &g_slots->slots[s];
  }
  return nullptr;
}

MoreGames_ImageSlot* MoreGames_GetImageSlot(int slot) {
  return (g_slots && slot >= 0 && slot < kMoreGames_SlotCount) ? &g_slots->slots[slot] : nullptr;
}

// Stays true while card images load; only an unload clears it.
bool MoreGames_Resources_IsReady() { return g_ready; }
unsigned MoreGames_Resources_ErrorCount() { return g_errors; }
// Any state but idle counts, a failed load included.
bool MoreGames_Resources_IsLoading() { return g_state != MoreGames_ResIdle; }
MoreGames_ResourcesState MoreGames_Resources_GetState() { return g_state; }
uint16_t MoreGames_GetOptionFlags() { return g_header.optionFlags; }
uint32_t MoreGames_GetLanguageBits() { return g_languageBits; }

}  // namespace moregames
