// Plays one clip of the 3D clip table at a time on one node, by moving the
// node's animation time and animating it.
#pragma once

#include "iphone/generic/AnimationManager3D.h"
#include "iphone/microedition/m3g/Node.h"

class AnimPlayer3D : public midp::Object {
 public:
  static constexpr int FLAG_VALID = 1;
  static constexpr int FLAG_ANIMATING = 2;
  static constexpr int FLAG_LOOPING = 4;
  static constexpr int FRAME_TIME = 40;
  static constexpr int NORMAL_SPEED = 128;

  // Stopped and valid: clip -1, 40 ms frames, times 0, speed 128, no node.
  explicit AnimPlayer3D(AnimationManager3D& clips);
  // Releases the node.
  ~AnimPlayer3D() override;

  // AnimPlayer3DClass: "game.AnimPlayer3D", makes no instances.
  MIDP_OBJECT_CLASS

  // References the new node (when not null), then releases the old one.
  void setNode(m3g::Node* node);
  // Plays `clip` from its start, or with restart false and the clip already
  // current keeps the time (clamped into the clip); sets animating and the
  // loop bit anew and animates the node. Ignored for a clip outside the
  // table or a player that is not valid.
  void startAnim(int clip, bool restart, bool loop);
  // Advances by (speed x dt) >> 7 ms while animating. Past the end a looping
  // clip wraps (or rests on its end when the step is a whole clip or more);
  // a clip that does not loop rests on its end and stops animating.
  void updateAnim(int dt);
  // Pause and resume: the animating bit only.
  void setAnimating(bool animating);
  bool isAnimating() const { return (flags & FLAG_ANIMATING) != 0; }
  // Milliseconds into the clip; 0 when not valid.
  int getAnimTime() const;
  // animTime = clip start + t, then animates the node.
  void setAnimTime(int t);
  // animTime = t, then animates the node.
  void setAnimWorldTime(int t);
  // The first window of the current clip holding the current frame; -1 when
  // none, when not valid or before the first clip.
  int getWindowIndex() const;
  // The flags of every window holding the current frame ORed; 0 when none
  // or before the first clip, -1 when not valid.
  int getWindowFlags() const;

  AnimationManager3D* animManager;
  int clip;
  int frameTime;
  int animTime;
  int startTime;
  int endTime;
  int speed;  // 1/128 units
  int flags;
  m3g::Node* node;

 private:
  void animateNode();
  // The current clip when it is in the table, else -1.
  int currentClip() const;
};

MIDP_METACLASS(AnimPlayer3DClass)
