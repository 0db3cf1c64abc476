#pragma once

#include <functional>
#include <string>

// Thrown by the test hook in place of ending the process.
struct FatalErrorThrown {
    std::string text;
};

// Installs, for its lifetime, a fatal-error hook that throws FatalErrorThrown.
class FatalCapture {
public:
    FatalCapture();
    ~FatalCapture();
    FatalCapture(const FatalCapture&) = delete;
    FatalCapture& operator=(const FatalCapture&) = delete;
};

// Runs the action with the hook installed; returns the fatal text, or "" when none was raised.
std::string CaptureFatal(const std::function<void()>& action);

// Holds off the leak check for what is allocated during its lifetime: a fatal text would have ended
// the program, so what a half-made object held is never freed.
class LeaksIgnored {
public:
    LeaksIgnored();
    ~LeaksIgnored();
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};
