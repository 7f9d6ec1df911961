// Tells the front end's pages apart on a frame's pixels (landscape 480x320,
// the demo bundle's art): each page by something only it shows.
#pragma once

#include <cstdlib>

#include "platform/gl/GLContext.h"

namespace testsupport {

enum FrontEndPage {
  PAGE_LOGO,
  PAGE_INTRO,
  PAGE_MAIN_MENU,
  PAGE_GARAGE,
  PAGE_CAR_SELECT,
  PAGE_CAREER_MAP,
  PAGE_EVENT_SELECT,
  PAGE_MOVIE,
  PAGE_RACE,
  FRONT_END_PAGES
};

inline const char* frontEndPageName(int p) {
  static const char* const kNames[FRONT_END_PAGES] = {"logo",       "intro",        "main menu", "garage", "car select",
                                                      "career map", "event select", "movie",     "race"};
  return p >= 0 && p < FRONT_END_PAGES ? kNames[p] : "?";
}

namespace frontend {

struct Px {
  int r, g, b;
};
inline Px px(const platform::gl::Frame& f, int x, int y) {
  const unsigned p = f.pixel(x, y);
  return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}
inline bool black(Px c) { return c.r < 12 && c.g < 12 && c.b < 12; }
inline bool dark(Px c) { return c.r + c.g + c.b < 0x60; }
inline bool white(Px c) { return c.r > 0xE0 && c.g > 0xE0 && c.b > 0xE0; }
// The icon strip and the event window's backing.
inline bool menuBlue(Px c) { return c.b > c.r + 0x18 && c.b > c.g + 0x10 && c.b > 0x28; }
// The intro's dusk sky.
inline bool dusk(Px c) { return c.r > c.g + 16 && c.b > c.g + 16; }
// The garage's brick wall.
inline bool brick(Px c) { return c.r > c.g + 0x30 && c.r > c.b + 0x30; }
// The career map's ground.
inline bool mapGround(Px c) {
  return std::abs(c.r - 0x42) < 12 && std::abs(c.g - 0x59) < 12 && std::abs(c.b - 0x52) < 12;
}
// Asphalt and concrete.
inline bool grey(Px c) { return std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 14 && c.r > 0x28 && c.r < 0xB0; }

inline int count(const platform::gl::Frame& f, int x0, int y0, int x1, int y1, bool (*pred)(Px)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(px(f, x, y)) ? 1 : 0;
  return n;
}
// The share of a rectangle's pixels that match.
inline double share(const platform::gl::Frame& f, int x0, int y0, int x1, int y1, bool (*pred)(Px)) {
  return double(count(f, x0, y0, x1, y1, pred)) / ((x1 - x0) * (y1 - y0));
}
// An icon of the strip at the bottom, centred at x: five on the main menu
// (88 to 392), three in the garage (164 to 316).
inline bool icon(const platform::gl::Frame& f, int cx) { return count(f, cx - 16, 264, cx + 16, 298, white) > 12; }
// The back button at the top left; the forward or close button at the top right.
inline bool backButton(const platform::gl::Frame& f) { return count(f, 20, 10, 80, 36, white) > 20; }
inline bool rightButton(const platform::gl::Frame& f) { return count(f, 400, 10, 460, 36, white) > 20; }

}  // namespace frontend

// Whether the frame shows page p.
inline bool looksLike(int p, const platform::gl::Frame& f) {
  using namespace frontend;
  if (f.width != 480 || f.height != 320) return false;
  const bool strip = share(f, 0, 284, 40, 312, menuBlue) > 0.9;
  const bool garage = share(f, 0, 0, 480, 240, brick) > 0.15;
  switch (p) {
    case PAGE_LOGO:  // the company picture in the middle of black
      return share(f, 0, 0, 480, 100, black) == 1.0 && share(f, 0, 220, 480, 320, black) == 1.0 &&
             share(f, 112, 112, 368, 208, black) < 0.75;
    case PAGE_INTRO:  // dusk over the skyline
      return share(f, 0, 60, 480, 140, dusk) > 0.8 && share(f, 0, 300, 480, 320, dark) > 0.5;
    case PAGE_MAIN_MENU:  // the garage behind five icons, no back button
      return garage && strip && !backButton(f) && icon(f, 88) && icon(f, 164) && icon(f, 240) && icon(f, 316) &&
             icon(f, 392);
    case PAGE_GARAGE:  // three icons under the back button
      return garage && strip && backButton(f) && !icon(f, 88) && icon(f, 164) && icon(f, 240) && icon(f, 316) &&
             !icon(f, 392);
    case PAGE_CAR_SELECT:  // statistics, the car's name in its band, the tick
      return garage && !strip && backButton(f) && count(f, 15, 100, 185, 160, white) > 30 &&
             count(f, 150, 236, 330, 266, white) > 50 && count(f, 225, 290, 255, 310, white) > 10;
    case PAGE_CAREER_MAP:  // the city's ground around the sectors; help and close
      return share(f, 140, 40, 180, 80, mapGround) > 0.6 && share(f, 300, 120, 320, 160, mapGround) > 0.6 &&
             rightButton(f);
    case PAGE_EVENT_SELECT:  // the event's window over the darkened map; back and go
      return share(f, 20, 170, 240, 205, menuBlue) > 0.8 && count(f, 10, 110, 245, 170, white) > 100 && backButton(f) &&
             rightButton(f);
    case PAGE_MOVIE:  // black while no movie plays
      return share(f, 0, 0, 480, 320, black) == 1.0;
    case PAGE_RACE:  // the road; the speedometer's figures
      return !strip && share(f, 0, 290, 480, 320, grey) > 0.5 && count(f, 350, 65, 455, 105, white) > 20;
    default:
      return false;
  }
}

// The pages the frame looks like (a bit per page).
inline unsigned pagesLike(const platform::gl::Frame& f) {
  unsigned bits = 0;
  for (int p = 0; p < FRONT_END_PAGES; ++p)
    if (looksLike(p, f)) bits |= 1u << p;
  return bits;
}

}  // namespace testsupport
