#include "MoreGames/Source/App/MoreGames_Window.h"

namespace moregames {

void MoreGames_Window_MakeCurrent() {}

}  // namespace moregames
