// The pause menu's and options' icons (PauseArt.h): white symbols on a
// clear 64 x 64 image, the settings' pairs told apart by more than colour.
#include "PauseArt.h"

namespace demodata::pauseart {

namespace {

constexpr int kSize = 64;
constexpr Rgba kWhite = rgba(255, 255, 255);
constexpr Rgba kGold = rgba(240, 190, 60);
constexpr Rgba kRed = rgba(220, 60, 50);
constexpr Rgba kGrey = rgba(150, 160, 175);
// The icon files' place in the texture table: icon n is entry n - 38.
constexpr int kTableOffset = 38;

Canvas symbol(Symbol s, Rgba colour = kWhite) {
  Canvas c(kSize, kSize);
  c.symbol(s, 6, 6, 52, colour);
  return c;
}

// A circular arrow: most of a ring, an arrowhead at its open end.
Canvas restart() {
  Canvas c(kSize, kSize);
  c.arc(32, 32, 19, 60, 350, 6, kWhite);
  c.triangle(40, 6, 56, 16, 40, 26, kWhite);
  return c;
}

// The car with a position marker over it (on) or struck through (off).
Canvas markers(bool on) {
  Canvas c(kSize, kSize);
  c.symbol(Symbol::Car, 6, 14, 52, on ? kWhite : kGrey);
  if (on) {
    c.triangle(22, 4, 42, 4, 32, 18, kGold);
  } else {
    c.line(10, 54, 54, 10, 6, kRed);
  }
  return c;
}

// A speed dial with its needle over a letter: M (miles) or K (kilometres).
Canvas units(bool miles) {
  Canvas c(kSize, kSize);
  c.arc(32, 34, 26, 20, 160, 4, kWhite);
  c.line(32, 34, miles ? 48 : 18, 18, 3, kGold);
  c.ellipse(32, 34, 4, 4, kGold);
  const double top = 40, bottom = 58, t = 4;
  if (miles) {
    c.line(20, bottom, 20, top, t, kWhite);
    c.line(20, top, 32, 52, t, kWhite);
    c.line(32, 52, 44, top, t, kWhite);
    c.line(44, top, 44, bottom, t, kWhite);
  } else {
    c.line(24, bottom, 24, top, t, kWhite);
    c.line(42, top, 25, 49, t, kWhite);
    c.line(28, 48, 42, bottom, t, kWhite);
  }
  return c;
}

}  // namespace

std::vector<Art> art() {
  std::vector<Art> out;
  auto add = [&](int texture, Canvas image) { out.push_back({texture - kTableOffset, texture, std::move(image)}); };
  add(175, symbol(Symbol::Gear));
  add(176, symbol(Symbol::Question));
  add(177, restart());
  add(178, symbol(Symbol::House));
  add(179, markers(false));
  add(180, markers(true));
  add(181, units(true));
  add(182, units(false));
  add(183, symbol(Symbol::Speaker));
  return out;
}

}  // namespace demodata::pauseart
