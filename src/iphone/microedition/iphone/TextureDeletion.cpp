/*
 * Collects texture names from any thread and deletes them later in one batch. glesRemoveTexture()
 * only queues; glesDeleteRemovedTextures() makes the GL call and so must run where the context is
 * current.
 */
#include "iphone/microedition/iphone/TextureDeletion.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "iphone/microedition/iphone/GLCalls.h"
#include "platform/gl/GLES.h"

namespace m3g {

namespace {

struct Queue {
  std::mutex lock;
  std::vector<GLuint> names;
  std::atomic<int> count{0};
};

// Never destroyed: images may still die during static destruction.
Queue& queue() {
  static Queue* q = new Queue();
  return *q;
}

}  // namespace

void glesRemoveTexture(int name) {
  if (name == 0) return;
  Queue& q = queue();
  std::lock_guard<std::mutex> hold(q.lock);
  q.names.push_back(static_cast<GLuint>(name));
  // Updated under the lock, so the count matches the list whenever the lock is free.
  q.count.store(static_cast<int>(q.names.size()), std::memory_order_release);
}

void glesDeleteRemovedTextures() {
  Queue& q = queue();
  // Lets the usual empty case return without locking.
  if (q.count.load(std::memory_order_acquire) == 0) return;
  std::vector<GLuint> taken;
  {
    std::lock_guard<std::mutex> hold(q.lock);
    // Swapping empties the queue quickly, so the GL call runs unlocked and holds up no thread that
    // is queueing names.
    taken.swap(q.names);
    q.count.store(0, std::memory_order_release);
  }
  if (!taken.empty()) glCalls().deleteTextures(static_cast<GLsizei>(taken.size()), taken.data());
}

int glesRemovedTextureCount() { return queue().count.load(std::memory_order_acquire); }

}  // namespace m3g
