#include "support/FatalCapture.h"

#include "engine/FatalError.h"

namespace {
FatalErrorHook gPrevious = nullptr;

void ThrowFatal(const char* text)
{
    throw FatalErrorThrown{text};
}
}

FatalCapture::FatalCapture() { gPrevious = SetFatalErrorHook(&ThrowFatal); }

FatalCapture::~FatalCapture() { SetFatalErrorHook(gPrevious); }

std::string CaptureFatal(const std::function<void()>& action)
{
    FatalCapture capture;
    try {
        action();
    } catch (const FatalErrorThrown& fatal) {
        return fatal.text;
    }
    return "";
}
