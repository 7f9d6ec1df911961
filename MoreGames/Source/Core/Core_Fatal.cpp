/*
 * Routes fatal alerts and log lines to an installed function, or to the standard output when there
 * is none. The default alert ends the program, whereas an installed handler may return, so code
 * after an alert must cope with continuing.
 */
#include "MoreGames/Source/Core/Core_Fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace moregames {

namespace {
Core_FatalHandler g_fatalHandler = nullptr;
Core_LogSink g_logSink = nullptr;
}  // namespace

void Core_FatalAlert(const char* text) {
  if (g_fatalHandler) {
    g_fatalHandler(text ? text : "");
    return;
  }
  std::fprintf(stdout, "Fatal Alert: %s\n", text ? text : "");
  std::fflush(stdout);
  std::exit(0);
}

Core_FatalHandler Core_SetFatalHandler(Core_FatalHandler handler) {
  // The old handler is returned so that a caller can put it back.
  Core_FatalHandler old = g_fatalHandler;
  g_fatalHandler = handler;
  return old;
}

void Core_Log(const char* format, ...) {
  // Longer messages are cut to 1023 characters plus the terminator.
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_logSink) {
    g_logSink(line);
    return;
  }
  std::fputs(line, stdout);
  std::fflush(stdout);
}

Core_LogSink Core_SetLogSink(Core_LogSink sink) {
  Core_LogSink old = g_logSink;
  g_logSink = sink;
  return old;
}

}  // namespace moregames
