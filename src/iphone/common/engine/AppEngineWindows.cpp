// The dialog window: message boxes, confirmations, paged texts, panels and
// the text-message window with its sender's portrait.
#include <algorithm>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/zel_sdk/SDKUtils.h"

namespace {

// The value is 2 (centre across) plus 64 (baseline), with 2 meaning the same as in the text
// anchors that initWindow decodes.
constexpr int kCounterAnchor = 66;  // centred, baseline
constexpr int kButtonSpread = 115;

// Text ids 2 and -1 both stand for no message. initWindow likewise treats 2 as a window without
// text.
bool hasMessage(const CutsceneStep& s) { return s.text != 2 && s.text != -1; }

// A step's second portrait, or -1 for none.
int secondPortrait(const CutsceneStep& s) { return s.nextPortrait == 2 || s.nextPortrait < 0 ? -1 : s.nextPortrait; }

}  // namespace

// A negative start counts as 0, and a start past the end gives -1. With skipRead, steps already
// marked as shown are passed over as well, so -1 can also mean that everything has been read.
int AppEngine::findWindowStep(const midp::array<CutsceneStep>& steps, int from, bool skipRead) {
  for (int i = std::max(from, 0); i < steps.length; ++i) {
    if (!hasMessage(steps[i])) continue;
    if (skipRead && steps[i].shown) continue;
    return i;
  }
  return -1;
}

namespace {

// Lines per page of a text area; at least one.
int linesPerPage(int height) {
  const int line = SDKUtils::getLineSize();
  if (line <= 0) return 1;
  // The last line of a page needs no leading below it, so one leading is added before dividing.
  // With a line size of 20 that includes 4 of leading, a height of 96 gives 100 / 20 = 5 lines,
  // where 96 / 20 would give 4.
  return std::max(1, (height + SDKUtils::getLeadingSpacing()) / line);
}

// Rounds up: at 5 lines per page, 10 lines give 9 / 5 + 1 = 2 pages and 11 lines give 3.
int pagesOf(int lines, int perPage) { return perPage > 0 ? (lines - 1) / perPage + 1 : 1; }

}  // namespace

// Starts from the full text area and lets buttons, title strip, portrait and counter each take
// their share. Text is wrapped only once its width is final, and the drawing point is worked out
// last, from what remains. Without WINDOW_WRAP the caller must already have wrapped the text to w
// - 108.
void AppEngine::initWindow(int, int, int textId, const midp::array<CutsceneStep>& steps, int flags, int x, int y,
                           int w, int h, int textAnchor) {
  // A conversation with nothing left to show leaves the present window untouched. The test reads
  // windowSkipRead, so that must be set before the call. It also guarantees that the search
  // further down finds a step.
  if (steps.length > 0 && findWindowStep(steps, 0, windowSkipRead) < 0) return;
  QuadEffectManager& q = quadEffectManager;
  const int W = getWidth();
  windowState = WINDOW_OPENING;
  windowAnswer = 0;
  const bool paged = (flags & WINDOW_PAGED) && textId != 2;

  windowTextX = x + 54;
  windowTextY = y + 8;
  windowTextW = w - 108;
  windowTextH = h - 16;
  windowTextAnchor = textAnchor;

  // Quad positions and sizes are in 16.16 fixed point, hence the shift of each pixel value by 16.
  q.setMeshBounds(WINDOW_BACKING_MESH, x << 16, y << 16, w << 16, h << 16, QuadEffectManager::LEFT | QuadEffectManager::TOP);
  q.setMeshVisible(WINDOW_EXTRA_MESH, (flags & WINDOW_EXTRA) != 0);
  q.setGroupVisible(WINDOW_YES_GROUP, (flags & WINDOW_YES_BUTTON) != 0);
  q.setGroupVisible(WINDOW_NO_GROUP, (flags & WINDOW_NO_BUTTON) != 0);

  // Buttons sit at the bottom of the text area with a margin of 10. For a button 40 high the
  // centre lies 30 above the bottom, and the text gives up 60: the button and 10 on either side of
  // it.
  if (flags & (WINDOW_YES_BUTTON | WINDOW_NO_BUTTON)) {
    const int bh = q.getMeshHeight(WINDOW_YES_MESH);
    const int cy = windowTextY + windowTextH - bh / 2 - 10;
    // The pair stands 115 either side of the screen centre, No on the left. A lone No button is
    // centred instead.
    if (flags & WINDOW_YES_BUTTON) {
      q.setGroupPosition(WINDOW_NO_GROUP, (W / 2 - kButtonSpread) << 16, cy << 16, 0);
      q.setGroupPosition(WINDOW_YES_GROUP, (W / 2 + kButtonSpread) << 16, cy << 16, 0);
    } else {
      q.setGroupPosition(WINDOW_NO_GROUP, (W / 2) << 16, cy << 16, 0);
    }
    windowTextH -= bh + 20;
  }

  q.setMeshVisible(WINDOW_TITLE_MESH, (flags & WINDOW_TITLE_STRIP) != 0);
  if (flags & WINDOW_TITLE_STRIP) {
    const int th = q.getMeshHeight(WINDOW_TITLE_MESH);
    q.setMeshPosition(WINDOW_TITLE_MESH, (W / 2) << 16, (windowTextY + th / 2) << 16, 0);
    windowTextY += th + 10;
    windowTextH -= th + 10;
  }

  // The portrait takes the left of the text area. Its column is sized from frame 0 of the first
  // step's animation plus a gap of 18, and keeps that width for the whole conversation.
  windowSteps = steps;
  windowStep = 0;
  if (steps.length > 0) {
    windowPortraitX = windowTextX;
    windowPortraitY = windowTextY;
    const int pw = AnimationManager::getAnimFrameWidth(steps[0].kind, 0) + 18;
    windowTextX += pw;
    windowTextW -= pw;
  }

  // This has to follow the portrait column, which narrows windowTextW.
  if ((flags & WINDOW_WRAP) && textId != 2) wrapString(textId, WINDOW_FONT, windowTextW);

  windowCounterX = windowCounterY = -1;
  if (paged) {
    setFont(WINDOW_FONT);
    const bool counter = (flags & WINDOW_COUNTER) != 0;
    // Room for the counter is taken before the pages are counted, since it reduces the lines that
    // fit. Text that comes out as a single page gets the room back and shows no counter. Text that
    // would fit only without the counter therefore becomes two pages.
    const int counterH = SDKUtils::getBaselinePosition() + 8;
    if (counter) {
      windowCounterX = x + w / 2;
      windowCounterY = windowTextY + windowTextH;
      windowTextH -= counterH;
    }
    windowLinesPerPage = linesPerPage(windowTextH);
    windowPage = 0;
    windowPageCount = pagesOf(getNumWrappedLines(), windowLinesPerPage);
    if (windowPageCount < 2) {
      if (counter) windowTextH += counterH;
      windowCounterX = windowCounterY = -1;
    } else if (counter) {
      // The digit strings are made on first use and kept for later windows. Numbers are capped at
      // 99, so they never need more than two digits.
      if (!windowPageText.getString()) windowPageText = SDKStringZel(PAGE_DIGITS, 0);
      if (!windowPageCountText.getString()) windowPageCountText = SDKStringZel(PAGE_DIGITS, 0);
      intToSDKString(std::min(windowPage + 1, 99), false, windowPageText);
      intToSDKString(std::min(windowPageCount, 99), false, windowPageCountText);
    }
  } else {
    // With -1 here renderWindow draws the whole text at once, and nextPage finds nothing to turn.
    windowPage = windowPageCount = windowLinesPerPage = -1;
  }

  // The first step to show may differ from the one whose text was wrapped above, for example when
  // step 0 has been read already. Its own text is wrapped now and the pages counted again.
  if (steps.length > 0) {
    windowStep = findWindowStep(steps, 0, windowSkipRead);
    windowStepTimer = PORTRAIT_CHANGE_MS;
    wrapString(steps[windowStep].text, WINDOW_FONT, windowTextW);
    if (windowLinesPerPage < 1) {
      setFont(WINDOW_FONT);
      windowLinesPerPage = linesPerPage(windowTextH);
    }
    windowPage = 0;
    windowPageCount = pagesOf(getNumWrappedLines(), windowLinesPerPage);
  }

  if (textId == 2) {
    windowTextPointX = windowTextPointY = -1;
  } else {
    // Bits 1, 2 and 4 choose the left, centre or right of the text area, and 8, 16 and 32 its top,
    // middle or bottom. Left and top are the defaults. The same anchor goes to the drawing call,
    // so point and anchor have to agree.
    if (textAnchor & 1)
      windowTextPointX = windowTextX;
    else if (textAnchor & 2)
      windowTextPointX = windowTextX + windowTextW / 2;
    else if (textAnchor & 4)
      windowTextPointX = windowTextX + windowTextW;
    else
      windowTextPointX = windowTextX;
    if (textAnchor & 8)
      windowTextPointY = windowTextY;
    else if (textAnchor & 16)
      windowTextPointY = windowTextY + windowTextH / 2;
    else if (textAnchor & 32)
      windowTextPointY = windowTextY + windowTextH;
    else
      windowTextPointY = windowTextY;
  }

  // updateWindow advances this animation, and renderWindow holds back text and portrait until it
  // has finished.
  q.playAnim(WINDOW_OPEN_ANIM, AnimPlayerQuad::RESTART);
}

// ---- The openers ----

void AppEngine::initWindowSms(const midp::array<CutsceneStep>& steps, int, bool skipRead) {
  if (steps.length == 0) return;
  const int first = findWindowStep(steps, 0, skipRead);
  if (first < 0) return;
  // Stored before initWindow, which reads it to choose the first step. nextPage uses it again for
  // the later ones.
  windowSkipRead = skipRead;
  const int W = getWidth(), H = getHeight();
  // The extra 16 matches the 8 that initWindow leaves above and below, so the text area is exactly
  // one portrait high.
  const int h = AnimationManager::getAnimFrameHeight(steps[0].kind, 0) + 16;
  // A first step without a message gives way to the first one shown.
  const int textId = hasMessage(steps[0]) ? steps[0].text : steps[first].text;
  initWindow(2, 2, textId, steps, WINDOW_WRAP | WINDOW_PAGED | WINDOW_EXTRA, 0, (H - h) / 2, W, h, 1 | 16);
  playInterfaceSound(SOUND_MESSAGE_OPEN);
  setSMSKeys();
}

void AppEngine::initWindowMultiPageText(int a, int b, int textId) {
  const int W = getWidth(), H = getHeight();
  // Repeats the gap above the soft key below it: a key at 5 with a height of 40 puts the window at
  // 50.
  const int y = 2 * quadEffectManager.getMeshTop(SOFT_KEY_MESHES[0]) + quadEffectManager.getMeshHeight(SOFT_KEY_MESHES[0]);
  initWindow(a, b, textId, midp::array<CutsceneStep>(), WINDOW_WRAP | WINDOW_PAGED | WINDOW_COUNTER, 0, y, W, H - y - 8,
             1 | 8);
}

void AppEngine::initWindowMessageBox(int textId) {
  const int W = getWidth(), H = getHeight();
  // Wrapped here because the line count decides the window's height. The flags are 0, so
  // initWindow keeps this wrapping, and w - 108 gives back the same W / 2.
  const int lines = wrapString(textId, WINDOW_FONT, W / 2);
  setFont(WINDOW_FONT);
  const int w = W / 2 + 108;
  // Three lines of 20 with 4 of leading make 56, so the window is 106 high. Taking off the inset
  // of 16 leaves 34 spare, split evenly by the vertical centring.
  const int h = lines * SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing() + 50;
  initWindow(2, 2, textId, midp::array<CutsceneStep>(), 0, W / 2 - w / 2, H / 2 - h / 2, w, h, 2 | 16);
}

// The choice ends up in windowAnswer, 1 for yes and 2 for no, which stays readable after the
// window closes, until initWindow clears it.
void AppEngine::initWindowConfirm(int textId, int y, int h) {
  initWindow(2, 2, textId, midp::array<CutsceneStep>(), WINDOW_WRAP | WINDOW_YES_BUTTON | WINDOW_NO_BUTTON | WINDOW_EXTRA,
             0, y, getWidth(), h, 2 | 16);
}

void AppEngine::initWindowDecline(int textId, int y, int h) {
  initWindow(2, 2, textId, midp::array<CutsceneStep>(), WINDOW_WRAP | WINDOW_NO_BUTTON | WINDOW_EXTRA, 0, y, getWidth(),
             h, 2 | 16);
}

void AppEngine::initWindowStatsTitled(int lines, int font, int extra) {
  const int W = getWidth(), H = getHeight();
  setFont(font);
  // Text id 2 leaves the window without text of its own, so the height comes from the given line
  // count and font. Any extra other than -1 adds 27.
  int h = lines * SDKUtils::getLineSize() + SDKUtils::getLeadingSpacing() + 64;
  if (extra != -1) h += 27;
  const int y = (H - h - 8) / 2;
  initWindow(2, 2, 2, midp::array<CutsceneStep>(), 0, 50, y, W - 100, h, 0);
  quadEffectManager.setMeshPosition(PANEL_HEADER_MESH, 0, (y + 23) << 16, QuadEffectManager::TOP);
}

void AppEngine::initWindowCarsUnlocked(int textId) {
  QuadEffectManager& q = quadEffectManager;
  const int W = getWidth(), H = getHeight();
  const int lines = wrapString(textId, WINDOW_FONT, W / 2);
  setFont(WINDOW_FONT);
  const int block = lines * SDKUtils::getLineSize() - SDKUtils::getLeadingSpacing();
  const int header = q.getMeshHeight(PANEL_HEADER_MESH), strip = q.getMeshHeight(WINDOW_TITLE_MESH);
  const int w = W / 2 + 108;
  // The height stacks strip, header and text with gaps of 6 above, between and below them, 24 in
  // all.
  const int h = header + strip + block + 24;
  const int y = (H - h) / 2;
  initWindow(2, 2, textId, midp::array<CutsceneStep>(), WINDOW_WRAP | WINDOW_TITLE_STRIP, W / 2 - w / 2, y, w, h,
             2 | 16);
  // These placements must follow initWindow, which puts the strip and the text point elsewhere.
  // The text centre is 18 (three gaps) plus half the block below the strip and header.
  q.setMeshPosition(WINDOW_TITLE_MESH, (W / 2) << 16, (y + 6) << 16, QuadEffectManager::TOP);
  q.setMeshPosition(PANEL_HEADER_MESH, 0, (y + strip + 12) << 16, QuadEffectManager::TOP);
  windowTextPointY = y + strip + header + block / 2 + 18;
}

// ---- Running the window ----

void AppEngine::updateWindow(int dt) {
  QuadEffectManager& q = quadEffectManager;
  // A plain window goes from opening to open, a conversation to portrait entering and then message
  // shown. Conversations never reach WINDOW_OPEN, so they take no button presses.
  switch (windowState) {
    case WINDOW_OPENING:
      q.updateAnim(WINDOW_OPEN_ANIM, dt);
      if (isQuadAnimPlaying(WINDOW_OPEN_ANIM)) break;
      if (windowSteps.length == 0) {
        windowState = WINDOW_OPEN;
      } else {
        windowPortrait.startAnim(PORTRAIT_ENTER_ANIM, true, false);
        windowState = WINDOW_PORTRAIT_ENTERING;
      }
      break;
    case WINDOW_CLOSING:
      q.updateAnim(WINDOW_OPEN_ANIM, dt);
      if (!isQuadAnimPlaying(WINDOW_OPEN_ANIM)) windowState = WINDOW_CLOSED;
      break;
    case WINDOW_PORTRAIT_ENTERING:
      windowPortrait.updateAnim(dt);
      if (windowPortrait.running) break;
      windowPortrait.startAnim(windowSteps[windowStep].kind, true, true);
      windowState = WINDOW_MESSAGE_SHOWN;
      setSMSKeys();
      break;
    case WINDOW_MESSAGE_SHOWN:
      windowPortrait.updateAnim(dt);
      // The timer runs out once per step. At 30 with a dt of 50 it drops to -20 and starts the
      // second portrait, if there is one; later updates skip the block, so that animation is not
      // restarted.
      if (windowStepTimer > 0) {
        windowStepTimer -= dt;
        const int next = secondPortrait(windowSteps[windowStep]);
        if (windowStepTimer <= 0 && next >= 0) windowPortrait.startAnim(next, true, true);
      }
      break;
    case WINDOW_PORTRAIT_LEAVING:
      windowPortrait.updateAnim(dt);
      if (windowPortrait.running) break;
      // nextPage sets windowStep to the step count when no message is left, and that closes the
      // window. Otherwise the next text is wrapped here, while no message is being drawn.
      if (windowStep < 0 || windowStep >= windowSteps.length) {
        q.playAnimReverse(WINDOW_OPEN_ANIM, 0);
        windowState = WINDOW_CLOSING;
        windowTextPointX = windowTextPointY = -1;
      } else {
        windowPortrait.startAnim(PORTRAIT_ENTER_ANIM, true, false);
        windowState = WINDOW_PORTRAIT_ENTERING;
        windowStepTimer = PORTRAIT_CHANGE_MS;
        wrapString(windowSteps[windowStep].text, WINDOW_FONT, windowTextW);
        windowPage = 0;
        windowPageCount = pagesOf(getNumWrappedLines(), windowLinesPerPage);
      }
      break;
    case WINDOW_BUTTON_PRESSED:
      q.updateAnim(WINDOW_YES_PRESS_ANIM, dt);
      q.updateAnim(WINDOW_NO_PRESS_ANIM, dt);
      if (isQuadAnimPlaying(WINDOW_YES_PRESS_ANIM) || isQuadAnimPlaying(WINDOW_NO_PRESS_ANIM)) break;
      // The state goes back to open so that clearWindow takes its ordinary closing path, without
      // snapping the press animations that have just ended.
      windowState = WINDOW_OPEN;
      clearWindow(false);
      break;
    default:
      break;
  }
}

void AppEngine::renderWindow(midp::Graphics* g) {
  quadEffectManager.render(g, WINDOW_LAYER);
  // The same animation serves opening and closing, so text and portrait are hidden during both.
  if (windowState == WINDOW_CLOSED || isQuadAnimPlaying(WINDOW_OPEN_ANIM)) return;
  const bool messages = windowSteps.length > 0;
  if (windowTextPointX != -1 || windowTextPointY != -1) {
    if (!messages || windowState == WINDOW_MESSAGE_SHOWN) {
      if (windowLinesPerPage > 0 && windowPage >= 0) {
        drawPartWrappedString(g, WINDOW_FONT, windowTextPointX, windowTextPointY, windowTextAnchor,
                              windowPage * windowLinesPerPage, windowLinesPerPage);
      } else {
        drawWrappedString(g, WINDOW_FONT, windowTextPointX, windowTextPointY, windowTextAnchor);
      }
    }
  }
  if (windowCounterX != -1 || windowCounterY != -1) {
    // The counter is left out when no shared buffer is to be had. A buffer that was obtained must
    // be released after drawing.
    if (SDKStringZel* s = getStringBuffer()) {
      appendString(*s, TEXT_PAGE);
      appendString(*s, " ");
      appendString(*s, windowPageText);
      appendString(*s, TEXT_PAGE_OF);
      appendString(*s, windowPageCountText);
      drawString(g, *s, WINDOW_FONT, windowCounterX, windowCounterY, kCounterAnchor);
      releaseStringBuffer(*s);
    }
  }
  if (messages) windowPortrait.drawAnim(g, windowPortraitX, windowPortraitY);
}

void AppEngine::windowPointerReleased(int x, int y) {
  // Once a button is pressed the state is no longer open, so a second tap cannot change the answer
  // while the press animation plays.
  if (windowState != WINDOW_OPEN) return;
  QuadEffectManager& q = quadEffectManager;
  int anim, answer, sound;
  // A button counts only while its group shows.
  if (q.getGroupVisible(WINDOW_YES_GROUP) && q.isPointWithinMesh(WINDOW_YES_MESH, x, y, 0, 0)) {
    anim = WINDOW_YES_PRESS_ANIM, answer = 1, sound = SOUND_YES;
  } else if (q.getGroupVisible(WINDOW_NO_GROUP) && q.isPointWithinMesh(WINDOW_NO_MESH, x, y, 0, 0)) {
    anim = WINDOW_NO_PRESS_ANIM, answer = 2, sound = SOUND_NO;
  } else {
    return;
  }
  q.playAnim(anim, AnimPlayerQuad::RESTART);
  windowAnswer = answer;
  windowState = WINDOW_BUTTON_PRESSED;
  restartInterfaceSound(sound);
}

// One call serves both kinds of window: paged text goes round from the last page to the first,
// while a conversation runs through a message's pages and then moves to the next step.
void AppEngine::nextPage() {
  if (windowState == WINDOW_OPEN) {
    // A window that is not paged has nothing to turn.
    if (windowPageCount < 1) return;
    windowPage = (windowPage + 1) % windowPageCount;
    if (!windowPageText.getString()) windowPageText = SDKStringZel(PAGE_DIGITS, 0);
    intToSDKString(std::min(windowPage + 1, 99), false, windowPageText);
    return;
  }
  // Messages move on only while one is shown.
  if (windowSteps.length == 0 || windowState != WINDOW_MESSAGE_SHOWN) return;
  if (windowStep < 0 || windowStep >= windowSteps.length) return;
  ++windowPage;
  if (windowPage < windowPageCount) return;
  // This is the mark findWindowStep tests when read messages are to be skipped. It is set only
  // after the last page has been passed.
  windowSteps[windowStep].shown = true;
  const int next = findWindowStep(windowSteps, windowStep + 1, windowSkipRead);
  // The index next - 1 is valid because the search began at windowStep + 1. When the kinds match,
  // the portrait stays and only the text changes; otherwise it leaves first.
  if (next >= 0 && windowSteps[next].kind == windowSteps[next - 1].kind) {
    windowStep = next;
    windowStepTimer = PORTRAIT_CHANGE_MS;
    wrapString(windowSteps[windowStep].text, WINDOW_FONT, windowTextW);
    windowPage = 0;
    windowPageCount = pagesOf(getNumWrappedLines(), windowLinesPerPage);
    return;
  }
  // The step count itself serves as the end marker that updateWindow looks for once the portrait
  // has left.
  windowStep = next >= 0 ? next : windowSteps.length;
  windowPortrait.startAnim(PORTRAIT_LEAVE_ANIM, true, false);
  playInterfaceSound(SOUND_MESSAGE_NEXT);
  windowState = WINDOW_PORTRAIT_LEAVING;
  setSMSKeys();
}

void AppEngine::clearWindow(bool immediate) {
  QuadEffectManager& q = quadEffectManager;
  if (immediate) {
    windowState = WINDOW_CLOSED;
    // The quads take the closed pose at once.
    if (AnimPlayerQuad* open = quadAnim(WINDOW_OPEN_ANIM)) open->snapToFrame(0);
    return;
  }
  // The open animation is played backwards and updateWindow sets the closed state when it ends. A
  // window already closing or closed falls to the default, so its closing is not started again.
  switch (windowState) {
    // A press cut short jumps to frame 1 of both button animations before the window closes.
    case WINDOW_BUTTON_PRESSED:
      if (AnimPlayerQuad* p = quadAnim(WINDOW_YES_PRESS_ANIM)) p->snapToFrame(1);
      if (AnimPlayerQuad* p = quadAnim(WINDOW_NO_PRESS_ANIM)) p->snapToFrame(1);
      [[fallthrough]];
    case WINDOW_OPEN:
    case WINDOW_OPENING:
    case WINDOW_PORTRAIT_ENTERING:
    case WINDOW_MESSAGE_SHOWN:
      q.playAnimReverse(WINDOW_OPEN_ANIM, 0);
      windowState = WINDOW_CLOSING;
      break;
    default:
      break;
  }
}
