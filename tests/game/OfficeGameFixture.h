#pragma once

#include "engine/ObjectRegistry.h"
#include "entities/Physics.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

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
};
