// The catalogue's data files: the catalogue, the string bank, the texture
// pack and the card images, loaded in one synchronous chain, and the six
// image slots that card images stream through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MoreGames/Source/Core/Core_Utils.h"
#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"

namespace moregames {

// Entry flags.
enum : uint32_t {
  kMoreGames_EntryHasBack = 1,
  kMoreGames_EntryLandscapeBack = 2,
};

// Option flags.
enum : uint16_t {
  kMoreGames_OptionDefaultImage = 1,
  kMoreGames_OptionLargeInfo = 4,
  kMoreGames_OptionBackFrame = 8,
  kMoreGames_OptionRestoreContext = 16,
};

struct MoreGames_CatalogueHeader {
  uint16_t count;
  uint16_t size;
  uint16_t optionFlags;
};

struct MoreGames_Entry {
  const Core_UTF16* title;  // ends in a 0 unit
  const Core_UTF16* text;
  const char* infoLink;  // NUL-terminated
  const char* secondLink;
  const char* playLink;
  uint32_t languageMask;
  uint32_t flags;
  uint32_t frontImage;
  uint32_t backImage;
  Core_Texture* frontTexture;  // null: none loaded
  Core_Texture* backTexture;
};

constexpr int kMoreGames_SlotCount = 6;
constexpr int kMoreGames_BackSlot = 5;
constexpr int kMoreGames_SlotSide = 256;
constexpr size_t kMoreGames_SlotBytes = 256 * 256 * 2;

struct MoreGames_ImageSlot {
  uint8_t* pixels;  // kMoreGames_SlotBytes
  Core_Texture* texture;
  int owner;  // entry index, -1 free
  float u, v;
};

enum MoreGames_ResourcesState {
  MoreGames_ResIdle = 0,
  MoreGames_ResTocHeader = 1,
  MoreGames_ResToc = 2,
  MoreGames_ResStringBank = 3,
  MoreGames_ResTexturePack = 4,
  MoreGames_ResImageSize = 5,
  MoreGames_ResImage = 6,
  MoreGames_ResFailed = 7,
};

// Unloads any previous catalogue, loads catalogue, string bank and texture
// pack from the bundle's folder `path` and creates the image slots; false
// only when the load ended failed (state 7).
bool MoreGames_LoadResources(const char* path, uint16_t optionFlags);
void MoreGames_UnloadResources();
// Loads an entry's front or back image into a slot; true when a load was made.
bool MoreGames_LoadImageData(unsigned index, bool front);

MoreGames_Entry* MoreGames_GetEntry(unsigned index);
unsigned MoreGames_GetEntryCount();
// Front: the slot the entry owns, or null; back: the back slot.
MoreGames_ImageSlot* MoreGames_GetImageInfo(unsigned index, bool front);
MoreGames_ImageSlot* MoreGames_GetImageSlot(int slot);
bool MoreGames_Resources_IsReady();
// Loading errors reported (event 11) since the last MoreGames_LoadResources.
unsigned MoreGames_Resources_ErrorCount();
bool MoreGames_Resources_IsLoading();
MoreGames_ResourcesState MoreGames_Resources_GetState();
// The catalogue's option flags with the host's ORed in.
uint16_t MoreGames_GetOptionFlags();
// The language bits the catalogue was read with (English added when needed).
uint32_t MoreGames_GetLanguageBits();
// The data folder with "/" and `name` appended (a buffer of the module).
const char* MoreGames_Resources_DataPath(const char* name);
// The data folder + "Movies/".
const char* MoreGames_Resources_MoviePath();

// The name of an image id: base 26 with letters running backwards, least
// significant first (0 "z", 1 "y", 25 "a", 26 "zy"). `out` holds 16 bytes.
void MoreGames_ImageName(uint32_t id, char* out);

// Walks the entries of a whole catalogue file, taking those whose language
// mask shares a bit with `languageBits`, into `entries` (room for
// `capacity`); UTF-16 texts are copied in host order to `texts` (room for
// `textUnits` units), links point into the file. Stops at the first entry
// that does not end inside the entry data. Returns the number taken.
unsigned MoreGames_ParseCatalogue(const uint8_t* file, size_t size, uint32_t languageBits, MoreGames_Entry* entries,
                                  unsigned capacity, Core_UTF16* texts, size_t textUnits);

// A card image file, checked: at most 256 x 256, pixels that hold width x
// height x 2 bytes (unpacked into `out`, of kMoreGames_SlotBytes, when
// compressed). False when it does not fit.
struct MoreGames_CardImage {
  uint16_t width, height;
  float u, v;
  const uint8_t* pixels;  // width x height RGB 565, bottom row first
};
bool MoreGames_ParseCardImage(const uint8_t* file, size_t size, uint8_t* out, MoreGames_CardImage* image);

}  // namespace moregames
