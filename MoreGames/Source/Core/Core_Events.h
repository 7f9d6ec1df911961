// The module's touch events: nine slots indexed by kind, at most one
// pending event of each kind, taken once per tick in a fixed order.
#pragma once

#include <cstdint>

namespace moregames {

enum : uint32_t {
  kCore_EventNone = 0,
  kCore_EventPress = 1,
  kCore_EventRelease = 2,
  kCore_EventMove = 3,
};

struct Core_EventInfo {
  uint32_t uiKind;
  float fDX, fDY;     // of the tracking touch since its previous move
  float fDistance;    // between the tracking touch and the second one
  float fX, fY;       // the tracking touch, screen space
  float fX2, fY2;     // the second touch
};

// The memory pool (16 MiB) and an empty queue.
void Core_InitHandler();
// Refuses (with a log line) kinds outside 1 to 8 and a kind already pending.
bool Core_AddEvent(const Core_EventInfo& info);
// Takes the first pending kind in the order 8, 6, 7, 1, 4, 5, 3, 2 as the
// current event; 0 when none is pending.
uint32_t Core_GetNextEvent();
Core_EventInfo Core_GetCurrentEventInfo();
// Empties the queue and the current event.
void Core_ClearEvents();

}  // namespace moregames
