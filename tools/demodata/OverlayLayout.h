// The record indices of the bundle's "quads.bin" that the engine's widgets
// use, and the layout the generator gives them (Overlay.cpp). Groups 14
// and 15, loaded at start-up, hold the widgets:
//
//   14  47-50 (47, shown, holds the pages' shared groups 16-24: 16 filler
//       quads 0-23, 17 car carousel, 18 and 23 fillers 88-91 and 108-124,
//       19 and 20 the car statistics of MenuArt.h), 51 icon menu, 52-53
//       fillers (149-309 and 372-376), 50 window, 54 volume sliders,
//       55 title bar, 56 the menu's tap marker (MenuArt.h)
//         50: 67 yes button, 68 no button
//         51: 57 highlight (65, 66 bubble styles), 58-63 buttons, 64 filler
//         55: 69 bar without text, 70 bar with a title only
//   15  soft keys (quads 310-328); 71 loading screen
//
// The other roots are loaded by the scenes: 0-13 (the race's 2-10 of
// RaceHud.h, 12 the menu's game-complete panel 80, 13 the menu's with the
// filler quads 71-79), and the menu's
// 33 (34, 35), 36 (37-43), 44, 45 and 46 of MenuArt.h.
#pragma once

namespace demodata::overlay {

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 320;

// The parent of the pages' shared groups 16-24, and the race's own group.
constexpr int kSharedGroupsParent = 47;
constexpr int kRaceGroup = 2;

constexpr int kGroupCount = 72;
constexpr int kMeshCount = 420;
constexpr int kAnimationCount = 125;
// Every texture the scenes name lies below this index.
constexpr int kNamedTextureLimit = 200;

// Scopes: 1 the scenes' quads, 2 the top layer the engine draws last.
constexpr int kScopeScene = 1;
constexpr int kScopeTop = 2;
constexpr int kScopeWindow = 4;
constexpr int kScopeLoadingBar = 128;
constexpr int kScopeLoadingFrame = 256;
constexpr int kScopeCarouselTop = 4096;
constexpr int kScopeVolumeBar = 0x2000;

// Soft keys: per command 1, 2, 4, 8, 16 (index 0-4).
constexpr int kSoftKeyCommands = 5;
constexpr int kSoftKeyTouchMeshes[kSoftKeyCommands] = {310, 314, 318, 322, 326};
constexpr int kSoftKeySlides[kSoftKeyCommands] = {95, 97, 99, 101, 103};
constexpr int kSoftKeyPresses[kSoftKeyCommands] = {96, 98, 100, 102, 98};
constexpr int kSoftKeyFirstMesh = 310;
constexpr int kSoftKeyLastMesh = 328;

// Title bar.
constexpr int kTitleGroup = 55;
constexpr int kTitleEmptyGroup = 69;
constexpr int kTitleOnlyGroup = 70;
constexpr int kTitleTwoLineMesh = 368;
constexpr int kTitleEmptyMesh = 369;
constexpr int kTitleOnlyMesh = 370;
constexpr int kTitleAnchorMesh = 371;
constexpr int kTitleSlide = 123;

// Window.
constexpr int kWindowGroup = 50;
constexpr int kWindowYesGroup = 67;
constexpr int kWindowNoGroup = 68;
constexpr int kWindowExtraMesh = 352;
constexpr int kWindowBackingMesh = 353;
constexpr int kWindowTitleMesh = 354;
constexpr int kWindowYesMesh = 355;
constexpr int kWindowNoMesh = 358;
constexpr int kPanelHeaderMesh = 25;
constexpr int kWindowOpen = 119;
constexpr int kWindowYesPress = 117;
constexpr int kWindowNoPress = 118;
constexpr int kPanelHeaderSlide = 22;

// Icon menu.
constexpr int kIconMenuGroup = 51;
constexpr int kIconHighlightGroup = 57;
constexpr int kIconButtonGroups[6] = {58, 59, 60, 61, 62, 63};
constexpr int kIconBubbleGroups[2] = {65, 66};
constexpr int kIconStripMesh = 329;
constexpr int kIconRingMeshes[2] = {330, 331};
constexpr int kIconTailMeshes[2] = {332, 333};
constexpr int kIconBubbleLeft = 334, kIconBubbleMiddle = 335, kIconBubbleRight = 336;
constexpr int kIconButtonMeshes[6] = {340, 342, 344, 346, 348, 350};
constexpr int kIconIconMeshes[6] = {341, 343, 345, 347, 349, 351};
constexpr int kIconSlideOn[6] = {-1, 107, 109, 111, 113, 115};
constexpr int kIconSlideOff[6] = {-1, 108, 110, 112, 114, 116};
constexpr int kIconBubbleWidth = 105;
constexpr int kIconBackdrop = 106;
constexpr int kIconButtonTexture = 158;
constexpr int kIconButtonTextureAlt = 160;
constexpr int kIconMoreGamesTexture = 170;
// The centres of n buttons (n 1-6) at position i.
constexpr int iconSlotX(int n, int i) { return kScreenWidth / 2 + (2 * i - (n - 1)) * 38; }

// Car carousel.
constexpr int kCarouselGroup = 17;
constexpr int kCarouselSelectMesh = 82;
constexpr int kCarouselAreaMesh = 84;
constexpr int kCarouselSlide = 35;
constexpr int kCarouselSelect = 36;
constexpr int kCarouselFlash = 37;

// Volume sliders.
constexpr int kVolumeGroup = 54;
constexpr int kVolumeMusicRow = 362, kVolumeMusicBar = 364;
constexpr int kVolumeSoundRow = 365, kVolumeSoundBar = 367;
constexpr int kVolumeSlide = 122;

// Loading screen.
constexpr int kLoadingGroup = 71;
constexpr int kLoadingBarMesh = 377;
constexpr int kLoadingFrameMesh = 378;
constexpr int kLoadingTipFirst = 379;
constexpr int kLoadingTipLast = 389;

// Icon textures the scenes name: 88 and 170 to 199.
constexpr int kIconTextureFirst = 170;
constexpr int kIconTextureLast = 199;
constexpr int kIconTextureExtra = 88;

}  // namespace demodata::overlay
