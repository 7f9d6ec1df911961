// A test fixture: the game launched on recording scenes and run for its first
// frame, which makes scene 0.
#pragma once

#include <gtest/gtest.h>

#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "support/GameHarness.h"

namespace enginetest {

struct RecordedGame : ::testing::Test {
  void SetUp() override {
    recordScenes(log, &scene);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    game.frame();
    ASSERT_NE(scene, nullptr);
  }
  // The log outlives the game, whose scenes write to it as they go.
  SceneLog log;
  // The scene made last.
  RecordingScene* scene = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

}  // namespace enginetest
