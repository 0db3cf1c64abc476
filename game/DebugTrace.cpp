/*
 * Formats trace text on the stack and passes it to a single replaceable hook.
 */
#include "game/DebugTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
DebugTraceHook gHook = nullptr;
constexpr int kTraceChars = 1024;
} // namespace

void DebugTrace(const char* format, ...)
{
    if (!gHook)
        return;
    char text[kTraceChars];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut; the result stays zero-terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gHook(text);
}

DebugTraceHook SetDebugTraceHook(DebugTraceHook hook)
{
    DebugTraceHook previous = gHook;
    gHook = hook;
    return previous;
}
