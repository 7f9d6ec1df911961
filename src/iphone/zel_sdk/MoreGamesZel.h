// The game's bridge to the promotion module.
#pragma once

// Starts the module over the game: data folder "moregames", the whole
// portrait screen, landscape left, option flags 6. False when it did not start.
bool MoreGamesZel_start();
// True while the module is shown; safe from the frame thread.
bool MoreGamesZel_isActive();
