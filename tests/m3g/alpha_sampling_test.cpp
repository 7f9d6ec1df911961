// Alpha samples become the node's 16.16 alpha factor rounded half up, then
// truncated toward zero: values whose 16.16 form is not whole tell the
// rounding from a plain truncation or a floor.
#include <gtest/gtest.h>

#include "Held.h"
#include "iphone/microedition/m3g/AnimationController.h"
#include "iphone/microedition/m3g/AnimationTrack.h"
#include "iphone/microedition/m3g/Group.h"
#include "iphone/microedition/m3g/KeyframeSequence.h"

using namespace m3g;

TEST(AlphaSampling, RoundsHalfUpThenTruncatesTowardZero) {
  struct Case {
    float sample;
    int alpha;
  } cases[] = {
      {0.3f, 19661},     // 19660.80: up to the nearest
      {0.2f, 13107},     // 13107.20: down to the nearest
      {0.75f, 49152},    // exact
      {-0.3f, -19660},   // -19660.30 after the half: toward zero, not down
      {-0.2f, -13106},   // -13106.70: toward zero
      {0.00001f, 1},     // 0.66 + 0.5
      {-0.00001f, 0},    // -0.16 toward zero
  };
  Held<AnimationController> ctrl(new AnimationController());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    Held<KeyframeSequence> seq(new KeyframeSequence());
    seq->setInterpolation(KeyframeSequence::STEP);
    seq->setDuration(1000);
    seq->setKeyframeSize(1, 1);
    seq->setValidRange(0, 0);
    midp::array<float> v(1);
    v[0] = c.sample;
    seq->setKeyframe(0, 0, v);
    auto* track = new AnimationTrack();
    track->setKeyframeSequence(seq);
    track->setController(ctrl);
    track->setProperty(AnimationProperty::ALPHA);
    Held<Group> node(new Group());
    node->addAnimationTrack(track);
    node->animate(0);
    EXPECT_EQ(node->getAlphaFactorx(), c.alpha);
  }
}
