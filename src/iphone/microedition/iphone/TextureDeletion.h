// Deferred deletion of GL textures. Images die on whatever thread drops their
// last reference, but texture names may only be deleted on the thread where
// the GL context is current: destructors queue the name, and the GL thread
// deletes the queued names when the renderer binds (and when the 2D layer
// re-establishes its state).
#pragma once

namespace m3g {

// Queues a texture name for deletion; 0 is ignored. Any thread. The queue
// grows as needed.
void glesRemoveTexture(int name);

// Deletes every queued name with glDeleteTextures. Only on the thread where
// the GL context is current. Names queued while it runs stay queued for the
// next call.
void glesDeleteRemovedTextures();

// Number of names waiting.
int glesRemovedTextureCount();

}  // namespace m3g
