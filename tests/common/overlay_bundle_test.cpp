// The generated bundle's overlay and 2D art: the quad tree the engine loads
// at start-up, the quads, animations and textures the widgets use, the 2D
// animation files and their pictures, a headless contact sheet of every
// widget at its "in" keyframe, and the same bytes from two generator runs.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bundle.h"
#include "OverlayLayout.h"
#include "Pictures.h"
#include "RecordingScene.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/FlashingEffects.h"
#include "iphone/common/menu/SceneMenu.h"
#include "iphone/zel_sdk/SDKStringZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/QuadEffectManager.h"
#include "iphone/generic/ResourceManager.h"
#include "iphone/microedition/m3g/Image2D.h"
#include "platform/image/Png.h"
#include "support/BankText.h"
#include "support/GLTestContext.h"
#include "support/GameHarness.h"
#include "support/TempFolder.h"

namespace {

namespace ov = demodata::overlay;
namespace pic = demodata::pictures;
using enginetest::RecordingScene;
using enginetest::SceneLog;

constexpr int kW = ov::kScreenWidth;
constexpr int kH = ov::kScreenHeight;
constexpr int kOne = 1 << 16;

std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// The game launched on the generated bundle, its scene a recording one
// whose backdrop the tests choose.
struct OverlayBundle : ::testing::Test {
  void SetUp() override {
    enginetest::recordScenes(log, &scene);
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
    quads = &engine->quadEffectManager;
    game.frame();
    ASSERT_NE(scene, nullptr);
    scene->logFrames = false;
  }

  int indexOf(const QuadMesh* m) const { return int(m - &quads->meshes[0]); }
  AnimPlayerQuad* player(int a) const { return quads->players[a]; }
  int keyframes(int a) const { return player(a)->durations.length; }
  // The quads an animation moves.
  std::vector<int> tracked(int a) const {
    std::vector<int> out;
    for (int i = 0; i < player(a)->attributes.length; ++i) out.push_back(indexOf(player(a)->attributes[i].mesh));
    return out;
  }
  bool offScreen(int m) const {
    return quads->getMeshRight(m) <= 0 || quads->getMeshLeft(m) >= kW || quads->getMeshBottom(m) <= 0 ||
           quads->getMeshTop(m) >= kH;
  }
  bool onScreen(int m) const {
    return quads->getMeshLeft(m) >= 0 && quads->getMeshTop(m) >= 0 && quads->getMeshRight(m) <= kW &&
           quads->getMeshBottom(m) <= kH;
  }
  // Puts the icon menu's buttons where its opener does: at x 0 on the row.
  void placeIconButtons(int y) {
    for (int g : ov::kIconButtonGroups) quads->setGroupPosition(g, 0, y * kOne, 18);
  }

  SceneLog log;
  RecordingScene* scene = nullptr;
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
  QuadEffectManager* quads = nullptr;
};

bool isRoot(int g) {
  return g == AppEngine::STARTUP_QUAD_GROUP_A || g == AppEngine::STARTUP_QUAD_GROUP_B || g <= 13 || g == 33 ||
         g == 36 || (g >= 44 && g <= 46);
}

TEST_F(OverlayBundle, TheQuadFileLoadsWithTheWidgetsUnderTheStartUpGroups) {
  QuadEffectManager fresh(engine->resourceManager);
  ASSERT_TRUE(fresh.loadQuadData(engine->resourceManager.loadBinaryFile(QuadEffectManager::QUADS_RESOURCE), kW, kH));
  ASSERT_GE(fresh.groups.length, 72);
  ASSERT_GE(fresh.meshes.length, 418);
  ASSERT_GE(fresh.players.length, 124);
  ASSERT_GE(fresh.textures.length, 171);
  const int groups = fresh.groups.length, meshes = fresh.meshes.length;

  for (int g = 0; g < groups; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const QuadGroup& r = fresh.groups[g];
    // The roots: the start-up groups and the groups the scenes load
    // themselves (the menu loads 33, 36 and 44-46 a few quads at a time);
    // every other group reaches one.
    if (isRoot(g)) {
      EXPECT_EQ(r.parent, -1);
    } else {
      int root = g, steps = 0;
      while (fresh.groups[root].parent >= 0 && steps++ < groups) root = fresh.groups[root].parent;
      EXPECT_TRUE(isRoot(root)) << root;
      // One parent: the group lies in its parent's child range.
      const QuadGroup& p = fresh.groups[r.parent];
      EXPECT_TRUE(g >= p.firstChild && g < p.firstChild + p.childCount);
    }
    for (int c = r.firstChild; c < r.firstChild + r.childCount; ++c) EXPECT_EQ(fresh.groups[c].parent, g) << c;
    for (int m = r.firstMesh; m < r.firstMesh + r.meshCount; ++m) EXPECT_EQ(fresh.meshes[m].group, g) << m;
  }
  for (int m = 0; m < meshes; ++m) {
    const QuadGroup& owner = fresh.groups[fresh.meshes[m].group];
    EXPECT_TRUE(m >= owner.firstMesh && m < owner.firstMesh + owner.meshCount) << m;
  }

  // The engine loaded groups 14 and 15 at start-up: that loaded all of
  // their trees and none of the scenes' roots.
  auto startUp = [&](int g) {
    while (quads->groups[g].parent >= 0) g = quads->groups[g].parent;
    return g == AppEngine::STARTUP_QUAD_GROUP_A || g == AppEngine::STARTUP_QUAD_GROUP_B;
  };
  for (int g = 0; g < quads->groups.length; ++g)
    EXPECT_EQ(quads->groups[g].group != nullptr, startUp(g)) << "group " << g;
  for (int m = 0; m < quads->meshes.length; ++m)
    EXPECT_EQ(quads->meshes[m].mesh != nullptr, startUp(quads->meshes[m].group)) << "quad " << m;
  // Every image file holds an image (those no quad of the file shows are
  // not loaded yet).
  for (int i = 0; i < quads->images.length; ++i) {
    m3g::Image2D* image = engine->resourceManager.loadM3GImage2D(quads->images[i].resourceId);
    ASSERT_NE(image, nullptr) << "image " << i;
    EXPECT_GT(image->getWidth(), 0);
    midp::DECREF(image);
  }
}

using testsupport::textOf;

TEST_F(OverlayBundle, TheMenuFindsWhatItLoadsAndAnimates) {
  // Loading step 4: roots loaded a few quads at a time, 44 over several
  // calls; then looping animations of three keyframes or more.
  for (int g : SceneMenu::SMOOTH_LOAD_QUADS) {
    SCOPED_TRACE("group " + std::to_string(g));
    EXPECT_EQ(quads->groups[g].parent, -1);
    EXPECT_GT(quads->groups[g].meshCount, 0);
  }
  EXPECT_GT(quads->groups[44].meshCount, 2 * SceneMenu::SMOOTH_LOAD_MESHES);
  for (int a : SceneMenu::LOADING_LOOP_ANIMS) {
    EXPECT_GE(keyframes(a), 3) << a;
    EXPECT_FALSE(tracked(a).empty()) << a;
  }

  // The car statistics: each panel holds its orientation quad and its
  // four bars, each bar animation moves a quad of its bar, and the slides
  // move the orientation quad; no other page's group lies under a panel.
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("panel " + std::to_string(p));
    const QuadGroup& panel = quads->groups[SceneMenu::CAR_STAT_GROUP[p]];
    const int m = SceneMenu::CAR_STAT_ORIENTATION_MESH[p];
    EXPECT_EQ(quads->meshes[m].group, SceneMenu::CAR_STAT_GROUP[p]);
    EXPECT_EQ(panel.childCount, SceneMenu::CAR_STAT_BARS);
    const std::vector<int> slide = tracked(SceneMenu::CAR_STAT_TRANS_ANIM[p]);
    EXPECT_NE(std::find(slide.begin(), slide.end(), m), slide.end());
    for (int bar = 0; bar < SceneMenu::CAR_STAT_BARS; ++bar) {
      const int g = SceneMenu::CAR_STAT_BAR_GROUPS[p][bar];
      EXPECT_EQ(quads->groups[g].parent, SceneMenu::CAR_STAT_GROUP[p]) << g;
      for (int k = 0; k < 5; ++k) {
        const int a = SceneMenu::CAR_STAT_BAR_ANIMS[p * 20 + bar * 5 + k];
        if (a < 0) continue;
        ASSERT_FALSE(tracked(a).empty()) << a;
        for (int q : tracked(a)) EXPECT_EQ(quads->meshes[q].group, g) << "animation " << a;
      }
    }
  }
  EXPECT_EQ(quads->groups[SceneMenu::MENU_QUAD_GROUP].parent, -1);
  // The padlock: hidden at keyframe 0, shown at 1.
  ASSERT_EQ(keyframes(SceneMenu::PADLOCK_ANIM), 2);
  const int padlock = tracked(SceneMenu::PADLOCK_ANIM)[0];
  quads->playAnimTo(SceneMenu::PADLOCK_ANIM, 1);
  quads->updateAnim(SceneMenu::PADLOCK_ANIM, 1000);
  EXPECT_EQ(quads->meshes[padlock].alpha, kOne);
  EXPECT_TRUE(onScreen(padlock));

  // Game complete, the leaderboard's slides and the tap marker, whose
  // group the menu moves to the touch without moving the engine's window.
  EXPECT_EQ(quads->groups[SceneMenu::GAME_COMPLETE_GROUP].parent, -1);
  EXPECT_EQ(quads->meshes[SceneMenu::GAME_COMPLETE_PANEL_MESH].group, SceneMenu::GAME_COMPLETE_GROUP);
  EXPECT_GE(keyframes(SceneMenu::GAME_COMPLETE_ANIM), 2);
  for (int a : {SceneMenu::LEADERBOARD_IN_ANIM, SceneMenu::LEADERBOARD_OUT_ANIM})
    EXPECT_EQ(tracked(a), std::vector<int>(1, SceneMenu::LEADERBOARD_PANEL_MESH)) << a;
  const QuadGroup& marker = quads->groups[SceneMenu::TAP_MARKER_GROUP];
  EXPECT_GT(marker.meshCount, 0);
  for (int m : {AppEngine::WINDOW_YES_MESH, ov::kWindowBackingMesh})
    EXPECT_NE(quads->meshes[m].group, SceneMenu::TAP_MARKER_GROUP) << m;
  EXPECT_NE(quads->groups[AppEngine::WINDOW_YES_GROUP].parent, SceneMenu::TAP_MARKER_GROUP);
  for (int q : tracked(SceneMenu::TAP_MARKER_ANIM))
    EXPECT_EQ(quads->meshes[q].group, SceneMenu::TAP_MARKER_GROUP) << q;

  // The labels the panels and pages draw.
  for (int id : {SceneMenu::CAR_STAT_LABELS[0], SceneMenu::CAR_STAT_LABELS[1], SceneMenu::CAR_STAT_LABELS[2],
                 SceneMenu::CAR_STAT_LABELS[3], SceneMenu::ITEM_CAREER, SceneMenu::ITEM_GARAGE,
                 SceneMenu::ITEM_HELP, SceneMenu::ITEM_ABOUT, SceneMenu::ITEM_BONUS_EVENTS, SceneMenu::ITEM_UNITS,
                 SceneMenu::ITEM_CAR_MARKERS, SceneMenu::ITEM_PROLOGUE, SceneMenu::ITEM_NEW_CAREER,
                 SceneMenu::GAME_COMPLETE_TEXT, 34, 422, 490, 491, 492, 493, 500}) {
    const std::string text = textOf(id);
    EXPECT_FALSE(text.empty() || text.rfind("Text ", 0) == 0) << id << ": " << text;
  }
}

TEST_F(OverlayBundle, EveryNamedQuadAnimationAndTextureExistsAndShowsArt) {
  std::vector<int> named = {ov::kPanelHeaderMesh, ov::kCarouselSelectMesh, ov::kCarouselAreaMesh};
  for (int m : range(ov::kSoftKeyFirstMesh, 336)) named.push_back(m);
  for (int m : range(340, 355)) named.push_back(m);
  for (int m : {358, 362, 364, 365, 367, 368, 369, 370, 377, 378}) named.push_back(m);
  for (int m : range(ov::kLoadingTipFirst, ov::kLoadingTipLast)) named.push_back(m);
  const int blankImage = quads->textures[0].image;
  auto art = [&](int texture) { return quads->textures[texture].image != blankImage; };
  for (int m : named) {
    ASSERT_LT(m, quads->meshes.length);
    EXPECT_TRUE(art(quads->meshes[m].texture)) << "quad " << m;
    EXPECT_GT(quads->getMeshWidth(m) + quads->getMeshHeight(m), 0) << "quad " << m;
  }
  // 371 is the title's text anchor: present, but drawn with nothing.
  ASSERT_LT(ov::kTitleAnchorMesh, quads->meshes.length);

  std::vector<int> textures = {ov::kIconButtonTexture, ov::kIconButtonTextureAlt, ov::kIconTextureExtra};
  for (int t : range(ov::kIconTextureFirst, ov::kIconTextureLast)) textures.push_back(t);
  for (int t : textures) {
    ASSERT_LT(t, quads->textures.length);
    EXPECT_TRUE(art(t)) << "texture " << t;
  }
  EXPECT_NE(quads->textures[158].image, quads->textures[160].image);

  std::vector<int> anims = {ov::kPanelHeaderSlide, 35, 36, 37, 119, 122, 123};
  for (int a : range(95, 103)) anims.push_back(a);
  for (int a : range(105, 118)) anims.push_back(a);
  for (int a : anims) {
    ASSERT_LT(a, quads->players.length);
    EXPECT_GE(keyframes(a), 2) << "animation " << a;
    EXPECT_GE(player(a)->attributes.length, 1) << "animation " << a;
  }
}

// The intro, the career map and event select, and the shop's pages: every
// group, quad, animation, texture and text the menu names is in the
// bundle, in the groups the pages show, with art.
TEST_F(OverlayBundle, TheIntroMapAndShopPagesFindWhatTheyName) {
  const int blankImage = quads->textures[0].image;
  auto art = [&](int texture) { return quads->textures[texture].image != blankImage; };
  auto under = [&](int g, int ancestor) {
    for (int steps = 0; g >= 0 && steps < quads->groups.length; ++steps, g = quads->groups[g].parent)
      if (g == ancestor) return true;
    return false;
  };
  auto animated = [&](int a) {
    SCOPED_TRACE("animation " + std::to_string(a));
    ASSERT_GE(a, 0);
    ASSERT_LT(a, quads->players.length);
    EXPECT_GE(keyframes(a), 2);
    EXPECT_FALSE(tracked(a).empty());
  };
  auto drawn = [&](int m) {
    ASSERT_LT(m, quads->meshes.length);
    EXPECT_TRUE(art(quads->meshes[m].texture)) << "quad " << m;
    EXPECT_GT(quads->getMeshWidth(m) * quads->getMeshHeight(m), 0) << "quad " << m;
  };

  // The intro: 0 and the flashes' 1 are shown roots, the title's 16 waits
  // hidden under 0; the intro's animation reaches keyframe 2.
  EXPECT_TRUE(quads->groups[0].visible);
  EXPECT_TRUE(quads->groups[FlashingEffects::QUAD_GROUP].visible);
  EXPECT_EQ(quads->groups[16].parent, 0);
  EXPECT_FALSE(quads->groups[16].visible);
  EXPECT_GT(keyframes(0), 3);
  for (int a : {0, 1, 2}) animated(a);
  for (int m : {1, 2, 3, 4}) drawn(m);
  // The loading bar's fill: as wide as the percentage, none at rest.
  EXPECT_TRUE(art(quads->meshes[5].texture));
  EXPECT_EQ(tracked(1), std::vector<int>(2, 5));
  EXPECT_EQ(quads->meshes[0].group, 0);
  for (int i = 0; i < FlashingEffects::SLOTS; ++i) {
    const int mesh = FlashingEffects::MESH_IDS[i];
    EXPECT_EQ(quads->meshes[mesh].group, FlashingEffects::QUAD_GROUP) << mesh;
    drawn(mesh);
    animated(FlashingEffects::ANIMATION_IDS[i]);
    EXPECT_EQ(tracked(FlashingEffects::ANIMATION_IDS[i])[0], mesh);
  }

  // The map (21 and 33) and the event select (21 and 34, 33 hidden).
  EXPECT_TRUE(under(21, 14));
  EXPECT_TRUE(under(34, 21));
  EXPECT_FALSE(under(34, 33));
  for (int m : {163, 164, 165, 166, 167, 230, 273, 274, 282, 283, 285}) drawn(m);
  for (int t : {89, 90, 91}) EXPECT_TRUE(art(t)) << t;
  for (int t : range(104, 116)) EXPECT_TRUE(art(t)) << t;
  for (int t : {SceneMenu::QUAD_STARTPOINT_CLEARED[0], SceneMenu::QUAD_STARTPOINT_CLEARED[1],
                SceneMenu::QUAD_STARTPOINT_INCOMPLETE[0], SceneMenu::QUAD_STARTPOINT_INCOMPLETE[1]})
    EXPECT_TRUE(art(t)) << t;
  for (int a : {74, 79, 80, 81, 91, SceneMenu::SMS_PAGE_ANIM}) animated(a);
  EXPECT_EQ(tracked(74), std::vector<int>(3, 167));
  for (int s = 0; s <= SceneMenu::BONUS_SECTOR; ++s) {
    SCOPED_TRACE("sector " + std::to_string(s));
    const Sector* sector = engine->getSector(s);
    const int mapGroup = sector->mapQuads[0], selectGroup = sector->mapQuads[1];
    if (mapGroup >= 0) {
      EXPECT_TRUE(under(mapGroup, 33));
    }
    EXPECT_TRUE(under(selectGroup, 34));
    for (int k : {5, 6}) EXPECT_GT(quads->groups[sector->mapQuads[k]].meshCount, 0);
    // The select animation and the pulse the page restarts; a career
    // sector's zoom and map animations.
    for (int k : {4, 7}) animated(sector->mapQuads[k]);
    if (s < SceneMenu::BONUS_SECTOR)
      for (int k : {2, 3}) animated(sector->mapQuads[k]);
    for (int j = 0; j < sector->events.length; ++j) {
      const Event& ev = sector->events[j];
      EXPECT_EQ(quads->meshes[ev.eventQuads[2]].group, selectGroup) << j;
      EXPECT_EQ(quads->meshes[ev.eventQuads[3]].group, selectGroup) << j;
      if (ev.eventQuads[0] >= 0) {
        EXPECT_EQ(quads->meshes[ev.eventQuads[0]].group, mapGroup) << j;
      }
      if (ev.eventQuads[1] >= 0) {
        EXPECT_EQ(quads->meshes[ev.eventQuads[1]].group, selectGroup) << j;
      }
    }
  }

  // The shop: the suspension slider (22), the money backing, the item and
  // cost line (48), the carousel pages' line (49), the paint sliders (24).
  EXPECT_EQ(quads->meshes[SceneMenu::SUSPENSION_TRACK_TOP_MESH].group, 22);
  EXPECT_EQ(quads->meshes[SceneMenu::SUSPENSION_TRACK_BOTTOM_MESH].group, 22);
  for (int m : {289, 290, 291, 292, 294, 295, 296, 299, 300, 301}) drawn(m);
  EXPECT_FALSE(quads->meshes[292].visible);
  for (int m : {294, 295, 296}) EXPECT_EQ(quads->meshes[m].group, 48) << m;
  for (int m : {299, 300, 301}) EXPECT_EQ(quads->meshes[m].group, 49) << m;
  for (int m : range(303, 308)) {
    EXPECT_EQ(quads->meshes[m].group, 24) << m;
    drawn(m);
  }
  for (int a : {SceneMenu::SUSPENSION_ANIM, SceneMenu::CAR_PAGE_ANIM, SceneMenu::PAINT_PAGE_ANIM}) animated(a);
  for (int i = 0; i < 3; ++i) {
    const int track = 303 + 2 * i, handle = SceneMenu::PAINT_JOB_SLIDER_IDS[i];
    EXPECT_EQ(quads->getMeshX(handle), quads->getMeshX(track));
    EXPECT_EQ(quads->getMeshHeight(track), quads->getMeshHeight(303));
  }
  for (int t : range(186, 191)) EXPECT_TRUE(art(t)) << t;
  for (int t : {178, 196, 197}) EXPECT_TRUE(art(t)) << t;

  for (int id : {37, 19, 35, 36, 99, 100, 103, 104, 105, 107, 108, 111, 116, 123, 128, 373, 467, 468, 124, 125,
                 130, 215, 216, 217, 377, 430, 472, 476, 486, 495, 496, 499}) {
    const std::string text = textOf(id);
    EXPECT_FALSE(text.empty() || text.rfind("Text ", 0) == 0) << id << ": " << text;
  }
}

TEST_F(OverlayBundle, SlidesStartOffScreenAndEndOnIt) {
  placeIconButtons(kH - 40);
  struct Slide {
    int anim;
    bool in;  // false: a slide-off, on screen at keyframe 0
  };
  std::vector<Slide> slides = {{ov::kTitleSlide, true}, {ov::kCarouselSlide, true}, {ov::kVolumeSlide, true}};
  for (int a : ov::kSoftKeySlides) slides.push_back({a, true});
  for (int n = 2; n <= 6; ++n) {
    slides.push_back({ov::kIconSlideOn[n - 1], true});
    slides.push_back({ov::kIconSlideOff[n - 1], false});
  }
  for (const Slide& s : slides) {
    SCOPED_TRACE("animation " + std::to_string(s.anim));
    const std::vector<int> moved = tracked(s.anim);
    ASSERT_FALSE(moved.empty());
    player(s.anim)->snapToFrame(0);
    for (int m : moved) EXPECT_TRUE(s.in ? offScreen(m) : onScreen(m)) << "quad " << m << " at keyframe 0";
    player(s.anim)->snapToFrame(keyframes(s.anim) - 1);
    for (int m : moved) EXPECT_TRUE(s.in ? onScreen(m) : offScreen(m)) << "quad " << m << " at the end";
  }

  // A menu of n buttons lands them in n separate slots, left to right.
  for (int n = 2; n <= 6; ++n) {
    player(ov::kIconSlideOn[n - 1])->snapToFrame(1);
    for (int i = 0; i + 1 < n; ++i)
      EXPECT_LE(quads->getMeshRight(ov::kIconButtonMeshes[i]), quads->getMeshLeft(ov::kIconButtonMeshes[i + 1]))
          << n << " buttons, button " << i;
  }
  // Soft keys: command 1's key sits in the top-left corner, command 2's in
  // the top-right one, and the full-screen text window starts below them.
  player(ov::kSoftKeySlides[0])->snapToFrame(1);
  player(ov::kSoftKeySlides[1])->snapToFrame(1);
  EXPECT_LT(quads->getMeshRight(ov::kSoftKeyTouchMeshes[0]), kW / 2);
  EXPECT_GT(quads->getMeshLeft(ov::kSoftKeyTouchMeshes[1]), kW / 2);
  const int textTop = 2 * quads->getMeshTop(310) + quads->getMeshHeight(310);
  EXPECT_GE(textTop, quads->getMeshBottom(310));
  EXPECT_LT(textTop, kH / 4);
}

TEST_F(OverlayBundle, ShowAndPressAnimationsRestWhereTheWidgetsExpect) {
  // The window opens from transparent to opaque.
  player(ov::kWindowOpen)->snapToFrame(0);
  for (int m : tracked(ov::kWindowOpen)) EXPECT_EQ(quads->meshes[m].alpha, 0) << m;
  player(ov::kWindowOpen)->snapToFrame(1);
  for (int m : tracked(ov::kWindowOpen)) EXPECT_EQ(quads->meshes[m].alpha, kOne) << m;
  // The select button shows at keyframe 0 and is gone at 1.
  player(ov::kCarouselSelect)->snapToFrame(0);
  EXPECT_EQ(quads->meshes[ov::kCarouselSelectMesh].alpha, kOne);
  player(ov::kCarouselSelect)->snapToFrame(1);
  EXPECT_EQ(quads->meshes[ov::kCarouselSelectMesh].alpha, 0);
  // The backdrop is up at keyframe 1.
  player(ov::kIconBackdrop)->snapToFrame(0);
  EXPECT_EQ(quads->getMeshHeight(ov::kIconStripMesh), 0);
  player(ov::kIconBackdrop)->snapToFrame(1);
  EXPECT_GT(quads->getMeshHeight(ov::kIconStripMesh), 60);
  // Press animations: a glow at keyframe 0 that has gone by their rest.
  for (int a : {96, 98, 100, 102, ov::kWindowYesPress, ov::kWindowNoPress}) {
    SCOPED_TRACE(a);
    player(a)->snapToFrame(0);
    const std::vector<int> moved = tracked(a);
    bool glows = false;
    for (int m : moved) glows = glows || (quads->meshes[m].alpha == kOne && quads->getMeshWidth(m) > 40);
    EXPECT_TRUE(glows);
    player(a)->snapToFrame(keyframes(a) - 1);
    for (int m : moved) {
      if (quads->getMeshWidth(m) > 40) {
        EXPECT_EQ(quads->meshes[m].alpha, 0) << m;
      }
    }
  }
  // The carousel's flash lights up and goes out again.
  player(ov::kCarouselFlash)->snapToFrame(0);
  const int flash = tracked(ov::kCarouselFlash)[0];
  EXPECT_EQ(quads->meshes[flash].alpha, 0);
  player(ov::kCarouselFlash)->snapToFrame(1);
  EXPECT_EQ(quads->meshes[flash].alpha, kOne);
  player(ov::kCarouselFlash)->snapToFrame(keyframes(ov::kCarouselFlash) - 1);
  EXPECT_EQ(quads->meshes[flash].alpha, 0);
}

TEST_F(OverlayBundle, TheBubbleIsAsWideAsItsAnimationTimeInMilliseconds) {
  // Both styles, placed as the icon menu places them over a button at 200.
  for (int g : ov::kIconBubbleGroups) quads->setGroupPosition(g, 200 * kOne, 150 * kOne, 34);
  for (int width : {0, 37, 250, 480}) {
    SCOPED_TRACE(width);
    player(ov::kIconBubbleWidth)->playAnim(2);
    player(ov::kIconBubbleWidth)->snapToTime(width);
    for (int style = 0; style < 2; ++style) {
      const int left = ov::kIconBubbleLeft + 3 * style, middle = left + 1, right = left + 2;
      EXPECT_EQ(quads->getMesh(middle)->width, width * kOne);
      EXPECT_EQ(quads->getMeshX(middle), 200);
      // The ends close the bubble on both sides of the middle.
      EXPECT_EQ(quads->getMeshRight(left), quads->getMeshLeft(middle));
      EXPECT_EQ(quads->getMeshLeft(right), quads->getMeshRight(middle));
      EXPECT_EQ(quads->getMeshBottom(middle), 150);
    }
  }
}

TEST_F(OverlayBundle, TheWindowButtonsLieInTheirGroups) {
  const struct {
    int group, mesh;
  } buttons[] = {{ov::kWindowYesGroup, ov::kWindowYesMesh}, {ov::kWindowNoGroup, ov::kWindowNoMesh}};
  for (const auto& b : buttons) {
    const QuadGroup& g = quads->groups[b.group];
    EXPECT_EQ(quads->meshes[b.mesh].group, b.group);
    EXPECT_TRUE(b.mesh >= g.firstMesh && b.mesh < g.firstMesh + g.meshCount) << b.mesh;
    EXPECT_EQ(g.parent, ov::kWindowGroup);
    // Placing the group moves its button.
    quads->setGroupPosition(b.group, 123 * kOne, 45 * kOne, 0);
    EXPECT_EQ(quads->getMeshX(b.mesh), 123);
    EXPECT_EQ(quads->getMeshY(b.mesh), 45);
    EXPECT_GT(quads->getMeshHeight(b.mesh), 20);
  }
  EXPECT_EQ(quads->meshes[ov::kWindowBackingMesh].group, ov::kWindowGroup);
  EXPECT_EQ(quads->getMeshHeight(ov::kWindowYesMesh), quads->getMeshHeight(ov::kWindowNoMesh));
}

TEST_F(OverlayBundle, TheTwoDFilesLoadAndTheElevenPicturesDecode) {
  AnimationManagerData& d = engine->animationData;
  ASSERT_EQ(d.frameCounts.length, AnimationManagerData::ANIM_COUNT);
  EXPECT_EQ(d.palette.length, 134 * 3);
  for (int a = 0; a < AnimationManagerData::ANIM_COUNT; ++a) {
    SCOPED_TRACE("animation " + std::to_string(a));
    ASSERT_GE(AnimationManager::animGetNumFrames(a), 1);
    for (int f = 0; f < AnimationManager::animGetNumFrames(a); ++f)
      EXPECT_GT(AnimationManager::animFrameGetDuration(a, f), 0);
  }
  // The senders' portraits blink or talk, all of one size, and so do the
  // portrait's leave and enter.
  std::vector<int> portraits = range(2, 14);
  portraits.push_back(18);
  portraits.push_back(19);
  for (int i = 0; i < 16; ++i) {
    const int a = ResourceManager::CUTSCENE_ANIMS[i];
    if (a != 23) {
      EXPECT_NE(std::find(portraits.begin(), portraits.end(), a), portraits.end()) << a;
    }
  }
  for (int a : {16, 17}) portraits.push_back(a);
  for (int a : portraits) {
    SCOPED_TRACE("portrait " + std::to_string(a));
    EXPECT_GE(AnimationManager::animGetNumFrames(a), 2);
    for (int f = 0; f < AnimationManager::animGetNumFrames(a); ++f) {
      EXPECT_EQ(AnimationManager::getAnimFrameWidth(a, f), pic::kFace.w) << f;
      EXPECT_EQ(AnimationManager::getAnimFrameHeight(a, f), pic::kFace.h) << f;
    }
  }

  // The pictures decode at their sizes; every sub-image lies inside its
  // picture, and every drawn sub-image exists.
  const pic::Rect sizes[11] = {pic::kTitleSize,     pic::kPadlockSize,   pic::kCharacterSize, pic::kCharacterSize,
                               pic::kCharacterSize, pic::kCharacterSize, pic::kCharacterSize, pic::kCharacterSize,
                               pic::kCharacterSize, pic::kCharacterSize, pic::kLoadingSize};
  for (int slot = 0; slot < 11; ++slot) {
    ASSERT_TRUE(AnimationManager::loadImage(engine->resourceManager, ResourceManager::IMAGE_RES_IDS[slot]));
    ASSERT_NE(d.images[slot], nullptr) << "picture " << ResourceManager::IMAGE_RES_IDS[slot];
    EXPECT_EQ(d.images[slot]->getWidth(), sizes[slot].w);
    EXPECT_EQ(d.images[slot]->getHeight(), sizes[slot].h);
  }
  for (int s = 0; s < AnimationManagerData::SUBIMAGE_COUNT; ++s) {
    const AnimSubimage& r = d.subimages[s];
    SCOPED_TRACE("sub-image " + std::to_string(s));
    ASSERT_LT(r.slot, 11);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_LE(r.x + r.width, d.images[r.slot]->getWidth());
    EXPECT_LE(r.y + r.height, d.images[r.slot]->getHeight());
  }
  for (int a = 0; a < AnimationManagerData::ANIM_COUNT; ++a)
    for (int f = 0; f < d.frameCounts[a]; ++f) {
      const int frame = d.firstFrames[a] + f;
      int word = d.firstPrimitives[frame];
      for (int p = 0; p < d.primitiveCounts[frame]; ++p) {
        const int type = d.primitiveWords[word];
        if (type == AnimationManager::SUBIMAGE || type == AnimationManager::SUBIMAGE_MIRRORED) {
          EXPECT_LT(d.primitiveWords[word + 3], AnimationManagerData::SUBIMAGE_COUNT) << a << "/" << f;
        }
        if (type == AnimationManager::PALETTE_COLOR) {
          EXPECT_LT(d.primitiveWords[word + 1], 134) << a << "/" << f;
        }
        word += AnimationManager::wordCount(type);
      }
    }
}

// ---- The contact sheet -------------------------------------------------------

unsigned red(unsigned p) { return (p >> 16) & 255; }
unsigned green(unsigned p) { return (p >> 8) & 255; }
unsigned blue(unsigned p) { return p & 255; }

struct Look {
  const char* name;
  std::function<bool(unsigned)> test;
};
const Look kPanel = {"a blue panel", [](unsigned p) { return blue(p) >= red(p) + 25 && blue(p) >= 60; }};
const Look kLight = {"white", [](unsigned p) { return red(p) >= 200 && green(p) >= 200 && blue(p) >= 200; }};
const Look kGreen = {"green", [](unsigned p) { return green(p) >= red(p) + 30 && green(p) >= blue(p) + 20; }};
const Look kRed = {"red", [](unsigned p) { return red(p) >= green(p) + 50 && red(p) >= blue(p) + 50; }};
const Look kOrange = {"orange",
                      [](unsigned p) { return red(p) >= 180 && red(p) >= green(p) + 30 && green(p) >= blue(p) + 20; }};
const Look kGold = {"gold",
                    [](unsigned p) { return red(p) >= 120 && red(p) >= blue(p) + 50 && green(p) >= blue(p) + 25; }};
const Look kEdge = {"light blue", [](unsigned p) { return blue(p) >= 200 && green(p) >= 140 && red(p) < 200; }};
const Look kDimmed = {"the backdrop dimmed", [](unsigned p) {
                        return red(p) >= 25 && red(p) <= 85 && testsupport::sameColour(p, red(p) * 0x010101u);
                      }};

struct Spot {
  int x, y;
  Look look;
};
struct Point {
  int x, y;
};

class ContactSheet : public OverlayBundle {
 protected:
  // Renders one frame with `scopes` drawn by the scene over the backdrop.
  platform::gl::Frame shot(unsigned backdrop, std::vector<int> scopes) {
    scene->colour = int(backdrop);
    scene->onRender = [this, scopes](midp::Graphics* g) {
      for (int s : scopes) quads->render(g, s);
    };
    game.frame(0);
    platform::gl::Frame f = game.lastFrame();
    sheets.push_back(f);
    return f;
  }
  void expectLooks(const platform::gl::Frame& f, const std::vector<Spot>& spots) {
    ASSERT_EQ(f.width, kW);
    ASSERT_EQ(f.height, kH);
    for (const Spot& s : spots) {
      const unsigned p = f.pixel(s.x, s.y) & 0xFFFFFF;
      EXPECT_TRUE(s.look.test(p)) << "(" << s.x << ", " << s.y << ") is " << std::hex << p << ", not " << s.look.name;
    }
  }
  void expectBackdrop(const platform::gl::Frame& f, unsigned backdrop, const std::vector<Point>& spots) {
    for (const Point& s : spots)
      EXPECT_TRUE(testsupport::sameColour(f.pixel(s.x, s.y), backdrop))
          << "(" << s.x << ", " << s.y << ") is " << std::hex << (f.pixel(s.x, s.y) & 0xFFFFFF);
  }
  // With OVERLAY_CONTACT_SHEET naming a file, the frames are saved there as
  // one picture, two frames a row.
  void TearDown() override {
    const char* out = std::getenv("OVERLAY_CONTACT_SHEET");
    if (!out || sheets.empty()) return;
    const int rows = int(sheets.size() + 1) / 2;
    std::vector<unsigned char> rgba(size_t(2 * kW) * size_t(rows * kH) * 4, 0);
    for (size_t i = 0; i < sheets.size(); ++i)
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const unsigned p = sheets[i].pixel(x, y);
          const size_t at = (size_t(int(i / 2) * kH + y) * size_t(2 * kW) + size_t(int(i % 2) * kW + x)) * 4;
          rgba[at] = (unsigned char)red(p);
          rgba[at + 1] = (unsigned char)green(p);
          rgba[at + 2] = (unsigned char)blue(p);
          rgba[at + 3] = 255;
        }
    platform::image::writePngFile(out, rgba.data(), 2 * kW, rows * kH);
  }
  std::vector<platform::gl::Frame> sheets;
};

TEST_F(ContactSheet, EveryWidgetRendersWhereItBelongs) {
  REQUIRE_GL();
  constexpr unsigned kBlack = 0x000000, kGrey = 0x808080;

  // Soft keys (the engine's top layer) and the title bar with a title.
  for (int c : {0, 1}) player(ov::kSoftKeySlides[c])->snapToFrame(1);
  quads->setGroupVisible(ov::kTitleGroup, true);
  quads->setGroupVisible(ov::kTitleOnlyGroup, true);
  quads->setMeshVisible(ov::kTitleTwoLineMesh, false);
  player(ov::kTitleSlide)->snapToFrame(1);
  platform::gl::Frame f = shot(kBlack, {1});
  expectLooks(f, {{16, 24, kPanel}, {48, 24, kLight}, {464, 24, kPanel}, {432, 24, kLight}, {150, 20, kPanel}});
  expectBackdrop(f, kBlack, {{240, 70}, {48, 80}, {240, 200}});
  // The bar with title and subtitle, and the bar without text (24 high).
  quads->setGroupVisible(ov::kTitleOnlyGroup, false);
  quads->setMeshVisible(ov::kTitleTwoLineMesh, true);
  f = shot(kBlack, {1});
  expectLooks(f, {{150, 8, kPanel}, {150, 44, kPanel}});
  quads->setMeshVisible(ov::kTitleTwoLineMesh, false);
  quads->setGroupVisible(ov::kTitleEmptyGroup, true);
  f = shot(kBlack, {1});
  expectLooks(f, {{150, 12, kPanel}});
  expectBackdrop(f, kBlack, {{150, 36}});
  // At their "out" keyframe the same places show the backdrop.
  for (int c : {0, 1}) player(ov::kSoftKeySlides[c])->snapToFrame(0);
  player(ov::kTitleSlide)->snapToFrame(0);
  expectBackdrop(shot(kBlack, {1}), kBlack, {{16, 24}, {464, 24}, {150, 12}});
  quads->setGroupVisible(ov::kTitleGroup, false);

  // The icon menu: four buttons, the strip, the second button highlighted
  // with its bubble.
  const int row = kH - 40;
  quads->setGroupVisible(ov::kIconMenuGroup, true);
  quads->setMeshPosition(ov::kIconStripMesh, kW / 2 * kOne, row * kOne, 18);
  placeIconButtons(row);
  for (int i = 0; i < 6; ++i) quads->setGroupVisible(ov::kIconButtonGroups[i], i < 4);
  player(ov::kIconSlideOn[3])->snapToFrame(1);
  player(ov::kIconBackdrop)->snapToFrame(1);
  const int bx = ov::iconSlotX(4, 1);
  quads->setMeshVisible(ov::kIconRingMeshes[0], true);
  quads->setMeshPosition(ov::kIconRingMeshes[0], bx * kOne, row * kOne, 18);
  quads->setGroupVisible(ov::kIconHighlightGroup, true);
  quads->setGroupPosition(ov::kIconHighlightGroup, bx * kOne, quads->getMeshTop(ov::kIconRingMeshes[0]) * kOne, 34);
  quads->setMeshVisible(ov::kIconTailMeshes[1], false);
  quads->setGroupVisible(ov::kIconBubbleGroups[0], true);
  const int bubbleRow = quads->getMeshTop(ov::kIconTailMeshes[0]) - 10;
  quads->setGroupPosition(ov::kIconBubbleGroups[0], bx * kOne, bubbleRow * kOne, 34);
  player(ov::kIconBubbleWidth)->playAnim(2);
  player(ov::kIconBubbleWidth)->snapToTime(60);
  f = shot(kBlack, {1});
  expectLooks(f, {{20, row, kPanel},
                  {ov::iconSlotX(4, 0) - 24, row - 20, kPanel},
                  {ov::iconSlotX(4, 0), row + 2, kLight},
                  {ov::iconSlotX(4, 3), row + 2, kLight},
                  {bx + 39, row, kEdge},
                  {bx, bubbleRow - 14, kLight}});
  expectBackdrop(f, kBlack, {{20, 200}, {bx + 60, bubbleRow - 14}});
  // The second style, over the first button with the other backing.
  const int b0 = ov::iconSlotX(4, 0);
  quads->setMeshTexture(ov::kIconButtonMeshes[0], ov::kIconButtonTextureAlt);
  quads->setMeshVisible(ov::kIconRingMeshes[0], false);
  quads->setMeshVisible(ov::kIconRingMeshes[1], true);
  quads->setMeshPosition(ov::kIconRingMeshes[1], b0 * kOne, row * kOne, 18);
  quads->setMeshVisible(ov::kIconTailMeshes[0], false);
  quads->setMeshVisible(ov::kIconTailMeshes[1], true);
  quads->setGroupPosition(ov::kIconHighlightGroup, b0 * kOne, quads->getMeshTop(ov::kIconRingMeshes[1]) * kOne, 34);
  quads->setGroupVisible(ov::kIconBubbleGroups[0], false);
  quads->setGroupVisible(ov::kIconBubbleGroups[1], true);
  quads->setGroupPosition(ov::kIconBubbleGroups[1], b0 * kOne, bubbleRow * kOne, 34);
  f = shot(kBlack, {1});
  expectLooks(f, {{b0 + 39, row, kGold}, {b0, bubbleRow - 14, kGold}, {b0 - 24, row - 20, kGold}});
  expectBackdrop(f, kBlack, {{bx, bubbleRow - 14}});
  quads->setGroupVisible(ov::kIconMenuGroup, false);

  // The window: a confirmation over the rectangle (0, 100, 480, 150) with
  // both buttons, over a grey backdrop that its dim darkens.
  quads->setMeshBounds(ov::kWindowBackingMesh, 0, 100 * kOne, kW * kOne, 150 * kOne, 9);
  quads->setGroupVisible(ov::kWindowYesGroup, true);
  quads->setGroupVisible(ov::kWindowNoGroup, true);
  quads->setGroupPosition(ov::kWindowNoGroup, (kW / 2 - 115) * kOne, 212 * kOne, 0);
  quads->setGroupPosition(ov::kWindowYesGroup, (kW / 2 + 115) * kOne, 212 * kOne, 0);
  quads->setMeshPosition(ov::kWindowTitleMesh, kW / 2 * kOne,
                         (108 + quads->getMeshHeight(ov::kWindowTitleMesh) / 2) * kOne, 0);
  player(ov::kWindowOpen)->snapToFrame(1);
  f = shot(kGrey, {ov::kScopeWindow});
  expectLooks(f, {{240, 40, kDimmed},
                  {20, 120, kPanel},
                  {kW / 2 + 115 - 45, 212, kGreen},
                  {kW / 2 - 115 - 45, 212, kRed},
                  {kW / 2 - 115, 212, kLight}});
  player(ov::kWindowOpen)->snapToFrame(0);
  expectBackdrop(shot(kGrey, {ov::kScopeWindow}), kGrey, {{240, 40}, {20, 120}, {kW / 2 + 115 - 45, 212}});

  // The car carousel, slid in with its select button; then the button gone.
  quads->setGroupVisible(ov::kCarouselGroup, true);
  player(ov::kCarouselSlide)->snapToFrame(1);
  player(ov::kCarouselSelect)->snapToFrame(0);
  f = shot(kBlack, {1, ov::kScopeCarouselTop});
  expectLooks(f, {{20, 250, kPanel}, {190, 300, kPanel}});
  expectBackdrop(f, kBlack, {{240, 200}});
  player(ov::kCarouselSelect)->snapToFrame(1);
  f = shot(kBlack, {1, ov::kScopeCarouselTop});
  expectBackdrop(f, kBlack, {{190, 300}});
  expectLooks(f, {{20, 250, kPanel}});
  quads->setGroupVisible(ov::kCarouselGroup, false);

  // The volume sliders with both bars drawn in their own scope.
  quads->setGroupVisible(ov::kVolumeGroup, true);
  player(ov::kVolumeSlide)->snapToFrame(1);
  f = shot(kBlack, {1});
  expectLooks(f, {{100, 243, kPanel}, {369, 243, kLight}, {369, 281, kLight}});
  EXPECT_FALSE(kOrange.test(f.pixel(230, 243) & 0xFFFFFF));
  quads->setMeshVisible(ov::kVolumeMusicBar, true);
  quads->setMeshVisible(ov::kVolumeSoundBar, true);
  f = shot(kBlack, {1, ov::kScopeVolumeBar});
  expectLooks(f, {{210, 243, kOrange}, {330, 281, kOrange}, {100, 281, kPanel}});
  quads->setGroupVisible(ov::kVolumeGroup, false);

  // The loading screen: the bar, its frame and the first tip's picture.
  quads->setGroupVisible(ov::kLoadingGroup, true);
  quads->setMeshAlpha(ov::kLoadingTipFirst, kOne);
  f = shot(kBlack, {ov::kScopeLoadingBar, ov::kScopeLoadingFrame, 1});
  expectLooks(f, {{240, 290, kOrange}, {125, 290, kEdge}, {355, 290, kEdge}});
  EXPECT_FALSE(testsupport::sameColour(f.pixel(120, 150), kBlack, 30));
  expectBackdrop(f, kBlack, {{400, 150}, {240, 250}});
}

TEST_F(ContactSheet, PortraitsBlinkTalkAndLeave) {
  REQUIRE_GL();
  // Sender 0's talking portrait (animation 2, frames 0 to 2), its idle one
  // blinking (animation 3, frame 1), sender 1's mirrored face (4) and the
  // closed shutter of the leave animation (16).
  for (int id : {332, 333}) ASSERT_TRUE(AnimationManager::loadImage(engine->resourceManager, id));
  struct Drawn {
    int anim, frame, x, y;
  };
  const std::vector<Drawn> drawn = {{2, 0, 20, 20},  {2, 1, 120, 20}, {2, 2, 220, 20},
                                    {3, 1, 320, 20}, {4, 0, 20, 140}, {16, 3, 120, 140}};
  scene->colour = 0;
  scene->onRender = [&](midp::Graphics* g) {
    for (const Drawn& d : drawn) AnimationManager::drawAnimFrame(g, d.anim, d.frame, d.x, d.y);
  };
  game.frame(0);
  const platform::gl::Frame f = game.lastFrame();
  sheets.push_back(f);
  const Look skin = {"skin", [](unsigned p) { return red(p) >= 190 && red(p) > green(p) && green(p) > blue(p); }};
  const Look mouth = {"an open mouth",
                      [](unsigned p) { return red(p) >= 80 && red(p) >= green(p) + 50 && red(p) < 190; }};
  // Face-relative: the left eye's white at (23, 33), the mouth at (32, 62).
  auto at = [](const Drawn& d, int x, int y, const Look& look) { return Spot{d.x + x, d.y + y, look}; };
  expectLooks(f, {at(drawn[0], 23, 33, kLight), at(drawn[0], 32, 62, skin), at(drawn[1], 23, 33, kLight),
                  at(drawn[1], 32, 62, mouth), at(drawn[2], 23, 33, skin), at(drawn[3], 23, 33, skin),
                  at(drawn[4], 23, 33, kLight), at(drawn[4], 63 - 23, 33, kLight), at(drawn[5], 32, 40, kPanel)});
  // Nothing outside the portraits' 64 x 80.
  expectBackdrop(f, 0, {{20 + 70, 60}, {20, 20 + 86}});
}

// ---- The generator -------------------------------------------------------------

std::vector<std::string> filesIn(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> out;
  DIR* dir = opendir((folder + "/" + prefix).c_str());
  if (!dir) return out;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string rel = prefix.empty() ? name : prefix + "/" + name;
    if (e->d_type == DT_DIR) {
      for (const std::string& f : filesIn(folder, rel)) out.push_back(f);
    } else {
      out.push_back(rel);
    }
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(OverlayGenerator, TwoRunsWriteTheSameBytes) {
  testsupport::TempFolder a, b;
  ASSERT_TRUE(demodata::writeBundle(a.path()));
  ASSERT_TRUE(demodata::writeBundle(b.path()));
  const std::vector<std::string> files = filesIn(a.path());
  EXPECT_EQ(files, filesIn(b.path()));
  for (const char* name : {"quads.bin", "animdata.bin", "image.bin", "color.bin", "loading.png", "title.png"})
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
  for (const std::string& name : files) {
    const auto x = testsupport::readFile(a / name), y = testsupport::readFile(b / name);
    ASSERT_TRUE(x && y) << name;
    EXPECT_TRUE(*x == *y) << name << " differs between the runs";
  }
}

}  // namespace
