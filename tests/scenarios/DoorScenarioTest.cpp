#include <gtest/gtest.h>

#include <string>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "entities/Door.h"
#include "entities/Physics.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "game/GameServices.h"
#include "game/tables/SoundDataTables.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

class DoorScenario : public OfficeGameFixture {
protected:
    DoorScenario() { mWithSound = true; }
    // An entity command travels from the client to the server, which runs it in its next tick.
    void Command(const char* line)
    {
        Run(line);
        TickAfter(100);
    }
    door* Server(const char* name) const { return AsDoor(FindEntity("door", name)); }
    door* ClientCopy(const door* d) const
    {
        GameEntity* copy = ClientCopyOf(d);
        return copy ? AsDoor(copy) : nullptr;
    }
    // The open count of the client copy's first portal, -1 without one.
    int ClientCount(const door* d) const
    {
        const door* copy = ClientCopy(d);
        return copy ? GetPortalOpenCount(static_cast<uint32_t>(copy->mPortalHandleA.Get())) : -1;
    }
    std::string SoundName(const door* d) const
    {
        SoundEntry* entry = d->mSound.GetSoundIndex() ? GetSoundEntry(d->mSound.GetSoundIndex()) : nullptr;
        return entry ? entry->name.Text() : "";
    }
    // The console's "sound" lists a playing instance of the sound data.
    bool SoundListed(const std::string& data)
    {
        const int before = app->mConsole->GetLineCount();
        Run("sound");
        for (int i = before; i < app->mConsole->GetLineCount(); ++i)
            if (std::string(app->mConsole->GetLine(i)).find("resource=" + data) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DoorScenario, Door1OpensAndShutsItsPortalOnTheClient)
{
    door* d = Server("door1");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(ClientCopy(d), nullptr);
    ASSERT_NE(ClientCopy(d)->mPortalHandleA.Get(), 0);
    EXPECT_EQ(ClientCount(d), 0) << "a shut door closes its doorway";

    Command("ent door1 open");
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Opening);
    EXPECT_EQ(SoundName(d), "door_wood_Opening");
    TickAfter(100);
    EXPECT_TRUE(SoundListed("snd_door_creak")) << "the client plays the opening loop";
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), d->mMaxAngle.Get());
    EXPECT_EQ(SoundName(d), "door_wood_StopOpening");
    EXPECT_EQ(ClientCount(d), 1);
    EXPECT_TRUE(SoundListed("snd_door_stop"));
    EXPECT_FALSE(SoundListed("snd_door_creak")) << "the stop sound replaced the loop";

    Command("ent door1 close");
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(d), 0);
    Command("ent door1 open");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(d), 1) << "a second cycle counts the same";
}

TEST_F(DoorScenario, TheLockedDoorNeedsTheToolkit)
{
    door* d = Server("front_door");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mLocked.Get(), 1);
    EXPECT_STREQ(d->mCantOpenSound.Get(), "door_wood_CantOpen");
    Command("ent front_door open");
    Seconds(0.5f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(d), 0);
    Command("ent front_door UseToolkit");
    Seconds(1.0f);
    EXPECT_EQ(d->mLocked.Get(), 0);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(d), 1);
}

TEST_F(DoorScenario, OpenDoubleAndQuietDoorsCount)
{
    door* startsOpen = Server("dock_door");
    ASSERT_NE(startsOpen, nullptr);
    EXPECT_EQ(startsOpen->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(startsOpen), 1);
    Command("ent dock_door close");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(startsOpen), 0) << "a door that starts open shuts its doorway";

    door* left = Server("dock_double_left");
    door* right = Server("dock_double_right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(ClientCount(left), 0);
    Command("ent dock_double_right open");  // one leaf opens both
    Seconds(1.0f);
    EXPECT_EQ(left->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(right->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(left), 2);
    // One leaf alone: set its pair aside for a moment.
    Command("ent dock_double_left set PairedDoor none");
    Command("ent dock_double_left close");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(left), 1);
    Command("ent dock_double_left set PairedDoor dock_double_right");
    Command("ent dock_double_right close");  // passed on to a leaf already shut
    Seconds(1.0f);
    EXPECT_EQ(right->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(left), 0);

    Command("ent door1 set Flags 16");
    Command("ent door1 open");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(Server("door1")), 0) << "flag 16 never changes the portal";
}

}  // namespace
