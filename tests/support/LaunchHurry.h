#pragma once

#include <functional>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "game/GameApp.h"
#include "ui/LaunchSequence.h"

// Takes a started game through its launch as a player hurrying with Escape would: frame after
// frame the key, the clock's step, the windows' update and the posted messages, until the launch
// has gone to the game. Answers whether it did within maxFrames.
inline bool HurryLaunch(GameApp* app, const std::function<void()>& step, int maxFrames = 400)
{
    for (int i = 0; i < maxFrames && app->mLaunchSequence; ++i) {
        EngineGlobals::mObjectRegistry->DispatchMessages();
        if (!app->mLaunchSequence)
            break;
        app->mLaunchSequence->OnKeyDown(LaunchSequence::kKey_Escape, 0);
        step();
        app->mWindows.UpdateAll();
    }
    EngineGlobals::mObjectRegistry->DispatchMessages();
    return app->mLaunchSequence == nullptr;
}
