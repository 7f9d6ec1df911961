/*
 * Queues touch events by kind and hands them out by priority rather than by arrival. Adding fills
 * the slot of a kind; taking moves it to the current event and frees the slot. The details of a
 * taken event can be read until the next take or clear.
 */
#include "MoreGames/Source/Core/Core_Events.h"

#include <cstring>

#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Memory.h"

namespace moregames {

namespace {
// Indexed directly by kind, so element 0 stays unused.
Core_EventInfo g_slots[9];
bool g_filled[9];
Core_EventInfo g_current;
}  // namespace

void Core_ClearEvents() {
  std::memset(g_slots, 0, sizeof g_slots);
  std::memset(g_filled, 0, sizeof g_filled);
  std::memset(&g_current, 0, sizeof g_current);
}

void Core_InitHandler() {
  Core_MemoryInit(kCore_MemoryBudget);
  Core_ClearEvents();
}

bool Core_AddEvent(const Core_EventInfo& info) {
  if (info.uiKind < 1 || info.uiKind > 8) {
    Core_Log("Core_AddEvent: ** did not add %u\n", info.uiKind);
    return false;
  }
  // The first pending event of a kind wins; later ones are dropped, not merged.
  if (g_filled[info.uiKind]) {
    Core_Log("Core_AddEvent: ** duplicate event %u\n", info.uiKind);
    return false;
  }
  g_slots[info.uiKind] = info;
  g_filled[info.uiKind] = true;
  Core_Log("Core_AddEvent: %u\n", info.uiKind);
  return true;
}

uint32_t Core_GetNextEvent() {
  // Cleared first, so that with nothing pending the current event reads as zeros, not as the
  // previous one.
  std::memset(&g_current, 0, sizeof g_current);
  // With release, move and press all pending, the result is 1, 3, 2: the release comes last
  // whatever the order of arrival.
  static const uint32_t kOrder[] = {8, 6, 7, 1, 4, 5, 3, 2};
  for (uint32_t kind : kOrder) {
    if (!g_filled[kind]) continue;
    g_current = g_slots[kind];
    g_filled[kind] = false;
    std::memset(&g_slots[kind], 0, sizeof g_slots[kind]);
    return kind;
  }
  return kCore_EventNone;
}

Core_EventInfo Core_GetCurrentEventInfo() { return g_current; }

}  // namespace moregames
