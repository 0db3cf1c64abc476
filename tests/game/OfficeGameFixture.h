#pragma once

#include <cstdio>

#include "engine/ObjectRegistry.h"
#include "entities/Actor.h"
#include "entities/Physics.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "characters/Char.h"

// The real game on the demo's "office", its console lines run between ticks of 100 ms as the
// HUD's key bindings run them.
class OfficeGameFixture : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        Physics::ResetSettings();
        BeforeStart();
        StartGame("single office");
        AfterStart();
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
        ASSERT_NE(app->mServer, nullptr);
    }
    void TearDown() override
    {
        Run("stop");
        GameAppFixture::TearDown();
        Physics::ResetSettings();
    }
    // Runs before the map starts.
    virtual void BeforeStart() {}
    // Runs once the map has started, before its first ticks.
    virtual void AfterStart() {}
    void Run(const char* line)
    {
        app->mConsole->Execute(line);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    // Runs the console line that starts a game and hurries through its launch to the running game.
    void StartGame(const char* line)
    {
        Run(line);
        ASSERT_TRUE(HurryLaunch(app, [this] { platform.clock.Advance(20); })) << line;
    }
    void Seconds(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
            TickAfter(100);
    }
    // The client's copy of a server entity, null while it has none.
    GameEntity* ClientCopyOf(const GameEntity* entity) const
    {
        EntityHandle h;
        h.SetFromRecord(entity);
        EntityRecord* r = h.ResolveIn(app->mClient->mAllEntities);
        return r ? r->mEntity : nullptr;
    }
    // An officer standing at the point as the local player's: the local client's slot names it,
    // as the server's start does, and the client makes its HUD for the copy. Answers the
    // client's copy, null when the client took none.
    Char* MakeLocalPlayer(const Vector3& at)
    {
        char origin[64];
        std::snprintf(origin, sizeof origin, "Origin=%g %g %g", at.x, at.y, at.z);
        const char* keys[] = {"TargetName=player", "Position=0", "Type=1", "CollideWorld=0",
                              "CollideActors=0", "MoveAxes=0 0 0", origin};
        Char* player = AsChar(CreateEntity(Char::kOfficerClassName, keys, 7));
        if (!player)
            return nullptr;
        player->mIsClientControlled = 1;
        app->mClientSlots[0].mEntityIndex = player->GetRecord()->mIndex;
        TickAfter(20);
        TickAfter(20);
        Char* copy = AsChar(ClientCopyOf(player));
        return copy && app->mClient->GetLocalObject() == copy ? copy : nullptr;
    }
};
