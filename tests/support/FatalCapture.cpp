/*
 * Turns a fatal error into an exception that CaptureFatal hands back as text.
 */
#include "support/FatalCapture.h"

#include "engine/FatalError.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address sanitizer, while Clang answers through __has_feature.
#define TROV_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TROV_LEAK_CHECK 1
#endif
#endif
#ifdef TROV_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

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
    // Declared outside the try block, so the hook is put back on every way out, other exceptions
    // included.
    FatalCapture capture;
    try {
        action();
    } catch (const FatalErrorThrown& fatal) {
        return fatal.text;
    }
    return "";
}

#ifdef TROV_LEAK_CHECK
LeaksIgnored::LeaksIgnored() { __lsan_disable(); }
LeaksIgnored::~LeaksIgnored() { __lsan_enable(); }
#else
LeaksIgnored::LeaksIgnored() = default;
LeaksIgnored::~LeaksIgnored() = default;
#endif
