// The font state and the label slots, over a recording label backend with
// fixed metrics: 10 points a character, 20 a line, wrapped in the box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "MoreGames/Source/App/MoreGames_AppEvents.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Fonts.h"
#include "platform/app/Application.h"
#include "platform/font/TextLabels.h"
#include "platform/window/HeadlessHost.h"
#include "support/GLTestContext.h"

namespace {

using namespace moregames;

// Exchanges the label backend for one that writes every property set on a label into a plain
// record, and checks what the font state and the label slots pass on to it. A draw call queues a
// string with the current pen and font state; Core_StringViewUpdate hands the queue to labels and
// empties it, so a test draws, updates and then reads backend.labels. Widths come from a separate
// measuring label. The UTF-8 conversion is tested without the fixture, and the last test puts the
// platform's own labels back and examines the pixels of a finished frame.
struct LabelRecord {
  std::string text;
  // The starting values of font, alignment and alpha are ones that no test expects, so a property
  // that was never set fails its comparison.
  int font = -2;
  float size = 0;
  float color[4] = {};
  float shadow[6] = {};
  int alignment = -1;
  float cx = 0, cy = 0, w = 0, h = 0;
  float alpha = -1;
  int builds = 0;  // setText calls
  int alphaSets = 0;
};

// Holds a plain pointer to its record and does not own it, so the record has to outlive the label.
// What was set stays readable after the label is gone.
class RecordingLabel : public Core_Label {
 public:
  explicit RecordingLabel(LabelRecord* r) : r(r) {}
  void setText(const std::string& t) override {
    r->text = t;
    ++r->builds;
  }
  void setFont(int id, float size) override {
    r->font = id;
    r->size = size;
  }
  void setTextColor(float a, float b, float c, float d) override {
    r->color[0] = a, r->color[1] = b, r->color[2] = c, r->color[3] = d;
  }
  // The offset comes first, then the four colour components; the layout test compares all six in
  // this order.
  void setShadow(float dx, float dy, float a, float b, float c, float d) override {
    const float v[6] = {dx, dy, a, b, c, d};
    std::copy(v, v + 6, r->shadow);
  }
  void setAlignment(int a) override { r->alignment = a; }
  void setCenter(float x, float y) override { r->cx = x, r->cy = y; }
  void setBounds(float w, float h) override { r->w = w, r->h = h; }
  void setAlpha(float a) override {
    r->alpha = a;
    ++r->alphaSets;
  }
  LabelRecord* r;
};

class RecordingBackend : public Core_LabelBackend {
 public:
  // A label without a view is the measuring one and shares a single record, so measuring never
  // adds to `labels`. Every label made for a view gets a new record, in order of creation.
  Core_Label* createLabel(platform::View* view) override {
    if (!view) return new RecordingLabel(&measuring);
    // The records are allocated one by one because the labels point at them: growing the vector
    // moves the pointers and leaves the records in place.
    labels.push_back(std::make_unique<LabelRecord>());
    return new RecordingLabel(labels.back().get());
  }
  // Counts UTF-8 bytes and ignores font and size. Twelve ASCII letters are 120 wide; in a
  // 100-point box they take ceil(1.2) = 2 lines, giving 100 x 40. A box width of 0 or less means
  // no wrapping.
  platform::Point measure(const std::string& utf8, int, float, float boxWidth) override {
    const double width = 10.0 * utf8.size();
    if (boxWidth <= 0 || width <= boxWidth) return {width, 20};
    return {boxWidth, 20 * std::ceil(width / boxWidth)};
  }
  float standardFontSize() const override { return 17; }
  LabelRecord measuring;
  std::vector<std::unique_ptr<LabelRecord>> labels;
};

class MoreGamesLabels : public mgtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    REQUIRE_GL();
    // The backend is set before the fonts and the string view are set up; the FreeType test below
    // keeps the same order when it changes backends.
    Core_SetLabelBackend(&backend);
    Core_Fonts_ResetState();
    Core_Fonts_Setup();
    Core_StringViewSetup();
    MoreGames_Window_Setup({0, 0, 320, 480}, 3);
    view = MoreGames_Window_GetView();
  }
  void TearDown() override {
    // Label slots and fonts are released while the backend they were made with is still set.
    Core_StringViewCleanup();
    Core_Fonts_Cleanup();
    MoreGames_Window_Cleanup();
    // The backend is a member of the fixture, so the module must let go of its address before the
    // fixture is destroyed.
    Core_SetLabelBackend(nullptr);
    Core_Fonts_ResetState();
    app.finish();
    testsupport::glContext();
    ModuleTest::TearDown();
  }
  RecordingBackend backend;
  platform::HeadlessHost host;
  platform::ApplicationDelegate delegate;
  platform::Application app{host, delegate};
  platform::View* view = nullptr;
};

// The texts end in a zero because most calls below pass 65535 or 0 as the length and leave it to
// the module to find the end.
const Core_UTF16 kTitle[] = {'N', 'e', 'o', 'n', 0};
const Core_UTF16 kText[] = {'S', 'l', 'i', 'd', 'e', ' ', 'o', 'n', 0};
const Core_UTF16 kOther[] = {'H', 'a', 'r', 'b', 'o', 'u', 'r', 0};

TEST_F(MoreGamesLabels, TheFontStatesSettersAndTheirLimits) {
  EXPECT_EQ(Core_GetFont(), 1);
  EXPECT_EQ(Core_GetFontSize(), 12.0f);
  float c[4];
  Core_GetFontColor(c);
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 1, 1, 1}));
  Core_SetFontOpacity(0.25f);
  // Components go in as 0 to 255 and are read back as 0 to 1: 128 / 255 = 0.502. The fourth value
  // is the opacity set before, which a new colour leaves alone.
  Core_SetFontColor(255, 128, 0);
  Core_GetFontColor(c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_NEAR(c[1], 0.502f, 0.0005f);
  EXPECT_FLOAT_EQ(c[2], 0.0f);
  EXPECT_FLOAT_EQ(c[3], 0.25f);
  // Opacity is clamped to 0..1 at both ends, while an alignment or font out of range is ignored
  // and the old value stays.
  Core_SetFontOpacity(3);
  Core_GetFontColor(c);
  EXPECT_EQ(c[3], 1.0f);
  Core_SetFontOpacity(-1);
  Core_GetFontColor(c);
  EXPECT_EQ(c[3], 0.0f);
  Core_SetFontAlignment(2);
  Core_SetFontAlignment(3);
  EXPECT_EQ(Core_GetFontAlignment(), 2);
  Core_SetFont(5);
  EXPECT_EQ(Core_GetFont(), 5);
  Core_SetFont(6);
  EXPECT_EQ(Core_GetFont(), 5);
  EXPECT_EQ(mgtest::fatals(), std::vector<std::string>{"Illegal font_id requested."});
  // The fatal was expected, so it is taken out of the shared list again.
  mgtest::fatals().clear();
}

TEST_F(MoreGamesLabels, MeasurementUsesTheMeasuringLabelAtTheCurrentSize) {
  EXPECT_EQ(Core_GetStringWidthUTF16(nullptr, 0), 0.0f);
  const Core_UTF16 empty[] = {0};
  EXPECT_EQ(Core_GetStringWidthUTF16(empty, 0), 0.0f);
  EXPECT_EQ(Core_GetStringWidthUTF16(kTitle, 0), 40.0f);
  // For measuring, length 0 means up to the terminator: four letters give 40, a length of 2 gives
  // 20. For drawing, length 0 means nothing at all, as the slot test shows.
  EXPECT_EQ(Core_GetStringWidthUTF16(kTitle, 2), 20.0f);
  EXPECT_EQ(Core_GetLastStringSize().y, 20.0);
  EXPECT_EQ(backend.measuring.size, 12.0f);
  // With the fonts cleaned up, measuring reports a fatal error by name.
  Core_Fonts_Cleanup();
  Core_GetStringWidthUTF16(kTitle, 0);
  EXPECT_EQ(mgtest::fatals(), std::vector<std::string>{"Core_GetStringWidthUTF16: error"});
  mgtest::fatals().clear();
}

TEST_F(MoreGamesLabels, TheLayoutCentresThePenInViewCoordinates) {
  // A text two lines high (40 points) in a 100-point box at the pen (240, 240).
  const Core_UTF16 longText[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 0};
  Core_SetFont(1);
  Core_SetFontSize(14);
  Core_SetFontAlignment(1);
  Core_SetFontDropShadow(0.75f, 0.5f);
  Core_MoveFontPenTo(240, 240);
  const platform::Point box{100, 48};
  Core_DrawStringUTF16(longText, 65535, &box);
  Core_StringViewUpdate(view);
  ASSERT_EQ(backend.labels.size(), 1u);
  const LabelRecord& l = *backend.labels[0];
  // The view is portrait, the pen landscape. The text is 40 high from pen y 240, so its middle is
  // at 260, and 320 - 260 = 60 is the portrait x; pen x 240 becomes the portrait y. The measured
  // height counts here: half of the box's 48 would give 56.
  EXPECT_EQ(l.cx, 60.0f);
  EXPECT_EQ(l.cy, 240.0f);
  EXPECT_EQ(l.w, 100.0f);
  EXPECT_EQ(l.h, 48.0f);
  EXPECT_EQ(l.text, "abcdefghijkl");
  EXPECT_EQ(l.font, 1);
  EXPECT_EQ(l.size, 14.0f);
  EXPECT_EQ(l.alignment, 1);
  // One shadow distance serves as both offsets; the colour is black with the second argument as
  // its alpha.
  EXPECT_EQ(std::vector<float>(l.shadow, l.shadow + 6), (std::vector<float>{0.75f, 0.75f, 0, 0, 0, 0.5f}));
  EXPECT_EQ(Core_StringViewCount(), 0);
}

TEST_F(MoreGamesLabels, LabelsAreBuiltOnceAndRebuiltForANewTextPointer) {
  // Both strings are drawn in the same order on every tick, and the first drawn is found in the
  // first slot each time.
  auto tick = [&](const Core_UTF16* title, float opacity) {
    Core_SetFontOpacity(opacity);
    Core_MoveFontPenTo(240, 240);
    Core_DrawStringUTF16(title, 65535, nullptr);
    Core_MoveFontPenTo(240, 261);
    Core_DrawStringUTF16(kText, 65535, nullptr);
    Core_StringViewUpdate(view);
  };
  // Three ticks that differ only in opacity: setText runs once per label, and just the alpha
  // follows, ending at 0.3.
  tick(kTitle, 1.0f);
  tick(kTitle, 0.6f);
  tick(kTitle, 0.3f);
  ASSERT_EQ(backend.labels.size(), 2u);
  EXPECT_EQ(backend.labels[0]->builds, 1);
  EXPECT_EQ(backend.labels[1]->builds, 1);
  EXPECT_FLOAT_EQ(backend.labels[0]->alpha, 0.3f);
  EXPECT_FLOAT_EQ(backend.labels[1]->alpha, 0.3f);
  EXPECT_EQ(backend.labels[0]->text, "Neon");
  // The box is the measured text: 40 x 20 at (240, 240) gives (70, 240).
  EXPECT_EQ(backend.labels[0]->cx, 70.0f);
  tick(kOther, 1.0f);
  EXPECT_EQ(backend.labels.size(), 2u) << "the slots keep their labels";
  EXPECT_EQ(backend.labels[0]->builds, 2);
  EXPECT_EQ(backend.labels[0]->text, "Harbour");
  EXPECT_EQ(backend.labels[1]->builds, 1);
  // Nothing drawn: length 0.
  Core_DrawStringUTF16(kTitle, 0, nullptr);
  EXPECT_EQ(Core_StringViewCount(), 0);
}

TEST_F(MoreGamesLabels, AnEleventhLabelIsNotShown) {
  std::vector<std::vector<Core_UTF16>> texts(11);
  for (int i = 0; i < 11; ++i) texts[i] = {static_cast<Core_UTF16>('a' + i), 0};
  for (int i = 0; i < 11; ++i) Core_DrawStringUTF16(texts[i].data(), 65535, nullptr);
  // The eleventh string is turned away when it is drawn, before any label exists. The last one
  // kept is the tenth, 'a' + 9 = "j".
  EXPECT_EQ(Core_StringViewCount(), 10);
  Core_StringViewUpdate(view);
  ASSERT_EQ(backend.labels.size(), 10u);
  EXPECT_EQ(backend.labels[9]->text, "j");
}

TEST(MoreGamesText, Utf16BecomesUtf8WithBadSurrogatesReplaced) {
  const Core_UTF16 text[] = {'a', 0xFC, 0x20AC, 0xD83D, 0xDE00, 0xD800, 'b', 0xDC00, 0};
  // 0xD83D and 0xDE00 form a pair and become one four-byte character. 0xD800 has no partner and
  // becomes EF BF BD without swallowing the 'b' after it; so does the lone 0xDC00. The literal is
  // split before "b" because b is a hex digit and would be read as part of \xBD.
  EXPECT_EQ(Core_UTF16ToUTF8(text, 0), "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  // The length counts UTF-16 units, not bytes of the result: two units give three bytes.
  EXPECT_EQ(Core_UTF16ToUTF8(text, 2), "a\xC3\xBC");
  EXPECT_EQ(Core_UTF16ToUTF8(nullptr, 0), "");
}

}  // namespace

namespace {

// The platform's FreeType labels, composited over the module's frame.
TEST_F(MoreGamesLabels, FreeTypeLabelsReadUprightInTheLandscapeFrame) {
  // The recording labels go first, while their backend is still set; the fonts and slots are then
  // set up anew without one.
  Core_StringViewCleanup();
  Core_Fonts_Cleanup();
  Core_SetLabelBackend(nullptr);
  ASSERT_TRUE(platform::font::fontsAvailable());
  Core_Fonts_Setup();
  Core_StringViewSetup();
  const Core_UTF16 t[] = {'T', 0};
  Core_SetFont(1);
  Core_SetFontSize(40);
  Core_SetFontColor(255, 255, 255);
  Core_SetFontOpacity(1);
  Core_SetFontAlignment(1);
  Core_SetFontDropShadow(4, 1);
  Core_MoveFontPenTo(240, 240);
  const platform::Point box{480, 60};
  Core_DrawStringUTF16(t, 65535, &box);
  Core_StringViewUpdate(view);
  MoreGames_Window_MakeCurrent();
  // Mid grey lets the white text and the black shadow both stand out from the background.
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  MoreGames_Window_SwapBuffers();
  const platform::gl::Frame f = MoreGames_Window_GetView()->context()->lastFrame();
  platform::gl::Context::clearCurrent();
  ASSERT_EQ(f.width, 480);
  struct Box {
    // The limits start inverted, so the first pixel added sets all four.
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1, n = 0;
    void add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y), ++n; }
  } white, dark;
  std::vector<int> rowWidth(320, 0);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 480; ++x) {
      const unsigned p = f.pixel(x, y);
      const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
      // The thresholds leave out the grey background and the blended edges of the glyph.
      if (r > 230 && g > 230 && b > 230) white.add(x, y), ++rowWidth[y];
      if (r < 40 && g < 40 && b < 40) dark.add(x, y);
    }
  ASSERT_GT(white.n, 50);
  // Centred on x 240, below the pen.
  EXPECT_NEAR((white.x0 + white.x1) / 2.0, 240, 3);
  EXPECT_GE(white.y0, 240);
  EXPECT_LT(white.y1, 300);
  // Upright: the bar of the T is on top.
  EXPECT_GT(rowWidth[white.y0 + 1], 2 * rowWidth[white.y1 - 1]);
  // The shadow lies 4 points right of and below the text.
  ASSERT_GT(dark.n, 20);
  // Only the right and bottom edges are compared, since the text covers part of the shadow on the
  // other two sides.
  EXPECT_NEAR(dark.x1 - white.x1, 4, 1);
  EXPECT_NEAR(dark.y1 - white.y1, 4, 1);
}

}  // namespace
