#include "ui/LaunchSequence.h"

#include "game/GameApp.h"

LaunchSequence::LaunchSequence() = default;
LaunchSequence::~LaunchSequence() = default;

void LaunchSequence::SetProgress(int, int) {}

// Of the launch steps only the scene exists so far; the tables, the loading screen and the AI
// step come with the launch screens.
void LaunchSequence::LoadGameData(int, int)
{
    GameApp* app = gGameApp;
    if (!app)
        return;
    if (app->mScene)
        app->UnlockScene(app->mScene);
    const char* map = app->mMapName.Text();
    app->mWorld = app->GetScene(app->LoadScene(map, 0));
    // The handle first: the map's entities spawn while the scene loads and already place their
    // solids in it and follow its ground.
    app->mScene = app->LoadScene(map, 0);
    app->LoadScene(map, 1);
    app->LockScene(app->mScene);
}
