#pragma once

// The one path for errors the program cannot continue from.

// Longest fatal text; longer texts are cut.
constexpr int kFatalTextSize = 6000;

// The exit code of a program ended by a fatal error, so that a script or a launcher sees the
// failure; a normal quit ends with 0.
constexpr int kFatalExitCode = 1;

// Formats the text, shows it once through the message-box path, deletes the application and ends
// the process with kFatalExitCode. Never returns. A fatal error raised while one is in progress ends the process at
// once. When a hook is installed (tests), the hook receives the formatted text first and is
// expected not to return (it throws).
[[noreturn]] void FatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

using FatalErrorHook = void (*)(const char* text);

// Installs the hook that sees every fatal text before the real path; null removes it.
// Returns the previous hook.
FatalErrorHook SetFatalErrorHook(FatalErrorHook hook);

// The engine's message box: formats the text (at most kFatalTextSize - 1 characters) and shows it
// through the application's MessageBox, which pauses the display while the box is open. Does
// nothing while no application exists.
void MessageBoxf(const char* format, ...) __attribute__((format(printf, 1, 2)));
