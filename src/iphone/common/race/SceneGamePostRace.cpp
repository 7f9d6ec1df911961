// The post-race pages (results, record, style-point tally, messages, movie,
// new sector, cars unlocked) and the pages no race state leads to: the
// pre-race statistics, the upload question, the login page and its error.
#include <cstring>

#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/PooledString.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/generic/AnimationManager.h"
#include "iphone/generic/MediaManager.h"
#include "iphone/generic/QuadEffectManager.h"

namespace {

constexpr int kReleased = 2;
constexpr int kHeadingMesh = 24;
constexpr int kTitleMesh = 25;
constexpr int kTitleAnim = 22;
constexpr int kSoftKeyAnim = 98;
constexpr int kPageGroup = 2;
constexpr int kCountSound = 146;
constexpr int kCountedSound = 145;


// The horizontal middle of a mesh in pixels; an odd width is rounded down.
int centreX(QuadEffectManager& q, int mesh) { return q.getMeshLeft(mesh) + (q.getMeshWidth(mesh) >> 1); }

// Tells whether a cutscene has anything for the message window, since movie steps have no text to
// show there. A null cutscene has none.
bool hasTextStep(const Cutscene* c) {
  if (!c) return false;
  for (int i = 0; i < c->steps.length; ++i)
    if (c->steps[i].kind != CutsceneStep::KIND_MOVIE) return true;
  return false;
}

// The login texts: program lifetime, memory only, wiped at exit.
struct LoginStore {
  char email[SceneGame::LOGIN_BUFFER] = {};
  char password[SceneGame::LOGIN_BUFFER] = {};
  ~LoginStore() {
    // Writing through volatile pointers keeps the compiler from dropping stores to memory that is
    // about to go out of use.
    volatile char* a = email;
    volatile char* b = password;
    for (int i = 0; i < SceneGame::LOGIN_BUFFER; ++i) {
      a[i] = 0;
      b[i] = 0;
    }
    // The static pointers outlive the store, so they are cleared with it.
    SceneGame::email = nullptr;
    SceneGame::password = nullptr;
  }
};

LoginStore& loginStore() {
  // The store is built on the first call and destroyed at exit. If no login page is ever used, it
  // never exists.
  static LoginStore store;
  return store;
}

}  // namespace

char* SceneGame::email = nullptr;
char* SceneGame::password = nullptr;
// 1 means typing goes to the email address, 0 to the password.
signed char SceneGame::email_selected = 1;
signed char SceneGame::caps = 0;
// The key last pressed, or -1 for none. keybd_anim is how many pixels lower that key is still
// drawn; renderLogin counts it down.
int SceneGame::keybd_pressed = -1;
int SceneGame::keybd_anim = 0;
// Forty keys in four rows of ten, indexed alike in both tables. The last two, at 38 and 39, are
// not typed: processPointerPages uses them to switch case and to change field.
const char* const SceneGame::qwerty = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM@.re";
const char* const SceneGame::qwerty2 = "1234567890qwertyuiopasdfghjklzxcvbnm@.re";

// ---- The page set and sequence ----

Cutscene* SceneGame::postRaceCutscene() const {
  // Cutscene 1 comes before the outcome if it has any steps. Otherwise a win takes 2, a loss 3 and
  // any other outcome 0. The result can be null or empty, so callers test it.
  Cutscene* c = engine->getCurrentEventCutscene(1);
  if (c && c->steps.length > 0) return c;
  if (raceOutcome == OUTCOME_WON) return engine->getCurrentEventCutscene(2);
  if (raceOutcome == OUTCOME_LOST) return engine->getCurrentEventCutscene(3);
  return engine->getCurrentEventCutscene(0);
}

// Collects the pages to show as a set of bits, which updatePostRaceSequence then works through.
// Empty style rows are unlisted first, so the count tested below covers just those worth showing.
void SceneGame::initPostRacePages() {
  stylePointStats.unlistEmpty();
  if (engine->mediaManager) {
    engine->mediaManager->setGroupVolume(kPageGroup, 1.0f);
    engine->mediaManager->playMedia(kPageGroup, raceOutcome == OUTCOME_WON ? 17 : 18, 100);
  }
  // State 6 means no page is open, which lets the sequence pick the first one.
  postRacePageState = 6;
  postRacePage = 0;
  if (eventType == 9) {
    // This event shows its messages and nothing else, not even the results.
    postRacePages = PAGE_MESSAGES;
    return;
  }
  postRacePages = PAGE_RESULTS;
  // Without a win the results are the whole set; everything below is a reward or a follow-up to
  // winning.
  if (raceOutcome != OUTCOME_WON) return;
  if (newRecordStats.length > 0) postRacePages |= PAGE_RECORD;
  if (stylePointStats.listedCount() > 0) postRacePages |= PAGE_STYLE;
  const int sector = engine->getCurrentIncompleteSectorIndex();
  // A new sector is announced only if the first incomplete one differs from that at the race's
  // start and its index is at most 2.
  if (sector != sectorAtStart && sector <= 2) postRacePages |= PAGE_SECTOR;
  if (carsNewlyUnlocked > 0) postRacePages |= PAGE_CARS;
  const Cutscene* c = postRaceCutscene();
  if (c && c->steps.length > 0) postRacePages |= PAGE_MESSAGES;
  const Cutscene* movie = engine->getCurrentEventCutscene(7);
  if (movie && movie->steps.length > 0) postRacePages |= PAGE_MOVIE;
}

// Takes the next page when the last one is finished, and ends the race state once the set is
// empty.
void SceneGame::updatePostRaceSequence() {
  if (postRacePageState != 6) return;
  if (postRacePages == 0) {
    engine->setSoftKeys(0, 0);
    endState();
    return;
  }
  // This isolates the lowest set bit: from 0110 it takes 0010 and leaves 0100. Pages are thus
  // shown in the order of their bit values, whatever the order in which they were added.
  postRacePage = postRacePages & -postRacePages;
  postRacePages &= ~postRacePage;
  postRacePageState = 0;
}

// ---- The pages' states ----

void SceneGame::updatePostRace(int dt) {
  // A page runs through numbered states: 0 sets it up, 1 waits for the fade, 2 opens, 3 is shown,
  // 4 closes, 5 tidies up and 6 hands back to the sequence. Messages and the movie skip from 0 to
  // 3 and from 3 to 5.
  QuadEffectManager& q = engine->quadEffectManager;
  // Shared opening for pages with a title box. Soft keys stay off until state 2 sees that
  // everything has stopped moving.
  const auto openTitleBox = [&] {
    q.setMeshVisible(kTitleMesh, true);
    q.playAnimAcross(kTitleAnim, 2, 0, 1);
    engine->setSoftKeys(0, 0);
    postRacePageState = 2;
  };
  if (postRacePageState == 0) {
    switch (postRacePage) {
      case PAGE_RESULTS:
        engine->initWindowStatsTitled(resultStats.length, 1, -1);
        engine->setSoftKeys(0, 0);
        postRacePageState = 2;
        return;
      case PAGE_RECORD:
        // The title may wrap, so its line count is needed before the window can be sized.
        newRecordTitleLines = engine->wrapString(newRecordTitleTextId, 1, halfDisplayWidth);
        engine->initWindowStatsTitled(newRecordTitleLines + newRecordStats.length, 1, -1);
        openTitleBox();
        return;
      case PAGE_STYLE:
        // The extra rows match renderStylePointsTally: a blank line and the total, plus two money
        // rows after a win.
        engine->initWindowStatsTitled(stylePointStats.listedCount() + (raceOutcome == OUTCOME_WON ? 4 : 2), 1, 11);
        openTitleBox();
        return;
      case PAGE_MESSAGES: {
        Cutscene* c = postRaceCutscene();
        // With nothing but movie steps no window is opened, and state 3 moves on as soon as it
        // finds the window closed.
        if (hasTextStep(c)) engine->initWindowSms(c->steps, 10, false);
        postRacePageState = 3;
        return;
      }
      case PAGE_MOVIE:
        postRacePageState = 3;
        if (engine->checkPlayCutsceneVideo(7, true)) engine->startFadeOut();
        return;
      case PAGE_SECTOR:
      case PAGE_CARS:
        engine->setSoftKeys(0, 0);
        // These pages are shown after the screen has gone dark. A fade is started only from a
        // fully visible screen, so one already under way is not restarted.
        if (engine->isFadedIn()) engine->startFadeOut();
        postRacePageState = 1;
        return;
      default:
        // An unknown page counts as finished, so it cannot hold up the sequence.
        postRacePageState = 6;
        return;
    }
  }
  switch (postRacePage) {
    case PAGE_MESSAGES:
      if (postRacePageState == 3) {
        // The press set in processPointerPostRace is held until the key's animation ends. The keys
        // are then taken away, unless another message is already showing.
        if (messageNextPressed && !engine->isQuadAnimPlaying(kSoftKeyAnim)) {
          messageNextPressed = 0;
          if (engine->windowState != AppEngine::WINDOW_MESSAGE_SHOWN) {
            engine->unsetSMSKeys();
            engine->setSoftKeys(0, 0);
          }
        }
        engine->updateWindow(dt);
        if (engine->windowState == AppEngine::WINDOW_CLOSED) postRacePageState = 5;
      } else if (postRacePageState == 5) {
        engine->unsetSMSKeys();
        postRacePageState = 6;
      }
      return;
    case PAGE_MOVIE:
      if (postRacePageState == 3) {
        if (!engine->isVideoPlaying()) {
          // From here on renderStylePointsTally no longer draws the race behind its page.
          postRaceOverRace = 0;
          engine->stopFade();
          postRacePageState = 5;
        }
      } else if (postRacePageState == 5) {
        postRacePageState = 6;
      }
      return;
    default:
      break;
  }
  switch (postRacePageState) {
    case 1:
      // The window is made while the screen is still dark. Its text depends on the page, and for
      // cars on whether one or several were unlocked.
      if ((postRacePage == PAGE_SECTOR || postRacePage == PAGE_CARS) && engine->isFadedOut()) {
        postRaceOverRace = 0;
        engine->stopFade();
        engine->initWindowCarsUnlocked(postRacePage == PAGE_SECTOR ? 475 : carsNewlyUnlocked == 1 ? 434 : 435);
        openTitleBox();
      }
      break;
    case 2:
      engine->updateWindow(dt);
      q.updateAnim(kTitleAnim, dt);
      // The window and the title animation can end at different times; the page accepts input only
      // when both are still.
      if (engine->windowState != AppEngine::WINDOW_OPENING && engine->windowState != AppEngine::WINDOW_CLOSING &&
          !engine->isQuadAnimPlaying(kTitleAnim)) {
        engine->setSoftKeys(0, 2);
        postRacePageState = 3;
      }
      break;
    case 3:
      // The tally is the one page that does work while shown. The others wait for a touch.
      if (postRacePage == PAGE_STYLE) updatePostRaceStylepoints(dt);
      break;
    case 4:
      engine->updateWindow(dt);
      q.updateAnim(kTitleAnim, dt);
      if (engine->windowState == AppEngine::WINDOW_CLOSED && !engine->isQuadAnimPlaying(kTitleAnim))
        postRacePageState = 5;
      break;
    case 5:
      q.setMeshVisible(kTitleMesh, false);
      postRacePageState = 6;
      break;
    default:
      break;
  }
}

// Handles releases only. A page is closed from state 3 alone, so a touch during opening or closing
// has no effect.
void SceneGame::processPointerPostRace(int type, int x, int y) {
  if (type != kReleased) return;
  QuadEffectManager& q = engine->quadEffectManager;
  const int c = engine->getSoftKeyCommandIDAt(x, y);
  // Plays the second part of the title animation, where opening played the first, and leaves the
  // rest to state 4.
  const auto close = [&] {
    q.playAnimAcross(kTitleAnim, 2, 1, 2);
    engine->clearWindow(false);
    postRacePageState = 4;
  };
  switch (postRacePage) {
    case PAGE_RESULTS:
    case PAGE_RECORD:
      if (postRacePageState == 3 && (c & 2)) close();
      break;
    case PAGE_STYLE:
      if (postRacePageState != 3) break;
      // A release anywhere during the count finishes it at once. Rows with 300 and 200 left on a
      // tally of 1000 become 0 and the tally 1500, the same total that counting would reach.
      // Invisible rows are skipped, as they are in the count.
      if (!engine->isQuadAnimPlaying(kTitleAnim) && stylePointStats.tallyIndex != StylePointStats::TALLY_DONE) {
        for (int i = 0; i < stylePointStats.entries.length; ++i) {
          StatEntry& e = stylePointStats.entries[i];
          if (!e.visible) continue;
          stylePointStats.tallied += e.value;
          e.value = 0;
        }
        stylePointStats.tallyIndex = StylePointStats::TALLY_DONE;
        if (engine->mediaManager) engine->mediaManager->stopMedia(kPageGroup, kCountSound);
        engine->setSoftKeys(0, 2);
      }
      // The same release can both finish the count and close the page if it lands on the soft key.
      if (c & 2) close();
      break;
    case PAGE_SECTOR:
    case PAGE_CARS:
      if (postRacePageState == 3 && (c & 2)) {
        close();
        engine->setSoftKeys(0, 0);
      }
      break;
    case PAGE_MESSAGES:
      // The flag blocks a second press until updatePostRace has dealt with the first, so a quick
      // double tap turns one page.
      if (!messageNextPressed && c == 2) {
        messageNextPressed = 1;
        engine->nextPage();
      }
      break;
    default:
      break;
  }
}

// Counts the rows down one after another into the tally. Between rows a delay runs out first, then
// the next row is looked for and its sound started; the counting itself begins on the following
// update.
void SceneGame::updatePostRaceStylepoints(int dt) {
  StylePointStats& s = stylePointStats;
  if (s.tallyIndex >= StylePointStats::TALLY_DONE) return;
  MediaManager* media = engine->mediaManager;
  if (s.tallyDelay > 0) {
    s.tallyDelay -= dt;
    if (s.tallyDelay > 0) return;
    // Rows that are hidden or already zero are passed over. The index is tested before the entry
    // is read, so the search stops at the end of the list.
    while (s.tallyIndex < StylePointStats::TALLY_DONE &&
           !(s.entries[s.tallyIndex].visible && s.entries[s.tallyIndex].value != 0))
      ++s.tallyIndex;
    if (s.tallyIndex == StylePointStats::TALLY_DONE) {
      // No row was left to count, so the page can be closed now.
      engine->setSoftKeys(0, 2);
    } else if (media) {
      media->playMedia(kPageGroup, kCountSound, 100);
      media->setLoopCount(kPageGroup, kCountSound, -1);
    }
    return;
  }
  StatEntry& row = s.entries[s.tallyIndex];
  // The count slows down as the row empties: 10000 left gives a rate of 9, 5250 gives 6, and 500
  // or less gives 3. At rate 6 an update of 16 moves 48 points.
  int rate = static_cast<int>(3.0 + 6.0 * (row.value - 500) / 9500.0);
  if (rate < 3) rate = 3;
  int step = (dt * rate) >> 1;
  // The last step takes just what is left, so the row ends at exactly zero and no points are lost
  // or added.
  if (step > row.value) step = row.value;
  if (step < 0) step = 0;
  row.value -= step;
  s.tallied += step;
  if (row.value > 0) return;
  if (media) {
    // The counting sound loops without end and must be stopped here. The end sound is stopped as
    // well, so that it starts afresh for each row.
    media->stopMedia(kPageGroup, kCountSound);
    media->stopMedia(kPageGroup, kCountedSound);
    media->playMedia(kPageGroup, kCountedSound, 80);
  }
  ++s.tallyIndex;
  if (s.tallyIndex != StylePointStats::TALLY_DONE)
    s.tallyDelay = 500;
  else
    engine->setSoftKeys(0, 2);
}

// ---- Drawing the pages ----

void SceneGame::renderPostRace(midp::Graphics* g) {
  // In these states the page's window is not yet set up or already finished, so nothing is drawn.
  // The movie page draws nothing in any state.
  if (postRacePageState == 0 || postRacePageState == 5 || postRacePageState == 6) return;
  switch (postRacePage) {
    case PAGE_RESULTS:
      renderRaceStats(g);
      break;
    case PAGE_RECORD:
      renderNewRecord(g);
      break;
    case PAGE_STYLE:
      renderStylePointsTally(g);
      break;
    case PAGE_MESSAGES:
      engine->renderWindow(g);
      break;
    case PAGE_SECTOR:
    case PAGE_CARS:
      renderUnlockedPrompt(g);
      break;
    default:
      break;
  }
}

// The frame and title are drawn throughout, but the rows wait for state 3, when the window is
// still.
void SceneGame::renderRaceStats(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  engine->renderWindow(g);
  q.render(g);
  if (raceState == 11) engine->drawString(g, 220, 12, centreX(q, kHeadingMesh), q.getMeshTop(kTitleMesh) + 1, 66);
  engine->drawString(g, resultTitleTextId, 11, centreX(q, kTitleMesh), q.getMeshTop(kTitleMesh) + 25, 66);
  if (postRacePageState != 3) return;
  PooledString value;
  // The pool may have no string to give, and then the rows are left out for this frame. One string
  // is reused for all the values.
  if (!value) return;
  const int wx = engine->windowTextX, ww = engine->windowTextW, lh = engine->getLineHeight(1);
  int y = q.getMeshBottom(kTitleMesh) + 5;
  for (int i = 0; i < resultStats.length; ++i) {
    engine->drawString(g, resultStats[i].labelTextId, 1, wx, y, 9);
    resultStats[i].setValueToStringBuffer(*value);
    engine->drawString(g, *value, 1, wx + ww, y, 12);
    y += lh;
  }
}

void SceneGame::renderNewRecord(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  engine->renderWindow(g);
  q.render(g);
  engine->drawString(g, 501, 11, centreX(q, kTitleMesh), q.getMeshTop(kTitleMesh) + 25, 66);
  if (postRacePageState != 3) return;
  const int wx = engine->windowTextX, ww = engine->windowTextW, lh = engine->getLineHeight(1);
  const int lx = wx + 40, rx = wx + ww - 40;
  int y = q.getMeshBottom(kTitleMesh) + 5;
  // drawWrappedString takes no text of its own and draws the lines last wrapped, so the wrap has
  // to come directly before it. The line count also moves the rows down.
  newRecordTitleLines = engine->wrapString(newRecordTitleTextId, 1, halfDisplayWidth);
  engine->drawWrappedString(g, 1, (lx + rx) >> 1, y, 10);
  y += newRecordTitleLines * lh;
  PooledString value;
  if (!value) return;
  for (int i = 0; i < newRecordStats.length; ++i) {
    const StatEntry& e = newRecordStats[i];
    engine->drawString(g, e.labelTextId, 1, lx, y, 9);
    // These two labels hold the event's record, whose format depends on the event type; other rows
    // know their own format.
    if (e.labelTextId == 505 || e.labelTextId == 506)
      engine->setRecordToString(*value, eventType, e.value);
    else
      e.setValueToStringBuffer(*value);
    engine->drawString(g, *value, 1, rx, y, 12);
    y += lh;
  }
}

void SceneGame::renderStylePointsTally(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  // While the flag is set the race is drawn dimmed behind the page. Once a movie or an unlock page
  // has cleared it, the page stands alone.
  if (postRaceOverRace) {
    render3D(g);
    engine->renderBackgroundDim(g, true);
  }
  engine->renderWindow(g);
  q.render(g);
  if (postRacePageState != 3) return;
  const int wx = engine->windowTextX, ww = engine->windowTextW, lh = engine->getLineHeight(1);
  const int lx = wx + 50, rx = wx + ww - 50;
  engine->drawString(g, 120, 12, centreX(q, kHeadingMesh), q.getMeshTop(kTitleMesh) + 1, 66);
  engine->drawString(g, 121, 11, centreX(q, kTitleMesh), q.getMeshTop(kTitleMesh) + 25, 66);
  PooledString value;
  if (!value) return;
  int y = q.getMeshBottom(kTitleMesh) + 5;
  for (int i = 0; i < stylePointStats.entries.length; ++i) {
    const StatEntry& e = stylePointStats.entries[i];
    if (!e.visible) continue;
    engine->drawString(g, e.labelTextId, 1, lx, y, 9);
    engine->intToSDKString(e.value, true, *value);
    engine->drawString(g, *value, 1, rx, y, 12);
    y += lh;
  }
  // Leaves one blank line between the rows and the totals.
  y += lh;
  if (raceOutcome == OUTCOME_WON) {
    engine->drawString(g, 35, 1, lx, y, 9);
    // Ten points make one unit of money, rounded down, so 1234 points give 123. As this is
    // computed from the tally, the amount grows on screen while the count runs.
    engine->moneyToSDKString(stylePointStats.tallied / 10, *value);
    engine->drawString(g, *value, 1, rx, y, 12);
    y += lh;
    (*value).data->setLength(0);
    // The label is put together from several texts in the same string that holds the values, so it
    // is emptied beforehand and refilled for the amount afterwards.
    engine->appendString(*value, 118);
    engine->appendString(*value, " ");
    engine->appendString(*value, 242);
    engine->appendString(*value, 107);
    engine->drawString(g, *value, 1, lx, y, 9);
    // The style money plus the event's prize: 5000 points and a prize of 2000 give 2500.
    engine->moneyToSDKString(stylePointStats.tallied / 10 + eventPrize, *value);
    engine->drawString(g, *value, 1, rx, y, 12);
    y += lh;
  }
  engine->drawString(g, 369, 1, lx, y, 9);
  engine->intToSDKString(stylePointStats.tallied, true, *value);
  engine->drawString(g, *value, 11, rx, y + lh - 5, 12);
}

void SceneGame::renderUnlockedPrompt(midp::Graphics* g) {
  QuadEffectManager& q = engine->quadEffectManager;
  engine->renderWindow(g);
  q.render(g);
  engine->drawString(g, 433, 11, centreX(q, kTitleMesh), q.getMeshTop(kTitleMesh) + 25, 66);
}

// ---- Pages without an entry path ----

void SceneGame::renderPreraceStats(midp::Graphics* g) {
  // Past this loading step the page paints its own plain background; before it, whatever was drawn
  // earlier stays behind the window.
  if (loadStep > 11) {
    AnimationManager::setColor(g, 0);
    g->fillRect(0, 0, displayWidth, displayHeight);
  }
  engine->renderWindow(g);
  const int left = engine->windowTextX, top = engine->windowTextY, width = engine->windowTextW;
  const int lh = engine->getLineHeight(1), cx = displayWidth >> 1;
  // Event type 9 shows its name alone. The name keeps its place on the third line, whether or not
  // the heading and sector are drawn above it.
  if (eventType != 9) {
    engine->drawString(g, 98, 1, cx, top, 10);
    const Sector* s = engine->getSector(engine->getCurrentRaceSectorIndex());
    if (s) engine->drawString(g, s->nameText, 1, cx, top + lh, 10);
  }
  engine->drawString(g, AppEngine::getEventName(eventType), 1, cx, top + 2 * lh, 10);
  if (eventType == 9) return;
  // Labels and values are separate arrays, so the shorter one sets the number of rows and neither
  // is read past its end.
  const int rows = preraceStatLabels.length < preraceStatValues.length ? preraceStatLabels.length
                                                                       : preraceStatValues.length;
  for (int i = 0; i < rows; ++i) {
    const int y = top + 4 * lh + i * lh;
    engine->drawString(g, preraceStatLabels[i], 1, left, y, 9);
    engine->drawString(g, preraceStatValues[i], 1, left + width, y, 12);
  }
}

// Draws the question over the dimmed race; if the string pool is empty only the background
// appears.
void SceneGame::renderUpload(midp::Graphics* g) {
  render3D(g);
  engine->renderBackgroundDim(g, true);
  PooledString line;
  if (!line) return;
  engine->appendString(*line, "Upload this result to the online scores?");
  engine->drawString(g, *line, 1, 50, 50, 9);
}

void SceneGame::renderLoginError(midp::Graphics* g) {
  render3D(g);
  engine->renderBackgroundDim(g, true);
  PooledString line;
  if (!line) return;
  engine->appendString(*line, "Server error try again");
  engine->drawString(g, *line, 1, 50, 50, 9);
}

// Points the two text pointers at the store. Drawing and touch handling both call this, as either
// may come first. Later calls change nothing, so typed text is kept.
void SceneGame::createLoginBuffers() {
  LoginStore& store = loginStore();
  if (!email) {
    email = store.email;
    email[0] = 0;
  }
  if (!password) {
    password = store.password;
    password[0] = 0;
  }
}

void SceneGame::renderLogin(midp::Graphics* g) {
  createLoginBuffers();
  render3D(g);
  engine->renderBackgroundDim(g, true);
  PooledString line;
  if (!line) return;
  engine->appendString(*line, "Log in to the online scores?");
  engine->drawString(g, *line, 1, 50, 20, 9);
  (*line).data->setLength(0);
  // The mark in front shows which field the keyboard types into.
  if (email_selected == 1) engine->appendString(*line, "x ");
  engine->appendString(*line, "Email address: ");
  engine->appendString(*line, email);
  engine->drawString(g, *line, 1, 50, 40, 9);
  (*line).data->setLength(0);
  if (email_selected == 0) engine->appendString(*line, "x ");
  engine->appendString(*line, "Password: ");
  // One star stands for each character, so the screen shows the password's length but not its
  // text.
  const int n = static_cast<int>(std::strlen(password));
  for (int i = 0; i < n; ++i) engine->appendString(*line, "*");
  engine->drawString(g, *line, 1, 50, 60, 9);
  const char* table = caps ? qwerty : qwerty2;
  for (int k = 0; k < 40; ++k) {
    // Keys sit 48 pixels apart and are 44 wide, which leaves a gap of 4. Key 23 is in column 3 of
    // row 2, at x 144 and y 196. processPointerPages reverses this sum, so the two must change
    // together.
    const int x = (k % 10) * 48;
    int y = 100 + (k / 10) * 48;
    // A pressed key is drawn 16 pixels lower, then 12, 8 and 4. The countdown happens in drawing,
    // so its speed follows the frame rate.
    if (k == keybd_pressed && keybd_anim > 0) {
      y += keybd_anim;
      g->setColor(0xFF, 0xDD, 0x44, 0x66);
      keybd_anim -= 4;
    } else {
      g->setColor(0xFF, 0xDD, 0x44, 0x44);
    }
    g->fillRect(x, y, 44, 44);
    g->setColor(0, 0, 0, 0xBB);
    // The smaller rectangle leaves a border one pixel wide in the key's colour.
    g->fillRect(x + 1, y + 1, 42, 42);
    // A single character needs its own terminator to be appended as a string.
    const char label[2] = {table[k], 0};
    (*line).data->setLength(0);
    engine->appendString(*line, label);
    engine->drawString(g, *line, 1, x + 10, y + 22, 65);
  }
}

// Serves the two race states with pages of their own. In state 15 keys act on the press, while the
// soft key that leaves the page acts on the release.
void SceneGame::processPointerPages(int type, int x, int y) {
  constexpr int kPressed = 0;
  switch (raceState) {
    case 2:
      if (engine->getSoftKeyCommandIDAt(x, y) & 2) {
        endState();
        engine->setSoftKeys(0, 0);
      }
      break;
    case 15: {
      if (type == kReleased) {
        if (engine->getSoftKeyCommandIDAt(x, y) & 1) {
          // The next race state is stored as pending and the fade is started, so the login page
          // stays up while the screen darkens.
          pendingRaceState = 11;
          engine->startFadeOut();
        }
        break;
      }
      if (type != kPressed) break;
      createLoginBuffers();
      char* text = email_selected == 1 ? email : password;
      // The key under the touch, by the layout in renderLogin: x 150 and y 200 give column 3 and
      // row 2, so key 23.
      const int k = x / 48 + ((y - 100) / 48) * 10;
      const int len = static_cast<int>(std::strlen(text));
      // The two special keys are tested first, so their table characters are never typed.
      if (k == 39) {
        email_selected = email_selected ? 0 : 1;
      } else if (k == 38) {
        caps = caps ? 0 : 1;
      } else if (k < 0 || k > 39) {
        keybd_pressed = -1;
        keybd_anim = 16;
        if (y <= 119 && len > 0) text[len - 1] = 0;
      } else {
        keybd_pressed = k;
        keybd_anim = 16;
        if (y <= 119) {
          if (len > 0) text[len - 1] = 0;
        } else if (y > 120 && len < LOGIN_MAX_CHARS && len + 1 < LOGIN_BUFFER) {
          text[len] = (caps ? qwerty : qwerty2)[k];
          text[len + 1] = 0;
        }
      }
      break;
    }
    default:
      break;
  }
}
