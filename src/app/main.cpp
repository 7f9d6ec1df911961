// The program: the runtime's program entry, with the demo MIDlet until the
// game supplies its own.
#include "app/DemoMIDlet.h"
#include "iphone/microedition/iphone/RuntimeAppDelegate.h"

midp::MIDlet* implementation_getMIDlet() { return new DemoMIDlet(); }

int main(int argc, char* argv[]) { return midp::_main(argc, argv); }
