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
#include "support/FakeCharacters.h"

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
        Run("single office");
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
    void Run(const char* line)
    {
        app->mConsole->Execute(line);
        EngineGlobals::mObjectRegistry->DispatchMessages();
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
    // A stand-in character standing at the point as the local player's: the local client's slot
    // names it, as the characters' spawning does, and the client makes its HUD for the copy.
    // Answers the client's copy, null when the client took none.
    actor* MakeLocalPlayer(const Vector3& at)
    {
        FakeCharacter::Register();
        char origin[64];
        std::snprintf(origin, sizeof origin, "Origin=%g %g %g", at.x, at.y, at.z);
        const char* keys[] = {"TargetName=player", "CharID=0", "IsClientControlled=1", "CollideWorld=0",
                              "CollideActors=0", "MoveAxes=0 0 0", origin};
        GameEntity* player = CreateEntity("Char", keys, 7);
        if (!player)
            return nullptr;
        app->mClientSlots[0].mEntityIndex = player->GetRecord()->mIndex;
        TickAfter(20);
        TickAfter(20);
        return app->mClient->GetLocalObject() == ClientCopyOf(player) ? AsActor(ClientCopyOf(player)) : nullptr;
    }
};
