/*
 * Chooses between an installed input system and the SDL one, and parses the keyboard language.
 */
#include "platform/Input.h"

#include <cstdlib>

#include "platform/SdlInput.h"
#include "platform/VirtualKeys.h"

namespace {
InputSystem* gInstalledInput = nullptr;
}

uint16_t KeyboardLanguageFromEnvironment() { return ParseKeyboardLanguage(std::getenv("TROV_KEYBOARD_LAYOUT")); }

uint16_t ParseKeyboardLanguage(const char* text)
{
    if (!text || !*text)
        return kKeyboardLanguage_UnitedStates;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 16);
    // Trailing characters reject the whole text, so "0407x" gives the default, as does "10407",
    // which exceeds 16 bits.
    if (*end != '\0' || value == 0 || value > 0xFFFF)
        return kKeyboardLanguage_UnitedStates;
    return static_cast<uint16_t>(value);
}

InputSystem& GetInput()
{
    if (gInstalledInput)
        return *gInstalledInput;
    return SdlInput::Instance();
}

InputSystem* SetInput(InputSystem* input)
{
    // Only the pointer is kept, so the caller must keep the object alive while it is installed.
    InputSystem* previous = gInstalledInput;
    gInstalledInput = input;
    return previous;
}
