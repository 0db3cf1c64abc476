#pragma once

// Ending the process. Every path that ends the program (fatal errors, failed allocations, the
// program entry) goes through EndProcess, so a test can see the exit code instead.

// Called by EndProcess with the exit code before the process ends. A test hook is expected not
// to return (it throws); when it returns, the process ends as usual.
using EndProcessHook = void (*)(int exitCode);

// Ends the process with the exit code: standard output and error are flushed, no destructors of
// static objects run (they may still be in use on the stack of the caller). Never returns.
[[noreturn]] void EndProcess(int exitCode);

// Installs the hook that EndProcess calls first; null removes it. Returns the previous hook.
EndProcessHook SetEndProcessHook(EndProcessHook hook);
