/*
 * Shows notices and yes-or-no questions through SDL and echoes their text to standard error.
 * Callers go through GetMessageBoxes, which prefers an installed object to the SDL one. Without a
 * display the echo is the whole effect.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "platform/SdlVideo.h"
#include "platform/SdlWindowSystem.h"

namespace {

// The text on standard error, and a box where a display exists.
class SdlMessageBoxes final : public MessageBoxes {
public:
    void Show(WindowHandle owner, const char* text, const char* caption) override
    {
        const char* shown = text ? text : "";
        std::fprintf(stderr, "%s\n", shown);
        // Flushed before the box blocks, so the text is visible while it waits.
        std::fflush(stderr);
        if (SdlVideoIsHeadless())
            return;
        SDL_Window* parent = SdlWindowSystem::Instance().NativeWindow(owner);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", shown, parent) != 0)
            std::fprintf(stderr, "message box: %s\n", SDL_GetError());
    }
    bool Ask(WindowHandle owner, const char* text, const char* caption) override
    {
        const char* shown = text ? text : "";
        std::fprintf(stderr, "%s\n", shown);
        std::fflush(stderr);
        if (SdlVideoIsHeadless())
            return false;
        // The numbers 1 and 0 are the ids that come back in pressed; Return chooses Yes and Escape
        // chooses No.
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        };
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_WARNING;
        data.window = SdlWindowSystem::Instance().NativeWindow(owner);
        data.title = caption ? caption : "";
        data.message = shown;
        data.numbuttons = 2;
        data.buttons = buttons;
        int pressed = 0;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            std::fprintf(stderr, "message box: %s\n", SDL_GetError());
            return false;
        }
        // A result other than the Yes id counts as No, including a box closed without a choice.
        return pressed == 1;
    }
};

// Borrowed, not owned: the installer keeps the object alive until it installs another one or null.
MessageBoxes* gInstalledBoxes = nullptr;

} // namespace

MessageBoxes& GetMessageBoxes()
{
    static SdlMessageBoxes* real = new SdlMessageBoxes;  // lives until the process ends
    return gInstalledBoxes ? *gInstalledBoxes : *real;
}

MessageBoxes* SetMessageBoxes(MessageBoxes* boxes)
{
    MessageBoxes* previous = gInstalledBoxes;
    gInstalledBoxes = boxes;
    return previous;
}
