/*
 * Counts each block against a fixed budget by keeping the block's total size in a header just
 * before the caller's bytes. MemAlloc and MemTryAlloc share allocate and differ only in what
 * happens over budget, while MemFree and GetMemSize step back from the caller's pointer to read
 * the header. The free functions forward to one global pool, so Core_MemoryInit has to run first.
 */
#include "MoreGames/Source/Core/Core_Memory.h"

#include <cstdlib>
#include <cstring>

#include "MoreGames/Source/Core/Core_Fatal.h"

namespace moregames {

Core_MemoryMgr* gCrs_MemMgr = nullptr;

void* Core_MemoryMgr::allocate(size_t size, bool fatalOverBudget) {
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  const size_t total = size + kHeaderSize;
  // The first test keeps m_budget - total from wrapping. With a budget of 100 and 60 in use, a
  // request for 24 makes a total of 40 and fits; 25 does not.
  if (total > m_budget || m_inUse > m_budget - total) {
    if (!fatalOverBudget) return nullptr;
    Core_FatalAlert("MemAlloc: memory management problem.");
    return nullptr;
  }
  auto* raw = static_cast<unsigned char*>(std::malloc(total));
  if (!raw) return nullptr;
  const uint64_t header = total;
  std::memcpy(raw, &header, sizeof header);
  unsigned char* block = raw + kHeaderSize;
  if (m_fillEnabled) std::memset(block, m_fillByte, size);
  m_inUse += static_cast<uint32_t>(total);
  return block;
}

void* Core_MemoryMgr::MemAlloc(size_t size) { return allocate(size, true); }

void* Core_MemoryMgr::MemTryAlloc(size_t size) { return allocate(size, false); }

void Core_MemoryMgr::MemFree(void* block) {
  if (!block) {
    Core_Log("Warning: Attempt to free NULL pointer.\n");
    return;
  }
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeaderSize;
  uint64_t total = 0;
  std::memcpy(&total, raw, sizeof total);
  // Tested before the subtraction, since the unsigned m_inUse would otherwise wrap.
  if (total > m_inUse) {
    Core_FatalAlert("MemFree: memory management problem.");
    return;
  }
  m_inUse -= static_cast<uint32_t>(total);
  std::free(raw);
}

size_t Core_MemoryMgr::GetMemSize(const void* block) const {
  if (!block) {
    Core_Log("Warning: Attempt to read NULL pointer.\n");
    return 0;
  }
  uint64_t total = 0;
  std::memcpy(&total, static_cast<const unsigned char*>(block) - kHeaderSize, sizeof total);
  return static_cast<size_t>(total - kHeaderSize);
}

bool Core_MemoryInit(uint32_t budget) {
  // Blocks still out are not freed with the old manager, and the new one counts from 0, so return
  // them first.
  delete gCrs_MemMgr;
  gCrs_MemMgr = new Core_MemoryMgr(budget);
  return true;
}

void Core_MemoryClose() {
  delete gCrs_MemMgr;
  gCrs_MemMgr = nullptr;
}

void* Core_MemAlloc(size_t size) { return gCrs_MemMgr ? gCrs_MemMgr->MemAlloc(size) : nullptr; }

void* Core_MemTryAlloc(size_t size) { return gCrs_MemMgr ? gCrs_MemMgr->MemTryAlloc(size) : nullptr; }

void Core_MemFree(void* block) {
  if (gCrs_MemMgr) gCrs_MemMgr->MemFree(block);
}

}  // namespace moregames
