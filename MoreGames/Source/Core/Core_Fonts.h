// Text of the module: the font state, measurement, and ten label slots
// that become the platform's text labels over the module's view once per
// tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "MoreGames/Source/Core/Core_Utils.h"
#include "platform/window/Geometry.h"

namespace platform {
class View;
}

namespace moregames {

enum Core_FontID {
  Core_Font_ArialMT = 0,
  Core_Font_ArialBoldMT = 1,
  Core_Font_Helvetica = 2,
  Core_Font_HelveticaBold = 3,
  Core_Font_TimesNewRomanPSMT = 4,
  Core_Font_TimesNewRomanPSBoldMT = 5,
};
constexpr int kCore_FontCount = 6;

// A platform text label over a view: turned by +90 degrees so that it
// reads upright in the landscape screen space.
class Core_Label {
 public:
  virtual ~Core_Label() = default;
  virtual void setText(const std::string& utf8) = 0;
  // fontId -1: the measuring font.
  virtual void setFont(int fontId, float size) = 0;
  virtual void setTextColor(float r, float g, float b, float a) = 0;
  virtual void setShadow(float dx, float dy, float r, float g, float b, float a) = 0;
  virtual void setAlignment(int alignment) = 0;  // 0 left, 1 centre, 2 right
  // Centre and size in the view's coordinates.
  virtual void setCenter(float x, float y) = 0;
  virtual void setBounds(float width, float height) = 0;
  virtual void setAlpha(float alpha) = 0;
};

// The platform's labels and text measurement.
class Core_LabelBackend {
 public:
  virtual ~Core_LabelBackend() = default;
  // A label added to the view (null for the hidden measuring label).
  virtual Core_Label* createLabel(platform::View* view) = 0;
  // The size of text in a font (fontId -1: the measuring font), wrapped in
  // a box of the given width when it is above 0.
  virtual platform::Point measure(const std::string& utf8, int fontId, float size, float boxWidth) = 0;
  virtual float standardFontSize() const = 0;
};

// Installs the backend (null: the platform's own FreeType labels).
void Core_SetLabelBackend(Core_LabelBackend* backend);
Core_LabelBackend* Core_GetLabelBackend();
// The platform's labels, drawn over the module's view at each present.
Core_LabelBackend* Core_PlatformLabelBackend();

// UTF-8 of up to `length` units of a UTF-16 text (0: to the terminator);
// unpaired surrogates become U+FFFD.
std::string Core_UTF16ToUTF8(const Core_UTF16* text, size_t length);

void Core_Fonts_Setup();
void Core_Fonts_Cleanup();
void Core_SetFont(int id);
int Core_GetFont();
void Core_SetFontSize(float points);
float Core_GetFontSize();
void Core_SetFontColor(int r, int g, int b);
void Core_SetFontOpacity(float a);
void Core_GetFontColor(float* rgba);
void Core_SetFontAlignment(int alignment);
int Core_GetFontAlignment();
void Core_SetFontDropShadow(float distance, float alpha);
void Core_MoveFontPenTo(float x, float y);
// Resets the font state to its values at program start.
void Core_Fonts_ResetState();

// Width in points of the text (0 for null or empty); length 0 means to
// the terminator. Keeps the measured size.
float Core_GetStringWidthUTF16(const Core_UTF16* text, size_t length);
platform::Point Core_GetLastStringSize();

// Queues a label at the pen: length 65535 means to the terminator, 0 draws
// nothing; box null: the text's measured size.
void Core_DrawStringUTF16(const Core_UTF16* text, size_t length, const platform::Point* box);

struct Core_StringView {
  float fX, fY;              // pen, then the label's centre
  float fShadowX, fShadowY;  // offset
  float fBoxW, fBoxH;
  uint32_t uiAlignment;
  float fColor[4];
  float fShadowColor[4];
  uint32_t uiFontID;
  uint32_t uiUnused;
  const Core_UTF16* pText;
  float fFontSize;
  Core_Label* pLabel;
  std::string* pString;  // the text as the label holds it
  uint8_t bChanged;
  size_t uiLength;
};

constexpr int kCore_StringViewSlots = 10;

void Core_StringViewSetup();
void Core_StringViewAdd(const Core_StringView& record, size_t length);
// Lays the slots filled this tick out as labels on the view.
void Core_StringViewUpdate(platform::View* view);
void Core_StringViewCleanup();
int Core_StringViewCount();
const Core_StringView* Core_StringViewSlot(int i);

}  // namespace moregames
