// A full field of track objects on a stand-in scene, as a race holds it:
// the player, 7 racers, 2 cops and 2 attackers, 20 civilians and 8
// obstacles around the player's start, and the pairwise contact test a
// race runs each frame. The frame benchmark and the stand-in drive use it.
#pragma once

#include "iphone/common/race/SceneGameStandIn.h"
#include "iphone/common/track/TrackCollisionPolygon.h"

namespace standin {

struct FieldCounts {
  int racers = 7;
  int chasers = 4;  // cops and attackers, half each
  int civilians = 20;
  int obstacles = 8;
};

// Fills the scene's pool around `start` on its spline (destroying what it
// held) and returns the player; with models every car gets the model of
// its appearance. The scene's civilian limit is raised to the field's.
TrackObject* buildField(SceneGameStandIn* scene, int start, bool models, const FieldCounts& counts = FieldCounts());

// Gear tables of a car whose top gear ends at `top` (16.16).
void giveGears(TrackObject* o, int top);

// The contact test: every pair of objects that can collide and are within
// 5.0 of each other along the track get the four-corner outlines of their
// rotated extents tested; on a hit both take the contact (onCollision) and
// a bump away from the other. Returns the number of hits.
class FieldContacts {
 public:
  FieldContacts();
  int run(SceneGameStandIn* scene);
  int pairsTested() const { return tested; }

 private:
  void outline(const TrackObject* o, TrackCollisionPolygon* p);
  TrackCollisionPolygon a;
  TrackCollisionPolygon b;
  int tested = 0;
};

}  // namespace standin
