// "animdata.bin", "image.bin" and "color.bin": the 24 2D animations, the 56
// sub-images cut from the pictures of Pictures.h and the 134-colour palette.
//
// Animations 2-14, 18 and 19 are the message senders' portraits: the face
// of one of the eight characters, which blinks (the eyes patch drawn over
// it) and, in the talking ones, opens its mouth. A character's talking
// portrait is the one after its still one (3 and 4, 5 and 6, ..., 13 and
// 14, 18 and 19), so that a message that starts talking and changes to the
// still portrait (6 then 5, 4 then 3) keeps its sender; 2 talks alone.
// 16 and 17 are the portrait's leave and enter: a shutter closing and
// opening over the portrait's place. The others are plain: the title (0),
// the padlock opening (1), the loading picture (15), a spinner (20), an
// arrow (21), a framed box (22) and a film strip (23).
#include <vector>

#include "Areas.h"
#include "Pictures.h"
#include "iphone/generic/AnimationFileWriter.h"
#include "iphone/generic/AnimationManager.h"

namespace demodata {

namespace {

using namespace pictures;
using AM = AnimationManager;

// Palette entries the animations use.
enum Colour {
  kBlack = 0,
  kWhite = 1,
  kNavy = 2,
  kEdge = 3,
  kOrange = 4,
  kGold = 5,
  kGreen = 6,
  kRed = 7,
  kGrey = 8,
  kDark = 9,
};

constexpr int kPaletteSize = 134;

// The portraits in animation order, with their character and whether they
// talk.
struct Portrait {
  int anim, character;
  bool talks;
};
constexpr Portrait kPortraits[15] = {
    {2, 0, true},   {3, 1, false},  {4, 1, true},   {5, 2, false},  {6, 2, true},
    {7, 3, false},  {8, 3, true},   {9, 4, false},  {10, 4, true},  {11, 5, false},
    {12, 5, true},  {13, 6, false}, {14, 6, true},  {18, 7, false}, {19, 7, true},
};

class Animations {
 public:
  void frame(int ms) { m_w.addFrame(ms); }
  void colour(int c) { m_w.addPrimitive({AM::PALETTE_COLOR, c}); }
  void image(int x, int y, int subimage, bool mirrored = false) {
    m_w.addPrimitive({mirrored ? AM::SUBIMAGE_MIRRORED : AM::SUBIMAGE, x, y, subimage});
  }
  void prim(int type, int a, int b, int c, int d) { m_w.addPrimitive({type, a, b, c, d}); }
  void point(int x, int y) { m_w.addPrimitive({AM::POINT, x, y}); }

  // Starts animation `a`; animations must come in order.
  void start(int a) {
    while (m_count <= a) {
      m_w.addAnimation();
      ++m_count;
    }
  }
  int count() const { return m_count; }
  midp::array<signed char> bytes() const { return m_w.toByteArray(); }

 private:
  AnimDataFileWriter m_w;
  int m_count = 0;
};

// The face with an optional patch; the mirrored characters face the other
// way (the patches are symmetric about the face's middle).
void face(Animations& a, int character, int patch) {
  const bool mirrored = character % 2 == 1;
  a.colour(kEdge);
  a.image(0, 0, characterPart(character, 0), mirrored);
  if (patch == 1) a.image(kEyesAtX, kEyesAtY, characterPart(character, 1), mirrored);
  if (patch == 2) a.image(kMouthAtX, kMouthAtY, characterPart(character, 2), mirrored);
  a.prim(AM::DRAW_RECT, 0, 0, kFace.w - 1, kFace.h - 1);
}

void portrait(Animations& a, const Portrait& p) {
  a.start(p.anim);
  if (p.talks) {
    // Talking: open, mouth open, open, a blink.
    a.frame(220);
    face(a, p.character, 0);
    a.frame(180);
    face(a, p.character, 2);
    a.frame(140);
    face(a, p.character, 1);
  } else {
    a.frame(1800 + 200 * p.character);
    face(a, p.character, 0);
    a.frame(130);
    face(a, p.character, 1);
  }
}

// The shutter over the portrait's place: `closing` lowers it in four steps.
void shutter(Animations& a, int anim, bool closing) {
  a.start(anim);
  for (int k = 0; k < 4; ++k) {
    const int h = closing ? kFace.h * (k + 1) / 4 : kFace.h * (3 - k) / 4;
    a.frame(70);
    a.colour(kNavy);
    if (h > 0) a.prim(AM::FILL_RECT, 0, 0, kFace.w, h);
    a.colour(kOrange);
    a.prim(AM::LINE, 0, h, kFace.w - 1, h);
    a.colour(kEdge);
    a.prim(AM::DRAW_RECT, 0, 0, kFace.w - 1, kFace.h - 1);
    a.point(kFace.w, kFace.h);  // the portrait's size
  }
}

midp::array<signed char> animations() {
  Animations a;
  a.start(0);  // the title
  a.frame(1000);
  a.image(0, 0, kFirstTitlePart);

  a.start(1);  // the padlock, opening
  a.frame(600);
  a.image(0, 16, kFirstPadlockPart + 2);
  a.image(4, 0, kFirstPadlockPart + 1);
  a.frame(300);
  a.image(0, 16, kFirstPadlockPart + 2);
  a.image(4, -6, kFirstPadlockPart + 1);
  a.point(32, 40);

  for (const Portrait& p : kPortraits)
    if (p.anim < 15) portrait(a, p);

  a.start(15);  // the loading picture, its lights changing
  a.frame(500);
  a.image(0, 0, kFirstLoadingPart);
  a.frame(500);
  a.image(0, 0, kFirstLoadingPart);
  a.image(200, 8, kFirstLoadingPart + 5, true);

  shutter(a, 16, true);   // the portrait leaves
  shutter(a, 17, false);  // and enters
  for (const Portrait& p : kPortraits)
    if (p.anim > 17) portrait(a, p);

  a.start(20);  // a spinner
  for (int k = 0; k < 8; ++k) {
    static constexpr int kDx[8] = {14, 10, 0, -10, -14, -10, 0, 10};
    static constexpr int kDy[8] = {0, 10, 14, 10, 0, -10, -14, -10};
    a.frame(60);
    a.colour(kGrey);
    a.prim(AM::DRAW_ELLIPSE, 0, 0, 32, 32);
    a.colour(kOrange);
    a.prim(AM::LINE, 16, 16, 16 + kDx[k], 16 + kDy[k]);
  }

  a.start(21);  // an arrow, pulsing
  for (int k = 0; k < 2; ++k) {
    a.frame(250);
    a.colour(k == 0 ? kWhite : kOrange);
    a.prim(AM::FILL_RECT, 0, 8, 16, 8);
    a.prim(AM::TRIANGLE, 16, 0, 28, 12);
    a.prim(AM::TRIANGLE, 16, 24, 28, 12);
  }

  a.start(22);  // a framed box
  a.frame(1000);
  a.colour(kNavy);
  a.prim(AM::FILL_RECT, 0, 0, 48, 32);
  a.colour(kEdge);
  a.prim(AM::DRAW_RECT, 0, 0, 47, 31);
  a.colour(kGold);
  a.prim(AM::FILL_ELLIPSE, 18, 10, 12, 12);

  a.start(23);  // a film strip, its holes moving
  for (int k = 0; k < 2; ++k) {
    a.frame(200);
    a.colour(kDark);
    a.prim(AM::FILL_RECT, 0, 0, 40, 28);
    a.colour(kWhite);
    for (int h = 0; h < 4; ++h) {
      a.prim(AM::FILL_RECT, 2 + h * 10 + k * 5, 2, 4, 3);
      a.prim(AM::FILL_RECT, 2 + h * 10 + k * 5, 23, 4, 3);
    }
    a.prim(AM::CLIP, 0, 0, 40, 28);
    a.colour(kOrange);
    a.prim(AM::FILL_RECT, 8, 8, 24, 12);
  }
  return a.count() == AnimationManagerData::ANIM_COUNT ? a.bytes() : midp::array<signed char>();
}

midp::array<signed char> subimages() {
  SubimageFileWriter w;
  auto add = [&](int slot, const Rect& r) { w.addSubimage(slot, r.x, r.y, r.w, r.h); };
  for (const Rect& r : kTitleParts) add(kSlotTitle, r);
  for (const Rect& r : kPadlockParts) add(kSlotPadlock, r);
  for (int c = 0; c < kCharacters; ++c)
    for (const Rect& r : kCharacterParts) add(kSlotFirstCharacter + c, r);
  for (const Rect& r : kLoadingParts) add(kSlotLoading, r);
  return w.toByteArray();
}

midp::array<signed char> colours() {
  ColorFileWriter w;
  const int named[] = {0x000000, 0xFFFFFF, 0x162240, 0x78B4F0, 0xF09628,
                       0xE6BE46, 0x32AA50, 0xC83C32, 0x808080, 0x282830};
  for (int c : named) w.addColor(c);
  // The rest: a ramp through the hues at three brightnesses.
  for (int i = int(sizeof named / sizeof named[0]); i < kPaletteSize; ++i) {
    const int hue = (i * 29) % 360, level = 96 + 64 * (i % 3);
    auto part = [&](int offset) {
      const int h = (hue + offset) % 360;
      const int ramp = h < 60 ? h * 255 / 60 : h < 180 ? 255 : h < 240 ? (240 - h) * 255 / 60 : 0;
      return ramp * level / 255;
    };
    w.addColor((part(0) << 16) | (part(240) << 8) | part(120));
  }
  return w.toByteArray();
}

}  // namespace

bool writeAnim2D(const Bundle& bundle) {
  const midp::array<signed char> anims = animations();
  if (anims.length <= 0) return fail("the 2D animations are not 24");
  return bundle.writeResource(AnimationManager::ANIMDATA_RESOURCE, anims) &&
         bundle.writeResource(AnimationManager::SUBIMAGE_RESOURCE, subimages()) &&
         bundle.writeResource(AnimationManager::COLOR_RESOURCE, colours());
}

}  // namespace demodata
