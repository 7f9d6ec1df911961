// The menu's car pages, tuner shop and paint job: the texts they name,
// which the text bank writer (Text.cpp) adds to the bank, and their
// overlay quads, which MenuArt.h adds to the menu's:
//
//   22  the suspension slider (under 47): 289 its track, 290 and 291 its
//       ends, placed by the page (animation 92 loops the track's glow)
//   47  292 the tuner pages' money backing (hidden until a page shows it),
//       293 spare
//   48  item and cost backing: 294 item, 295 the strip, 296 cost, 297-298
//       spare
//   49  the carousel pages' money and price line: 299 money, 300 the strip,
//       301 price, 302 spare
//   24  the paint sliders (under 47): tracks 303, 305, 307 and their
//       handles 304, 306, 308, 309 spare
//
// Animations: 93 the backings sliding in, 94 the paint sliders fading in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MenuArt.h"

namespace demodata::menushop {

// Text ids and strings; "\0" and "\1" are the placeholders.
std::vector<std::pair<int, std::string>> texts();

std::vector<menuart::Group> groups();
std::vector<menuart::Quad> quads();
std::vector<menuart::Anim> animations();
std::vector<menuart::Art> art();

// The texture records of the art.
constexpr int kFirstTexture = menuart::kFirstTexture + 20;
constexpr int kTextureEnd = kFirstTexture + 6;
static_assert(kTextureEnd <= menuart::kTextureEnd);

}  // namespace demodata::menushop
