/*
 * Draws text through platform labels, using a global font state. A draw call copies that state
 * into a record and puts it in the next slot; Core_StringViewUpdate later pushes the slots to
 * their labels and restarts the count. Slots are matched by call order, so a string drawn at the
 * same place in the sequence each frame reuses its label. Core_Fonts_Setup must precede measuring,
 * and Core_StringViewSetup must precede drawing, which is otherwise ignored.
 */
#include "MoreGames/Source/Core/Core_Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Memory.h"

namespace moregames {

namespace {

// What the next draw call will use; the initialisers are also what Core_Fonts_ResetState restores.
struct FontState {
  int id = Core_Font_ArialBoldMT;
  float size = 12.0f;
  float color[4] = {1, 1, 1, 1};
  int alignment = 0;
  float shadowDistance = 0;
  float shadowColor[4] = {0, 0, 0, 0};
  float penX = 0, penY = 0;
  float scale = 1.0f;
  platform::Point lastSize;
};
FontState g_font;

Core_LabelBackend* g_backend = Core_PlatformLabelBackend();
Core_Label* g_measuringLabel = nullptr;

Core_StringView* g_slots = nullptr;
// Slots used since the last update, not slots that hold a label.
int g_slotCount = 0;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A length of 0 means up to the 0 unit; otherwise counting stops at whichever comes first.
size_t unitsOf(const Core_UTF16* text, size_t length) {
  size_t n = 0;
  while (text && text[n] && (length == 0 || n < length)) ++n;
  return n;
}

}  // namespace

void Core_SetLabelBackend(Core_LabelBackend* backend) { g_backend = backend ? backend : Core_PlatformLabelBackend(); }
Core_LabelBackend* Core_GetLabelBackend() { return g_backend; }

std::string Core_UTF16ToUTF8(const Core_UTF16* text, size_t length) {
  std::string out;
  const size_t n = unitsOf(text, length);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below
      // as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner, also one split off by `length`, becomes the replacement
      // character, which keeps the output valid UTF-8.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void Core_Fonts_Setup() {
  if (!g_measuringLabel && g_backend) g_measuringLabel = g_backend->createLabel(nullptr);
}

void Core_Fonts_Cleanup() {
  delete g_measuringLabel;
  g_measuringLabel = nullptr;
}

void Core_Fonts_ResetState() { g_font = FontState{}; }

void Core_SetFont(int id) {
  // If the fatal handler returns, the previous font stays selected.
  if (id < 0 || id >= kCore_FontCount) {
    Core_FatalAlert("Illegal font_id requested.");
    return;
  }
  g_font.id = id;
}

int Core_GetFont() { return g_font.id; }
void Core_SetFontSize(float points) { g_font.size = points; }
float Core_GetFontSize() { return g_font.size; }

// Takes components from 0 to 255 and leaves the opacity alone, which has its own setter.
void Core_SetFontColor(int r, int g, int b) {
  g_font.color[0] = r / 255.0f;
  g_font.color[1] = g / 255.0f;
  g_font.color[2] = b / 255.0f;
}

void Core_SetFontOpacity(float a) { g_font.color[3] = clamp01(a); }

void Core_GetFontColor(float* rgba) { std::memcpy(rgba, g_font.color, sizeof g_font.color); }

void Core_SetFontAlignment(int alignment) {
  if (alignment >= 0 && alignment < 3) g_font.alignment = alignment;
}

int Core_GetFontAlignment() { return g_font.alignment; }

// Sets only the shadow's alpha; its colour keeps the black of the initial state.
void Core_SetFontDropShadow(float distance, float alpha) {
  g_font.shadowDistance = distance;
  g_font.shadowColor[3] = clamp01(alpha);
}

void Core_MoveFontPenTo(float x, float y) {
  g_font.penX = x;
  g_font.penY = y;
}

float Core_GetStringWidthUTF16(const Core_UTF16* text, size_t length) {
  if (!text || text[0] == 0) {
    // Empty text also resets the stored size, so Core_GetLastStringSize does not report an earlier
    // string.
    g_font.lastSize = {0, 0};
    return 0;
  }
  if (!g_measuringLabel || !g_backend) {
    Core_FatalAlert("Core_GetStringWidthUTF16: error");
    return 0;
  }
  if (g_backend->standardFontSize() != g_font.size) g_measuringLabel->setFont(-1, g_font.size);
  g_font.lastSize = g_backend->measure(Core_UTF16ToUTF8(text, length), -1, g_font.size, 0);
  return static_cast<float>(g_font.lastSize.x);
}

platform::Point Core_GetLastStringSize() { return g_font.lastSize; }

void Core_DrawStringUTF16(const Core_UTF16* text, size_t length, const platform::Point* box) {
  if (length == 0) return;
  // 65535 asks for the whole string and maps to the 0 that unitsOf reads that way. A caller's own
  // 0 has already returned, as it means draw nothing.
  if (length == 65535) length = 0;
  Core_StringView r = {};
  r.fX = g_font.penX;
  r.fY = g_font.penY;
  r.fShadowX = r.fShadowY = g_font.shadowDistance * g_font.scale;
  if (box) {
    r.fBoxW = static_cast<float>(box->x);
    r.fBoxH = static_cast<float>(box->y);
  } else {
    // Called for its side effect on lastSize, which supplies the box; with a box given, lastSize
    // stays as it was.
    Core_GetStringWidthUTF16(text, length);
    r.fBoxW = static_cast<float>(g_font.lastSize.x);
    r.fBoxH = static_cast<float>(g_font.lastSize.y);
  }
  r.uiAlignment = g_font.alignment == 0 ? 0 : g_font.alignment == 1 ? 1 : 2;
  std::memcpy(r.fColor, g_font.color, sizeof r.fColor);
  std::memcpy(r.fShadowColor, g_font.shadowColor, sizeof r.fShadowColor);
  r.uiFontID = static_cast<uint32_t>(g_font.id);
  r.pText = text;
  r.fFontSize = g_font.size;
  Core_StringViewAdd(r, length);
}

void Core_StringViewSetup() {
  if (g_slots) return;
  g_slots = static_cast<Core_StringView*>(Core_MemAlloc(sizeof(Core_StringView) * kCore_StringViewSlots));
  if (!g_slots) {
    Core_FatalAlert("Core_StringViewAdd: Core_MemAlloc failed");
    return;
  }
  // Null label and string pointers let the later deletes run on slots that were never used.
  std::memset(static_cast<void*>(g_slots), 0, sizeof(Core_StringView) * kCore_StringViewSlots);
  g_slotCount = 0;
}

// Records beyond the last slot are dropped. Text is compared by pointer, not content: drawing the
// same pointer again updates only the colour, so new contents in the same buffer, or a new
// position or font, are not picked up.
void Core_StringViewAdd(const Core_StringView& record, size_t length) {
  if (!g_slots || g_slotCount >= kCore_StringViewSlots) return;
  Core_StringView& slot = g_slots[g_slotCount++];
  if (record.pText && record.pText != slot.pText) {
    // Saved across the assignment below, which would overwrite it with the record's null pointer
    // and lose the label.
    Core_Label* label = slot.pLabel;
    delete slot.pString;
    slot = record;
    slot.pLabel = label;
    // The slot owns this UTF-8 copy, so the update does not read the caller's buffer again.
    slot.pString = new std::string(Core_UTF16ToUTF8(record.pText, length));
    slot.uiLength = length;
    slot.bChanged = 1;
  } else {
    std::memcpy(slot.fColor, record.fColor, sizeof slot.fColor);
  }
}

void Core_StringViewUpdate(platform::View* view) {
  if (!g_slots) return;
  for (int i = 0; i < g_slotCount; ++i) {
    Core_StringView& s = g_slots[i];
    // An unchanged slot gets only its alpha, which makes fading cheap: no measuring or layout is
    // repeated.
    if (!s.bChanged) {
      if (s.pLabel) s.pLabel->setAlpha(s.fColor[3]);
      continue;
    }
    // Labels are created on first use and kept for later strings in the slot. If none can be made,
    // bChanged stays set and a later update that reaches the slot tries again.
    if (!s.pLabel && g_backend) {
      s.pLabel = g_backend->createLabel(view);
      if (s.pLabel) s.pLabel->setAlpha(1.0f);
    }
    if (!s.pLabel) continue;
    if (s.fShadowColor[3] != 0)
      s.pLabel->setShadow(s.fShadowX, s.fShadowY, s.fShadowColor[0], s.fShadowColor[1], s.fShadowColor[2],
                          s.fShadowColor[3]);
    s.pLabel->setTextColor(s.fColor[0], s.fColor[1], s.fColor[2], s.fColor[3]);
    s.pLabel->setAlignment(static_cast<int>(s.uiAlignment));
    s.pLabel->setFont(static_cast<int>(s.uiFontID), s.fFontSize);
    s.pLabel->setText(s.pString ? *s.pString : std::string());
    const platform::Point p = MoreGames_Window_PointToView({s.fX, s.fY});
    const platform::Point measured =
        g_backend->measure(s.pString ? *s.pString : std::string(), static_cast<int>(s.uiFontID), s.fFontSize, s.fBoxW);
    // Moves x back by half the measured text height: 160 with a height of 16 gives 152. The result
    // replaces the screen position in the slot, so this step must run once per change; clearing
    // bChanged ensures that.
    s.fX = std::round(static_cast<float>(p.x - measured.y / 2));
    s.fY = std::round(static_cast<float>(p.y));
    s.pLabel->setCenter(s.fX, s.fY);
    s.pLabel->setBounds(s.fBoxW, s.fBoxH);
    s.bChanged = 0;
    s.pLabel->setAlpha(s.fColor[3]);
  }
  // The next round of draws starts at slot 0 again; slot contents remain for the pointer
  // comparison.
  g_slotCount = 0;
}

void Core_StringViewCleanup() {
  if (!g_slots) return;
  // Walks all slots, not g_slotCount, which is 0 after an update although labels and strings still
  // exist.
  for (int i = 0; i < kCore_StringViewSlots; ++i) {
    delete g_slots[i].pLabel;
    delete g_slots[i].pString;
  }
  Core_MemFree(g_slots);
  g_slots = nullptr;
  g_slotCount = 0;
}

int Core_StringViewCount() { return g_slotCount; }

const Core_StringView* Core_StringViewSlot(int i) {
  return (g_slots && i >= 0 && i < kCore_StringViewSlots) ? &g_slots[i] : nullptr;
}

}  // namespace moregames
