// Random numbers from the engine's one generator, and small helpers over the
// runtime's typed arrays.
#include <climits>
#include <cstdint>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/System.h"

// Both ends are included: rand(3, 5) has span 3, and a draw of 0 to 2 gives 3 to 5. An empty or
// reversed range gives min without using up a random number.
int AppEngine::rand(int min, int max) {
  if (max <= min) return min;
  // In 64 bits; a span wider than the generator's bound is drawn from its
  // widest bound.
  int64_t span = int64_t(max) - min + 1;
  // The generator takes an int bound, and the span of the full int range, 2^32, would not fit one.
  if (span > INT_MAX) span = INT_MAX;
  return static_cast<int>(min + int64_t(random.nextInt(static_cast<int>(span))));
}

int AppEngine::randPercent() { return random.nextInt(100); }

namespace {

// A negative start counts as 0, and a start past the end gives -1. Elements are compared as ints,
// so 200 is never found among signed chars.
template <class T>
int findFrom(int value, const midp::array<T>& a, int start) {
  if (start < 0) start = 0;
  for (int i = start; i < a.length; ++i)
    if (static_cast<int>(a[i]) == value) return i;
  return -1;
}

template <class T>
void fillDown(midp::array<T>& a, T value) {
  for (int i = a.length - 1; i >= 0; --i) a[i] = value;
}

}  // namespace

int AppEngine::indexOf(int value, const midp::array<int>& a, int start) { return findFrom(value, a, start); }

int AppEngine::indexOf(int value, const midp::array<short>& a, int start) { return findFrom(value, a, start); }

int AppEngine::indexOf(int value, const midp::array<signed char>& a, int start) { return findFrom(value, a, start); }

int AppEngine::indexOf(int value, const midp::array<short>& a) { return findFrom(value, a, 0); }

int AppEngine::indexOf(int value, const midp::array<signed char>& a) { return findFrom(value, a, 0); }

void AppEngine::fillArray(midp::array<int>& a, int value) { fillDown(a, value); }

void AppEngine::fillArray(midp::array<short>& a, int value) { fillDown(a, static_cast<short>(value)); }

// The value is narrowed to the element type: 200 is stored as -56, and indexOf must then be asked
// for -56.
void AppEngine::fillArray(midp::array<signed char>& a, int value) { fillDown(a, static_cast<signed char>(value)); }

void AppEngine::fillArray(midp::array<bool>& a, bool value) { fillDown(a, value); }

midp::array<int> AppEngine::copyArray(const midp::array<int>& src) {
  // A null or empty source gives a default array, and nothing is copied.
  if (!src.elements() || src.length <= 0) return midp::array<int>();
  midp::array<int> copy(src.length);
  midp::System::arraycopy(src, 0, copy, 0, src.length);
  return copy;
}
