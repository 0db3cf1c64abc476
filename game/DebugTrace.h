#pragma once

// The game code's printf-style trace. It produces no output in this build; the arguments are
// still checked against the format at compile time.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sees every formatted trace text (tests); null removes it. Answers the previous hook.
using DebugTraceHook = void (*)(const char* text);
DebugTraceHook SetDebugTraceHook(DebugTraceHook hook);
