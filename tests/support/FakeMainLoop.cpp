/*
 * Steps a manual clock from one timer deadline to the next and pumps the loop at each, so firings
 * see their own time.
 */
#include "FakeMainLoop.h"

namespace testsupport {

FakeMainLoop::FakeMainLoop() : m_clock(1000000000), m_loop(m_clock), m_previous(platform::RunLoop::setMain(&m_loop)) {}

FakeMainLoop::~FakeMainLoop() { platform::RunLoop::setMain(m_previous); }

int FakeMainLoop::advance(int64_t ms) {
  const int64_t target = m_clock.nowNanos() + ms * 1000000;
  int ran = pump();
  int64_t next = 0;
  while (m_loop.nextFireTime(&next) && next <= target) {
    bool moved = next > m_clock.nowNanos();
    if (moved) m_clock.setNanos(next);
    int n = pump();
    // An overdue timer that pump does not run would otherwise keep this loop going forever.
    if (!moved && n == 0) break;
    ran += n;
  }
  m_clock.setNanos(target);
  return ran + pump();
}

}  // namespace testsupport
