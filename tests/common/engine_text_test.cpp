// The engine's text start-up on the generated bundle (the 15 fonts, their
// images and the dimmed copy), wrapping into the main and chunk tables, and
// the drawing layer, recorded glyph part by glyph part.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generic/RecordingGraphics.h"
#include "iphone/common/engine/AppEngine.h"
#include "iphone/microedition/Image.h"
#include "iphone/microedition/MathExt.h"
#include "iphone/zel_sdk/SDKFontZel.h"
#include "iphone/zel_sdk/SDKUtils.h"
#include "iphone/zel_sdk/im/SDKFont.h"
#include "iphone/zel_sdk/im/SDKString.h"
#include "iphone/zel_sdk/im/SDKTextUtils.h"
#include "support/BankText.h"
#include "support/GameHarness.h"

namespace {

using testsupport::RecordingGraphics;
// The movie notice: the longest text of the bank.
constexpr int kNotice = 424;

using testsupport::text;

SDKFont* fontOf(AppEngine* e, int f) { return static_cast<SDKFont*>(e->fontTable[f]); }

midp::Image* imageOf(AppEngine* e, int f) { return static_cast<midp::Image*>(fontOf(e, f)->image); }

std::vector<int> pixelsOf(midp::Image* image) {
  const int w = image->getWidth(), h = image->getHeight();
  midp::array<int> rgb(w * h);
  image->getRGB(rgb, 0, w, 0, 0, w, h);
  return std::vector<int>(rgb.elements(), rgb.elements() + rgb.length);
}

// The glyph parts the text layer draws, as the text layer's target records
// them, while it lives.
class Recorder {
 public:
  Recorder() : g(new RecordingGraphics()) {
    g->_incRef();
    SDKUtils::setGraphics(g);
  }
  ~Recorder() {
    SDKUtils::setGraphics(nullptr);
    midp::DECREF(g);
  }
  std::vector<std::string> take() {
    std::vector<std::string> calls;
    calls.swap(g->calls);
    return calls;
  }
  RecordingGraphics* g;
};

// "drawRegion W sx sy w h t x y a" -> y
int destY(const std::string& call) {
  std::vector<int> v;
  size_t i = call.find(' ');
  while (i != std::string::npos) {
    v.push_back(std::stoi(call.substr(i + 1)));
    i = call.find(' ', i + 1);
  }
  return v.size() == 9 ? v[7] : -99999;
}

struct EngineText : ::testing::Test {
  void SetUp() override {
    game.copyBundle(DEMO_BUNDLE_PATH);
    ASSERT_TRUE(game.launch());
    engine = game.engine();
  }
  // Wraps a text made here into the main table, as wrapString would.
  void wrapOwn(const char* s, int width = 400) {
    engine->setFont(1);
    engine->wrapText = SDKStringZel(s);
    SDKUtils::wrapString(engine->wrapText, engine->wrapLineBreaks, width, '|');
  }
  testsupport::GameHarness game;
  AppEngine* engine = nullptr;
};

TEST_F(EngineText, FifteenFontsOnTheirImages) {
  for (int f = 0; f < AppEngine::FONT_COUNT; ++f) {
    ASSERT_NE(engine->fontTable[f], nullptr) << f;
    EXPECT_TRUE(fontOf(engine, f)->hasGlyphData()) << f;
    ASSERT_NE(fontOf(engine, f)->image, nullptr) << f;
    for (int g = 0; g < f; ++g) EXPECT_NE(engine->fontTable[f], engine->fontTable[g]) << f << " " << g;
  }
  // Fonts 8 and 9 draw on the very images of 6 and 7, in capitals.
  EXPECT_EQ(imageOf(engine, 8), imageOf(engine, 6));
  EXPECT_EQ(imageOf(engine, 9), imageOf(engine, 7));
  const SDKFont* med = fontOf(engine, 6);
  const SDKFont* caps = fontOf(engine, 8);
  // Where a glyph's first part lies in the picture.
  auto source = [](const SDKFont* f, unsigned short code) {
    const unsigned short o = f->getISOCharOffset(code);
    return std::make_pair(int(f->glyphData[o + 2]), int(f->glyphData[o + 3]));
  };
  EXPECT_EQ(source(caps, 'a'), source(med, 'A'));
  EXPECT_NE(source(med, 'a'), source(med, 'A'));
  EXPECT_EQ(source(caps, '7'), source(med, '7'));
  EXPECT_EQ(caps->getCharAdvance(caps->getISOCharOffset('a')), med->getCharAdvance(med->getISOCharOffset('A')));
  // Fonts 13 and 14 load the small orange and white pictures again.
  EXPECT_NE(imageOf(engine, 13), imageOf(engine, 2));
  EXPECT_EQ(pixelsOf(imageOf(engine, 13)), pixelsOf(imageOf(engine, 2)));
  EXPECT_EQ(pixelsOf(imageOf(engine, 14)), pixelsOf(imageOf(engine, 1)));
  // The colours of one descriptor's pages differ.
  EXPECT_NE(pixelsOf(imageOf(engine, 0)), pixelsOf(imageOf(engine, 1)));

  // Font 12: font 11's picture at 35 %, alpha too.
  const std::vector<int> white = pixelsOf(imageOf(engine, 11)), dim = pixelsOf(imageOf(engine, 12));
  ASSERT_EQ(white.size(), dim.size());
  int opaque = 0;
  for (size_t i = 0; i < white.size(); ++i) {
    const unsigned int w = static_cast<unsigned int>(white[i]);
    unsigned int expected = 0;
    for (int shift = 0; shift < 32; shift += 8)
      expected |= static_cast<unsigned int>(MathExt::Fmul((w >> shift) & 0xFF, AppEngine::FONT_DIM_FACTOR)) << shift;
    ASSERT_EQ(static_cast<unsigned int>(dim[i]), expected) << i;
    if ((w >> 24) == 0xFF) ++opaque;
  }
  EXPECT_GT(opaque, 0);

  // Every image and wrapper is kept by the engine.
  int kept = 0;
  for (int f = 0; f < AppEngine::FONT_COUNT; ++f)
    for (int i = 0; i < engine->retainedObjects.size(); ++i) {
      midp::Object* o = engine->retainedObjects.elementAt(i);
      auto* wrapper = dynamic_cast<SDKFontZel*>(o);
      if (wrapper && wrapper->font == fontOf(engine, f)) ++kept;
    }
  EXPECT_EQ(kept, AppEngine::FONT_COUNT);
  for (int f : {0, 5, 11, 12, 13})
    EXPECT_GE(engine->retainedObjects.indexOf(imageOf(engine, f)), 0) << f;

  // Line heights: the large font is taller than the small one.
  EXPECT_GT(engine->getLineHeight(10), engine->getLineHeight(0));
  EXPECT_GT(engine->getLineHeightAllCaps(10), engine->getLineHeightAllCaps(0));
  EXPECT_EQ(engine->getLineHeightAllCaps(6), fontOf(engine, 6)->baseline);
}

TEST(EngineDimming, EveryChannelAlphaIncluded) {
  testsupport::GameHarness game;
  ASSERT_TRUE(game.launch());
  midp::array<int> rgb(3);
  rgb[0] = static_cast<int>(0xFFFFFFFFu);
  rgb[1] = static_cast<int>(0x80402010u);
  rgb[2] = 0x00FF00FF;
  midp::Image* source = midp::Image::createRGBImage(rgb, 3, 1, true);
  source->_incRef();
  midp::Image* half = game.engine()->copyImageDimmed(source, 0x8000);
  ASSERT_NE(half, nullptr);
  half->_incRef();
  EXPECT_EQ(pixelsOf(half), (std::vector<int>{0x7F7F7F7F, 0x40201008, 0x007F007F}));
  midp::DECREF(half);
  midp::DECREF(source);
  EXPECT_EQ(game.engine()->copyImageDimmed(nullptr, 0x8000), nullptr);
}

TEST_F(EngineText, WrappingTheMainText) {
  // Id 0 changes nothing.
  ASSERT_GT(engine->wrapString(87, 1, 400), 0);
  const std::string before = text(engine->wrapText);
  const std::vector<short> table(engine->wrapLineBreaks.elements(), engine->wrapLineBreaks.elements() + 255);
  EXPECT_EQ(engine->wrapString(0, 1, 400), 0);
  EXPECT_EQ(engine->wrapString(-4, 1, 400), 0);
  EXPECT_EQ(text(engine->wrapText), before);
  EXPECT_EQ(std::vector<short>(engine->wrapLineBreaks.elements(), engine->wrapLineBreaks.elements() + 255), table);

  // Text 34 shows the version; others are wrapped as fetched.
  EXPECT_EQ(engine->wrapString(34, 1, 400), 1);
  EXPECT_EQ(text(engine->wrapText), "Version " + text(engine->versionText));
  EXPECT_FALSE(text(engine->versionText).empty());
  engine->wrapStringChunk(0, 34, 1, 400);
  EXPECT_EQ(text(engine->wrapChunkTexts[0]), "Version \\0");

  // '|' breaks a line that has room.
  const int message = 310;
  SDKStringZel fetched = engine->getString(message);
  ASSERT_NE(text(fetched).find('|'), std::string::npos);
  EXPECT_EQ(engine->wrapString(message, 1, 2000), 2);
  EXPECT_EQ(engine->getNumWrappedLines(), 2);
  EXPECT_EQ(engine->wrapString(311, 1, 2000), 1);
}

TEST_F(EngineText, TablesBoundTheLines) {
  // One word a line at a tiny width: the chunk table holds 7 lines of its
  // 10 entries, the main table all of them.
  const int many = engine->wrapString(kNotice, 1, 1);
  EXPECT_GT(many, 7);
  const int chunked = engine->wrapStringChunk(2, kNotice, 1, 1);
  EXPECT_GE(chunked, 1);
  EXPECT_LE(chunked, 7);
  EXPECT_EQ(engine->getNumWrappedLinesChunk(2), chunked);
  EXPECT_EQ(engine->wrapChunkLineBreaks[2].length, 10);
  for (int c : {0, 1, 3}) EXPECT_EQ(engine->getNumWrappedLinesChunk(c), 0);
  EXPECT_EQ(engine->wrapStringChunk(4, 87, 1, 400), 0);
  EXPECT_EQ(engine->wrapStringChunk(-1, 87, 1, 400), 0);
  EXPECT_EQ(engine->getNumWrappedLinesChunk(7), 0);
  EXPECT_EQ(engine->wrapStringChunk(1, 0, 1, 400), 0);
}

TEST_F(EngineText, PartOfTheWrappedTextDrawsTheLinesAfterTheFirst) {
  Recorder rec;
  const int line = engine->getLineHeight(1);
  ASSERT_GT(line, 0);
  // The last three lines of six, as "D|E|F" draws them whole.
  wrapOwn("D|E|F");
  engine->drawWrappedString(nullptr, 1, 40, 100, 9);
  const std::vector<std::string> whole = rec.take();
  ASSERT_EQ(whole.size(), 3u);
  wrapOwn("A|B|C|D|E|F");
  ASSERT_EQ(engine->getNumWrappedLines(), 6);
  engine->drawPartWrappedString(nullptr, 1, 40, 100, 9, 3, 4);
  EXPECT_EQ(rec.take(), whole);
  // maxLines cuts it short.
  engine->drawPartWrappedString(nullptr, 1, 40, 100, 9, 3, 2);
  EXPECT_EQ(rec.take(), std::vector<std::string>(whole.begin(), whole.begin() + 2));
  // Bit 16: the block is raised by half its three lines.
  engine->drawPartWrappedString(nullptr, 1, 40, 100, 1 | 16, 3, 4);
  const std::vector<std::string> centred = rec.take();
  ASSERT_EQ(centred.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(destY(centred[i]), destY(whole[i]) - (3 * line) / 2) << centred[i];
  // Nothing past the end.
  engine->drawPartWrappedString(nullptr, 1, 40, 100, 9, 6, 4);
  EXPECT_TRUE(rec.take().empty());

  // Chunks draw all their lines.
  engine->wrapStringChunk(1, 310, 1, 2000);
  engine->drawWrappedStringChunk(1, nullptr, 1, 40, 100, 9);
  EXPECT_FALSE(rec.take().empty());
}

TEST_F(EngineText, OneStringAndTextIds) {
  Recorder rec;
  engine->drawString(nullptr, -1, 1, 10, 10, 9);
  EXPECT_TRUE(rec.take().empty());
  SDKStringZel empty;
  engine->drawString(nullptr, empty, 1, 10, 10, 9);
  EXPECT_TRUE(rec.take().empty());

  engine->drawString(nullptr, 87, 1, 10, 100, 9);
  const std::vector<std::string> top = rec.take();
  ASSERT_EQ(top.size(), 6u);  // "Volume"
  SDKStringZel volume = engine->getString(87);
  engine->drawString(nullptr, volume, 1, 10, 100, 9);
  EXPECT_EQ(rec.take(), top);
  // Bit 16 centres the glyphs' height on y.
  engine->drawString(nullptr, 87, 1, 10, 100, 1 | 16);
  const std::vector<std::string> centred = rec.take();
  ASSERT_EQ(centred.size(), top.size());
  engine->setFont(1);
  const int shift = (SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing()) >> 1;
  ASSERT_GT(shift, 0);
  for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(destY(centred[i]), destY(top[i]) - shift);
  // The font drawn with stays current.
  engine->drawString(nullptr, 87, 10, 10, 100, 9);
  EXPECT_EQ(SDKTextUtils::s_currentFont, fontOf(engine, 10));
}

TEST_F(EngineText, EveryTextTheGameNamesHasItsOwnWords) {
  std::vector<int> ids = {24, 29, 34, 41, 87, 105, 106, 110, 111, 371, 372, 424, 454, 455, 466, 477, 488, 408, 420, 421};
  for (int id = 258; id <= 265; ++id) ids.push_back(id);
  for (int id = 384; id <= 407; ++id) ids.push_back(id);
  for (int id = 480; id <= 484; ++id) ids.push_back(id);
  for (int id = 410; id <= 419; ++id) ids.push_back(id);
  for (int id = 443; id <= 446; ++id) ids.push_back(id);
  for (int id = 310; id <= 358; ++id) ids.push_back(id);
  // What the data tables name.
  for (int c = 0; c < engine->getNumCars(); ++c) {
    ids.push_back(engine->getCarMakeStringID(static_cast<short>(c)));
    ids.push_back(engine->getCarDescriptionStringID(c));
  }
  for (int sct = 0; sct < engine->sectors.length; ++sct) {
    const Sector& sector = engine->sectors[sct];
    if (sector.nameText != 2) ids.push_back(sector.nameText);
    for (int e = 0; e < sector.events.length; ++e) {
      ids.push_back(sector.events[e].titleText);
      for (int k = 0; k < sector.events[e].cutscenes.length; ++k) {
        const Cutscene& c = sector.events[e].cutscenes[k];
        for (int i = 0; i < c.steps.length; ++i)
          if (c.steps[i].kind != CutsceneStep::KIND_MOVIE) ids.push_back(c.steps[i].text);
      }
    }
  }
  for (int t = 0; t < engine->upgradeTypes.length; ++t) {
    ids.push_back(engine->upgradeTypes[t].nameText);
    for (int g = 0; g < engine->upgradeTypes[t].groups.length; ++g) {
      ids.push_back(engine->upgradeTypes[t].groups[g].nameText);
      for (int i = 0; i < engine->upgradeTypes[t].groups[g].items.length; ++i)
        ids.push_back(engine->upgradeTypes[t].groups[g].items[i].nameText);
    }
  }
  ASSERT_GT(ids.size(), 200u);
  for (int id : ids) {
    const std::string s = text(engine->getString(id));
    EXPECT_FALSE(s.empty()) << id;
    EXPECT_NE(s.rfind("Text ", 0), 0u) << id << ": " << s;
  }
  EXPECT_EQ(text(engine->getString(2)), "");
  EXPECT_EQ(text(engine->getString(299)), "Text 299");
  EXPECT_EQ(text(engine->getString(466))[0], 'm');
}

}  // namespace
