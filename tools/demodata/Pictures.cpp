// The 2D animations' PNG pictures, drawn here: the title art, the padlock,
// the eight characters (a bust with the patches that make them blink and
// talk) and the loading picture (a road and a car).
#include "Pictures.h"

#include "Areas.h"
#include "OverlayArt.h"
#include "iphone/generic/ResourceManager.h"

namespace demodata {

namespace {

using namespace pictures;

struct Look {
  Rgba skin, hair, shirt, eyes;
  bool longHair;
};

// Rows are indexed by character number, the picture slot minus kSlotFirstCharacter, so slot 2
// takes the first row and slot 9 the last.
constexpr Look kLooks[kCharacters] = {
    {rgba(236, 196, 160), rgba(150, 40, 30), rgba(40, 90, 170), rgba(40, 110, 60), true},
    {rgba(200, 150, 110), rgba(30, 30, 30), rgba(200, 120, 30), rgba(70, 50, 30), false},
    {rgba(170, 120, 90), rgba(90, 90, 90), rgba(60, 60, 70), rgba(40, 40, 40), false},
    {rgba(240, 210, 180), rgba(220, 190, 90), rgba(170, 40, 60), rgba(50, 90, 170), false},
    {rgba(130, 90, 60), rgba(20, 20, 20), rgba(50, 140, 90), rgba(30, 20, 10), false},
    {rgba(230, 180, 150), rgba(60, 30, 90), rgba(220, 220, 230), rgba(90, 50, 140), true},
    {rgba(210, 170, 130), rgba(110, 70, 40), rgba(90, 40, 130), rgba(60, 40, 20), true},
    {rgba(190, 140, 100), rgba(160, 160, 170), rgba(30, 50, 90), rgba(40, 60, 90), false},
};

// Paints back to front, so the order of the calls decides what stays visible. c must be 0-7, since
// it indexes kLooks unchecked.
Canvas character(int c) {
  const Look& k = kLooks[c];
  Canvas p(kCharacterSize.w, kCharacterSize.h);
  // The bust: a backdrop, shoulders, neck, head and hair.
  p.gradientPanel(kBust.x, kBust.y, kBust.w, kBust.h, 8, rgba(70, 90, 130), rgba(20, 28, 50), 2, rgba(120, 180, 240));
  // Long hair goes down before the head: it spans x 10-70 and the head 18-62, which leaves a strip
  // showing on either side.
  if (k.longHair) p.ellipse(40, 50, 30, 40, k.hair);
  // The shoulders reach down to y 122, past the bust's end at 96; the nameplate, drawn last,
  // covers them from y 100.
  p.ellipse(40, 100, 34, 22, k.shirt);
  p.rect(33, 66, 14, 16, k.skin);
  p.ellipse(40, 46, 22, 28, k.skin);
  p.ellipse(40, 26, 23, 13, k.hair);
  // Eyes (face-relative kEyesAt: picture 20-60, 38-50) and mouth.
  const int ey = kFace.y + kEyesAtY + 6;
  for (int side = 0; side < 2; ++side) {
    // Eye centres fall at x 30 and 50, which is 10 and 30 inside the eye patch's place at x 20.
    const int ex = kFace.x + kEyesAtX + 10 + side * 20;
    p.ellipse(ex, ey, 6, 4, rgba(250, 250, 250));
    p.ellipse(ex, ey, 3, 3, k.eyes);
  }
  p.line(kFace.x + kMouthAtX + 6, kFace.y + kMouthAtY + 6, kFace.x + kMouthAtX + 18, kFace.y + kMouthAtY + 6, 2,
         rgba(140, 50, 50));
  // Eyes closed: skin with two lids, the size of the eyes' row.
  p.rect(kEyesClosed.x, kEyesClosed.y, kEyesClosed.w, kEyesClosed.h, k.skin);
  // Each lid runs from 4 to 16 within its half, centred on 10 like the open eye, so the patch
  // closes the eyes without shifting them.
  for (int side = 0; side < 2; ++side)
    p.line(kEyesClosed.x + 4 + side * 20, kEyesClosed.y + 6, kEyesClosed.x + 16 + side * 20, kEyesClosed.y + 6, 2,
           rgba(70, 40, 30));
  // Mouth open.
  p.rect(kMouthOpen.x, kMouthOpen.y, kMouthOpen.w, kMouthOpen.h, k.skin);
  // Offset (12, 6) lands on (40, 72) once the patch is placed, the middle of the closed mouth's
  // line.
  p.ellipse(kMouthOpen.x + 12, kMouthOpen.y + 6, 7, 5, rgba(110, 30, 30));
  // Badge and nameplate.
  p.panel(kBadge.x, kBadge.y, kBadge.w, kBadge.h, 8, k.shirt, 2, rgba(255, 255, 255));
  // Characters 0-7 get enum values 5-12, Car to House, so the badges depend on the order of
  // Symbol.
  p.symbol(Symbol(c % kSymbolCount + 5), kBadge.x + 4, kBadge.y + 4, 24, rgba(255, 255, 255));
  p.gradientPanel(kNameplate.x, kNameplate.y, kNameplate.w, kNameplate.h, 6, k.shirt, rgba(20, 28, 50), 2,
                  rgba(255, 255, 255));
  return p;
}

Canvas title() {
  Canvas p(kTitleSize.w, kTitleSize.h);
  // An emblem of a wheel over a chevron, block letters as bars and a
  // road-stripe swoosh.
  p.ellipse(48, 48, 44, 44, rgba(22, 34, 64));
  p.ring(48, 48, 44, 4, rgba(240, 150, 40));
  p.symbol(Symbol::Wheel, 16, 16, 64, rgba(255, 255, 255));
  // The bars fill x 100-252 and y 16-56, inside kTitleParts[2]; moving them means changing that
  // rectangle too.
  for (int i = 0; i < 6; ++i)
    p.panel(100 + i * 26, 16, 22, 40, 4, i % 2 ? rgba(255, 255, 255) : rgba(240, 150, 40), 2, rgba(22, 34, 64));
  p.triangle(96, 88, 256, 64, 256, 76, rgba(240, 150, 40));
  p.triangle(96, 88, 256, 76, 200, 88, rgba(200, 110, 20));
  p.triangle(204, 2, 228, 2, 216, 14, rgba(255, 255, 255));
  p.triangle(228, 2, 252, 2, 240, 14, rgba(255, 255, 255));
  return p;
}

Canvas padlock() {
  Canvas p(kPadlockSize.w, kPadlockSize.h);
  p.arc(16, 18, 10, 0, 180, 4, rgba(190, 190, 200));
  // These legs continue the arc's ends, 4 wide about x 6 and 26. The body is drawn afterwards and
  // hides their lower ends.
  p.rect(4, 16, 4, 4, rgba(190, 190, 200));
  p.rect(24, 16, 4, 4, rgba(190, 190, 200));
  p.panel(0, 16, 32, 24, 4, rgba(230, 180, 50), 2, rgba(120, 80, 10));
  p.ellipse(16, 26, 3, 3, rgba(60, 40, 10));
  p.rect(15, 27, 3, 7, rgba(60, 40, 10));
  return p;
}

Canvas loadingPicture() {
  Canvas p(kLoadingSize.w, kLoadingSize.h);
  p.gradientPanel(0, 0, 256, 64, 0, rgba(20, 30, 80), rgba(200, 110, 80));
  // The fixed seed keeps the skyline the same every run; an extra draw inside the loop would
  // change the later buildings' heights.
  ArtRandom random(7);
  for (int b = 0; b < 14; ++b) {
    const int h = random.range(14, 44), x = b * 19 - 4;
    p.rect(x, 64 - h, 16, h, rgba(30, 30, 50));
    // One window per full 8 pixels of height keeps the lowest above the ground: h 44 gives 5, the
    // last at y 56-58.
    for (int w = 0; w < h / 8; ++w) p.rect(x + 4, 64 - h + 4 + w * 8, 3, 3, rgba(250, 220, 120));
  }
  p.rect(0, 64, 256, 64, rgba(40, 70, 40));
  p.triangle(128, 62, 20, 128, 236, 128, rgba(60, 60, 70));
  // Dashes thicken from 1 to 5 towards the viewer to suggest depth.
  for (int i = 0; i < 5; ++i) p.line(128, 66 + i * 12, 128, 72 + i * 12, 1 + i, rgba(250, 250, 250));
  p.symbol(Symbol::Car, 96, 64, 64, rgba(200, 40, 40));
  p.panel(8, 8, 48, 32, 4, rgba(40, 120, 60), 2, rgba(255, 255, 255));
  p.symbol(Symbol::ArrowRight, 20, 12, 24, rgba(255, 255, 255));
  // The lamps span x 207-245, within kLoadingParts[5].
  for (int i = 0; i < 3; ++i) p.ellipse(212 + i * 14, 20, 5, 5, i == 2 ? rgba(60, 220, 80) : rgba(240, 60, 40));
  return p;
}

}  // namespace

bool writePictures(const Bundle& bundle) {
  // Slots 0-10 also index IMAGE_RES_IDS. The first failure ends the loop, leaving earlier pictures
  // written.
  for (int slot = 0; slot < 11; ++slot) {
    Canvas art = slot == kSlotTitle     ? title()
                 : slot == kSlotPadlock ? padlock()
                 : slot == kSlotLoading ? loadingPicture()
                                        : character(slot - kSlotFirstCharacter);
    const std::vector<uint8_t> png = art.png();
    if (png.empty()) return fail("picture %d could not be encoded", slot);
    if (!bundle.writeResource(ResourceManager::IMAGE_RES_IDS[slot], png)) return false;
  }
  return true;
}

}  // namespace demodata
