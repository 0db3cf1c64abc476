// Linked into every test program: a test that reaches the program's own end (a fatal error or an
// out-of-memory path nobody captured) would otherwise leave with code 0 and count as passed.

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

const bool gInstalled = (SetEndProcessHook(&FailOnUnexpectedEnd), true);

} // namespace
