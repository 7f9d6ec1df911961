// The text bank and the 15 fonts at start-up, and the drawing layer over the
// text functions: single strings, the wrapped text and the four chunk slots.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/Image.h"
#include "iphone/zel_sdk/SDKFontZel.h"
#include "iphone/zel_sdk/SDKUtils.h"

// Image resource of each font's image slot (-1: none of its own); slot 12 is
// the dimmed copy of slot 11.
const short AppEngine::FONT_IMAGES[FONT_COUNT] = {532, 534, 533, 528, 535, 527, 526, 525, -1, -1, 521, 522, -1, 533, 534};
// Fonts with the same descriptor stand next to each other. loadTextSDKStrings remembers just the
// last block, so an entry out of its group would be read again.
const short AppEngine::FONT_DESCRIPTORS[FONT_COUNT] = {530, 530, 530, 529, 536, 523, 523, 523,
                                                       524, 524, 520, 520, 520, 531, 531};

namespace {

constexpr short kBreakChar = '|';
constexpr int kVCentre = 16;
constexpr int kTop = 8;
// Fonts 8 and 9 draw on the images of fonts 6 and 7.
constexpr int kSharedImage[2][2] = {{8, 6}, {9, 7}};

}  // namespace

midp::array<signed char> AppEngine::loadBlock(short resourceId) {
  // The file's own length: the size table may be stale.
  return resourceManager.loadFileBytes(resourceId);
}

void AppEngine::loadTextSDKStrings() {
  midp::array<signed char> header = loadBlock(TEXT_HEADER_RESOURCE);
  SDKUtils::loadTextHeader(header);
  SDKUtils::chooseLanguage(0);

  for (void*& f : fontTable) f = nullptr;
  midp::Image* images[FONT_COUNT] = {};
  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) images[slot] = resourceManager.loadImage(FONT_IMAGES[slot]);
  // Slot 11 must be loaded by now, since its pixels are the source of this copy.
  images[12] = copyImageDimmed(images[11], FONT_DIM_FACTOR);
  images[13] = resourceManager.loadImage(FONT_IMAGES[13]);
  images[14] = resourceManager.loadImage(FONT_IMAGES[14]);
  // Done before slots 8 and 9 borrow their images, so those of 6 and 7 are not added twice.
  for (midp::Image* image : images) retainedObjects.addElement(image);

  for (const auto& shared : kSharedImage) images[shared[0]] = images[shared[1]];
  short loaded = -1;
  midp::array<signed char> descriptor;
  for (int f = 0; f < FONT_COUNT; ++f) {
    if (FONT_DESCRIPTORS[f] != loaded) {
      loaded = FONT_DESCRIPTORS[f];
      descriptor = loadBlock(loaded);
    }
    fontTable[f] = SDKUtils::loadFont(images[f], descriptor, ResourceManager::getFileName(loaded));
  }
  // fontTable holds bare pointers; the SDKFontZel wrappers in retainedObjects stand for the fonts'
  // ownership.
  for (void* font : fontTable) retainedObjects.addElement(new SDKFontZel(font));

  SDKUtils::setCurrentLanguage(0);
  SDKUtils::loadStringsChunk(1);
}

void AppEngine::initWraps() {
  wrapLineBreaks = midp::array<short>(WRAP_TABLE_SIZE);
  for (int c = 0; c < WRAP_CHUNKS; ++c) {
    wrapChunkLineBreaks[c] = midp::array<short>(WRAP_CHUNK_TABLE_SIZE);
    wrapChunkTexts[c] = SDKStringZel();
  }
}

void AppEngine::setFont(int font) {
  // A font out of range leaves the current one set, and the drawing that follows uses that.
  if (font >= 0 && font < FONT_COUNT) SDKUtils::setFont(fontTable[font]);
}

// Fills the one shared wrapped text, which drawWrappedString and drawPartWrappedString then draw.
// Draw with the font used here, as the breaks were measured with it. A textId of 0 or less returns
// 0 but leaves the previous text in place.
int AppEngine::wrapString(int textId, int font, int width) {
  if (textId <= 0) return 0;
  setFont(font);
  SDKUtils::getString(textId, wrapText);
  // The version goes in before wrapping, so that the breaks fit the final text.
  if (textId == TEXT_VERSION) wrapText = wrapText.replaceFirst(versionText);
  SDKUtils::wrapString(wrapText, wrapLineBreaks, width, kBreakChar);
  return getNumWrappedLines();
}

// Entry 0 of the table is the line count. Lines are therefore numbered from 1 in the draw calls,
// and a firstLine counted from 0 gets 1 added.
short AppEngine::getNumWrappedLines() const { return wrapLineBreaks.length > 0 ? wrapLineBreaks[0] : 0; }

void AppEngine::drawWrappedString(midp::Graphics*, int font, int x, int y, int anchor) {
  setFont(font);
  SDKUtils::drawWrappedString(wrapText, wrapLineBreaks, 1, getNumWrappedLines(), x, y, anchor);
}

void AppEngine::drawPartWrappedString(midp::Graphics*, int font, int x, int y, int anchor, int firstLine,
                                      int maxLines) {
  setFont(font);
  // With 10 lines, firstLine 7 and maxLines 5, three lines are left to draw.
  int n = getNumWrappedLines() - firstLine;
  if (n > maxLines) n = maxLines;
  if (n <= 0) return;
  // Centres the lines actually drawn, not the whole text: three lines of size 20 move y up by 30.
  // The flag then becomes top, or the shift could be applied twice.
  if (anchor & kVCentre) {
    y -= (n * SDKUtils::getLineSize()) >> 1;
    anchor = (anchor & ~kVCentre) | kTop;
  }
  SDKUtils::drawWrappedString(wrapText, wrapLineBreaks, firstLine + 1, n, x, y, anchor);
}

// The slots are separate from wrapText and from one another, so several texts can stay wrapped at
// once.
int AppEngine::wrapStringChunk(int chunk, int textId, int font, int width) {
  setFont(font);
  if (textId <= 0 || chunk < 0 || chunk >= WRAP_CHUNKS) return 0;
  SDKUtils::getString(textId, wrapChunkTexts[chunk]);
  SDKUtils::wrapString(wrapChunkTexts[chunk], wrapChunkLineBreaks[chunk], width, kBreakChar);
  return getNumWrappedLinesChunk(chunk);
}

short AppEngine::getNumWrappedLinesChunk(int chunk) const {
  if (chunk < 0 || chunk >= WRAP_CHUNKS || wrapChunkLineBreaks[chunk].length == 0) return 0;
  return wrapChunkLineBreaks[chunk][0];
}

void AppEngine::drawWrappedStringChunk(int chunk, midp::Graphics*, int font, int x, int y, int anchor) {
  setFont(font);
  if (chunk < 0 || chunk >= WRAP_CHUNKS) return;
  SDKUtils::drawWrappedString(wrapChunkTexts[chunk], wrapChunkLineBreaks[chunk], 1, getNumWrappedLinesChunk(chunk), x,
                              y, anchor);
}

void AppEngine::drawString(midp::Graphics*, SDKStringZel& text, int font, int x, int y, int anchor) {
  if (!text.getString()) return;
  setFont(font);
  if (anchor & kVCentre) {
    // A single line is centred without its leading: line size 20 and leading 4 move y up by 8.
    y -= (SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing()) >> 1;
    anchor &= ~kVCentre;
  }
  SDKUtils::drawString(text, x, y, anchor);
}

void AppEngine::drawString(midp::Graphics* g, int textId, int font, int x, int y, int anchor) {
  // Unlike in wrapString, text 0 is valid here.
  if (textId < 0) return;
  SDKStringZel text = getString(textId);
  drawString(g, text, font, x, y, anchor);
}

int AppEngine::getLineHeight(int font) {
  // Measuring changes the current font too, so code that draws afterwards must set its own.
  setFont(font);
  return SDKUtils::getLineSize();
}

int AppEngine::getLineHeightAllCaps(int font) {
  setFont(font);
  return SDKUtils::getBaselinePosition();
}

void AppEngine::releaseText() {
  for (void*& f : fontTable) f = nullptr;
  for (int i = 0; i < STRING_POOL_SIZE; ++i) {
    delete tempStringBuffers[i];
    tempStringBuffers[i] = nullptr;
    tempStringBufferInUse[i] = false;
  }
  // With -1, getStringBuffer gives null until initTempStringBuffers has run again.
  tempStringBufferNextFree = -1;
}
