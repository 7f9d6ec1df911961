/*
 * Keeps a play position, made of a frame and the time spent in it, and asks AnimationManager's
 * static functions for frame counts, durations and drawing.
 */
#include "iphone/generic/AnimPlayer.h"

#include "iphone/generic/AnimationManager.h"

AnimPlayer::AnimPlayer()
    : anim(-1), frame(0), elapsed(0), started(false), running(false), loop(false), reverse(false) {}

void AnimPlayer::startAnim(int a, bool restart, bool looping) {
  if (!restart && a == anim) {
    if (frame >= AnimationManager::animGetNumFrames(anim)) frame = 0;
  } else {
    anim = a;
    frame = 0;
    elapsed = 0;
  }
  started = true;
  running = true;
  loop = looping;
}

void AnimPlayer::updateAnim(int dt) {
  if (!running) return;
  elapsed += dt;
  int duration = AnimationManager::animFrameGetDuration(anim, frame);
  // A frame is left only when its time is exceeded: at 100 ms, a total of 100 stays, while 130
  // steps on and carries 30.
  if (elapsed <= duration) return;
  elapsed -= duration;
  if (elapsed < 0) elapsed = 0;
  ++frame;
  int frames = AnimationManager::animGetNumFrames(anim);
  if (frame >= frames) {
    if (loop) {
      frame = 0;
    } else {
      running = false;
      frame = frames > 0 ? frames - 1 : 0;
    }
  }
}

void AnimPlayer::drawAnim(midp::Graphics* g, int x, int y) {
  if (anim >= 0) AnimationManager::drawAnimFrame(g, anim, frame, x, y);
}
