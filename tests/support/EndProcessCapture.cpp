/*
 * Turns the end of the process into an exception, after noting the exit code in the current
 * capture.
 */
#include "support/EndProcessCapture.h"

#include "platform/Process.h"

namespace {
EndProcessCapture* gCapture = nullptr;
EndProcessHook gPrevious = nullptr;

void ThrowEnded(int exitCode)
{
    if (gCapture)
        gCapture->codes.push_back(exitCode);
    throw ProcessEnded{exitCode};
}
}

EndProcessCapture::EndProcessCapture()
{
    // Set before the hook that reads it is installed.
    gCapture = this;
    gPrevious = SetEndProcessHook(&ThrowEnded);
}

EndProcessCapture::~EndProcessCapture()
{
    SetEndProcessHook(gPrevious);
    gCapture = nullptr;
}
