// The module's window handle: the controller and the full-screen flag.
#pragma once

#include "platform/window/Geometry.h"

namespace moregames {

class MoreGames_Controller;
class MoreGames_AppEvents;

// Fatal when a window exists. Full screen when |w x h| equals the screen's.
void MoreGames_Window_Setup(const platform::Rect& frame, int orientation);
void MoreGames_Window_Cleanup();
void MoreGames_Window_Activate();
void MoreGames_Window_Deactivate(bool terminate);
void MoreGames_Window_SwapBuffers();
// A screen-space point to view coordinates by the stored orientation.
platform::Point MoreGames_Window_PointToView(const platform::Point& point);
bool MoreGames_Window_IsFullScreen();
platform::Rect MoreGames_Window_GetBounds();
// Makes the module's GL context current; nothing without a window.
void MoreGames_Window_MakeCurrent();

MoreGames_Controller* MoreGames_Window_GetController();
MoreGames_AppEvents* MoreGames_Window_GetView();

}  // namespace moregames
