#pragma once

#include <vector>

// Thrown by the capture's hook in place of ending the process.
struct ProcessEnded {
    int exitCode;
};

// Installs, for its lifetime, an EndProcess hook that records each exit code and throws
// ProcessEnded.
class EndProcessCapture {
public:
    EndProcessCapture();
    ~EndProcessCapture();
    EndProcessCapture(const EndProcessCapture&) = delete;
    EndProcessCapture& operator=(const EndProcessCapture&) = delete;

    // Every code EndProcess was called with, in order.
    std::vector<int> codes;
};
