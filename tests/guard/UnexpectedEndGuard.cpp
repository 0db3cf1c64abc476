// Linked into every test program. Tests run headless unless told otherwise, and a test that
// reaches the program's own end (a fatal error or an out-of-memory path nobody captured) fails
// instead of leaving with code 0 and counting as passed.

#include <cstdio>
#include <cstdlib>

#include "platform/Process.h"

namespace {

void FailOnUnexpectedEnd(int exitCode)
{
    std::fprintf(stderr, "The process was ended with code %d in the middle of a test.\n", exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode == 0 ? 1 : exitCode);
}

bool Install()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetEndProcessHook(&FailOnUnexpectedEnd);
    return true;
}

const bool gInstalled = Install();

} // namespace
