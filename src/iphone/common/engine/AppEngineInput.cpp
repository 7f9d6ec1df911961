// Touches and keys: queued on the main thread, handed to the scene on the
// frame thread; and the swipe detector the menus use.
#include <cstdint>
#include <cstdlib>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/Scene.h"

// Carries touch and key input from the thread that receives it to the frame that uses it. Pointer
// events go under inputLock into one of two buffers; processPointerEvents swaps the buffers and
// replays the filled one to currentScene without holding the lock. Key releases wait in one queue
// as negated bits until updateKeyBuffer drains it. The swipe methods share one tracked pointer and
// its start point: a press claims it, drags are measured against it, and its release frees it for
// the next press.
void AppEngine::pointerPressed(int x, int y, int pointer, int taps) {
  addPointerEvent(POINTER_PRESSED, x, y, pointer, taps);
}

void AppEngine::pointerDragged(int x, int y, int pointer) { addPointerEvent(POINTER_DRAGGED, x, y, pointer, 0); }

void AppEngine::pointerReleased(int x, int y, int pointer) { addPointerEvent(POINTER_RELEASED, x, y, pointer, 0); }

// When the buffer is full the new event is dropped and the earlier ones stay. The buffer index is
// read under the lock, because processPointerEvents may swap it between two events.
void AppEngine::addPointerEvent(int type, int x, int y, int pointer, int taps) {
  std::lock_guard<std::mutex> hold(inputLock);
  const int b = pointerWriteBuffer;
  const int n = pointerCounts[b].load(std::memory_order_relaxed);
  if (n >= POINTER_BUFFER_SIZE) return;
  pointerTypes[b][n] = type;
  pointerXs[b][n] = x;
  pointerYs[b][n] = y;
  pointerIds[b][n] = pointer;
  pointerTaps[b][n] = taps;
  pointerCounts[b].store(n + 1, std::memory_order_relaxed);
}

void AppEngine::processPointerEvents() {
  // Returning before the swap leaves the events queued until there is a scene to receive them.
  if (!currentScene) return;
  int r;
  {
    std::lock_guard<std::mutex> hold(inputLock);
    r = pointerWriteBuffer;
    pointerWriteBuffer = 1 - r;
  }
  // The main thread now writes only to the other buffer. The count is read
  // again before each event: a handler that clears the queue ends the replay.
  for (int i = 0; i < pointerCounts[r].load(); ++i) {
    const int type = pointerTypes[r][i];
    const int x = pointerXs[r][i], y = pointerYs[r][i], id = pointerIds[r][i];
    // While noticeUp is set, events are swallowed up to and including the next release, so the
    // touch that ends the notice does not reach the scene.
    if (noticeUp.load()) {
      if (type == POINTER_RELEASED) noticeUp.store(false);
      continue;
    }
    switch (type) {
      case POINTER_PRESSED:
        currentScene->pointerPressed(x, y, id, pointerTaps[r][i]);
        break;
      case POINTER_DRAGGED:
        currentScene->pointerDragged(x, y, id);
        break;
      case POINTER_RELEASED:
        currentScene->pointerReleased(x, y, id);
        break;
      default:
        break;
    }
  }
  // The buffer must be empty before the next swap makes it the write buffer, or old events would
  // be replayed ahead of new ones.
  pointerCounts[r].store(0);
}

// Emptying both buffers also stops a replay in progress, since processPointerEvents rereads the
// count. The lock is free during the replay, so a scene handler may call this.
void AppEngine::clearPointerEvents() {
  std::lock_guard<std::mutex> hold(inputLock);
  pointerCounts[0].store(0);
  pointerCounts[1].store(0);
}

// ---- Keys ----

void AppEngine::keyPressed(int) {}

// Returns one bit for a key code, or 0 for a code with no meaning here. Digits come first and take
// bits 0 to 9, so '3' gives 8 and is not looked up as a game action.
int AppEngine::keyBit(int code) const {
  if (code >= '0' && code <= '9') return 1 << (code - '0');
  switch (code) {
    case '#':
      return 0x400;
    case '*':
      return 0x800;
    case -9:
      return 0x20000;
    case -10:
      return 0x40000;
    case -6:
      return KEY_SOFT_1;
    case -7:
      return KEY_SOFT_2;
    case -8:
      return KEY_SOFT_3;
    default:
      break;
  }
  // Game actions, whether the code is one or maps to one.
  const int action = (code == 1 || code == 2 || code == 5 || code == 6 || code == 8) ? code : getGameAction(code);
  switch (action) {
    case 8:
      return 0x1000;
    case 1:
      return 0x2000;
    case 6:
      return 0x4000;
    case 2:
      return 0x8000;
    case 5:
      return 0x10000;
    default:
      return 0;
  }
}

// The bit is queued negated and updateKeyBuffer negates it back. Unknown codes are not queued, and
// a full queue drops the release.
void AppEngine::keyReleased(int code) {
  const int bit = keyBit(code);
  if (bit == 0) return;
  std::lock_guard<std::mutex> hold(inputLock);
  if (keyQueueCount < KEY_QUEUE_SIZE) keyQueue[keyQueueCount++] = -bit;
}

// Drains the queue and returns the released bits or-ed together, 0 when nothing was queued. Two
// releases of one key in the same frame therefore show as one.
int AppEngine::updateKeyBuffer() {
  std::lock_guard<std::mutex> hold(inputLock);
  int released = 0;
  for (int i = keyQueueCount - 1; i >= 0; --i) {
    const int bit = -keyQueue[i];
    keysHeld &= ~bit;
    // Releasing one soft key clears the whole of keyCommands, not just the part for that key.
    if (bit == KEY_SOFT_1 || bit == KEY_SOFT_2 || bit == KEY_SOFT_3) keyCommands = 0;
    released |= bit;
  }
  keyQueueCount = 0;
  return released;
}

// ---- Swipes ----

void AppEngine::swipePress(int x, int y, int pointer) {
  // A second finger is ignored while the first is tracked; -1 marks that no pointer is.
  if (swipePointer != -1) return;
  swipePointer = pointer;
  swipeStartX = x;
  swipeStartY = y;
}

// Returns 0 for no swipe, 1 or 2 for falling or rising x, 3 or 4 for falling or rising y. Nothing
// is changed here, so further drags past the threshold report the direction again.
int AppEngine::swipeDrag(int x, int y, int pointer, int maxSlope, int minDx, int minDy) {
  if (pointer != swipePointer) return 0;
  // In 64 bits: neither the differences nor the 16.16 quotient overflow.
  const int64_t dx = int64_t(x) - swipeStartX, dy = int64_t(y) - swipeStartY;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  if (ax > ay) {
    // The smaller distance over the larger, in 16.16; ax is above 0 here because it exceeds ay.
    // With dx 100 and dy 25 the slope is 16384, so a maxSlope of 32768 and a minDx of 50 give 2.
    const int64_t slope = (ay << 16) / ax;
    if (slope < maxSlope && ax > minDx) return dx > 0 ? 2 : 1;
    return 0;
  }
  if (ay > ax) {
    const int64_t slope = (ax << 16) / ay;
    if (slope < maxSlope && ay > minDy) return dy > 0 ? 4 : 3;
    return 0;
  }
  // Equal distances, which include no movement at all, favour neither axis and count as no swipe.
  return 0;
}

void AppEngine::swipeRelease(int, int, int pointer) {
  if (pointer == swipePointer) swipePointer = -1;
}
