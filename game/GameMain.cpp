/*
 * Starts the program: the entry claims the single-instance slot, turns the command line into
 * static display settings, then hands control to the engine's runner with CreateGameApp as the
 * factory for the application. The switches are read before the runner starts, so the client size,
 * full-screen flag and default 3D size are in place before a GameApp exists.
 */
#include "game/GameMain.h"

#include <cstdlib>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/Runner.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "platform/SingleInstance.h"

namespace {

constexpr const char* kEntrySeparators = " ,\t";

// The next word of the text at *cursor (cut off in place), or null at the end.
char* NextWord(char** cursor)
{
    char* word = *cursor + std::strspn(*cursor, kEntrySeparators);
    if (!*word)
        return nullptr;
    // The cursor moves past the separator before that separator is zeroed. At the last word it
    // stays on the final zero, so the next call returns null.
    char* end = word + std::strcspn(word, kEntrySeparators);
    *cursor = *end ? end + 1 : end;
    *end = 0;
    return word;
}

} // namespace

void ReadEntrySwitches(const char* commandLine)
{
    EngineGlobals::mClientWidth = GameApp::kScreenWidth2D;
    EngineGlobals::mClientHeight = GameApp::kScreenHeight2D;
    EngineGlobals::mFullScreen = 1;
    if (!commandLine || !*commandLine)
        return;
    char copy[kEntryCommandLineSize];
    StrCopyN(copy, commandLine, sizeof copy);
    char* cursor = copy;
    while (char* word = NextWord(&cursor)) {
        if (StrEqualNoCase(word, "-window")) {
            EngineGlobals::mFullScreen = 0;
        } else if (StrEqualNoCase(word, "-fullscreen")) {
            EngineGlobals::mFullScreen = 1;
        } else if (StrEqualNoCase(word, "-screensize")) {
            char* text = NextWord(&cursor);
            int width = text ? std::atoi(text) : 0;
            // "-screensize 0 768" leaves 768 to be read as a word of its own, which matches no
            // switch; "-screensize 300 768" uses up both numbers and changes nothing.
            if (width == 0)
                continue;
            text = NextWord(&cursor);
            int height = text ? std::atoi(text) : 0;
            if (width >= GameApp::kMinScreenWidth && height >= GameApp::kMinScreenHeight) {
                GameApp::mDefault3DWidth = width;
                GameApp::mDefault3DHeight = height;
            }
        }
    }
}

GEngine* CreateGameApp(char** arguments, int count) { return new GameApp(arguments, count); }

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand)
{
    if (!AcquireSingleInstance(GameApp::kWindowClassName)) {
        ActivateRunningInstance(GameApp::kWindowClassName, GameApp::kWindowClassName);
        return 0;
    }
    ReadEntrySwitches(commandLine);
    int result = 0;
    try {
        result = RunApplication(instance, previousInstance, commandLine, showCommand, &CreateGameApp, 0, 0,
                                GameApp::kTitleId, GameApp::kIconId, GameApp::kWindowClassName);
    } catch (...) {
        // An exception that escapes the runner still gets the shutdown, and the process then
        // reports 0.
        ShutdownApplication();
        result = 0;
    }
    ShutdownApplication();
    return result;
}
