#include <string>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Runner.h"
#include "engine/TextUtils.h"
#include "platform/ModuleResources.h"

namespace {

constexpr int kTitleStringId = 1000;
constexpr int kIconId = 223;
constexpr const char* kWindowClassName = "Trov3DemoWindow";

// The engine application with the engine's own behaviour and nothing of the game yet.
class EngineApp final : public GEngine {
public:
    int HandleMessage(int, void*, int) override { return 0; }
    void Reserved() override {}
    void OnInit() override {}
    void OnChar(int, int) override {}
    void OnKeyDown(int, int) override {}
    void OnKeyUp(int, int) override {}
    int OnSysChar(int, int) override { return 0; }
    int OnSysKeyDown(int, int) override { return 0; }
    int OnSysKeyUp(int, int) override { return 0; }
    void OnLButtonDown(WindowPoint) override {}
    void OnLButtonUp(WindowPoint) override {}
    void OnMButtonDown(WindowPoint) override {}
    void OnMButtonUp(WindowPoint) override {}
    void OnMouseMove(WindowPoint) override {}
    void OnRButtonDown(WindowPoint) override {}
    void OnRButtonUp(WindowPoint) override {}
    void Tick(uint32_t) override {}
    void OnDisplayPaused() override {}
    void OnDisplayResumed() override {}
};

GEngine* CreateEngineApp(char**, int) { return new EngineApp; }

// The command line as one text after the program name, words separated by blanks.
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

void ReadDisplaySwitches(int argc, char** argv)
{
    EngineGlobals::mClientWidth = 640;
    EngineGlobals::mClientHeight = 480;
    EngineGlobals::mFullScreen = 0;
    for (int i = 1; i < argc; ++i) {
        if (StrEqualNoCase(argv[i], "-window"))
            EngineGlobals::mFullScreen = 0;
        else if (StrEqualNoCase(argv[i], "-fullscreen"))
            EngineGlobals::mFullScreen = 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetStringResource(kTitleStringId, "Trov3Demo");
    ReadDisplaySwitches(argc, argv);
    std::string commandLine = JoinArguments(argc, argv);
    int result = 0;
    try {
        result = RunApplication(nullptr, nullptr, commandLine.c_str(), 0, &CreateEngineApp, 0, 0,
                                kTitleStringId, kIconId, kWindowClassName);
    } catch (...) {
        ShutdownApplication();
        result = 0;
    }
    ShutdownApplication();
    return result;
}
