// The layout of the 2D animations' eleven PNG pictures (Pictures.cpp) and
// of the 56 sub-images cut from them (Anim2D.cpp). Slots follow
// ResourceManager::IMAGE_RES_IDS: 0 the title, 1 the padlock, 2-9 the
// characters, 10 the loading picture.
#pragma once

namespace demodata::pictures {

struct Rect {
  int x, y, w, h;
};

constexpr int kSlotTitle = 0;
constexpr int kSlotPadlock = 1;
constexpr int kSlotFirstCharacter = 2;
constexpr int kCharacters = 8;
constexpr int kSlotLoading = 10;

// Picture sizes.
constexpr Rect kTitleSize = {0, 0, 256, 96};
constexpr Rect kPadlockSize = {0, 0, 32, 40};
constexpr Rect kCharacterSize = {0, 0, 128, 128};
constexpr Rect kLoadingSize = {0, 0, 256, 128};

// A character picture: the bust on the left, the face inside it, and beside
// it the patches that close the eyes and open the mouth when drawn over the
// face at kEyesAt and kMouthAt (face-relative), and a badge and nameplate.
constexpr Rect kBust = {0, 0, 80, 96};
constexpr Rect kFace = {8, 8, 64, 80};
constexpr Rect kEyesClosed = {88, 8, 40, 12};
constexpr Rect kMouthOpen = {88, 24, 24, 12};
constexpr Rect kBadge = {88, 48, 32, 32};
constexpr Rect kNameplate = {0, 100, 128, 28};
constexpr int kEyesAtX = 12, kEyesAtY = 30;
constexpr int kMouthAtX = 20, kMouthAtY = 58;

// Sub-image records, in file order.
constexpr Rect kTitleParts[6] = {{0, 0, 256, 96},   {0, 0, 96, 96},   {96, 16, 160, 40},
                                 {96, 64, 160, 24}, {200, 0, 56, 16}, {8, 8, 80, 80}};
constexpr Rect kPadlockParts[3] = {{0, 0, 32, 40}, {4, 0, 24, 18}, {0, 16, 32, 24}};
constexpr Rect kCharacterParts[5] = {kFace, kEyesClosed, kMouthOpen, kBadge, kNameplate};
constexpr Rect kLoadingParts[7] = {{0, 0, 256, 128}, {0, 64, 256, 64}, {96, 72, 64, 40}, {0, 0, 256, 64},
                                   {8, 8, 48, 32},   {200, 8, 48, 24}, {0, 0, 64, 32}};

constexpr int kFirstTitlePart = 0;
constexpr int kFirstPadlockPart = 6;
constexpr int kFirstCharacterPart = 9;
constexpr int kFirstLoadingPart = kFirstCharacterPart + 5 * kCharacters;  // 49
constexpr int kSubimages = kFirstLoadingPart + 7;                         // 56

// The sub-image index of part k (0 face, 1 eyes, 2 mouth, 3 badge,
// 4 nameplate) of character c (0-7).
constexpr int characterPart(int c, int k) { return kFirstCharacterPart + 5 * c + k; }

}  // namespace demodata::pictures
