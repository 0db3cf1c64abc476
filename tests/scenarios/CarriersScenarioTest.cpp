#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/PluginRegistry.h"
#include "effects/ParticleEffects.h"

namespace {

// The real application in process on the demo's tables and scenes, the console's lines run
// between ticks as the HUD's bindings run them.
class CarriersScenario : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
        ASSERT_NE(app->mClient, nullptr);
        ASSERT_EQ(app->mClient->GetState(), Client::kState_Started);
    }

    void Run(const std::string& line) { app->mConsole->Execute(line.c_str()); }
};

TEST_F(CarriersScenario, AnEffectFromTheConsoleReachesTheClientsEffectListOnce)
{
    // The demo's table loads with every class it names, so the effect is made.
    Client& client = *app->mClient;
    const int before = client.mJobs.GetCount();  // the map's rain
    Run("effect dust_grey 0 0 0 0 1 0");
    TickAfter(20);
    ASSERT_EQ(client.mJobs.GetCount(), before + 1);
    const SpriteExp* dust = static_cast<const SpriteExp*>(client.mJobs.Get(before));
    EXPECT_EQ(dust->GetCount(), 6);
    for (int i = 0; i < 5; ++i) {
        TickAfter(20);
        EXPECT_EQ(client.mJobs.GetCount(), before + 1) << i;
    }
}

}  // namespace
