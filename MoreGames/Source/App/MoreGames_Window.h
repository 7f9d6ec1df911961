// The module's window handle.
#pragma once

namespace moregames {

// Makes the module's GL context current; nothing without a window.
void MoreGames_Window_MakeCurrent();

}  // namespace moregames
