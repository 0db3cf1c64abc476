/*
 * Runs the installed hook, if there is one, then flushes all output streams by hand, because
 * std::_Exit need not.
 */
#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>

namespace {
EndProcessHook gEndProcessHook = nullptr;
}

EndProcessHook SetEndProcessHook(EndProcessHook hook)
{
    EndProcessHook previous = gEndProcessHook;
    gEndProcessHook = hook;
    return previous;
}

void EndProcess(int exitCode)
{
    if (gEndProcessHook)
        gEndProcessHook(exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
