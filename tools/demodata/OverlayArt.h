// Drawing helpers for the bundle's synthetic artwork: an RGBA canvas with
// flat shapes (rounded panels, rings, thick lines, triangles, simple
// symbols), saved as a PNG or as a one-image .m3g file. Everything is
// integer or fixed-order float arithmetic, so the same calls give the same
// bytes every run.
#pragma once

#include <cstdint>
#include <vector>

#include "iphone/microedition/array.h"

namespace demodata {

// 0xRRGGBBAA.
using Rgba = uint32_t;
constexpr Rgba rgba(int r, int g, int b, int a = 255) {
  return (Rgba(r & 255) << 24) | (Rgba(g & 255) << 16) | (Rgba(b & 255) << 8) | Rgba(a & 255);
}
constexpr Rgba kClear = 0;

// The symbols buttons and icons carry.
enum class Symbol {
  ArrowLeft,
  ArrowRight,
  Tick,
  Cross,
  Question,
  Car,
  Spanner,
  Speaker,
  Star,
  Flag,
  Gear,
  Trophy,
  House,
  Padlock,
  Coin,
  Wheel,
};
constexpr int kSymbolCount = 16;

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = kClear);

  int width() const { return m_width; }
  int height() const { return m_height; }
  Rgba at(int x, int y) const;
  // Writes one pixel (source over destination); outside the canvas nothing.
  void blend(int x, int y, Rgba colour);

  void fill(Rgba colour);
  void rect(int x, int y, int w, int h, Rgba colour);
  // Sets the pixels of the rectangle to `colour` without blending (kClear
  // cuts a hole).
  void set(int x, int y, int w, int h, Rgba colour);
  // A rounded rectangle of corner radius r, with a border of `border`
  // pixels in `edge` around a `fill` inside (border 0: no border).
  void panel(int x, int y, int w, int h, int r, Rgba fill, int border = 0, Rgba edge = kClear);
  // Top-to-bottom gradient inside a rounded rectangle.
  void gradientPanel(int x, int y, int w, int h, int r, Rgba top, Rgba bottom, int border = 0, Rgba edge = kClear);
  void ellipse(int cx, int cy, int rx, int ry, Rgba colour);
  // A ring between radii r - thickness and r.
  void ring(int cx, int cy, int r, int thickness, Rgba colour);
  // A line of the given thickness with round ends.
  void line(double x0, double y0, double x1, double y1, double thickness, Rgba colour);
  // An arc of the circle (cx, cy, r) from angle a0 to a1 (degrees,
  // counter-clockwise from +x, y down the screen), of the given thickness.
  void arc(double cx, double cy, double r, double a0, double a1, double thickness, Rgba colour);
  void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba colour);
  // A symbol inside the square (x, y, size, size).
  void symbol(Symbol s, int x, int y, int size, Rgba colour);
  // A soft glow: a filled ellipse whose alpha falls off towards its edge.
  void glow(int cx, int cy, int rx, int ry, Rgba colour);
  // Copies another canvas with its top-left corner at (x, y).
  void paste(const Canvas& other, int x, int y);

  // The pixels as RGBA bytes, top row first.
  std::vector<unsigned char> bytesTopFirst() const;
  // The same, bottom row first (the overlay's image layout).
  std::vector<unsigned char> bytesBottomFirst() const;

  // A PNG file of the canvas (empty on failure).
  std::vector<uint8_t> png() const;
  // A .m3g file of one RGBA Image2D, bottom row first.
  midp::array<signed char> m3gImage() const;

 private:
  int m_width;
  int m_height;
  std::vector<Rgba> m_pixels;
};

// A small deterministic generator for texture noise.
class ArtRandom {
 public:
  explicit ArtRandom(uint32_t seed) : m_state(seed ? seed : 1) {}
  uint32_t next();
  int range(int lo, int hi);  // lo..hi inclusive

 private:
  uint32_t m_state;
};

}  // namespace demodata
