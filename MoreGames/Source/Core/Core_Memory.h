// The module's counting memory pool: every record and file block of the
// module comes from it, within a fixed budget.
#pragma once

#include <cstddef>
#include <cstdint>

namespace moregames {

// The module's budget: 16 MiB.
constexpr uint32_t kCore_MemoryBudget = 16u * 1024u * 1024u;

class Core_MemoryMgr {
 public:
  // Each block starts with a header holding its total size; 16 bytes keep
  // the caller's bytes aligned for any of the module's types.
  static constexpr size_t kHeaderSize = 16;

  explicit Core_MemoryMgr(uint32_t budget) : m_budget(budget) {}

  // A block of `size` bytes, each set to the fill byte; null when the heap
  // refuses or size + header overflows. Passing the budget is fatal.
  void* MemAlloc(size_t size);
  // The same, but null instead of the fatal alert when the block would pass
  // the budget: for sizes that come from data files.
  void* MemTryAlloc(size_t size);
  // Returns a block (null: a warning line). Returning more than is in use is fatal.
  void MemFree(void* block);
  // The requested size of a block (null: a warning line and 0).
  size_t GetMemSize(const void* block) const;

  uint32_t budget() const { return m_budget; }
  // Bytes in use, headers included.
  uint32_t inUse() const { return m_inUse; }
  uint8_t fillByte() const { return m_fillByte; }

 private:
  void* allocate(size_t size, bool fatalOverBudget);

  uint32_t m_budget;
  uint32_t m_inUse = 0;
  uint8_t m_fillByte = 7;
  bool m_fillEnabled = true;
};

// The pool, between Core_MemoryInit and Core_MemoryClose.
extern Core_MemoryMgr* gCrs_MemMgr;

bool Core_MemoryInit(uint32_t budget);
void Core_MemoryClose();

// The pool's calls; null (or nothing) without a pool.
void* Core_MemAlloc(size_t size);
void* Core_MemTryAlloc(size_t size);
void Core_MemFree(void* block);

}  // namespace moregames
