// Measuring, drawing and wrapping in the current font.
#include <cstring>

#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"

namespace {

const unsigned short SPACE = 0x20;
const int WRAP_TABLE_STEP = 50;

bool isBreak(unsigned short c) { return c == SPACE || c == SDKTextUtils::SOFT_HYPHEN; }

int advanceOf(const SDKString* s, unsigned short code) {
  if (!SDKTextUtils::s_currentFont) return 0;
  return SDKTextUtils::s_currentFont->getCharAdvance(SDKTextUtils::getCharOffset(s, code));
}

// Extra source y of the glyph pages that hold the ideographs.
int pageOffset(unsigned short c) {
  // A part's source y is a single byte, so these pages add to it: code 0x7000 with source y 40
  // reads from row 552.
  if (c >= 0x4E00 && c <= 0x6000) return 256;
  if (c >= 0x6001 && c <= 0x9FAF) return 512;
  return 0;
}

}  // namespace

// Cuts a run to the string. With length 10, start -2 and count 5 become 0 and 3, since the end
// stays where it was asked; start 12 becomes 10 with count 0.
void SDKTextUtils::placeRun(const SDKString* s, int& start, int& count) {
  long from = start < 0 ? 0 : start;
  long to = static_cast<long>(start) + (count < 0 ? 0 : count);
  if (to > s->length) to = s->length;
  if (from > to) from = to;
  start = static_cast<int>(from);
  count = static_cast<int>(to - from);
}

int SDKTextUtils::getSubStringSize(const SDKString* s, int start, int count) {
  if (!s) return 0;
  placeRun(s, start, count);
  int width = 0;
  for (int i = start; i < start + count; ++i) width += advanceOf(s, s->charCodeAt(i));
  return width;
}

void SDKTextUtils::drawSubString(const SDKString* s, int start, int count, int x, int y, int anchor,
                                 SDKRenderFunc render) {
  SDKFont* font = s_currentFont;
  if (!s || !font || !font->hasGlyphData()) return;
  placeRun(s, start, count);

  // The run is measured only when the anchor needs its width.
  int w = (anchor & (RIGHT | HCENTER)) ? getSubStringSize(s, start, count) : 0;
  // hx moves the pen back along the glyph direction. A width of 41 centred gives -20; RIGHT wins
  // when both bits are set.
  int hx = (anchor & RIGHT) ? -w : (anchor & HCENTER) ? -(w >> 1) : 0;
  int dy = (anchor & BASELINE) ? -font->baseline : (anchor & BOTTOM) ? -font->getLineSize() : 0;
  int pen[2] = {x, y};
  // hx and dy are worked out for text running right, so other directions turn them: with x 100,
  // width 40 and RIGHT, the pen starts at 60 for text running right and at 140 for text running
  // left.
  switch (font->glyphDirection) {
    case SDKFont::DIRECTION_RIGHT:
      pen[0] = x + hx;
      pen[1] = y + dy;
      break;
    case SDKFont::DIRECTION_LEFT:
      pen[0] = x - hx;
      pen[1] = y - dy;
      break;
    case SDKFont::DIRECTION_DOWN:
      pen[0] = x - dy;
      pen[1] = y + hx;
      break;
    case SDKFont::DIRECTION_UP:
      pen[0] = x - dy;
      pen[1] = y - hx;
      break;
    default:
      break;
  }

  // A mismatch is only reported; drawing goes on. Two-byte and ASCII text is exempt, whatever the
  // language's encoding.
  if (s->encoding != SDK_ENCODING_UTF && s->encoding != SDK_ENCODING_ASCII && s_currentLanguage &&
      s->encoding != s_currentLanguage->encoding) {
    midp::String message = midp::String("ERROR: SDKTextUtils::drawString: SDKString has encoding ") +
                           midp::String(static_cast<int>(s->encoding)) +
                           midp::String(", but the currently set language has encoding ") +
                           midp::String(s_currentLanguage->encoding);
    midp::System::println(message);
  }

  // Which of the four part offsets places a part along x and along y.
  int gd = font->glyphDirection;
  // Text running right with lines going down picks entries 0 and 3 of o: the x offset as stored,
  // and baseline minus the part's far edge for y. With baseline 10, y offset 2 and height 6, the
  // part lands 2 below the pen.
  int ld = font->lineDirection;
  int xi, yi;
  if (gd & (SDKFont::DIRECTION_RIGHT | SDKFont::DIRECTION_LEFT))
    xi = (gd & SDKFont::DIRECTION_LEFT) ? 2 : 0;
  else
    xi = ((ld & 0x2) ? 0 : 1) + ((ld & 0x1) ? 2 : 0);
  if (gd & (SDKFont::DIRECTION_DOWN | SDKFont::DIRECTION_UP))
    yi = (gd & SDKFont::DIRECTION_UP) ? 2 : 0;
  else
    yi = ((ld & 0x2) ? 2 : 0) + ((ld & 0x1) ? 0 : 1);

  const unsigned char* glyphs = reinterpret_cast<const unsigned char*>(font->glyphData.elements());
  int last = start + count - 1;
  for (int i = start; i <= last; ++i) {
    unsigned short c = s->charCodeAt(i);
    // A soft hyphen shows only as the last character of the run, as when a line was broken at it;
    // elsewhere it neither draws nor moves the pen.
    if (c == SOFT_HYPHEN && i != last) continue;
    unsigned short offset = getCharOffset(s, c);
    int parts = font->getPartCount(offset);
    for (int p = 0; p < parts; ++p) {
      const unsigned char* part = glyphs + offset + 2 + SDKFont::PART_SIZE * p;
      int ox = static_cast<signed char>(part[2]);
      int oy = static_cast<signed char>(part[3]);
      int pw = part[4];
      int ph = part[5];
      int o[4] = {ox, oy - font->baseline, -(ox + pw), font->baseline - (oy + ph)};
      render(font->image, static_cast<short>(pen[0] + o[xi]), static_cast<short>(pen[1] + o[yi]),
             static_cast<short>(pw), static_cast<short>(ph), static_cast<short>(part[0]),
             static_cast<short>(part[1] + pageOffset(c)));
    }
    font->advance(pen, font->getCharAdvance(offset));
  }
}

void SDKTextUtils::drawWrappedString(const SDKString* s, const unsigned short* table, int tableLength, int first,
                                     int count, int x, int y, int anchor, SDKRenderFunc render) {
  if (!s || !table || tableLength < 1) return;
  int n = table[0];
  int lineSize = getLineSize();
  int offset = 0;
  // The last line has no leading after it: 3 lines of 12 with leading 2 are 34 high, so VCENTER
  // shifts by 17 and BOTTOM by 34.
  if (anchor & VCENTER) {
    offset = (n * lineSize - getLeadingSpacing()) >> 1;
  } else if (anchor & BOTTOM) {
    offset = n * lineSize - getLeadingSpacing();
    // The block is already shifted, so the bit goes; otherwise drawSubString would shift each line
    // again.
    anchor &= ~BOTTOM;
  }
  int px = x, py = y, stepX = 0, stepY = 0;
  switch (s_currentFont ? s_currentFont->lineDirection : 0) {
    case SDKFont::DIRECTION_RIGHT:
      px = x - offset;
      stepX = lineSize;
      break;
    case SDKFont::DIRECTION_LEFT:
      px = x + offset;
      stepX = -lineSize;
      break;
    case SDKFont::DIRECTION_DOWN:
      py = y - offset;
      stepY = lineSize;
      break;
    default:
      py = y + offset;
      stepY = -lineSize;
      break;
  }
  bool haveNewline = n + 2 < tableLength;
  unsigned short newline = haveNewline ? table[n + 2] : 0;
  for (int i = first; i < first + count; ++i, px += stepX, py += stepY) {
    // Only the table's own lines, 1 to n, are drawn.
    if (i < 1 || i > n || i + 1 >= tableLength) continue;
    int from = table[i];
    int to = table[i + 1];
    // Just one trailing space or newline is dropped; a soft hyphen stays so that it is drawn.
    if (to > from) {
      unsigned short lastChar = s->charCodeAt(to - 1);
      if (lastChar == SPACE || (haveNewline && lastChar == newline)) --to;
    }
    if (to < from) to = from;
    drawSubString(s, from, to - from, px, py, anchor, render);
  }
}

unsigned short* SDKTextUtils::wrapSubString(const SDKString* s, int start, int count, unsigned short* table,
                                            int tableLength, int width, unsigned short newline) {
  if (!s) return table;
  placeRun(s, start, count);
  bool working = table == nullptr;
  unsigned short* t = table;
  int capacity = tableLength;
  // Without a caller's table the shared s_wrapOffsets serves as scratch space and keeps its size
  // for later calls, so two such calls must not overlap.
  if (working) {
    if (s_wrapOffsets.length == 0) s_wrapOffsets = midp::array<unsigned short>(WRAP_TABLE_STEP);
    t = s_wrapOffsets.elements();
    capacity = s_wrapOffsets.length;
  }
  if (capacity < 4) {
    // Too small for one line: an empty table as far as it goes.
    if (capacity > 0) t[0] = 0;
    if (capacity > 1) t[1] = static_cast<unsigned short>(start);
    if (capacity > 2) t[2] = newline;
    return table;
  }

  int end = start + count;
  int next = 2;
  t[1] = static_cast<unsigned short>(start);
  // lineWidth covers the current line, sinceBreak the part after its last break at index breakAt,
  // which is -1 when none is recorded.
  int lineWidth = 0;
  int sinceBreak = 0;
  int breakAt = -1;
  for (int i = start; i < start + count; ++i) {
    // Growing early leaves room for one more start plus the closing end and newline entries.
    if (working && next + 3 >= capacity) {
      midp::array<unsigned short> grown(capacity + WRAP_TABLE_STEP);
      std::memcpy(grown.elements(), t, sizeof(unsigned short) * capacity);
      s_wrapOffsets = grown;
      t = s_wrapOffsets.elements();
      capacity = s_wrapOffsets.length;
    }
    unsigned short c = s->charCodeAt(i);
    int lineStart = -1;
    if (c == newline) {
      // A newline as the last character opens an empty line at the end.
      lineStart = i + 1;
      lineWidth = sinceBreak = 0;
      breakAt = -1;
    } else {
      int a = advanceOf(s, c);
      lineWidth += a;
      sinceBreak += a;
      if (lineWidth <= width) {
        if (isBreak(c)) {
          breakAt = i;
          sinceBreak = 0;
        }
      } else if (breakAt < 0) {
        lineStart = i;
        lineWidth = a;
        sinceBreak = 0;
      } else {
        // The line goes back to just after the break. For "ab cd" with advances of 10 and width
        // 40, d overflows at 50: the new line starts at 3 with width 20, and the table reads 2, 0,
        // 3, 5, newline.
        lineStart = breakAt + 1;
        lineWidth = sinceBreak;
        breakAt = isBreak(c) ? i : -1;
        sinceBreak = 0;
      }
    }
    if (lineStart < 0) continue;
    if (next + 3 > capacity) {
      // No room for another line: the table ends where it would begin.
      end = lineStart;
      break;
    }
    t[next++] = static_cast<unsigned short>(lineStart);
  }
  t[0] = static_cast<unsigned short>(next - 1);
  t[next] = static_cast<unsigned short>(end);
  t[next + 1] = newline;
  if (!working) return table;
  // The copy is the caller's to delete[]; the scratch table is overwritten by the next such call.
  unsigned short* result = new unsigned short[next + 2];
  std::memcpy(result, t, sizeof(unsigned short) * (next + 2));
  return result;
}
