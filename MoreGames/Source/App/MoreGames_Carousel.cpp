/*
 * Runs the catalogue screen from input to drawing. MoreGames_HandleEvents takes one queued event
 * per call and records taps, slides and flips in the shared g_state; the simulate functions then
 * advance the flip, request images, ease the position towards its target and place the buttons,
 * and MoreGames_Render draws the result. The button array exists only between
 * MoreGames_SetupButtons and MoreGames_FreeButtons, and a button's action can close the module in
 * the middle of event handling, hence the null tests on it. A link to open is held as an owned
 * copy until MoreGames_ClearPendingLink opens or drops it.
 */
#include "MoreGames/Source/App/MoreGames_Carousel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "MoreGames/Source/App/MoreGames_Events.h"
#include "MoreGames/Source/App/MoreGames_Main.h"
#include "MoreGames/Source/App/MoreGames_Resources.h"
#include "MoreGames/Source/App/MoreGames_Window.h"
#include "MoreGames/Source/Core/Core_Events.h"
#include "MoreGames/Source/Core/Core_Fatal.h"
#include "MoreGames/Source/Core/Core_Fonts.h"
#include "MoreGames/Source/Core/Core_Memory.h"
#include "MoreGames/Source/Core/Core_Movie.h"
#include "MoreGames/Source/Core/Core_Networking.h"
#include "MoreGames/Source/Core/Core_Utils.h"
#include "MoreGames/Source/OpenGLSupport/Core_OpenGL.h"

namespace moregames {

namespace {

// The values follow the field order of MoreGames_CarouselState, so a field added or moved there
// must be matched here.
MoreGames_CarouselState g_state = {0, 0, 0, false, 0, 0, 0, 0, 0, false, 0, true, true, false, 1, 0, true};
MoreGames_Button* g_buttons = nullptr;
MoreGames_ImageLoader g_loader = MoreGames_LoadImageData;
char* g_link = nullptr;
float g_glowPad = -1;  // taken the first time the info button is drawn

bool inside(const MoreGames_Button& b, float x, float y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

void setRect(MoreGames_Button& b, float x0, float y0, float w, float h) {
  b.x0 = x0;
  b.y0 = y0;
  b.x1 = x0 + w;
  b.y1 = y0 + h;
}

// Replaces a pending link without opening it. The old copy is freed before link is read, so link
// must not be the pointer from MoreGames_GetPendingLink. If the allocation fails, no link is
// pending.
void storeLink(const char* link) {
  MoreGames_ClearPendingLink(false);
  const size_t n = std::strlen(link);
  g_link = static_cast<char*>(Core_MemAlloc(n + 1));
  if (g_link) std::memcpy(g_link, link, n + 1);
}

// The module closes for a link: with a fade unless it covers the screen.
void closeForLink(const char* link) {
  MoreGames_Events_Send(MoreGames_EventLink, nullptr);
  // Stored before the close, so the link is already pending when closing begins.
  storeLink(link);
  if (MoreGames_Window_IsFullScreen())
    MoreGames_Terminate();
  else
    MoreGames_Stop();
}

// With a null entry only exit does anything. The links are not tested for null here;
// MoreGames_SimulateButtons is what ties play and info to an entry that has them.
void buttonAction(int button, const MoreGames_Entry* entry) {
  switch (button) {
    case kMoreGames_ButtonPlay: {
      if (!entry) return;
      if (MoreGames_IsMovieLink(entry->playLink)) {
        // Sent before the name is checked, so a refused name still yields start, error and end.
        // "intro.mov" is joined to the movie folder; "a/intro.mov" is refused.
        MoreGames_Events_Send(MoreGames_EventMovieStart, nullptr);
        if (!MoreGames_IsPlainFileName(entry->playLink)) {
          Core_Log("MoreGames: not playing a movie named with a path\n");
          MoreGames_PlayComplete(1);
          return;
        }
        const std::string path = std::string(MoreGames_Resources_MoviePath()) + entry->playLink;
        Core_PlayMovie(path.c_str(), [](Core_FileIOResult r) { MoreGames_PlayComplete(r); });
      } else {
        closeForLink(entry->playLink);
      }
      return;
    }
    case kMoreGames_ButtonInfo:
      if (entry) closeForLink(entry->infoLink);
      return;
    case kMoreGames_ButtonExit:
      MoreGames_Stop();
      return;
    default:
      return;
  }
}

// Goes round the corners in order, since a quad would cross itself otherwise. Call it between
// crBegin and crEnd.
void quad(float x0, float y0, float x1, float y1) {
  crTexCoord2f(0, 0);
  crVertex2f(x0, y0);
  crTexCoord2f(1, 0);
  crVertex2f(x1, y0);
  crTexCoord2f(1, 1);
  crVertex2f(x1, y1);
  crTexCoord2f(0, 1);
  crVertex2f(x0, y1);
}

}  // namespace

MoreGames_CarouselState& MoreGames_Carousel() { return g_state; }

// backLoaded needs no reset here, because a tap that starts a flip clears it.
void MoreGames_ResetCarousel() {
  g_state.tracking = false;
  g_state.rotation = 0;
  g_state.flipInProgress = false;
  g_state.frontVisible = true;
  g_state.flipTowardsBack = true;
  g_state.flipTime = 0;
  g_state.velocity = 0;
  g_state.slideDistance = 0;
}

// Rounds to the nearest card: 1.4 gives 1, 1.5 gives 2. In an empty catalogue the result names no
// entry, so callers check the entry or the range.
int MoreGames_GetIndexCenter() { return static_cast<int>(g_state.curIndex + 0.5f); }

bool MoreGames_IsMovieLink(const char* link) {
  const char* ext = Core_GetFileExtension(link);
  return ext && moregames::stricmp(ext, ".mov") == 0;
}

bool MoreGames_IsPlainFileName(const char* name) {
  // Two dots are refused anywhere in the name, so "a..mov" fails too.
  if (!name || !*name || std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    // As unsigned char, bytes from 0x80 up, as in UTF-8 names, are not negative and so do not
    // count as control characters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

void MoreGames_SetImageLoader(MoreGames_ImageLoader loader) { g_loader = loader ? loader : MoreGames_LoadImageData; }

const char* MoreGames_GetPendingLink() { return g_link; }

void MoreGames_ClearPendingLink(bool open) {
  if (!g_link) return;
  if (open) Core_NetworkingGotoURL(g_link);
  Core_MemFree(g_link);
  g_link = nullptr;
}

void MoreGames_SetupButtons() {
  MoreGames_FreeButtons();
  g_buttons = static_cast<MoreGames_Button*>(Core_MemAlloc(sizeof(MoreGames_Button) * kMoreGames_ButtonCount));
  if (!g_buttons) return;
  // Zeroing leaves pressedTexture null, which makes MoreGames_RenderButton use the normal texture
  // for a pressed button.
  std::memset(g_buttons, 0, sizeof(MoreGames_Button) * kMoreGames_ButtonCount);
  // Both lists follow the order of the button enum. MoreGames_SimulateButtons later changes
  // enabled for play and info only.
  const char* names[] = {"arrow", "arrow", "play", "info", "play", "exit"};
  const uint8_t enabled[] = {0, 0, 1, 1, 0, 1};
  for (int i = 0; i < kMoreGames_ButtonCount; ++i) {
    g_buttons[i].texture = Core_GetTexture(names[i]);
    g_buttons[i].enabled = enabled[i];
  }
  setRect(g_buttons[0], 480 - 32 - 5, (320 - 32) / 2, 32, 32);
  setRect(g_buttons[1], 5, (320 - 32) / 2, 32, 32);
  setRect(g_buttons[4], 438, 178, 32, 32);
  setRect(g_buttons[5], 5, 283, 32, 32);
  g_glowPad = -1;
  // Play and info have no rectangle yet; this call enables and places them, and a dt of 0 leaves
  // the glow's timer still.
  MoreGames_SimulateButtons(0);
}

void MoreGames_FreeButtons() {
  if (g_buttons) Core_MemFree(g_buttons);
  g_buttons = nullptr;
}

MoreGames_Button* MoreGames_GetButton(int index) {
  return (g_buttons && index >= 0 && index < kMoreGames_ButtonCount) ? &g_buttons[index] : nullptr;
}

void MoreGames_HandleEvents(float dt) {
  const uint32_t kind = Core_GetNextEvent();
  const Core_EventInfo e = Core_GetCurrentEventInfo();
  MoreGames_CarouselState& s = g_state;
  if (kind == kCore_EventPress) {
    s.tracking = true;
    s.slideDistance = 0;
    s.downX = s.previousX = e.fX;
    // Clamped at 0 because converting a negative float to unsigned is undefined.
    s.baseImage = static_cast<unsigned>(std::max(0.0f, std::round(s.curIndex)));
    s.velocity = 0;
    for (int i = 0; g_buttons && i < kMoreGames_ButtonCount; ++i)
      if (g_buttons[i].enabled && inside(g_buttons[i], e.fX, e.fY)) g_buttons[i].pressed = 1;
  } else if (kind == kCore_EventMove) {
    // A moving finger is sliding, so its release must not fire a button.
    for (int i = 0; g_buttons && i < kMoreGames_ButtonCount; ++i) g_buttons[i].pressed = 0;
  } else if (kind == kCore_EventRelease) {
    // A tap is a release without a slide. While the card is turned, sliding is off and
    // slideDistance stays 0, so a short drag there still counts as a tap and can flip the card
    // back.
    if (s.velocity == 0 && s.tracking && s.slideDistance == 0) {
      bool mayFlip = e.fY < 320 - 90;
      const MoreGames_Entry* entry = MoreGames_GetEntry(static_cast<unsigned>(MoreGames_GetIndexCenter()));
      for (int i = 0; g_buttons && i < kMoreGames_ButtonCount; ++i) {
        if (!g_buttons[i].pressed) continue;
        MoreGames_Events_Send(MoreGames_EventButton, nullptr);
        // This also keeps entry from being read below, after an action that may have closed the
        // module.
        mayFlip = false;
        const bool act = g_buttons[i].enabled && inside(g_buttons[i], e.fX, e.fY);
        // Cleared before the action, which may free the array.
        g_buttons[i].pressed = 0;
        if (act) buttonAction(i, entry);
        if (!g_buttons) break;  // the action closed the module
      }
      if (mayFlip && entry && (entry->flags & kMoreGames_EntryHasBack)) {
        MoreGames_Events_Send(MoreGames_EventCardFlip, nullptr);
        s.flipInProgress = true;
        s.backLoaded = false;
      }
    }
    s.tracking = false;
  }
  // Only a touch that was taken this tick moves the slide.
  if (kind != kCore_EventNone && s.tracking) {
    const float dx = e.fX - s.previousX;
    // A jump of more than 200 drops the slide. With tracking off, the release that follows is not
    // a tap either.
    if (std::fabs(dx) > 200) {
      s.tracking = false;
    } else if (s.rotation == 0) {
      s.slideDistance = s.downX - e.fX;
      s.velocity = dt > 0 ? dx / dt : 0;
      s.previousX = e.fX;
    }
  }
}

void MoreGames_SimulateImages(float dt) {
  MoreGames_CarouselState& s = g_state;
  const int count = static_cast<int>(MoreGames_GetEntryCount());
  if (s.flipInProgress) {
    // Eases along a quarter sine while flipTime runs to 0.5. At 0.25 the rotation is about 0.71,
    // or 0.29 on the way back.
    float r = std::sin(s.flipTime / 0.5f * static_cast<float>(M_PI) / 2);
    if (!s.flipTowardsBack) r = 1 - r;
    // The tick that passes halfway is held at exactly 0.5, where a centred card stands edge-on, so
    // the change of side is hidden.
    if ((s.frontVisible && r > 0.5f) || (!s.frontVisible && r < 0.5f)) {
      s.frontVisible = r < 0.5f;
      r = 0.5f;
    }
    s.rotation = r;
    if (s.flipTime <= 0.5f) {
      s.flipTime += dt;
    } else {
      // Snaps to an exact end value, because MoreGames_HandleEvents allows sliding only when
      // rotation equals 0.
      s.rotation = s.frontVisible ? 0.0f : 1.0f;
      s.flipTowardsBack = !s.flipTowardsBack;
      s.flipTime = 0;
      s.flipInProgress = false;
    }
    // Tried once per flip, on the first tick with the resources ready, whatever the loader
    // returns.
    if (s.flipInProgress && !s.backLoaded && MoreGames_Resources_IsReady()) {
      g_loader(static_cast<unsigned>(MoreGames_GetIndexCenter()), false);
      s.backLoaded = true;
    }
  }
  // Front images load only in quiet moments: no flip, no resource load under way and no fast
  // slide.
  if (!s.flipInProgress && !MoreGames_Resources_IsLoading() && (std::fabs(s.velocity) < 0.5f || !s.tracking)) {
    const int c = MoreGames_GetIndexCenter();
    const MoreGames_Entry* centre = MoreGames_GetEntry(static_cast<unsigned>(c));
    bool loaded = false;
    // The centre goes first, then the neighbours by distance: 4, 2, 5, 1 for centre 3. The loop
    // stops at the first success, so a call loads at most one front image.
    if (centre && !centre->frontTexture) {
      loaded = g_loader(static_cast<unsigned>(c), true);
    } else {
      for (int i : {c + 1, c - 1, c + 2, c - 2}) {
        if (i < 0 || i >= count) continue;
        const MoreGames_Entry* e = MoreGames_GetEntry(static_cast<unsigned>(i));
        if (!e || e->frontTexture) continue;
        if ((loaded = g_loader(static_cast<unsigned>(i), true))) break;
      }
    }
    (void)loaded;
  }
  if (s.tracking && !s.flipInProgress) {
    // A slide of 100 units is one card. From card 2, a slide of 60 gives 2.6, more than half a
    // card from destination 2, so the destination becomes 3. The limits keep the rounded result
    // within 0 to count - 1 and let nothing through when count is 0.
    const float position = s.baseImage + s.slideDistance * 0.01f;
    if (std::fabs(position - static_cast<float>(s.destination)) > 0.5f && position > -0.5f &&
        position < count - 0.5f) {
      MoreGames_Events_Send(MoreGames_EventCarouselMove, nullptr);
      s.destination = static_cast<unsigned>(std::max(0.0f, std::round(position)));
    }
  }
  // Covers dt * 8 of the remaining distance: with dt 0.02, a move from 0 to 1 reaches 0.16, then
  // about 0.29.
  s.curIndex += (static_cast<float>(s.destination) - s.curIndex) * dt * 8;
}

void MoreGames_SimulateButtons(float dt) {
  if (!g_buttons) return;
  MoreGames_CarouselState& s = g_state;
  const MoreGames_Entry* e = MoreGames_GetEntry(static_cast<unsigned>(MoreGames_GetIndexCenter()));
  MoreGames_Button& play = g_buttons[kMoreGames_ButtonPlay];
  MoreGames_Button& info = g_buttons[kMoreGames_ButtonInfo];
  // A movie comes from the movie folder, so unlike other links it needs no internet.
  play.enabled = e && e->playLink && *e->playLink && (MoreGames_IsMovieLink(e->playLink) || s.internet);
  info.enabled = e && e->infoLink && s.internet;
  const float size = (MoreGames_GetOptionFlags() & kMoreGames_OptionLargeInfo) ? 64.0f : 32.0f;
  // Info is placed before play, whose x is taken from info.x0. Size 32 puts them at (443, 283) and
  // (405, 283); size 64 at (411, 251) and (373, 283).
  if (info.enabled)
    setRect(info, static_cast<float>(static_cast<int>(480 - size - 5)), static_cast<float>(static_cast<int>(320 - 5 - size)),
            size, size);
  if (play.enabled) setRect(play, static_cast<float>(static_cast<int>(info.x0 - 32 - 6)), 320 - 5 - 32, 32, 32);
  if (!info.pressed) {
    s.infoTimer += 2 * dt;
    s.infoOpacity = 0.5f + 0.5f * std::cos(s.infoTimer);
  } else {
    s.infoOpacity = std::min(1.0f, s.infoOpacity + dt);
    // Makes the pulse restart from its peak, cos(0) = 1, once the button is let go.
    s.infoTimer = 0;
  }
}

void MoreGames_Rendering_Setup() { glClearColor(0, 0, 0, 1); }

void MoreGames_Render() {
  MoreGames_Window_MakeCurrent();
  glClear(GL_COLOR_BUFFER_BIT);
  const int c = MoreGames_GetIndexCenter();
  const int count = static_cast<int>(MoreGames_GetEntryCount());
  // The neighbours darken to 0.35 while the centre card is fully turned.
  const float dim = 1 - 0.65f * g_state.rotation;
  // Cards are drawn with the depth test off, so order decides what covers what: on each side the
  // far card before the near one, then the centre, then the buttons.
  for (int i : {c - 2, c - 1, c + 2, c + 1})
    if (i >= 0 && i < count) MoreGames_RenderGame(static_cast<unsigned>(i), dim, false);
  if (c >= 0 && c < count) MoreGames_RenderGame(static_cast<unsigned>(c), 1, true);
  for (unsigned b = 0; b < kMoreGames_ButtonCount; ++b) MoreGames_RenderButton(b);
}

void MoreGames_RenderGame(unsigned index, float brightness, bool isCentre) {
  MoreGames_Entry* entry = MoreGames_GetEntry(index);
  if (!entry) return;
  const float rotation = g_state.rotation;
  crMatrixMode(GL_PROJECTION);
  crLoadIdentity();
  // The quarter turn fits the landscape scene to the portrait surface; 1.5 is 480 / 320.
  crRotatef(-90, 0, 0, 1);
  crPerspective(40, 1.5f, 0.5f, 128);
  crMatrixMode(GL_MODELVIEW);
  crLoadIdentity();
  crTranslatef(0, 0, -2.2f);
  // Signed distance from the centre, in cards. At d = 1 the yaw is -55, x is 0.8 and z is -0.8; at
  // d = 2 the yaw stays, x is 1.5 and z stops at -1. Both branches of x agree at 1, so a card does
  // not jump there.
  const float d = static_cast<float>(index) - g_state.curIndex;
  float yaw = std::clamp(d * -55.0f, -55.0f, 55.0f);
  const float x = 0.7f * d + (std::fabs(d) < 1 ? 0.1f * d : std::copysign(0.1f, d));
  float y = 0.16f;
  const float z = -std::min(0.8f * std::fabs(d), 1.0f);
  if (isCentre) {
    yaw += 180 * rotation;
    if (entry->flags & kMoreGames_EntryLandscapeBack) y = 0.16f - 0.05f * rotation;
  }
  crTranslatef(x, y, z);
  crRotatef(yaw, 0, 1, 0);
  // Full brightness up to one card away, then half a step less per card: d = 2 gives 0.5.
  const float b = brightness * (1 - std::max(std::fabs(d) - 1, 0.0f) / 2);
  crDisable(GL_DEPTH_TEST);
  crEnable(GL_TEXTURE_2D);
  // Stays in use while the card's own image is not loaded.
  crSetTexture(Core_GetTexture("default"));
  const bool back = isCentre && rotation >= 0.5f;
  MoreGames_ImageSlot* slot = MoreGames_GetImageInfo(index, !back);
  if (isCentre) crTranslatef(0, -0.1f * rotation, 0);
  if (back) {
    // The half turn mirrors the back, and the negative x scale undoes that. A landscape back is
    // stretched in width, any other in height.
    if (entry->flags & kMoreGames_EntryLandscapeBack)
      crScalef(-1.5f, 1, 1);
    else
      crScalef(-1, 1.5f, 1);
    if (entry->backTexture) crSetTexture(entry->backTexture);
  } else if (entry->frontTexture) {
    crSetTexture(entry->frontTexture);
  }
  if (slot) {
    // Texture coordinate 1 lies at the card's lower edge. The first quad hangs below that edge
    // with the same coordinates upside down and fades to black as a reflection; the second is the
    // card.
    const float u = slot->u, v = slot->v;
    crBegin(CR_QUADS);
    crColor4f(0.65f, 0.65f, 0.65f, 0.6f * b);
    crTexCoord2f(0, 1);
    crVertex2f(-0.5f, -0.5f);
    crTexCoord2f(u, 1);
    crVertex2f(0.5f, -0.5f);
    crColor4f(0, 0, 0, 0.6f * b);
    crTexCoord2f(u, 1 - v);
    crVertex2f(0.5f, -1.5f);
    crTexCoord2f(0, 1 - v);
    crVertex2f(-0.5f, -1.5f);
    crColor4f(1, 1, 1, b);
    crTexCoord2f(0, 1);
    crVertex2f(-0.5f, -0.5f);
    crTexCoord2f(u, 1);
    crVertex2f(0.5f, -0.5f);
    crTexCoord2f(u, 1 - v);
    crVertex2f(0.5f, 0.5f);
    crTexCoord2f(0, 1 - v);
    crVertex2f(-0.5f, 0.5f);
    crEnd();
  }
  if (back && (MoreGames_GetOptionFlags() & kMoreGames_OptionBackFrame)) {
    crDisable(GL_TEXTURE_2D);
    crBegin(CR_LINE_LOOP);
    // The frame fades in from 0 at edge-on, through 0.5 at rotation 0.75, to 1 when turned.
    crColor4f(0.85f, 0.85f, 0.85f, 2 * (rotation - 0.5f));
    crVertex2f(-0.5f, -0.5f);
    crVertex2f(0.5f, -0.5f);
    crVertex2f(0.5f, 0.5f);
    crVertex2f(-0.5f, 0.5f);
    crEnd();
    crEnable(GL_TEXTURE_2D);
  }
  if (isCentre) {
    const platform::Rect bounds = MoreGames_Window_GetBounds();
    // Independent of which way the bounds are turned: 320 x 480 gives 480, and so a text box 336
    // wide.
    const float longSide = static_cast<float>(std::max(bounds.width, bounds.height));
    Core_SetFont(Core_Font_ArialBoldMT);
    Core_SetFontColor(255, 255, 255);
    Core_SetFontOpacity(1 - rotation);
    Core_SetFontAlignment(1);
    Core_SetFontDropShadow(0.75f, 0.5f);
    Core_SetFontSize(14);
    Core_MoveFontPenTo(240, 240);
    const platform::Point titleBox{longSide, 20};
    Core_DrawStringUTF16(entry->title, 65535, &titleBox);
    Core_SetFontSize(12);
    Core_MoveFontPenTo(240, 261);
    const platform::Point textBox{0.7 * longSide, 48};
    Core_DrawStringUTF16(entry->text, 65535, &textBox);
  }
}

void MoreGames_RenderButton(unsigned index) {
  if (index > 5) {
    Core_FatalAlert("Error in MoreGames_RenderButton!");
    return;
  }
  // Returns before Core_Set2DFrustum(true), which is paired with the false call at the end.
  if (!g_buttons || !g_buttons[index].enabled) return;
  const MoreGames_Button& b = g_buttons[index];
  Core_Set2DFrustum(true);
  crEnable(GL_TEXTURE_2D);
  Core_Texture* glow = Core_GetTexture("glow");
  if (index == kMoreGames_ButtonInfo) {
    // Kept until MoreGames_SetupButtons resets it. A 32-unit button with a pad of 20 gets a glow
    // 72 wide.
    if (g_glowPad < 0) g_glowPad = (MoreGames_GetOptionFlags() & kMoreGames_OptionLargeInfo) ? 40.0f : 20.0f;
    crSetTexture(glow);
    crBegin(CR_QUADS);
    crColor4f(1, 1, 1, g_state.infoOpacity);
    quad(b.x0 - g_glowPad, b.y0 - g_glowPad, b.x1 + g_glowPad, b.y1 + g_glowPad);
    crEnd();
  }
  crSetTexture(b.pressed && b.pressedTexture ? b.pressedTexture : b.texture);
  crBegin(CR_QUADS);
  crColor4f(1, 1, 1, 1);
  quad(b.x0, b.y0, b.x1, b.y1);
  crEnd();
  // Drawn after the button and so over it, while info's pulsing glow lies beneath.
  if (b.pressed && glow) {
    crSetTexture(glow);
    crBegin(CR_QUADS);
    crColor4f(1, 1, 1, 1);
    quad(b.x0 - 10, b.y0 - 10, b.x1 + 10, b.y1 + 10);
    crEnd();
  }
  Core_Set2DFrustum(false);
}

// Also called for a refused movie name, with 1 as the failure result. Other results send the end
// event alone.
void MoreGames_PlayComplete(int result) {
  if (result == 1) MoreGames_Events_Send(MoreGames_EventError, nullptr);
  MoreGames_Events_Send(MoreGames_EventMovieEnd, nullptr);
}

}  // namespace moregames
