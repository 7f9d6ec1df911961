/*
 * Rasterises shapes, gradients and small icons into an in-memory pixel buffer, then exports it as
 * PNG bytes or as an M3G image file. The shape methods work out which pixels they cover and hand
 * each one to blend, which clips to the canvas and composites over what is there, so call order
 * decides what ends up on top. The fill and set methods bypass compositing and overwrite pixels
 * directly. Icons are assembled from the same primitives in size-independent coordinates. A small
 * separate generator supplies repeatable pseudo-random numbers.
 */
#include "OverlayArt.h"

#include <algorithm>
#include <cmath>

#include "iphone/microedition/m3g/Image2D.h"
#include "iphone/microedition/m3g/M3GWriter.h"
#include "platform/image/Png.h"

namespace demodata {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Extracts one 8-bit component: shift 24 is red, 16 green, 8 blue and 0 alpha. The result is a
// signed int, so blending arithmetic can subtract without wrapping.
int channel(Rgba c, int shift) { return int((c >> shift) & 255); }

// Distance from p to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // t is the position of the nearest point along a-b, 0 at a and 1 at b, before clamping to the
  // ends. A zero-length segment takes t = 0, which avoids dividing by zero and yields the distance
  // to a.
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

Rgba withAlpha(Rgba c, int a) { return (c & 0xFFFFFF00u) | Rgba(std::clamp(a, 0, 255)); }

// Inside a rounded rectangle (pixel centres).
bool inRounded(int px, int py, int x, int y, int w, int h, int r) {
  // An empty or negative size fails here for every pixel, which gradientPanel relies on when the
  // border uses up the whole panel.
  if (px < x || py < y || px >= x + w || py >= y + h) return false;
  r = std::min(r, std::min(w, h) / 2);
  // Finds the nearest corner-circle centre; along the straight sides one offset becomes 0, so the
  // circle test passes. For a 10x10 box at 0,0 with r = 3, pixel (0,0) is measured from (3,3): 9 +
  // 9 > 9, outside. Pixel (1,1) gives 4 + 4 <= 9, inside.
  const int cx = std::clamp(px, x + r, x + w - 1 - r);
  const int cy = std::clamp(py, y + r, y + h - 1 - r);
  const int dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

}  // namespace

// Pixels are stored row by row from the top. Both sizes must be non-negative, and they are widened
// before multiplying so that the product is not computed in int.
Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), fill) {}

// Reading outside the canvas yields kClear rather than failing, so callers need no bounds check.
Rgba Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kClear;
  return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

// Source-over compositing with non-premultiplied colour. Off-canvas pixels are dropped, which lets
// the shape methods loop over areas that hang over an edge.
void Canvas::blend(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  Rgba& d = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
  const int sa = channel(c, 0);
  // An opaque source, or a fully transparent destination, needs no mixing. Copying in the second
  // case keeps the source colour and alpha exactly, so whatever colour lies hidden in a
  // transparent pixel cannot tint the result.
  if (sa == 255 || channel(d, 0) == 0) {
    if (sa > 0) d = c;
    return;
  }
  if (sa == 0) return;
  const int da = channel(d, 0);
  // Resulting coverage: the source plus the share of the destination that shows through. White at
  // alpha 128 over opaque black gives oa = 128 + 127 = 255 and channels of 255 * 128 / 255 = 128.
  const int oa = sa + da * (255 - sa) / 255;
  auto mix = [&](int shift) {
    const int s = channel(c, shift), t = channel(d, shift);
    return (s * sa + t * da * (255 - sa) / 255) / std::max(oa, 1);
  };
  d = rgba(mix(24), mix(16), mix(8), oa);
}

void Canvas::fill(Rgba colour) { std::fill(m_pixels.begin(), m_pixels.end(), colour); }

// Blends, so a translucent colour tints what is below. Clamping the loop bounds up front skips
// off-canvas work.
void Canvas::rect(int x, int y, int w, int h, Rgba colour) {
  for (int j = std::max(y, 0); j < std::min(y + h, m_height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, m_width); ++i) blend(i, j, colour);
}

// Overwrites instead of blending, alpha included, so unlike rect it can also turn pixels
// transparent again.
void Canvas::set(int x, int y, int w, int h, Rgba colour) {
  for (int j = std::max(y, 0); j < std::min(y + h, m_height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, m_width); ++i)
      m_pixels[size_t(j) * size_t(m_width) + size_t(i)] = colour;
}

// With equal end colours the interpolation returns that colour exactly on every row, giving a flat
// fill.
void Canvas::panel(int x, int y, int w, int h, int r, Rgba fill, int border, Rgba edge) {
  gradientPanel(x, y, w, h, r, fill, fill, border, edge);
}

void Canvas::gradientPanel(int x, int y, int w, int h, int r, Rgba top, Rgba bottom, int border, Rgba edge) {
  for (int j = y; j < y + h; ++j) {
    // t runs from 0 on the first row to 256 on the last, so both end colours are reached exactly;
    // h = 5 gives 0, 64, 128, 192, 256. A single-row panel uses the top colour and avoids dividing
    // by zero.
    const int t = h > 1 ? (j - y) * 256 / (h - 1) : 0;
    auto lerp = [&](int shift) { return (channel(top, shift) * (256 - t) + channel(bottom, shift) * t) / 256; };
    const Rgba inside = rgba(lerp(24), lerp(16), lerp(8), lerp(0));
    for (int i = x; i < x + w; ++i) {
      if (!inRounded(i, j, x, y, w, h, r)) continue;
      // A pixel belongs to the rim when it is inside the outer shape but outside the same shape
      // inset by the border. Reducing the radius by the border keeps the two curves concentric.
      const bool rim = border > 0 && !inRounded(i, j, x + border, y + border, w - 2 * border, h - 2 * border,
                                                std::max(r - border, 0));
      blend(i, j, rim ? edge : inside);
    }
  }
}

void Canvas::ellipse(int cx, int cy, int rx, int ry, Rgba colour) {
  if (rx <= 0 || ry <= 0) return;
  for (int j = cy - ry; j <= cy + ry; ++j)
    for (int i = cx - rx; i <= cx + rx; ++i) {
      const long long dx = i - cx, dy = j - cy;
      // The ellipse equation multiplied through by both squared radii, which keeps it in integers;
      // long long leaves room for the fourth-power products. Boundary pixels count, so the shape
      // spans 2 * rx + 1 pixels.
      if (dx * dx * ry * ry + dy * dy * rx * rx <= (long long)rx * rx * ry * ry) blend(i, j, colour);
    }
}

void Canvas::ring(int cx, int cy, int r, int thickness, Rgba colour) {
  // A thickness of r or more brings the inner radius to 0 and fills the disc. Both limits are
  // inclusive: r = 10 with thickness 3 covers distances 7 to 10.
  const int inner = std::max(r - thickness, 0);
  for (int j = cy - r; j <= cy + r; ++j)
    for (int i = cx - r; i <= cx + r; ++i) {
      const int d2 = (i - cx) * (i - cx) + (j - cy) * (j - cy);
      if (d2 <= r * r && d2 >= inner * inner) blend(i, j, colour);
    }
}

// Paints pixels whose centre lies within half the thickness of the segment, which gives round
// ends. Equal end points therefore produce a dot.
void Canvas::line(double x0, double y0, double x1, double y1, double thickness, Rgba colour) {
  const double half = thickness / 2;
  const int left = int(std::floor(std::min(x0, x1) - half)), right = int(std::ceil(std::max(x0, x1) + half));
  const int top = int(std::floor(std::min(y0, y1) - half)), bottom = int(std::ceil(std::max(y0, y1) + half));
  for (int j = top; j <= bottom; ++j)
    for (int i = left; i <= right; ++i)
      if (segmentDistance(i + 0.5, j + 0.5, x0, y0, x1, y1) <= half) blend(i, j, colour);
}

// Angles are in degrees, anticlockwise from the right, with a0 as the start and a1 as the end. An
// arc through the left side is written with a1 above 180, as in -60 to 200.
void Canvas::arc(double cx, double cy, double r, double a0, double a1, double thickness, Rgba colour) {
  const double half = thickness / 2;
  const int extent = int(std::ceil(r + half));
  for (int j = int(cy) - extent; j <= int(cy) + extent; ++j)
    for (int i = int(cx) - extent; i <= int(cx) + extent; ++i) {
      const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(d - r) > half) continue;
      // Negating dy makes angles grow anticlockwise although y points down. atan2 gives -180 to
      // 180, and the loop then lifts the angle to at least a0: for an arc from 180 to 360, a pixel
      // straight below starts at -90 and becomes 270. Angles are never lowered, so a0 should not
      // be under -180.
      double a = std::atan2(-dy, dx) * 180.0 / kPi;
      while (a < a0) a += 360;
      if (a <= a1) blend(i, j, colour);
    }
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba colour) {
  const int left = int(std::floor(std::min({x0, x1, x2}))), right = int(std::ceil(std::max({x0, x1, x2})));
  const int top = int(std::floor(std::min({y0, y1, y2}))), bottom = int(std::ceil(std::max({y0, y1, y2})));
  auto side = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int j = top; j <= bottom; ++j)
    for (int i = left; i <= right; ++i) {
      const double px = i + 0.5, py = j + 0.5;
      const double s0 = side(x0, y0, x1, y1, px, py), s1 = side(x1, y1, x2, y2, px, py),
                   s2 = side(x2, y2, x0, y0, px, py);
      // A point is inside when it lies on the same side of all three edges. Accepting either sign
      // lets callers list corners in any winding, and counting zero leaves no gap between
      // triangles sharing an edge.
      if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) blend(i, j, colour);
    }
}

void Canvas::glow(int cx, int cy, int rx, int ry, Rgba colour) {
  if (rx <= 0 || ry <= 0) return;
  for (int j = cy - ry; j <= cy + ry; ++j)
    for (int i = cx - rx; i <= cx + rx; ++i) {
      const double dx = double(i - cx) / rx, dy = double(j - cy) / ry;
      // d is the squared relative distance, so alpha falls off quadratically. An alpha of 200 is
      // 200 at the centre, 150 halfway out (d = 0.25) and 0 at the rim.
      const double d = dx * dx + dy * dy;
      if (d > 1) continue;
      blend(i, j, withAlpha(colour, int(channel(colour, 0) * (1 - d))));
    }
}

void Canvas::paste(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height(); ++j)
    for (int i = 0; i < other.width(); ++i) blend(x + i, y + j, other.at(i, j));
}

// Shapes are laid out in a unit square with v pointing down; X and Y scale it to size and move it
// to x, y. Parts overlap and are blended separately, so a translucent colour comes out denser
// where they meet.
void Canvas::symbol(Symbol s, int x, int y, int size, Rgba c) {
  const double k = size;
  auto X = [&](double u) { return x + u * k; };
  auto Y = [&](double v) { return y + v * k; };
  // Strokes scale with the icon but stay at least 2 pixels wide so that small icons remain
  // visible.
  const double t = std::max(2.0, k * 0.13);  // stroke
  switch (s) {
    case Symbol::ArrowLeft:
      triangle(X(0.12), Y(0.5), X(0.5), Y(0.16), X(0.5), Y(0.84), c);
      rect(int(X(0.48)), int(Y(0.38)), int(k * 0.40), int(k * 0.24), c);
      break;
    case Symbol::ArrowRight:
      triangle(X(0.88), Y(0.5), X(0.5), Y(0.16), X(0.5), Y(0.84), c);
      rect(int(X(0.12)), int(Y(0.38)), int(k * 0.40), int(k * 0.24), c);
      break;
    case Symbol::Tick:
      line(X(0.16), Y(0.54), X(0.40), Y(0.78), t * 1.3, c);
      line(X(0.40), Y(0.78), X(0.84), Y(0.22), t * 1.3, c);
      break;
    case Symbol::Cross:
      line(X(0.2), Y(0.2), X(0.8), Y(0.8), t * 1.3, c);
      line(X(0.8), Y(0.2), X(0.2), Y(0.8), t * 1.3, c);
      break;
    case Symbol::Question:
      // The hook ends at -60 degrees, near (0.6, 0.51), where the next line picks it up.
      arc(X(0.5), Y(0.34), k * 0.2, -60, 200, t, c);
      line(X(0.6), Y(0.5), X(0.5), Y(0.58), t, c);
      line(X(0.5), Y(0.58), X(0.5), Y(0.66), t, c);
      ellipse(int(X(0.5)), int(Y(0.84)), int(t * 0.7), int(t * 0.7), c);
      break;
    case Symbol::Car:
      panel(int(X(0.08)), int(Y(0.46)), int(k * 0.84), int(k * 0.24), int(k * 0.08), c);
      triangle(X(0.24), Y(0.47), X(0.36), Y(0.26), X(0.36), Y(0.47), c);
      rect(int(X(0.36)), int(Y(0.26)), int(k * 0.28), int(k * 0.21), c);
      triangle(X(0.64), Y(0.26), X(0.76), Y(0.47), X(0.64), Y(0.47), c);
      ellipse(int(X(0.28)), int(Y(0.72)), int(k * 0.1), int(k * 0.1), c);
      ellipse(int(X(0.72)), int(Y(0.72)), int(k * 0.1), int(k * 0.1), c);
      break;
    case Symbol::Spanner:
      line(X(0.28), Y(0.72), X(0.62), Y(0.38), t * 1.4, c);
      ring(int(X(0.7)), int(Y(0.3)), int(k * 0.2), int(t), c);
      ellipse(int(X(0.26)), int(Y(0.74)), int(t), int(t), c);
      break;
    case Symbol::Speaker:
      rect(int(X(0.14)), int(Y(0.38)), int(k * 0.16), int(k * 0.24), c);
      // The cone is a four-cornered shape, split along a diagonal into two triangles.
      triangle(X(0.28), Y(0.38), X(0.52), Y(0.16), X(0.52), Y(0.84), c);
      triangle(X(0.28), Y(0.38), X(0.28), Y(0.62), X(0.52), Y(0.84), c);
      arc(X(0.54), Y(0.5), k * 0.16, -50, 50, t * 0.8, c);
      arc(X(0.54), Y(0.5), k * 0.3, -50, 50, t * 0.8, c);
      break;
    case Symbol::Star:
      for (int i = 0; i < 5; ++i) {
        // Each triangle joins the centre to two tips 144 degrees apart, that is, to every second
        // tip. The five together fill the star, with the first tip pointing up.
        const double a = (90 + 72 * i) * kPi / 180, b = (90 + 72 * i + 144) * kPi / 180;
        triangle(X(0.5), Y(0.55), X(0.5 + 0.42 * std::cos(a)), Y(0.55 - 0.42 * std::sin(a)),
                 X(0.5 + 0.42 * std::cos(b)), Y(0.55 - 0.42 * std::sin(b)), c);
      }
      break;
    case Symbol::Flag:
      line(X(0.22), Y(0.12), X(0.22), Y(0.9), t, c);
      // Draws just the even squares of a 4 by 3 chequerboard. The extra pixel in each size makes
      // up for the fraction that int() cuts off.
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
          if ((i + j) % 2 == 0)
            rect(int(X(0.26 + i * 0.14)), int(Y(0.14 + j * 0.12)), int(k * 0.14) + 1, int(k * 0.12) + 1, c);
      break;
    case Symbol::Gear:
      ring(int(X(0.5)), int(Y(0.5)), int(k * 0.3), int(k * 0.14), c);
      for (int i = 0; i < 8; ++i) {
        const double a = i * 45 * kPi / 180;
        // Teeth begin at 0.28, inside the ring's outer radius of 0.3, so they join it without a
        // gap.
        line(X(0.5 + 0.28 * std::cos(a)), Y(0.5 + 0.28 * std::sin(a)), X(0.5 + 0.42 * std::cos(a)),
             Y(0.5 + 0.42 * std::sin(a)), t * 1.2, c);
      }
      break;
    case Symbol::Trophy:
      arc(X(0.5), Y(0.2), k * 0.28, 180, 360, t * 1.6, c);
      rect(int(X(0.22)), int(Y(0.14)), int(k * 0.56), int(k * 0.08), c);
      rect(int(X(0.45)), int(Y(0.5)), int(k * 0.1), int(k * 0.22), c);
      rect(int(X(0.3)), int(Y(0.72)), int(k * 0.4), int(k * 0.12), c);
      break;
    case Symbol::House:
      triangle(X(0.1), Y(0.48), X(0.5), Y(0.12), X(0.9), Y(0.48), c);
      rect(int(X(0.2)), int(Y(0.46)), int(k * 0.6), int(k * 0.42), c);
      break;
    case Symbol::Padlock:
      arc(X(0.5), Y(0.42), k * 0.2, 0, 180, t, c);
      line(X(0.3), Y(0.42), X(0.3), Y(0.5), t, c);
      line(X(0.7), Y(0.42), X(0.7), Y(0.5), t, c);
      panel(int(X(0.2)), int(Y(0.48)), int(k * 0.6), int(k * 0.4), int(k * 0.06), c);
      break;
    case Symbol::Coin:
      ring(int(X(0.5)), int(Y(0.5)), int(k * 0.38), int(t), c);
      line(X(0.5), Y(0.26), X(0.5), Y(0.74), t, c);
      arc(X(0.5), Y(0.42), k * 0.1, 60, 270, t * 0.8, c);
      arc(X(0.5), Y(0.6), k * 0.1, -110, 90, t * 0.8, c);
      break;
    case Symbol::Wheel:
      ring(int(X(0.5)), int(Y(0.5)), int(k * 0.4), int(k * 0.12), c);
      for (int i = 0; i < 5; ++i) {
        const double a = (90 + 72 * i) * kPi / 180;
        line(X(0.5), Y(0.5), X(0.5 + 0.3 * std::cos(a)), Y(0.5 - 0.3 * std::sin(a)), t * 0.8, c);
      }
      break;
  }
}

// Emits R, G, B, A by shifting rather than copying memory, so the order does not depend on the
// machine's endianness.
std::vector<unsigned char> Canvas::bytesTopFirst() const {
  std::vector<unsigned char> out;
  out.reserve(m_pixels.size() * 4);
  for (Rgba p : m_pixels)
    out.insert(out.end(), {(unsigned char)channel(p, 24), (unsigned char)channel(p, 16), (unsigned char)channel(p, 8),
                           (unsigned char)channel(p, 0)});
  return out;
}

std::vector<unsigned char> Canvas::bytesBottomFirst() const {
  const std::vector<unsigned char> top = bytesTopFirst();
  std::vector<unsigned char> out;
  out.reserve(top.size());
  const size_t row = size_t(m_width) * 4;
  // Copies whole rows from last to first; pixels within a row keep their left-to-right order.
  for (int j = m_height - 1; j >= 0; --j) out.insert(out.end(), top.begin() + j * row, top.begin() + (j + 1) * row);
  return out;
}

// An empty result means encoding failed; partial output is discarded.
std::vector<uint8_t> Canvas::png() const {
  std::vector<unsigned char> out;
  if (!platform::image::encodePng(bytesTopFirst().data(), m_width, m_height, out)) out.clear();
  return out;
}

midp::array<signed char> Canvas::m3gImage() const {
  auto* image = new m3g::Image2D();
  // Holds a reference through commit and write; the DECREF below gives it up once the file bytes
  // exist.
  image->_incRef();
  image->set(m3g::Image2D::RGBA, m_width, m_height);
  image->commit(bytesBottomFirst().data());
  midp::array<signed char> file = m3g::M3GWriter::write({image});
  midp::DECREF(image);
  return file;
}

// A xorshift step: the same starting state repeats the same sequence. The state must not be zero,
// since shifts and XORs would keep it zero for good.
uint32_t ArtRandom::next() {
  m_state ^= m_state << 13;
  m_state ^= m_state >> 17;
  m_state ^= m_state << 5;
  return m_state;
}

// Both ends are included: range(3, 7) takes next() % 5, which is 0 to 4, and adds 3. hi must not
// be below lo; hi = lo - 1 would divide by zero.
int ArtRandom::range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }

}  // namespace demodata
