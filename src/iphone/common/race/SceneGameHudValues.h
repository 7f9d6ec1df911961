// Race values the HUD reads that belong to parts of the race scene not
// written yet: each reads the scene's member once it exists and otherwise
// answers the value the race has with that part idle.
#pragma once

namespace hud {

// The top of the tutorial's message panel (16.16 pixels); the display
// height without a panel.
template <class S>
int tutorialPanelY(const S& s) {
  if constexpr (requires { s.tutorialPanelY; })
    return s.tutorialPanelY;
  else
    return s.displayHeight << 16;
}

// The nitro-ready cue's time left (ms).
template <class S>
int nitroReadyTimer(const S& s) {
  if constexpr (requires { s.nitroReadyTimer; })
    return s.nitroReadyTimer;
  else
    return 0;
}

// The running drift's points (16.16).
template <class S>
int driftScore(const S& s) {
  if constexpr (requires { s.driftScore; })
    return s.driftScore;
  else
    return 0;
}

// The drift category's points in the race's style-point statistics.
template <class S>
int driftStylePoints(const S& s) {
  if constexpr (requires { s.stylePointStats.entries[1].value; })
    return s.stylePointStats.entries[1].value;
  else
    return 0;
}

// Called when a message ends while the drift mini-game waits for the box.
template <class S>
void startDriftMiniGameDisplaySlide(S& s) {
  if constexpr (requires { s.startDriftMiniGameDisplaySlide(); }) s.startDriftMiniGameDisplaySlide();
}

}  // namespace hud
