// Runs a program to its end with its output captured, for tests of the
// project's command-line programs.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
  int status = -1;  // exit code; 128 + signal when killed; -1 when it did not start
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `folder`, standard input from /dev/null,
// standard output and error into files there; `env` ("NAME=value") is added
// in front of this process's environment.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         const std::vector<std::string>& env = {});

}  // namespace testsupport
