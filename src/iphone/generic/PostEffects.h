// One flat-coloured quad over the whole frame, blended over what the frame
// already shows: the fades and the dimming behind windows.
#pragma once

#include "iphone/microedition/Graphics.h"
#include "iphone/microedition/m3g/CompositingMode.h"
#include "iphone/microedition/m3g/VertexBuffer.h"
#include "iphone/microedition/m3g/World.h"

class PostEffects {
 public:
  // The tint scene: the quad under a parallel camera that it fills, over a
  // background that clears nothing. The blending stays at its default until
  // the owner sets one on compositingMode.
  PostEffects();
  virtual ~PostEffects();
  PostEffects(const PostEffects&) = delete;
  PostEffects& operator=(const PostEffects&) = delete;

  // The tint, 0xAARRGGBB; under ALPHA blending the alpha byte is its
  // opacity.
  void setColor(int argb);
  // Draws the tint over g's frame.
  void apply(midp::Graphics* g);

  m3g::World* world;                      // one reference
  m3g::CompositingMode* compositingMode;  // kept by the quad's appearance
  m3g::VertexBuffer* vertexBuffer;        // kept by the quad
};
