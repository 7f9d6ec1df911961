// Run directly (outside CTest), the tests still get silent sound outputs
// instead of a sound card: OpenAL Soft's null output and SDL's dummy driver.
#include <cstdlib>

namespace {

const bool g_silentOutput = [] {
  return setenv("ALSOFT_DRIVERS", "null", 0) == 0 && setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;
}();

}  // namespace
