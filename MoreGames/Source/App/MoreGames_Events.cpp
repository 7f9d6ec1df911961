/*
 * Keeps one host callback with its user data and passes events to it; an atomic flag, published
 * with release and read with acquire, answers other threads without touching the pointers.
 */
#include "MoreGames/Source/App/MoreGames_Events.h"

#include <atomic>

namespace moregames {

namespace {
MoreGames_Callback g_callback = nullptr;  // main thread
void* g_userData = nullptr;
std::atomic<bool> g_active{false};  // mirrors g_callback for other threads
}  // namespace

void MoreGames_Events_Send(MoreGames_EventID event, void* userData) {
  // Null keeps the stored user data instead of clearing it.
  if (userData) g_userData = userData;
  if (g_callback) g_callback(event, g_userData);
}

bool MoreGames_IsActive() { return g_active.load(std::memory_order_acquire); }

void MoreGames_Events_SetCallback(MoreGames_Callback callback, void* userData) {
  g_callback = callback;
  g_userData = userData;
  g_active.store(callback != nullptr, std::memory_order_release);
}

MoreGames_Callback MoreGames_Events_GetCallback() { return g_callback; }

}  // namespace moregames
