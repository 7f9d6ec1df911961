// A world written by M3GWriter and loaded again animates into the same
// poses as the world built in code.
#include <gtest/gtest.h>

#include "Held.h"
#include "M3GFiles.h"
#include "Scenes.h"

using namespace m3g;

namespace {

Mesh* meshOf(World* w) { return m3g_cast<Mesh>(static_cast<Group*>(w->getChild(0))->getChild(0)); }

}  // namespace

TEST(LoadedScene, AnimatesLikeTheSceneBuiltInCode) {
  Held<World> built(scenes::everyTypeWorld());
  for (int compression : {M3GWriter::STORED, M3GWriter::ZLIB}) {
    Loaded l(M3GWriter::write({built.get()}, compression));
    World* loaded = l.as<World>(0, ClassID::WORLD);
    ASSERT_NE(loaded, nullptr);
    for (int time : {0, 150, 300, 599, 600, 1000, 1450}) {
      built->animate(time);
      loaded->animate(time);
      Transform a, b;
      Group* groupA = static_cast<Group*>(built->getChild(0));
      Group* groupB = static_cast<Group*>(loaded->getChild(0));
      meshOf(built)->getTransformTo(built, &a);
      meshOf(loaded)->getTransformTo(loaded, &b);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(a.elements()[i], b.elements()[i]) << "time " << time << ", element " << i;
      EXPECT_EQ(meshOf(built)->getAlphaFactorx(), meshOf(loaded)->getAlphaFactorx()) << time;
      EXPECT_EQ(groupA->getScale()[0], groupB->getScale()[0]) << time;
      Texture2D* ta = meshOf(built)->getAppearance(0)->getTexture(0);
      Texture2D* tb = meshOf(loaded)->getAppearance(0)->getTexture(0);
      EXPECT_EQ(ta->getTranslation()[1], tb->getTranslation()[1]) << time;
    }
    // The pose at 300 ms: halfway along the 600 ms keys, the alpha 0.25 and
    // the group scaled by 0.5 of the way from 0 to 0.5.
    loaded->animate(300);
    EXPECT_NEAR(meshOf(loaded)->getAlphaFactor(), 0.25f, 1e-4f);
    EXPECT_NEAR(static_cast<Group*>(loaded->getChild(0))->getScale()[0], 0.25f, 1e-6f);
  }
}
