// The program: the runtime's program entry with the game's MIDlet.
#include "iphone/common/engine/TarvoApp.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"

midp::MIDlet* implementation_getMIDlet() { return new TarvoApp(); }

int main(int argc, char* argv[]) { return midp::_main(argc, argv); }
