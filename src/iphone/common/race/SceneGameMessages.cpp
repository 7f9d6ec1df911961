// The HUD's message queue: up to 15 posted announcements shown one at a
// time, oldest first, each for the length of its box's animation, with a
// sound. Frame thread.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/engine/EventData.h"
#include "iphone/common/engine/AppEngineThread.h"
#include "iphone/common/race/SceneGame.h"
#include "iphone/generic/MediaManager.h"

namespace {

constexpr int kHeadingMesh = 24;
constexpr int kBoxMesh = 25;
constexpr int kTakedownLabel = 230;
constexpr int kKnockoutLabel = 370;

}  // namespace

// ---- StatEntry ----

StatEntry::StatEntry(int label, int v, int f) : labelTextId(label), value(v), format(f) {}

// Replaces the buffer's content with the formatted value. The buffer is emptied first, so an
// unhandled format such as FORMAT_NONE, or a missing engine, leaves it empty.
void StatEntry::setValueToStringBuffer(SDKStringZel& out) const {
  AppEngine* e = AppEngine_instance;
  if (!out.data || !out.getString()) return;
  out.data->setLength(0);
  if (!e) return;
  switch (format) {
    case FORMAT_NUMBER:
    case FORMAT_POINTS:
      e->intToSDKString(value, true, out);
      break;
    case FORMAT_TIME:
      if (value == -1)
        e->copyString(out, TEXT_NO_TIME);
      else
        e->timeToSDKString(value, 1, out);
      break;
    case FORMAT_MONEY:
      e->moneyToSDKString(value, out);
      break;
    case FORMAT_PERCENT:
      e->appendString(out, "%");
      e->appendInt(out, value);
      break;
    default:
      break;
  }
}

// ---- The queue ----

void SceneGame::addMessage(int labelTextId, int format, int value) {
  // Takes the first free slot; if none is free, the message is dropped. Display order comes from
  // timeAdded, not from the slot's position.
  for (int i = 0; i < messageQueue.length; ++i) {
    StatEntry& m = messageQueue[i];
    if (m.state != StatEntry::FREE) continue;
    m.labelTextId = labelTextId;
    m.value = value;
    // A value of -1 means there is none to show, so the message consists of its label alone.
    m.format = value == -1 ? StatEntry::FORMAT_NONE : format;
    m.visible = 0;
    m.text = SDKStringZel();
    // The frame clock is monotonic: a wall-clock jump cannot reorder.
    m.timeAdded = AppEngineThread::clock().currentTimeMillis();
    m.state = StatEntry::WAITING;
    ++messagesPending;
    return;
  }
}

// Retires the shown message once its animation has ended, then may start the oldest waiting one.
// Advancing the animation first lets both happen in the same frame.
void SceneGame::updateMessageQueue(int dt) {
  QuadEffectManager& q = engine->quadEffectManager;
  q.updateAnim(MESSAGE_ANIM, dt);
  // A missing animation player counts as not playing, so a message cannot stay on screen forever.
  const bool playing = MESSAGE_ANIM < q.players.length && q.players[MESSAGE_ANIM] && q.players[MESSAGE_ANIM]->playing;
  for (int i = 0; i < messageQueue.length; ++i) {
    StatEntry& m = messageQueue[i];
    if (m.state != StatEntry::SHOWN || playing) continue;
    m.state = StatEntry::FREE;
    --messagesShown;
    q.setMeshVisible(kBoxMesh, false);
    // The text holds a pooled buffer, which has to go back to the pool before the handle is
    // replaced.
    AppEngine::releaseStringBuffer(m.text);
    m.text = SDKStringZel();
    // The drift display in state 2 waits for the message to end before it slides.
    if (driftState == 2) startDriftMiniGameDisplaySlide();
  }

  bool started = false;
  // Nothing new starts while a drift display is active. Showing a message raises messagesShown to
  // 1, so the loop starts at most one per call.
  while (driftState == 0 && messagesPending > 0 && messagesShown < 1) {
    int pick = -1;
    for (int i = 0; i < messageQueue.length; ++i)
      if (messageQueue[i].state == StatEntry::WAITING &&
          (pick < 0 || messageQueue[i].timeAdded < messageQueue[pick].timeAdded))
        pick = i;
    if (pick < 0) {
      // If the counter says messages are pending but no slot is waiting, the counter is put right;
      // messagePending would otherwise claim work that does not exist on every later call.
      messagesPending = 0;
      break;
    }
    StatEntry& m = messageQueue[pick];
    m.state = StatEntry::SHOWN;
    currentMessage = pick;
    --messagesPending;
    ++messagesShown;
    started = true;
    q.setMeshVisible(kBoxMesh, true);
    q.setMeshPosition(kBoxMesh, 0, 100 << 16, 18);
    q.playAnim(MESSAGE_ANIM, 2);

    // An exhausted pool shows the box without text.
    SDKStringZel* buffer = AppEngine::getStringBuffer();
    if (buffer) {
      SDKStringZel& out = *buffer;
      // Takedowns in event 3 show progress against the target, built from text 231, the count,
      // text 111 and the event's countValue. Other events use the fixed text 487.
      if (m.labelTextId == kTakedownLabel) {
        const Event* event = engine->getCurrentEvent();
        if (eventType == 3) {
          engine->appendString(out, 231);
          engine->appendString(out, " ");
          engine->appendInt(out, takedowns);
          engine->appendString(out, 111);
          engine->appendInt(out, event ? event->countValue : 0);
        } else {
          engine->appendString(out, 487);
        }
      } else if (m.labelTextId == kKnockoutLabel) {
        SDKStringZel* v = AppEngine::getStringBuffer();
        // The second buffer is needed only while the value is appended and is returned at once.
        // Without one, the message shows just its label.
        if (v) {
          m.setValueToStringBuffer(*v);
          engine->appendString(out, *v);
          AppEngine::releaseStringBuffer(*v);
        }
        engine->appendString(out, " ");
        engine->appendString(out, kKnockoutLabel);
      } else {
        engine->appendString(out, m.labelTextId);
        engine->appendString(out, 107);
        engine->appendString(out, " ");
        SDKStringZel* v = AppEngine::getStringBuffer();
        if (v) {
          m.setValueToStringBuffer(*v);
          engine->appendString(out, *v);
          AppEngine::releaseStringBuffer(*v);
        }
      }
      // From here the message owns the buffer, until updateMessageQueue or clearMessageQueue
      // releases it.
      m.text = out;
    }
    if (engine->mediaManager) engine->mediaManager->playMedia(2, MESSAGE_SOUND, 100);
  }
  if (started) sortMessageQueue();
}

// Bubble sort by age over the entries that are neither free nor waiting; those keep their places
// and are skipped over.
void SceneGame::sortMessageQueue() {
  const auto listed = [](const StatEntry& e) { return e.state != StatEntry::FREE && e.state != StatEntry::WAITING; };
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i < messageQueue.length; ++i) {
      if (!listed(messageQueue[i])) continue;
      int j = i + 1;
      while (j < messageQueue.length && !listed(messageQueue[j])) ++j;
      if (j >= messageQueue.length) break;
      // The strict comparison leaves equal times alone; swapping them would keep the outer loop
      // running forever.
      if (messageQueue[j].timeAdded < messageQueue[i].timeAdded) {
        StatEntry held = messageQueue[i];
        messageQueue[i] = messageQueue[j];
        messageQueue[j] = held;
        // currentMessage is an index, so it has to follow its entry when two slots trade places.
        if (currentMessage == i)
          currentMessage = j;
        else if (currentMessage == j)
          currentMessage = i;
        swapped = true;
      }
    }
  }
}

// Draws the first shown message and stops. The points format decides the heading before the label
// does, and 119 is used when neither matches.
void SceneGame::renderMessageQueue(midp::Graphics* g) {
  for (int i = 0; i < messageQueue.length; ++i) {
    StatEntry& m = messageQueue[i];
    if (m.state != StatEntry::SHOWN) continue;
    QuadEffectManager& q = engine->quadEffectManager;
    int heading = 119;
    if (m.format == StatEntry::FORMAT_POINTS)
      heading = 120;
    else if (m.labelTextId == kTakedownLabel)
      heading = kTakedownLabel;
    else if (m.labelTextId == kKnockoutLabel)
      heading = 114;
    // Read from the box mesh on each draw, so heading and text follow the box as it moves.
    const int top = q.getMeshTop(kBoxMesh);
    drawHudText(g, heading, 12, q.getMeshX(kHeadingMesh), top + 1, 66);
    drawHudText(g, m.text, 11, q.getMeshX(kBoxMesh), top + 25, 66);
    return;
  }
}

void SceneGame::clearMessageQueue() {
  for (int i = 0; i < messageQueue.length; ++i) {
    StatEntry& m = messageQueue[i];
    m.state = StatEntry::FREE;
    // Waiting entries have no text yet, so only those that hold a string have a buffer to give
    // back.
    if (m.text.getString()) {
      AppEngine::releaseStringBuffer(m.text);
      m.text = SDKStringZel();
    }
  }
}
