#include "engine/FatalError.h"

#include "engine/Rasterizer.h"

#include <cstdarg>
#include <cstdio>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"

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
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (gFatalHook)
        gFatalHook(text);
    GEngine* application = EngineGlobals::mApplication;
    if (!application) {
        // Before the application exists (or after it is gone) the caller cannot go on either.
        GetMessageBoxes().Show(nullptr, text, "");
        EndProcess(kFatalExitCode);
    }
    application->FatalError(text);
    // Only a fatal error raised while another one is in progress (or during shutdown) comes back
    // here: the first one ends the program anyway.
    EndProcess(kFatalExitCode);
}

void MessageBoxf(const char* format, ...)
{
    GEngine* application = EngineGlobals::mApplication;
    if (!application)
        return;
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    application->MessageBox(text);
}

void GEngine::FatalError(const char* text)
{
    GEngine* application = EngineGlobals::mApplication;
    if (!application)
        return;
    int wasInError = mInError;
    mInError = 1;
    DebugLog("%s", text);
    if (wasInError)
        return;
    try {
        if (EngineGlobals::mRasterizer && EngineGlobals::mRasterizer->GetNesting() > 0)
            EngineGlobals::mRasterizer->EndFrame();
        if (mDirectDraw)
            mDirectDraw->FlipToGDISurface();
        MessageBox(text);
    } catch (...) {
        // The application is deleted and the program ends whatever the box did.
    }
    delete application;
    EngineGlobals::mApplication = nullptr;
    EndProcess(kFatalExitCode);
}

void GEngine::OnOutOfMemory() { FatalErrorf("Out of memory"); }
