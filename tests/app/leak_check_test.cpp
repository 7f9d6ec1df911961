// The leak check the sanitized tests run under: the graphics stack's own
// blocks are not reported, a block lost by the project's code still is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

#if defined(LEAK_PROBE_PATH)

namespace {

TEST(LeakCheck, ProjectLeakFailsTheRunAndTheGraphicsStackLeavesNone) {
  // The options this run has, with the suppressions kept in the repository.
  const char* options = std::getenv("LSAN_OPTIONS");
  const std::vector<std::string> env = {std::string("LSAN_OPTIONS=") + (options ? options : "") +
                                        ":suppressions=" LSAN_SUPPRESSIONS_PATH};
  struct Case {
    std::vector<std::string> args;
    bool leaks;
  };
  const Case cases[] = {{{}, false}, {{"leak"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaks ? "leak" : "no leak");
    testsupport::TempFolder dir;
    const testsupport::ProgramResult r = testsupport::runProgram(LEAK_PROBE_PATH, c.args, dir.path(), env);
    ASSERT_NE(r.status, 3) << r.err;
    if (c.leaks) {
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.err.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Direct leak of 4321 byte(s) in 1 object(s)"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("leakOnPurpose"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("SUMMARY: AddressSanitizer: 4321 byte(s) leaked in 1 allocation(s)"), std::string::npos)
          << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
    }
  }
}

}  // namespace

#endif
