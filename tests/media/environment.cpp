// Run directly (outside CTest), the tests still get OpenAL Soft's silent
// output instead of a sound card.
#include <cstdlib>

namespace {

const bool g_silentOutput = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

}  // namespace
