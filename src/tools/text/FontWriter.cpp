/*
 * Turns a TrueType face into a glyph image and serialises the matching descriptor.
 * generateGlyphFont renders each character, packs its bitmap into one of three pages and records
 * where it went; the pages are then stacked in one coverage image. writeFontDescriptor stores
 * those records in single bytes, which is why positions are kept relative to their page. Both
 * functions assign their output only on success, so a failed call leaves the caller's value as it
 * was.
 */
#include "tools/text/FontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/image/Png.h"
#include "tools/text/WriteSupport.h"

namespace textdata {

namespace {

const int PAGE_HEIGHT = 256;

bool fitsSigned(int v) { return v >= -128 && v <= 127; }
bool fitsUnsigned(int v) { return v >= 0 && v <= 255; }

}  // namespace

int glyphPage(uint16_t code) {
  // Both ends are included: 0x6000 is on page 1, 0x6001 on page 2, and 0x9FB0 is back on page 0.
  if (code >= 0x4E00 && code <= 0x6000) return 1;
  if (code >= 0x6001 && code <= 0x9FAF) return 2;
  return 0;
}

bool writeFontDescriptor(const FontDescription& font, Bytes& out, std::string* error) {
  std::vector<Glyph> glyphs = font.glyphs;
  // Sorting a copy leaves the caller's order alone and puts equal codes side by side, so comparing
  // neighbours finds every duplicate.
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
  for (size_t i = 1; i < glyphs.size(); ++i)
    if (glyphs[i].code == glyphs[i - 1].code) return fail(error, "a character has two glyphs");
  for (int v : {font.glyphDirection, font.lineDirection, font.leading, font.baseline, font.descent,
                font.missingAdvanceA, font.missingAdvanceB})
    if (!fitsSigned(v)) return fail(error, "a metric does not fit a signed byte");

  Bytes data;
  Bytes offsets;
  int parts = 0;
  for (const Glyph& g : glyphs) {
    if (data.size() >= 0xFFFF) return fail(error, "glyph data longer than 65534 bytes");
    // Offsets count from the start of the glyph data. A glyph takes 2 bytes plus 6 for each part,
    // so the glyph after a first one with one part starts at 8.
    put16(offsets, static_cast<int>(data.size()));
    if (!fitsUnsigned(g.advance) || g.parts.size() > 255) return fail(error, "advance or part count over 255");
    put8(data, g.advance);
    put8(data, static_cast<int>(g.parts.size()));
    for (const GlyphPart& p : g.parts) {
      if (!fitsUnsigned(p.srcX) || !fitsUnsigned(p.srcY) || !fitsSigned(p.offsetX) || !fitsSigned(p.offsetY) ||
          !fitsUnsigned(p.width) || !fitsUnsigned(p.height))
        return fail(error, "a glyph part does not fit its bytes");
      for (int v : {p.srcX, p.srcY, p.offsetX, p.offsetY, p.width, p.height}) put8(data, v);
      ++parts;
    }
  }
  if (glyphs.size() > 32767 || parts > 32767) return fail(error, "too many glyphs or parts");

  // The order is eight single bytes, two counts, all codes, all offsets, then the glyph data. One
  // glyph with one part makes 12 + 2 + 2 + 8 = 24 bytes.
  Bytes b;
  put8(b, 0);
  put8(b, font.glyphDirection);
  put8(b, font.lineDirection);
  put8(b, font.leading);
  put8(b, font.baseline);
  put8(b, font.descent);
  put8(b, font.missingAdvanceA);
  put8(b, font.missingAdvanceB);
  put16(b, static_cast<int>(glyphs.size()));
  put16(b, parts);
  for (const Glyph& g : glyphs) put16(b, g.code);
  b.insert(b.end(), offsets.begin(), offsets.end());
  b.insert(b.end(), data.begin(), data.end());
  out = b;
  return true;
}

std::u16string latinCharacters() {
  std::u16string s;
  for (char16_t c = 0x20; c < 0x7F; ++c) s.push_back(c);
  // Starting at 0xA1 leaves out the control codes from 0x7F and the no-break space at 0xA0.
  for (char16_t c = 0xA1; c <= 0xFF; ++c) s.push_back(c);
  return s;
}

bool GeneratedFont::png(uint32_t rgb, Bytes& out) const {
  // The loop runs over coverage, which must hold exactly width * height bytes to match this
  // buffer.
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<unsigned char>(rgb >> 16);
    rgba[i * 4 + 1] = static_cast<unsigned char>(rgb >> 8);
    rgba[i * 4 + 2] = static_cast<unsigned char>(rgb);
    rgba[i * 4 + 3] = coverage[i];
  }
  return platform::image::encodePng(rgba.data(), width, height, out);
}

bool generateGlyphFont(const GlyphFontOptions& options, GeneratedFont& out, std::string* error) {
  // Columns up to 255 fit the descriptor's one-byte srcX.
  if (options.pageWidth < 1 || options.pageWidth > 256) return fail(error, "page width 1 to 256");
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return fail(error, "FreeType did not start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, options.fontPath.c_str(), 0, &face)) {
    FT_Done_FreeType(library);
    return fail(error, "cannot read the face " + options.fontPath);
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.pixelSize));

  GeneratedFont font;
  FontDescription& d = font.description;
  // FreeType measures in 64ths of a pixel. Adding 63 rounds up: 717 (about 11.2 pixels) gives 12.
  // The descender is negative below the baseline, so the next line negates it first.
  d.baseline = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  d.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  d.leading = options.leading;
  d.missingAdvanceA = options.pixelSize / 3;  // a space, unless the font has one

  struct Bitmap {
    int page, x, y, w, h;
    std::vector<unsigned char> pixels;
  };
  std::vector<Bitmap> bitmaps;
  // Shelf packing per page: a row at a time, left to right.
  struct Shelf {
    int x = 0, y = 0, rowHeight = 0;
  };
  Shelf shelves[3];
  int pad = options.padding < 0 ? 0 : options.padding;
  std::u16string chars = options.characters;
  std::sort(chars.begin(), chars.end());
  // Removes repeated characters, which writeFontDescriptor would reject as two glyphs for one
  // code.
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  bool ok = true;
  std::string message;
  for (char16_t c : chars) {
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 means the face lacks the character. It is left out without an error, and so is one
    // that fails to render.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
    FT_GlyphSlot slot = face->glyph;
    Glyph g;
    g.code = static_cast<uint16_t>(c);
    // Adding 32 rounds to the nearest pixel: 480 (7.5 pixels) gives 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    int w = static_cast<int>(slot->bitmap.width);
    int h = static_cast<int>(slot->bitmap.rows);
    // A blank glyph such as the space has no bitmap; it keeps its advance and gets no part.
    if (w > 0 && h > 0) {
      int page = glyphPage(g.code);
      Shelf& shelf = shelves[page];
      if (shelf.x + w + pad > options.pageWidth) {
        shelf.x = 0;
        shelf.y += shelf.rowHeight;
        shelf.rowHeight = 0;
      }
      // Tested after the row change, so it catches both a glyph wider than an empty row and a page
      // that is full. The break leads to the shared FreeType clean-up below the loop.
      if (w + pad > options.pageWidth || shelf.y + h + pad > PAGE_HEIGHT) {
        ok = false;
        message = "the glyphs do not fit their pages";
        break;
      }
      // The pixels are copied because the next FT_Load_Glyph reuses the slot. Source rows are
      // pitch bytes apart, which may be more than w.
      Bitmap bm{page, shelf.x + pad, shelf.y + pad, w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h)};
      for (int row = 0; row < h; ++row)
        std::copy_n(slot->bitmap.buffer + row * slot->bitmap.pitch, w, bm.pixels.begin() + row * w);
      GlyphPart part;
      part.srcX = bm.x;
      part.srcY = bm.y;
      part.offsetX = slot->bitmap_left;
      // A bitmap with its top 9 above the baseline and 12 rows high gives -3, so it reaches three
      // pixels below.
      part.offsetY = slot->bitmap_top - h;
      part.width = w;
      part.height = h;
      g.parts.push_back(part);
      bitmaps.push_back(std::move(bm));
      shelf.x += w + pad;
      shelf.rowHeight = std::max(shelf.rowHeight, h + pad);
    }
    if (c == u' ') d.missingAdvanceA = g.advance;
    d.glyphs.push_back(std::move(g));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return fail(error, message);

  int lastPage = 0;
  for (const Bitmap& b : bitmaps) lastPage = std::max(lastPage, b.page);
  font.width = options.pageWidth;
  // Pages before the last count at full height even if empty: last page 1 with 40 rows used gives
  // 256 + 40 = 296. The max keeps at least one row.
  font.height = lastPage * PAGE_HEIGHT + std::max(1, shelves[lastPage].y + shelves[lastPage].rowHeight + pad);
  font.coverage.assign(static_cast<size_t>(font.width) * font.height, 0);
  for (const Bitmap& b : bitmaps)
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels.begin() + row * b.w, b.w,
                  font.coverage.begin() + (static_cast<size_t>(b.page * PAGE_HEIGHT + b.y + row) * font.width + b.x));
  out = std::move(font);
  return true;
}

}  // namespace textdata
