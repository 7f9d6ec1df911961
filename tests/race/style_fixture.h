// The speed aids', style points' and tutorial tests' setting: the contact
// tests' never-started race scene on its circle, with a player's car and
// helpers for a track whose sections carry corner ratings.
#pragma once

#include <cmath>
#include <vector>

#include "race/contact_fixture.h"

namespace styletest {

using contacttest::F;
using contacttest::ONE;
using T = TrackObject;
using S = SceneGame;

class StyleTest : public contacttest::ContactTest {
 protected:
  void SetUp() override {
    ContactTest::SetUp();
    scene->initDisplayDimensionsAndOffsets();
  }

  // A straight line of `sections` sections of 5 nodes 1.0 apart each (so a
  // section spans 5.0), the given corner rating for every node of a
  // section; an open spline.
  void ratedTrack(const std::vector<int>& ratings) {
    NonUniformSpline* s = scene->spline;
    int i = 0;
    for (size_t sec = 0; sec < ratings.size(); ++sec)
      for (int k = 0; k < 5; ++k, ++i) s->addNode(F(i), 0, 0, ratings[sec], 0, 0, static_cast<int>(sec));
    s->buildSpline(false);
  }

  TrackObject* player(double distance = 10.0, double speed = 5.0) {
    TrackObject* p = put(T::TYPE_PLAYER, distance, 0.0, speed);
    p->setBoosting(false);  // a full boost time
    return p;
  }

  // The labels of the messages queued so far, in queue order.
  std::vector<int> messages() const {
    std::vector<int> out;
    for (int i = 0; i < scene->messageQueue.length; ++i)
      if (scene->messageQueue[i].state != StatEntry::FREE) out.push_back(scene->messageQueue[i].labelTextId);
    return out;
  }
};

}  // namespace styletest
