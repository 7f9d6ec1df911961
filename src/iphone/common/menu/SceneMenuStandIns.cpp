// The menu's pages that are not written yet: each does nothing.
#include "iphone/common/engine/AppEngine.h"
#include "iphone/common/menu/SceneMenu.h"


