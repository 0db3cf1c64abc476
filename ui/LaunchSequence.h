#pragma once

#include <cstdint>

#include "ui/UIWindow.h"

// The mission launch window: it loads the game's data and scene and, when it has finished, goes
// to the screen in mFinalScreen.
class LaunchSequence : public UIWindow {
public:
    LaunchSequence();
    ~LaunchSequence() override;

    // The scene loader's progress.
    void SetProgress(int done, int total);
    // One launch step of the client or the server.
    void LoadGameData(int a, int b);

    // The application screen to go to at the end.
    int32_t mFinalScreen = 0;
};
