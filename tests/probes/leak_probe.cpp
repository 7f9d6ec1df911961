// Brings the GL display up and down twice, as the application's launches do,
// and with "leak" then loses a block of its own: under LeakSanitizer the run
// must fail on that block and on nothing else.
#include <cstdio>
#include <cstring>

#include "platform/gl/GLContext.h"

namespace {

char* volatile g_block = nullptr;

__attribute__((noinline)) void leakOnPurpose() {
  g_block = new char[4321];
  g_block[0] = 1;
  g_block = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < 2; ++i) {
    platform::gl::Context* c = platform::gl::Context::create(16, 16);
    if (!c) {
      std::fprintf(stderr, "leak_probe: no GL context\n");
      return 3;
    }
    delete c;
  }
  if (argc > 1 && std::strcmp(argv[1], "leak") == 0) leakOnPurpose();
  return 0;
}
