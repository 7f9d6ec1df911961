// The generated engine loops' fundamentals, for the tests that listen to
// them.
#pragma once

namespace demodata {

// The fundamental in Hz of the generated engine loop of a media index
// (43-46 and 50-109); 0 for other media. Each loop is half a second long.
int engineLoopFundamental(int media);

}  // namespace demodata
