// The machine's memory, in bytes.
#pragma once

#include <cstdint>

namespace platform {

// Memory that programs can still get without swapping. False (errno set) when the system cannot say.
bool availableMemoryBytes(uint64_t* bytes);
// Installed physical memory. False (errno set) when the system cannot say.
bool physicalMemoryBytes(uint64_t* bytes);

}  // namespace platform
