// The program: for now a demo that exercises the runtime's core values.
#include "iphone/microedition/String.h"
#include "iphone/microedition/System.h"
#include "iphone/microedition/VectorSE.h"

int main() {
  midp::VectorSE<midp::String> names;
  const char* words[] = {"street", "racer", "runtime"};
  for (const char* w : words) names.addElement(new midp::String(w));
  midp::String line("core values:");
  for (int i = 0; i < names.size(); ++i) line = line + midp::String(" ") + *names.elementAt(i);
  midp::System::println(line);
  midp::System::println(midp::String("hash of \"racer\": ") + midp::String(names.elementAt(1)->hashCode()));
  return 0;
}
