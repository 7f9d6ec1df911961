/*
 * Loads a string bank in two reads, the header and then the header with its data, checks it and
 * makes it the active one. Control runs from Core_AddStringBank through the file callbacks
 * bankHeaderRead and bankRead, and g_load carries the path, buffers and callback between them, so
 * a second load must wait for the first to finish. The records point into the file's block, so
 * block, records and 8-bit copies live and die together in g_active.
 */
#include "MoreGames/Source/Core/Core_Strings.h"

#include <cstring>

#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_FileIO.h"
#include "MoreGames/Source/Core/Core_Memory.h"

namespace moregames {

namespace {

Core_StringBank g_active = {};

struct BankLoad {
  char path[1024];
  uint8_t header[8];
  uint8_t* block;
  size_t total;
  void (*callback)(int);
};
BankLoad g_load;

// Put together byte by byte, so the result does not depend on the host's byte order or on
// alignment.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

const Core_UTF16 kEmpty16[1] = {0};

void finish(int result) {
  // Taken out before the call, so a callback that starts another load does not get its new
  // g_load.callback cleared afterwards.
  void (*cb)(int) = g_load.callback;
  g_load.callback = nullptr;
  if (cb) cb(result);
}

void bankRead(Core_FileIOResult result) {
  // This function now owns the block: each failure frees it, and success leaves it to the bank.
  uint8_t* block = g_load.block;
  g_load.block = nullptr;
  if (result != Core_FileIO_Complete) {
    Core_MemFree(block);
    finish(1);
    return;
  }
  Core_StringBank bank = {};
  bool outOfMemory = false;
  if (!Core_ParseStringBank(block, g_load.total, &bank, &outOfMemory)) {
    Core_MemFree(block);
    finish(outOfMemory ? 2 : 1);
    return;
  }
  // The old bank goes only once the new one has parsed, so a failed load keeps the old texts.
  // Pointers taken from the getters before this become invalid.
  Core_Strings_Cleanup();
  g_active = bank;
  finish(0);
}

void bankHeaderRead(Core_FileIOResult result) {
  if (result != Core_FileIO_Complete) {
    finish(1);
    return;
  }
  const uint32_t count = le16(g_load.header + 2), size = le32(g_load.header + 4);
  const long long fileSize = Core_FileIO_FileSize(g_load.path, false);
  // Added in 64 bits so that a size near 4 GiB cannot wrap to a small total. The test against the
  // file's length then stops a wrong header from asking for more than the file holds.
  const uint64_t total = 8 + static_cast<uint64_t>(size);
  if (count == 0 || size == 0 || fileSize < 0 || total > static_cast<uint64_t>(fileSize)) {
    finish(1);
    return;
  }
  g_load.block = static_cast<uint8_t*>(Core_MemTryAlloc(static_cast<size_t>(total)));
  if (!g_load.block) {
    finish(2);
    return;
  }
  g_load.total = static_cast<size_t>(total);
  Core_FileIO_LoadFile(g_load.path, g_load.block, g_load.total, bankRead, false);
}

}  // namespace

void Core_AddStringBank(const char* path, void (*callback)(int result)) {
  if (!path || !*path || std::strlen(path) >= sizeof g_load.path) {
    Core_FatalAlert("Core_AddStringBank: error");
    if (callback) callback(1);
    return;
  }
  std::memset(&g_load, 0, sizeof g_load);
  std::strcpy(g_load.path, path);
  g_load.callback = callback;
  Core_FileIO_LoadFile(g_load.path, g_load.header, sizeof g_load.header, bankHeaderRead, false);
}

// Works in two passes: the first only checks lengths, the second allocates and writes, so a misfit
// is refused before the block is changed. On false the block still belongs to the caller.
bool Core_ParseStringBank(uint8_t* block, size_t size, Core_StringBank* bank, bool* outOfMemory) {
  if (outOfMemory) *outOfMemory = false;
  if (!block || !bank || size < 8) return false;
  const uint64_t count = le16(block + 2), dataSize = le32(block + 4);
  if (count == 0 || dataSize == 0 || 8 + dataSize > size || 12 * count > dataSize) return false;
  // Every text must lie inside the data.
  uint64_t pos = 8 + 12 * count;
  for (uint64_t i = 0; i < count; ++i) {
    // An odd length is rounded down: 7 bytes occupy 6, which is 3 units, and the last of them
    // becomes the terminator.
    const uint64_t occupied = le16(block + 8 + 12 * i + 2) & ~1u;
    if (occupied > 8 + dataSize - pos) return false;
    pos += occupied;
  }
  auto* records = static_cast<Core_StringRecord*>(Core_MemTryAlloc(sizeof(Core_StringRecord) * count));
  if (!records) {
    if (outOfMemory) *outOfMemory = true;
    return false;
  }
  // The pool fills new blocks with a nonzero byte; zeroing lets Core_FreeStringBank skip records
  // that were never reached.
  std::memset(records, 0, sizeof(Core_StringRecord) * count);
  pos = 8 + 12 * count;
  for (uint64_t i = 0; i < count; ++i) {
    Core_StringRecord& r = records[i];
    r.byteLength = le16(block + 8 + 12 * i + 2);
    const size_t units = r.byteLength / 2;
    // Texts start at even offsets of a 16-byte aligned block.
    Core_UTF16* text = reinterpret_cast<Core_UTF16*>(block + pos);
    for (size_t u = 0; u < units; ++u) text[u] = le16(block + pos + 2 * u);
    if (units > 0) text[units - 1] = 0;
    r.text16 = units > 0 ? text : kEmpty16;
    r.text8 = static_cast<char*>(Core_MemTryAlloc(units > 0 ? units : 1));
    if (!r.text8) {
      if (outOfMemory) *outOfMemory = true;
      // The null block keeps Core_FreeStringBank from freeing what the caller will free itself.
      Core_StringBank partial = {nullptr, 0, static_cast<uint16_t>(count), records};
      Core_FreeStringBank(&partial);
      return false;
    }
    Core_StrUTF16ToStrN(r.text16, units > 0 ? units - 1 : 0, r.text8);
    pos += r.byteLength & ~1u;
  }
  bank->block = block;
  bank->size = size;
  bank->count = static_cast<uint16_t>(count);
  bank->records = records;
  return true;
}

void Core_FreeStringBank(Core_StringBank* bank) {
  if (!bank) return;
  if (bank->records) {
    for (int i = 0; i < bank->count; ++i) {
      if (bank->records[i].text8) Core_MemFree(bank->records[i].text8);
    }
    Core_MemFree(bank->records);
  }
  if (bank->block) Core_MemFree(bank->block);
  *bank = Core_StringBank{};
}

int Core_GetStringCount() { return g_active.count; }

const char* Core_GetString(int index) {
  return (index >= 0 && index < g_active.count) ? g_active.records[index].text8 : nullptr;
}

const Core_UTF16* Core_GetStringUTF16(int index) {
  return (index >= 0 && index < g_active.count) ? g_active.records[index].text16 : nullptr;
}

void Core_Strings_Setup() {}

void Core_Strings_Cleanup() { Core_FreeStringBank(&g_active); }

}  // namespace moregames
