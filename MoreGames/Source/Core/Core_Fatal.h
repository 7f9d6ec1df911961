// The module's last resort: a line on the standard output and the end of
// the program. Tests install a handler of their own; when such a handler
// returns, the caller gives up on what it was doing and reports failure.
#pragma once

namespace moregames {

using Core_FatalHandler = void (*)(const char* text);

// Writes "Fatal Alert: ", the text and a line end to the standard output and
// exits with code 0 (or calls the installed handler).
void Core_FatalAlert(const char* text);

// Installs a handler (null: the default) and returns the previous one.
Core_FatalHandler Core_SetFatalHandler(Core_FatalHandler handler);

// Diagnostics of the module: one line each on the standard output unless a
// sink is installed (null: the default; tests record them).
using Core_LogSink = void (*)(const char* line);
void Core_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
Core_LogSink Core_SetLogSink(Core_LogSink sink);

}  // namespace moregames
