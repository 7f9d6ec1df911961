// The module's screen: a carousel of catalogue cards in perspective with
// reflections, the centre card's flip and texts, and six buttons.
#pragma once

#include <cstdint>

#include "MoreGames/Source/OpenGLSupport/Core_Texture.h"

namespace moregames {

struct MoreGames_Button {
  uint8_t enabled;
  uint8_t pressed;
  float x0, y0, x1, y1;  // screen space, edges included
  Core_Texture* texture;
  Core_Texture* pressedTexture;
};

enum {
  kMoreGames_ButtonArrowRight = 0,
  kMoreGames_ButtonArrowLeft = 1,
  kMoreGames_ButtonPlay = 2,
  kMoreGames_ButtonInfo = 3,
  kMoreGames_ButtonPlayDisabled = 4,
  kMoreGames_ButtonExit = 5,
  kMoreGames_ButtonCount = 6,
};

struct MoreGames_CarouselState {
  float curIndex;            // gfMoreGames_CurIndex
  unsigned destination;      // guiMoreGames_ImageDestination
  unsigned baseImage;        // guiMoreGames_BaseImage
  bool tracking;             // slide tracking on
  float slideDistance, downX, previousX, velocity;
  float rotation;            // gfMoreGames_Rotation
  bool flipInProgress;
  float flipTime;
  bool flipTowardsBack;
  bool frontVisible;
  bool backLoaded;
  float infoOpacity, infoTimer;
  bool internet;
};

// The carousel's globals (position and target survive a close).
MoreGames_CarouselState& MoreGames_Carousel();
// Resets what a start resets: tracking, flip, sides, direction.
void MoreGames_ResetCarousel();
int MoreGames_GetIndexCenter();

void MoreGames_SetupButtons();
void MoreGames_FreeButtons();
MoreGames_Button* MoreGames_GetButton(int index);

void MoreGames_HandleEvents(float dt);
void MoreGames_SimulateImages(float dt);
void MoreGames_SimulateButtons(float dt);
void MoreGames_Rendering_Setup();
void MoreGames_Render();
void MoreGames_RenderGame(unsigned index, float brightness, bool isCentre);
void MoreGames_RenderButton(unsigned index);
// The movie's end: event 11 when it failed, then event 4.
void MoreGames_PlayComplete(int result);

// Loads an image (tests replace it to record the preload order).
using MoreGames_ImageLoader = bool (*)(unsigned index, bool front);
void MoreGames_SetImageLoader(MoreGames_ImageLoader loader);

// The link stored to be opened when the module closes (null: none).
const char* MoreGames_GetPendingLink();
void MoreGames_ClearPendingLink(bool open);

// True for a play link that names a movie file (".mov", any case).
bool MoreGames_IsMovieLink(const char* link);
// True for a movie name that can be joined to the movie folder: no "/",
// no "..", no control characters.
bool MoreGames_IsPlainFileName(const char* name);

}  // namespace moregames
