// The demo map's devices in the running game, driven by console lines as the key bindings run
// them: the turning fan, the mirror ball, the screen, the hall's camera; the poster and the trap
// are gone.

#include <gtest/gtest.h>

#include <string>

#include "entities/Fan.h"
#include "entities/InfoDecal.h"
#include "entities/Rat.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"

namespace {

class DevicesScenario : public OfficeGameFixture {
protected:
    // Compares whole lines, so the two leading spaces and the quoted name of a listents entry must
    // be exact.
    bool ConsoleHas(const std::string& line) const
    {
        for (int i = 0; i < app->mConsole->GetLineCount(); ++i)
            if (line == app->mConsole->GetLine(i))
                return true;
        return false;
    }
    // Finds the word anywhere in a line, which suits checking that a kind is absent whatever its
    // entity is called.
    bool ConsoleMentions(const std::string& word) const
    {
        for (int i = 0; i < app->mConsole->GetLineCount(); ++i)
            if (std::string(app->mConsole->GetLine(i)).find(word) != std::string::npos)
                return true;
        return false;
    }
};

// Commands go to the server's entities, but the results are read from the client's copies, so each
// check also covers the update's way to the client.
TEST_F(DevicesScenario, ListentsShowsTheDevicesAndTheFanTurnsOnTheClientUntilStopped)
{
    Run("listents");
    EXPECT_TRUE(ConsoleHas("  fan: 'fan1'"));
    EXPECT_TRUE(ConsoleHas("  discoball: 'disco1'"));
    EXPECT_TRUE(ConsoleHas("  InfoDecal: 'screen1'"));
    EXPECT_TRUE(ConsoleHas("  securitycam: 'cam1'"));
    // An empty name would be a decal without a targetname; screen1 has one and does not match.
    EXPECT_FALSE(ConsoleHas("  InfoDecal: ''"));
    EXPECT_FALSE(ConsoleMentions("Zapper"));

    auto* fan1 = static_cast<fan*>(FindEntity("fan", "fan1"));
    ASSERT_NE(fan1, nullptr);
    auto* copy = static_cast<fan*>(ClientCopyOf(fan1));
    ASSERT_NE(copy, nullptr);
    const float before = copy->mAngle.Get();
    Seconds(0.5f);
    EXPECT_NE(copy->mAngle.Get(), before);
    EXPECT_EQ(copy->mState.Get(), fan::kFan_Running);
    Run("ent fan1 stop");
    // The stop needs time to reach the client. An angle sampled at once could still change and
    // fail the exact comparison below.
    Seconds(0.3f);
    const float stopped = copy->mAngle.Get();
    Seconds(0.5f);
    EXPECT_EQ(copy->mState.Get(), fan::kFan_Stopped);
    EXPECT_FLOAT_EQ(copy->mAngle.Get(), stopped);

    Run("ent screen1 setcel 2");
    // The new frame is likewise read from the client's copy after a short wait.
    Seconds(0.2f);
    auto* screen = static_cast<InfoDecal*>(ClientCopyOf(FindEntity("InfoDecal", "screen1")));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mDecal.GetFrame(), 2);
}

// The second rat is the control: state 3 set on rat1 must leave rat2 in place.
TEST_F(DevicesScenario, ListentsShowsBothRatsAndStateThreeRemovesOne)
{
    Run("listents");
    EXPECT_TRUE(ConsoleHas("  rat: 'rat1'"));
    EXPECT_TRUE(ConsoleHas("  rat: 'rat2'"));
    auto* rat1 = static_cast<rat*>(FindEntity("rat", "rat1"));
    ASSERT_NE(rat1, nullptr);
    EXPECT_NE(ClientCopyOf(rat1), nullptr) << "the client draws it";
    // The height may differ from 7 by up to half a unit, so 6.5 to 7.5 passes.
    EXPECT_NEAR(rat1->mPos.Get().y, 7.0f, 0.5f) << "on the dock's floor";

    Run("ent rat1 set State 3");
    Seconds(0.3f);
    // Looks the rat up again by name, as the rat1 pointer must not be used once its entity is
    // removed.
    EXPECT_EQ(FindEntity("rat", "rat1"), nullptr);
    EXPECT_NE(FindEntity("rat", "rat2"), nullptr);
}

} // namespace
