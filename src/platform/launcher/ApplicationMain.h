// The application main: reads the launcher options, picks the back end (a
// window, or headless with a script), makes the application with the named
// delegate class and runs it until it terminates.
#pragma once

#include <memory>
#include <string>

#include "platform/app/Application.h"

namespace platform {

using DelegateFactory = std::unique_ptr<ApplicationDelegate> (*)();

// Makes a delegate class known to applicationMain under `name`.
void registerDelegateClass(const std::string& name, DelegateFactory make);

// Returns the exit status: 0 after a normal end or --help, 2 for bad
// options or a bad script, otherwise what the application exited with.
// `principalClassName` must be null (there is one application class).
int applicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);

// The input of a headless run without a script: a few seconds of the
// program with some touches and tilt, writing four frames.
extern const char* const kDefaultHeadlessScript;

}  // namespace platform
