// Item lists: a header of eight shorts followed by the items.
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"

namespace {

// An array shorter than the header cannot be read as a list. The functions below then do nothing
// or return 0, so an empty array is accepted.
bool hasHeader(const midp::array<short>& list) { return list.length >= AppEngine::MENU_HEADER; }

// Going through unsigned short keeps bit 15 from spreading into the upper bits: a stored -32768
// reads as 0x8000.
unsigned mask(const midp::array<short>& list, int element) { return static_cast<unsigned short>(list[element]); }

// Bits outside the mask are ignored. A list may hold more than MENU_TOGGLE_BITS items, but the
// later ones carry no toggle state.
void setBit(midp::array<short>& list, int element, int bit, bool on) {
  if (bit < 0 || bit >= AppEngine::MENU_TOGGLE_BITS) return;
  unsigned m = mask(list, element);
  m = on ? m | (1u << bit) : m & ~(1u << bit);
  list[element] = static_cast<short>(m);
}

// The index the next item goes to, or -1 when the list is full.
int nextSlot(const midp::array<short>& list) {
  if (!hasHeader(list)) return -1;
  const int n = list[AppEngine::MENU_COUNT];
  // A negative count is treated as a full list, which keeps the write index out of the header.
  return n >= 0 && AppEngine::MENU_HEADER + n < list.length ? n : -1;
}

}  // namespace

midp::array<short> AppEngine::menuMake(int capacity) {
  // A zero or negative capacity gives a list of the header alone, to which nothing can be
  // appended.
  midp::array<short> list(MENU_HEADER + (capacity > 0 ? capacity : 0));
  for (int i = 0; i < list.length; ++i) list[i] = 0;
  return list;
}

// The item slots keep their old ids; with the count at 0 the next append overwrites the first one.
// MENU_ROWS is cleared too, so it has to be set again before the list scrolls by rows.
void AppEngine::menuClear(midp::array<short>& list) {
  if (!hasHeader(list)) return;
  for (int e : {MENU_COUNT, MENU_TOGGLEABLE, 3, MENU_SELECTION, MENU_FIRST_VISIBLE, MENU_ROWS, MENU_DIRECTION})
    list[e] = 0;
}

void AppEngine::menuAppendItem(midp::array<short>& list, int textId, bool toggleable, bool toggled) {
  const int n = nextSlot(list);
  if (n < 0) return;
  list[MENU_HEADER + n] = static_cast<short>(textId);
  // Written for both true and false, so a bit left by an earlier item in this slot does not carry
  // over.
  setBit(list, MENU_TOGGLEABLE, n, toggleable);
  if (toggleable) setBit(list, MENU_TOGGLED, n, toggled);
  list[MENU_COUNT] = static_cast<short>(n + 1);
}

void AppEngine::menuAppendItem(midp::array<short>& list, int textId) { menuAppendItem(list, textId, false, false); }

void AppEngine::menuAppendItem(midp::array<short>& list, int textId, midp::array<int>& values, int value) {
  const int n = nextSlot(list);
  if (n < 0) return;
  list[MENU_HEADER + n] = static_cast<short>(textId);
  // values runs parallel to the items. If it is too short the item is still appended, without its
  // value.
  if (n < values.length) values[n] = value;
  list[MENU_COUNT] = static_cast<short>(n + 1);
}

short AppEngine::menuGetLength(const midp::array<short>& list) { return hasHeader(list) ? list[MENU_COUNT] : 0; }

short AppEngine::menuGetSelection(const midp::array<short>& list) {
  return hasHeader(list) ? list[MENU_SELECTION] : 0;
}

short AppEngine::menuGetItem(const midp::array<short>& list, int i) {
  // The limit is the array's capacity, not MENU_COUNT, so a slot past the last item can still be
  // read.
  if (!hasHeader(list) || i < 0 || MENU_HEADER + i >= list.length) return 0;
  return list[MENU_HEADER + i];
}

short AppEngine::menuGetSelectedItem(const midp::array<short>& list) {
  // An id stored as a negative number comes back positive: -386 gives 386.
  return static_cast<short>(std::abs(menuGetItem(list, menuGetSelection(list))));
}

void AppEngine::menuSetSelection(midp::array<short>& list, short index) {
  if (!hasHeader(list)) return;
  // The index is stored unchecked and the first visible row stays put; the next step up or down
  // brings both into range.
  list[MENU_SELECTION] = index;
  list[MENU_DIRECTION] = 0;
}

void AppEngine::menuSelectNext(midp::array<short>& list) {
  const int n = menuGetLength(list);
  if (n <= 0) return;
  const int rows = list[MENU_ROWS];
  list[MENU_DIRECTION] = -1;
  // The second modulo repairs a negative selection. With 5 items, 4 wraps to 0, and -3 becomes 3.
  const int sel = ((list[MENU_SELECTION] + 1) % n + n) % n;
  list[MENU_SELECTION] = static_cast<short>(sel);
  // Scrolls just far enough to show the selection as the last row: with 4 rows from 0, selecting 4
  // makes row 1 the first. The next check handles the wrap to the top.
  if (sel >= list[MENU_FIRST_VISIBLE] + rows) list[MENU_FIRST_VISIBLE] = static_cast<short>(sel - rows + 1);
  if (list[MENU_FIRST_VISIBLE] > sel) list[MENU_FIRST_VISIBLE] = static_cast<short>(sel);
}

void AppEngine::menuSelectPrev(midp::array<short>& list) {
  const int n = menuGetLength(list);
  if (n <= 0) return;
  const int rows = list[MENU_ROWS];
  list[MENU_DIRECTION] = 1;
  // Adding n - 1 steps back without going below 0: with 5 items, 0 becomes 4, and with 3 rows the
  // last check then moves the first visible row to 2.
  const int sel = ((list[MENU_SELECTION] + n - 1) % n + n) % n;
  list[MENU_SELECTION] = static_cast<short>(sel);
  if (list[MENU_FIRST_VISIBLE] > sel) list[MENU_FIRST_VISIBLE] = static_cast<short>(sel);
  if (sel >= list[MENU_FIRST_VISIBLE] + rows) list[MENU_FIRST_VISIBLE] = static_cast<short>(sel - rows + 1);
}

void AppEngine::menuSelectFromString(midp::array<short>& list, short textId) {
  if (!hasHeader(list)) return;
  short found = 0;
  // The search runs from the end, so the last of several equal ids wins. An id not in the list
  // selects item 0.
  for (int i = menuGetLength(list) - 1; i >= 0; --i)
    if (menuGetItem(list, i) == textId) {
      found = static_cast<short>(i);
      break;
    }
  list[MENU_SELECTION] = found;
  list[MENU_DIRECTION] = 0;
}

int AppEngine::menuItemIsToggled(const midp::array<short>& list, int i) {
  if (!hasHeader(list) || i < 0 || i >= MENU_TOGGLE_BITS) return 0;
  return (mask(list, MENU_TOGGLED) >> i) & 1;
}

void AppEngine::menuSetItemToggled(midp::array<short>& list, int i, bool on) {
  if (hasHeader(list)) setBit(list, MENU_TOGGLED, i, on);
}
