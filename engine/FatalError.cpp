#include "engine/FatalError.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
FatalErrorHook gFatalHook = nullptr;
}

FatalErrorHook SetFatalErrorHook(FatalErrorHook hook)
{
    FatalErrorHook previous = gFatalHook;
    gFatalHook = hook;
    return previous;
}

void FatalErrorf(const char* format, ...)
{
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (gFatalHook)
        gFatalHook(text);
    std::fprintf(stderr, "%s\n", text);
    std::exit(0);
}
