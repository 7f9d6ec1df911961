// Keyframed animation of overlay quad attributes: tracks of (quad,
// attribute) sharing one list of keyframe durations, played forwards or
// backwards between two keyframes, once or looping, linearly interpolated.
#pragma once

#include "iphone/generic/QuadRecords.h"
#include "iphone/microedition/array.h"

class QuadEffectManager;

struct QuadAttrib {
  QuadMesh* mesh;
  int attribute;            // QuadMesh::OFFSET_X .. QuadMesh::ROTATION
  midp::array<int> values;  // one 16.16 value per keyframe
};

class AnimPlayerQuad {
 public:
  // Bits of the play operations' flags.
  static constexpr int LOOP = 1;
  static constexpr int RESTART = 2;

  // No tracks, no keyframes, stopped on keyframe 0, forwards.
  AnimPlayerQuad(QuadEffectManager* manager, int id);

  // n empty tracks.
  void setNumAttributes(int n);
  // Points track i at a quad's attribute (ignored for a track or attribute
  // that does not exist).
  void setupAttribute(int i, QuadMesh* mesh, int attribute);
  // n zeroed durations and values per track; the range becomes 0 .. n - 1.
  void setNumKeyframes(int n);

  // Every operation below does nothing on a player without keyframes, and
  // those that take keyframes do nothing for one that does not exist.

  // Forwards to the last keyframe, from keyframe 0 when stopped or with
  // RESTART.
  void playAnim(int flags);
  // Backwards to keyframe 0, from the last keyframe when stopped or with
  // RESTART.
  void playAnimReverse(int flags);
  // From the present pose to keyframe k, once.
  void playAnimTo(int k);
  // The range a to b (backwards when b <= a). Without RESTART a pose already
  // inside the range stays where it is.
  void playAnimAcross(int flags, int a, int b);
  // Advances by dt milliseconds and applies the pose; nothing when stopped.
  void update(int dt);
  // Jumps to keyframe k and stops.
  void snapToFrame(int k);
  // Poses t milliseconds into the present range (from its end for a
  // negative t), keeping the play state, direction and range.
  void snapToTime(int t);
  // Points every track at one quad and applies the pose.
  void setMesh(QuadMesh* mesh);
  // The keyframe the pose last reached or left.
  int getCurrentKeyframe() const;

  QuadEffectManager* manager;
  int id;
  midp::array<QuadAttrib> attributes;
  // durations[k]: milliseconds from keyframe k to k + 1.
  midp::array<int> durations;
  int current;
  int time;  // milliseconds past keyframe `current`
  bool playing;
  int from;
  int to;
  bool loop;
  bool reverse;

 private:
  int keyframes() const { return durations.length; }
  bool isKeyframe(int k) const { return k >= 0 && k < keyframes(); }
  void jumpTo(int k);
  void advance(long long dt);
  // The length of the range from..to, walked in the present direction.
  long long rangeLength() const;
  void refreshMeshes();
};
