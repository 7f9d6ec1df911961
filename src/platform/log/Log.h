// The platform's log: one line of text on the standard error stream.
#pragma once

namespace platform {

// printf-style; a newline is added when the text does not end with one.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
