// Synchronous file loads that report through a callback before returning,
// so that loads chain one into the next.
#pragma once

#include <cstddef>

namespace moregames {

enum Core_FileIOResult {
  Core_FileIO_Complete = 0,
  Core_FileIO_Failed = 1,
  // The pool cannot hold what the file announces.
  Core_FileIO_OutOfMemory = 2,
};

using Core_FileIOCallback = void (*)(Core_FileIOResult result);

// Reads up to `size` bytes of the bundle's file `name` (a relative path; the
// documents folder when fromDocuments) into `buffer`. Calls back with 0 when
// exactly `size` bytes were read, else with 1 (also when the file cannot be
// opened), before the file is closed and before this returns.
void Core_FileIO_LoadFile(const char* name, void* buffer, size_t size, Core_FileIOCallback callback,
                          bool fromDocuments);

// Size in bytes of the same file, or -1 when it cannot be opened: lets
// loaders check what a header announces before they allocate for it.
long long Core_FileIO_FileSize(const char* name, bool fromDocuments);

}  // namespace moregames
