#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/PluginRegistry.h"
#include "support/Carriers.h"

namespace {

// The demo's effect classes, made by the test's recording effect while no real class of that
// name is registered.
void RegisterStandInEffects()
{
    static PluginRecord records[] = {
        {kPluginType_Effect, "MultiEffects", 1000, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "SpriteExp", 1001, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "LightFlash", 1003, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "Sparks", 1005, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "DecalEffect", 1007, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "SmokeEffect", 1008, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "ShellCasing", 1011, &NewPlugin<Effect, TestEffect>},
        {kPluginType_Effect, "MagazineEffect", 1015, &NewPlugin<Effect, TestEffect>},
    };
    for (PluginRecord& record : records)
        PluginRegistry::Global().Register(&record);
}

// The real application in process on the demo's tables and scenes, the console's lines run
// between ticks as the HUD's bindings run them.
class CarriersScenario : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        RegisterStandInEffects();
        TestEffect::Reset();
        UseDemoSources();
        app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>("office"), 0);
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
        ASSERT_NE(app->mClient, nullptr);
        ASSERT_EQ(app->mClient->GetState(), Client::kState_Started);
    }

    void Run(const std::string& line) { app->mConsole->Execute(line.c_str()); }
};

TEST_F(CarriersScenario, AnEffectFromTheConsoleReachesTheClientsEffectListOnce)
{
    Run("effect dust_grey 0 0 0 0 1 0");
    TickAfter(20);
    ASSERT_EQ(TestEffect::sSeen.size(), 1u);
    const TestEffect::Seen& seen = TestEffect::sSeen[0];
    EXPECT_NE(seen.params.find("sprite=smoke_puff"), std::string::npos) << seen.params;
    EXPECT_FLOAT_EQ(seen.direction.y, 1.0f);
    EXPECT_EQ(seen.updates, 1);
    for (int i = 0; i < 5; ++i)
        TickAfter(20);
    EXPECT_EQ(TestEffect::sSeen.size(), 1u);
}

}  // namespace
