/*
 * Turns the counts of Linux's sysinfo call, which come in units of mem_unit bytes, into bytes,
 * leaving the output untouched on failure.
 */
#include "platform/memory/Memory.h"

#include <sys/sysinfo.h>

namespace platform {

bool availableMemoryBytes(uint64_t* bytes) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return false;
  *bytes = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
  return true;
}

bool physicalMemoryBytes(uint64_t* bytes) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return false;
  *bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  return true;
}

}  // namespace platform
