/*
 * Holds a position in milliseconds on one time line shared by the clips of the table and hands it
 * to the node to pose it. startAnim turns a clip's frame range into start and end times,
 * updateAnim moves the position between them, and the window queries turn it back into a frame
 * number. The clip table is borrowed, while the node is held by reference.
 */
#include "iphone/generic/AnimPlayer3D.h"

#include "iphone/microedition/String.h"

MIDP_CLASS_IMPL(AnimPlayer3D, AnimPlayer3DClass, "game.AnimPlayer3D", nullptr)

AnimPlayer3D::AnimPlayer3D(AnimationManager3D& clips)
    : animManager(&clips),
      clip(-1),
      frameTime(FRAME_TIME),
      animTime(0),
      startTime(0),
      endTime(0),
      speed(NORMAL_SPEED),
      flags(FLAG_VALID),
      node(nullptr) {}

AnimPlayer3D::~AnimPlayer3D() { midp::releaseRef(node); }

// The new node is not posed here; that waits for the next call that animates.
void AnimPlayer3D::setNode(m3g::Node* next) { midp::setRef(node, next); }

void AnimPlayer3D::animateNode() {
  if (node) node->animate(animTime);
}

int AnimPlayer3D::currentClip() const { return clip >= 0 && clip < animManager->getClipCount() ? clip : -1; }

void AnimPlayer3D::startAnim(int next, bool restart, bool loop) {
  if (!(flags & FLAG_VALID) || next < 0 || next >= animManager->getClipCount()) return;
  if (!restart && next == clip) {
    if (animTime > endTime) animTime = endTime;
    if (animTime < startTime) animTime = startTime;
  } else {
    clip = next;
    // Clip bounds are frame numbers, so with 40 ms frames a clip starting at frame 10 starts at
    // 400 ms.
    startTime = frameTime * animManager->clipStarts[next];
    endTime = frameTime * animManager->clipEnds[next];
    animTime = startTime;
  }
  flags = FLAG_VALID | FLAG_ANIMATING | (loop ? FLAG_LOOPING : 0);
  animateNode();
}

void AnimPlayer3D::updateAnim(int dt) {
  if ((flags & (FLAG_VALID | FLAG_ANIMATING)) != (FLAG_VALID | FLAG_ANIMATING)) return;
  int step = (speed * dt) >> 7;
  int t = animTime + step;
  if (t > endTime) {
    if (flags & FLAG_LOOPING) {
      // The overshoot carries into the next turn: for a clip from 400 to 800, time 790 and step 40
      // give 830, which becomes 430.
      t = step < endTime - startTime ? startTime + (t - endTime) : endTime;
    } else {
      t = endTime;
      flags &= ~FLAG_ANIMATING;
    }
  }
  animTime = t;
  animateNode();
}

void AnimPlayer3D::setAnimating(bool animating) {
  if (animating)
    flags |= FLAG_ANIMATING;
  else
    flags &= ~FLAG_ANIMATING;
}

int AnimPlayer3D::getAnimTime() const { return (flags & FLAG_VALID) ? animTime - startTime : 0; }

void AnimPlayer3D::setAnimTime(int t) {
  animTime = startTime + t;
  animateNode();
}

void AnimPlayer3D::setAnimWorldTime(int t) {
  animTime = t;
  animateNode();
}

int AnimPlayer3D::getWindowIndex() const {
  if (!(flags & FLAG_VALID)) return -1;
  int c = currentClip();
  if (c < 0) return -1;
  int f = animTime / frameTime;
  const midp::array<short>& starts = animManager->windowStarts[c];
  const midp::array<short>& ends = animManager->windowEnds[c];
  // Both bounds are inclusive, so where windows overlap the lowest index wins.
  for (int i = 0; i < starts.length && i < ends.length; ++i)
    if (starts[i] <= f && f <= ends[i]) return i;
  return -1;
}

int AnimPlayer3D::getWindowFlags() const {
  if (!(flags & FLAG_VALID)) return -1;
  int c = currentClip();
  if (c < 0) return 0;
  int f = animTime / frameTime;
  const midp::array<short>& starts = animManager->windowStarts[c];
  const midp::array<short>& ends = animManager->windowEnds[c];
  const midp::array<signed char>& bits = animManager->windowFlags[c];
  int result = 0;
  for (int i = 0; i < starts.length && i < ends.length && i < bits.length; ++i)
    if (starts[i] <= f && f <= ends[i]) result |= bits[i];
  return result;
}
