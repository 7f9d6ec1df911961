// String banks: records of UTF-16 texts with an 8-bit copy of each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MoreGames/Source/Core/Core_Utils.h"

namespace moregames {

struct Core_StringRecord {
  uint16_t byteLength;       // as in the file, terminator included
  char* text8;               // pool block, NUL-terminated
  const Core_UTF16* text16;  // in the bank's block, ends in a 0 unit
};

struct Core_StringBank {
  uint8_t* block;  // the file: header, records, texts
  size_t size;
  uint16_t count;
  Core_StringRecord* records;
};

// Loads a bank from the bundle (relative path) and makes it the active one;
// calls back 0 when loaded, 1 when unreadable or empty, 2 when too large
// for the pool. Fatal for a null or empty path.
void Core_AddStringBank(const char* path, void (*callback)(int result));

// Checks a whole bank file held in `block` (a pool block of `size` bytes),
// puts its texts in host order in place and fills `bank` with records and
// 8-bit copies from the pool. False (nothing kept) when its counts or
// lengths do not fit the bytes, or the pool is exhausted (`outOfMemory`).
bool Core_ParseStringBank(uint8_t* block, size_t size, Core_StringBank* bank, bool* outOfMemory);
// Frees the records, the copies and the block of a parsed bank.
void Core_FreeStringBank(Core_StringBank* bank);

// The active bank's record count and texts (null past the end).
int Core_GetStringCount();
const char* Core_GetString(int index);
const Core_UTF16* Core_GetStringUTF16(int index);

void Core_Strings_Setup();
// Frees the active bank.
void Core_Strings_Cleanup();

}  // namespace moregames
