// Plays one 2D animation over time, one frame step per update at most.
#pragma once

#include "iphone/microedition/Graphics.h"

class AnimPlayer {
 public:
  // Idle: no animation, frame 0, every flag clear.
  AnimPlayer();

  // Starts `anim` at frame 0, or, without `restart` for the animation
  // already set, resumes it where it was (a frame past its end becomes 0).
  void startAnim(int anim, bool restart, bool loop);
  // Adds dt milliseconds; once the current frame's time is used up, steps to
  // the next frame and carries the rest. A one-shot animation stops on its
  // last frame.
  void updateAnim(int dt);
  // Draws the current frame at (x, y) when an animation is set.
  void drawAnim(midp::Graphics* g, int x, int y);

  int anim;
  int frame;
  int elapsed;
  bool started;
  bool running;
  bool loop;
  bool reverse;
};
