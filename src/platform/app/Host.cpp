/*
 * Counts presented frames and answers a single wait for a fresh one. Presents come in through the
 * handler showLayer installs and are counted under m_lock; the answer is posted to the main loop.
 * A wait ends by a frame or by its timer, and its serial turns the later of the two into a no-op.
 */
#include "platform/app/Host.h"

#include <memory>

#include "platform/app/RunLoop.h"

namespace platform {

Host::~Host() {
  if (m_layer) m_layer->setPresentHandler(nullptr);
  if (m_timeout) RunLoop::main().invalidateTimer(m_timeout);
}

void Host::showLayer(gl::Context* context) {
  if (context == m_layer) return;
  if (m_layer) m_layer->setPresentHandler(nullptr);
  m_layer = context;
  if (m_layer) m_layer->setPresentHandler([this](const gl::Frame& f) { presentFrame(f); });
}

void Host::stopShowingLayer(gl::Context* context) {
  if (context && context == m_layer) showLayer(nullptr);
}

void Host::presentFrame(const gl::Frame& frame) {
  displayFrame(frame);
  // Copied only when a wait is due, because the posted task runs after this call has returned.
  std::shared_ptr<gl::Frame> copy;
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_frames;
    if (m_waiter.serial && m_frames >= m_waiter.target) {
      copy = std::make_shared<gl::Frame>(frame);
      serial = m_waiter.serial;
    }
  }
  if (copy) RunLoop::main().post([this, serial, copy] { finishWait(serial, copy.get()); });
}

unsigned long Host::frameCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_frames;
}

// With 7 frames counted the target is 9: the eighth present is passed over and the ninth answers.
void Host::whenFreshFrame(double timeoutSeconds, std::function<void(const gl::Frame*)> done) {
  uint64_t serial = 0;
  Waiter replaced;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    replaced = std::move(m_waiter);
    serial = m_nextSerial++;
    // The next present may have begun before this call; the one after it has not.
    m_waiter = Waiter{serial, m_frames + 2, std::move(done)};
  }
  // Called outside the lock, since the callback may ask for frameCount, which takes it.
  if (replaced.done) replaced.done(nullptr);
  if (m_timeout) RunLoop::main().invalidateTimer(m_timeout);
  m_timeout = RunLoop::main().addTimer(timeoutSeconds, false, [this, serial](TimerId) { finishWait(serial, nullptr); });
}

// Several presents can post the same serial before the loop runs; the first to get here takes the
// callback and the rest return.
void Host::finishWait(uint64_t serial, const gl::Frame* frame) {
  std::function<void(const gl::Frame*)> done;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_waiter.serial != serial) return;  // already answered
    done = std::move(m_waiter.done);
    m_waiter = Waiter{};
  }
  if (done) done(frame);
}

}  // namespace platform
