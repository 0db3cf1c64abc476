#include "platform/SdlVideo.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool gStarted = false;
bool gFailed = false;

bool IsHeadlessDriverName(const char* name)
{
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}
}

bool StartSdlVideo()
{
    if (gStarted || gFailed)
        return gStarted;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        gFailed = true;
        return false;
    }
    gStarted = true;
    // SDL unloads the OpenGL library with the last OpenGL window; keeping it loaded keeps the
    // driver's tables reachable and saves reloading it for the next window.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// The desktop message bus that SDL's X11 driver opens keeps a buffer the leak check cannot see
// from anywhere; it lives as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

bool SdlVideoStarted() { return gStarted; }

bool SdlVideoIsHeadless()
{
    if (gStarted)
        return IsHeadlessDriverName(SDL_GetCurrentVideoDriver());
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested && *requested)
        return IsHeadlessDriverName(requested);
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}
