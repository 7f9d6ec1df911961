// Smooths a float signal set at irregular moments: the latest target is
// sampled every 30 ms into a ring buffer, filtered with a symmetric
// smoothstep kernel whose weights add up to 1, and read back interpolated
// between the last two filter outputs.
#pragma once

#include "iphone/microedition/array.h"

class SignalFilter : public midp::Object {
 public:
  static constexpr int TICK_MS = 30;
  // Fewer taps leave the kernel without a non-zero weight.
  static constexpr int MIN_TAPS = 4;

  // taps = windowMs / 30 (truncated), raised to the next even number and to
  // at least 4 (a 90 ms window). Every sample and output starts at `initial`.
  SignalFilter(int windowMs, float initial);
  ~SignalFilter() override = default;

  // SignalFilterClass: "generic.SignalFilter"; newInstance gives a filter
  // of 1000 ms starting at 0.
  MIDP_OBJECT_CLASS

  // Sampled at the next tick.
  void setTargetValue(float v) { target = v; }
  // Runs one tick per whole 30 ms accumulated.
  void update(int dt);
  // a x current + (1 - a) x previous, a = elapsed / 30.
  float getFilteredValue() const;
  // Every sample, the target and both outputs become v.
  void setSteadyState(float v);

  midp::array<float> kernel;
  midp::array<float> samples;
  float previous;
  float current;
  float target;
  int writeIndex;
  int taps;
  int elapsed;

  static int tapsForWindow(int windowMs);

 private:
  void initSmoothstepFIR();
  void tick();
};

MIDP_METACLASS(SignalFilterClass)
