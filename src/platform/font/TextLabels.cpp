/*
 * Measures, wraps and rasterises text with FreeType and draws it as textured quads. Measuring and
 * drawing share the same wrapping code, so a box sized by measureText breaks lines in the same
 * places. A label's picture is kept with a key of all that shaped it, and draw rebuilds it when
 * the key changes, uploads it when the texture is out of date, and otherwise just places the quad.
 * The faces are shared by all callers and hold the current size and glyph, hence one lock around
 * their use.
 */
#include "platform/font/TextLabels.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/log/Log.h"

namespace platform::font {

namespace {

const char* const kFaceFiles[4] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};

struct Fonts {
  FT_Library library = nullptr;
  FT_Face faces[4] = {};
  // True when all four faces loaded. When one fails, the others can still be used through faceFor.
  bool ok = false;
  Fonts() {
    if (FT_Init_FreeType(&library) != 0) return;
    ok = true;
    for (int i = 0; i < 4; ++i) {
      if (FT_New_Face(library, kFaceFiles[i], 0, &faces[i]) != 0) {
        log("labels: cannot load %s", kFaceFiles[i]);
        faces[i] = nullptr;
        ok = false;
      }
    }
  }
  ~Fonts() {
    // Faces belong to the library, so they are released before it.
    for (FT_Face f : faces)
      if (f) FT_Done_Face(f);
    if (library) FT_Done_FreeType(library);
  }
};

// Held from faceFor until the last use of the face, since another call could change its size or
// overwrite its glyph slot.
std::mutex g_fontLock;

Fonts& fonts() {
  static Fonts f;
  return f;
}

FT_Face faceFor(int face, float size) {
  static const int kMap[6] = {0, 1, 0, 1, 2, 3};
  FT_Face f = fonts().faces[face >= 0 && face < 6 ? kMap[face] : 0];
  if (!f) return nullptr;
  // FreeType takes sizes in 1/64 point, so 12 becomes 768; at 72 dpi a point is one pixel. The
  // size stays on the shared face until the next call.
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(std::max(1.0f, size) * 64)), 72, 72);
  return f;
}

std::vector<uint32_t> codePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. E2 82 AC has n = 3, keeps 0x02 from the lead byte and adds
    // six bits from each of the others, giving 0x20AC. A bad lead byte or a sequence cut off by
    // the end becomes U+FFFD and uses up one byte.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

float advanceOf(FT_Face f, uint32_t cp) {
  // A glyph that cannot be loaded counts as zero wide, and rasterise skips it without moving on.
  if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) != 0) return 0;
  return f->glyph->advance.x / 64.0f;
}

// Lines of the text wrapped at spaces to boxWidth (0: only at line ends).
std::vector<std::vector<uint32_t>> wrap(FT_Face f, const std::vector<uint32_t>& text, float boxWidth,
                                        std::vector<float>* widths) {
  // There is at least one line, even for empty text, and lines and widths grow together so that an
  // index fits both.
  std::vector<std::vector<uint32_t>> lines(1);
  widths->assign(1, 0);
  std::vector<uint32_t> word;
  float wordWidth = 0;
  auto flushWord = [&] {
    if (word.empty()) return;
    const float space = lines.back().empty() ? 0 : advanceOf(f, ' ');
    // With a box of 100, a line of 60, a space of 4 and a word of 40, the sum of 104 starts a new
    // line, and the space is dropped. A word wider than the box stays whole on a line of its own.
    // Since spaces are added between words here, runs of them shrink to one.
    if (boxWidth > 0 && !lines.back().empty() && widths->back() + space + wordWidth > boxWidth) {
      lines.emplace_back();
      widths->push_back(0);
    }
    if (!lines.back().empty()) {
      lines.back().push_back(' ');
      widths->back() += space;
    }
    lines.back().insert(lines.back().end(), word.begin(), word.end());
    widths->back() += wordWidth;
    word.clear();
    wordWidth = 0;
  };
  for (uint32_t cp : text) {
    if (cp == ' ') {
      flushWord();
    } else if (cp == '\n') {
      flushWord();
      lines.emplace_back();
      widths->push_back(0);
    } else {
      word.push_back(cp);
      wordWidth += advanceOf(f, cp);
    }
  }
  // The last word has no space or line end after it to flush it.
  flushWord();
  return lines;
}

float lineHeight(FT_Face f) { return f->size->metrics.height / 64.0f; }

// Draws the text's coverage into `alpha` (w x h, rows top first).
void rasterise(FT_Face f, const std::string& utf8, const LabelStyle& s, int w, int h, std::vector<float>& alpha) {
  alpha.assign(static_cast<size_t>(w) * h, 0.0f);
  std::vector<float> widths;
  const auto lines = wrap(f, codePoints(utf8), static_cast<float>(w), &widths);
  const float lh = lineHeight(f), ascender = f->size->metrics.ascender / 64.0f;
  for (size_t l = 0; l < lines.size(); ++l) {
    float x = s.alignment == 1 ? (w - widths[l]) / 2 : s.alignment == 2 ? w - widths[l] : 0;
    const float baseline = ascender + lh * l;
    for (uint32_t cp : lines[l]) {
      if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot g = f->glyph;
      const int x0 = static_cast<int>(std::lround(x)) + g->bitmap_left;
      // bitmap_top counts upwards from the baseline while rows run downwards, so it is subtracted.
      const int y0 = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
          const int px = x0 + static_cast<int>(c), py = y0 + static_cast<int>(r);
          // Text that does not fit the box is cut off at its edges.
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          float& a = alpha[static_cast<size_t>(py) * w + px];
          // Where glyphs overlap the stronger coverage wins, which keeps the value within 1. Rows
          // lie pitch bytes apart, which may differ from the width.
          a = std::max(a, g->bitmap.buffer[r * g->bitmap.pitch + c] / 255.0f);
        }
      }
      x += g->advance.x / 64.0f;
    }
  }
}

}  // namespace

bool fontsAvailable() {
  std::lock_guard<std::mutex> hold(g_fontLock);
  return fonts().ok;
}

Point measureText(const std::string& utf8, int face, float size, float boxWidth) {
  std::lock_guard<std::mutex> hold(g_fontLock);
  FT_Face f = faceFor(face, size);
  // Empty text must be caught here, as wrap would give it one line and so a height.
  if (!f || utf8.empty()) return {0, 0};
  std::vector<float> widths;
  const auto lines = wrap(f, codePoints(utf8), boxWidth, &widths);
  const float widest = *std::max_element(widths.begin(), widths.end());
  return {std::ceil(widest), std::ceil(lineHeight(f) * lines.size())};
}

void LabelLayer::contextLost() {
  // These names mean nothing in a new context and could match its own textures. The pictures and
  // keys are kept, so the next draw uploads again without rasterising.
  m_doomed.clear();
  for (auto& l : m_labels) {
    l->m_texture = 0;
    l->m_uploaded = false;
  }
}

TextLabel* LabelLayer::addLabel() {
  // Each label has its own allocation, so the pointer handed out stays valid while the vector
  // grows.
  m_labels.push_back(std::make_unique<TextLabel>());
  return m_labels.back().get();
}

void LabelLayer::removeLabel(TextLabel* label) {
  for (auto it = m_labels.begin(); it != m_labels.end(); ++it) {
    if (it->get() != label) continue;
    if (label->m_texture) m_doomed.push_back(label->m_texture);
    m_labels.erase(it);
    return;
  }
}

void LabelLayer::draw(float viewWidth, float viewHeight) {
  if (!m_doomed.empty()) glDeleteTextures(static_cast<GLsizei>(m_doomed.size()), m_doomed.data());
  m_doomed.clear();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLboolean blend = glIsEnabled(GL_BLEND), texturing = glIsEnabled(GL_TEXTURE_2D),
                  depth = glIsEnabled(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one point, with the origin at the top left and y down, as in the labels'
  // coordinates.
  glOrthof(0, viewWidth, viewHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (auto& lp : m_labels) {
    TextLabel& l = *lp;
    const int w = static_cast<int>(std::lround(l.width)), h = static_cast<int>(std::lround(l.height));
    if (l.hidden || l.alpha <= 0 || w <= 0 || h <= 0 || l.text.empty()) continue;
    char key[256];
    // Position, opacity and hidden are left out, so moving or fading a label reuses its picture.
    // The text comes last, after the bar, so its content cannot be mistaken for a field.
    std::snprintf(key, sizeof key, "%d %g %g %g %g %g %g %g %g %g %g %g %d %d %d|", l.style.face, l.style.size,
                  l.style.color[0], l.style.color[1], l.style.color[2], l.style.color[3], l.style.shadowOffset[0],
                  l.style.shadowOffset[1], l.style.shadowColor[0], l.style.shadowColor[1], l.style.shadowColor[2],
                  l.style.shadowColor[3], l.style.alignment, w, h);
    const std::string fullKey = key + l.text;
    if (fullKey != l.m_key) {
      std::vector<float> cover;
      {
        // The lock ends with rasterising; the mixing below works on the local coverage.
        std::lock_guard<std::mutex> hold(g_fontLock);
        FT_Face f = faceFor(l.style.face, l.style.size);
        if (!f) continue;
        rasterise(f, l.text, l.style, w, h, cover);
      }
      // The shadow under the text, then the text over it.
      l.m_rgba.assign(static_cast<size_t>(w) * h * 4, 0);
      const int sx = static_cast<int>(std::lround(l.style.shadowOffset[0])),
                sy = static_cast<int>(std::lround(l.style.shadowOffset[1]));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const float ta = cover[static_cast<size_t>(y) * w + x] * l.style.color[3];
          float sa = 0;
          // The shadow is found by looking back: with an offset of (2, 1), pixel (10, 5) takes the
          // coverage at (8, 4).
          const int ox = x - sx, oy = y - sy;
          if (l.style.shadowColor[3] > 0 && ox >= 0 && oy >= 0 && ox < w && oy < h)
            sa = cover[static_cast<size_t>(oy) * w + ox] * l.style.shadowColor[3];
          // Text over shadow: coverages of 0.5 and 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
          const float a = ta + sa * (1 - ta);
          unsigned char* p = &l.m_rgba[(static_cast<size_t>(y) * w + x) * 4];
          for (int c = 0; c < 3; ++c) {
            // Divided by the joint alpha because blending multiplies by it again. With those
            // coverages, white text over a black shadow gives 0.5 / 0.75, stored as 170.
            const float v = a > 0 ? (l.style.color[c] * ta + l.style.shadowColor[c] * sa * (1 - ta)) / a : 0;
            p[c] = static_cast<unsigned char>(std::lround(std::min(1.0f, v) * 255));
          }
          p[3] = static_cast<unsigned char>(std::lround(std::min(1.0f, a) * 255));
        }
      }
      l.m_w = w;
      l.m_h = h;
      l.m_key = fullKey;
      l.m_uploaded = false;
    }
    if (!l.m_texture) glGenTextures(1, &l.m_texture);
    glBindTexture(GL_TEXTURE_2D, l.m_texture);
    if (!l.m_uploaded) {
      // The default minifying filter expects mipmaps, and without them the texture would not be
      // drawn.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, l.m_w, l.m_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.m_rgba.data());
      l.m_uploaded = true;
    }
    // Turned by +90 degrees (y down): the text runs down the view and its
    // top faces the view's right edge.
    const float cx = static_cast<float>(l.center.x), cy = static_cast<float>(l.center.y);
    const float hw = w / 2.0f, hh = h / 2.0f;
    auto at = [&](float lx, float ly, float* out) {
      // For a box of 100 x 20 centred at (50, 200), the text's top left corner (-50, -10) lands at
      // (60, 150).
      out[0] = cx - ly;
      out[1] = cy + lx;
    };
    float v[8];
    at(-hw, -hh, v);
    at(hw, -hh, v + 2);
    at(-hw, hh, v + 4);
    at(hw, hh, v + 6);
    const float t[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // GL_MODULATE multiplies the picture by this colour, so the opacity applies here without
    // touching the pixels.
    glColor4f(1, 1, 1, std::min(1.0f, std::max(0.0f, l.alpha)));
    glVertexPointer(2, GL_FLOAT, 0, v);
    glTexCoordPointer(2, GL_FLOAT, 0, t);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (!blend) glDisable(GL_BLEND);
  if (!texturing) glDisable(GL_TEXTURE_2D);
  if (depth) glEnable(GL_DEPTH_TEST);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

}  // namespace platform::font
