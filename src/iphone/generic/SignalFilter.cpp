/*
 * Eases a jumping target towards its new value over the window. Each tick stores the target in the
 * ring and sums the ring against the kernel. The time left over after update sets the blend in
 * getFilteredValue.
 */
#include "iphone/generic/SignalFilter.h"

#include "iphone/microedition/String.h"

MIDP_CLASS_IMPL(SignalFilter, SignalFilterClass, "generic.SignalFilter", new SignalFilter(1000, 0.0f))

int SignalFilter::tapsForWindow(int windowMs) {
  int n = static_cast<int>(static_cast<float>(windowMs) / static_cast<float>(TICK_MS));
  // The kernel is filled in mirrored pairs, so the count must be even: 1000 ms gives 33, then 34.
  if (n & 1) ++n;
  return n < MIN_TAPS ? MIN_TAPS : n;
}

SignalFilter::SignalFilter(int windowMs, float initial)
    : previous(0), current(0), target(0), writeIndex(0), taps(tapsForWindow(windowMs)), elapsed(0) {
  kernel = midp::array<float>(taps);
  samples = midp::array<float>(taps);
  initSmoothstepFIR();
  setSteadyState(initial);
}

void SignalFilter::initSmoothstepFIR() {
  float sum = 0.0f;
  for (int i = 0; i < taps / 2; ++i) {
    float x = (2.0f / static_cast<float>(taps)) * static_cast<float>(i);
    // With 4 taps the weights are 0, 0.5, 0.5, 0.
    float w = 3.0f * x * x - 2.0f * x * x * x;
    kernel[i] = w;
    kernel[taps - 1 - i] = w;
    sum += 2.0f * w;
  }
  for (int i = 0; i < taps; ++i) kernel[i] /= sum;
}

void SignalFilter::setSteadyState(float v) {
  for (int i = 0; i < taps; ++i) samples[i] = v;
  target = v;
  current = v;
  previous = v;
}

void SignalFilter::tick() {
  previous = current;
  current = 0.0f;
  samples[writeIndex] = target;
  for (int i = 0; i < taps; ++i) {
    float product = samples[(writeIndex + i) % taps] * kernel[i];
    current += product;
  }
  // Stepping backwards puts the sample from i ticks ago at writeIndex + i in the next tick.
  writeIndex = writeIndex == 0 ? taps - 1 : writeIndex - 1;
  elapsed -= TICK_MS;
}

void SignalFilter::update(int dt) {
  elapsed += dt;
  while (elapsed >= TICK_MS) tick();
}

float SignalFilter::getFilteredValue() const {
  float a = static_cast<float>(elapsed) / static_cast<float>(TICK_MS);
  return a * current + (1.0f - a) * previous;
}
