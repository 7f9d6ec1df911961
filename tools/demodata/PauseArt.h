// The icons of the race's pause menu and of the options both scenes show,
// each its own image file: textures 175 options, 176 help, 177 restart,
// 178 leave, 179 car markers off, 180 on, 181 miles, 182 kilometres and
// 183 sound, drawn here and added to the overlay's texture records by the
// overlay writer (Overlay.cpp).
#pragma once

#include <vector>

#include "OverlayArt.h"

namespace demodata::pauseart {

struct Art {
  int table;    // index into QuadEffectManager::QUAD_TEXTURE
  int texture;  // the texture record showing it whole
  Canvas image;
};

constexpr int kFirstIcon = 175;
constexpr int kLastIcon = 183;

std::vector<Art> art();

}  // namespace demodata::pauseart
