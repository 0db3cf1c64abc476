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
    return true;
}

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
