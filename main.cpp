/*
 * Registers the title string before startup, then joins the arguments with spaces and runs
 * WinMain, whose result becomes the exit code.
 */
#include <string>

#include "game/GameApp.h"
#include "game/GameMain.h"
#include "platform/ModuleResources.h"

int main(int argc, char** argv)
{
    SetStringResource(GameApp::kTitleId, "Trov3Demo");
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, commandLine.c_str(), 0);
}
