// The team's room entries in the real game on the demo office, the orders written into Petrov's
// client copy as the command menu writes them: the team tries the locked front door and says so;
// with the alarm raised it breaches, bangs and clears the hall; without it the opener pies the
// doorway before the team goes in; stacked at the front door, the team bangs and clears the hall
// once Petrov blows his own charge on it; and a look under door1 reports the back office's suspect
// and hostage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/CommandRecord.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"

namespace {

std::vector<std::string> gVerbs;

void RecordLine(const char*, const char* verb, const char*, GameEntity*, GameEntity*) { gVerbs.push_back(verb); }

// A point just inside the hall beyond front_door, and one inside the back office beyond door1.
const Vector3 kHallPoint{430, 40, 160};
const Vector3 kBackOfficePoint{584, 40, 270};

class TeamEntryScenario : public OfficeGameFixture {
protected:
    // The HUD draws the speakers' faces.
    void BeforeStart() override { UseDisplay(); }
    void SetUp() override
    {
        // Each entry starts from the same round-robin passes and random numbers, whatever ran
        // before it in this process.
        gAIPassState = AIPassState{};
        std::srand(1);
        OfficeGameFixture::SetUp();
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        // The hall's guard would fight the team, the lobby's people stand in its way, and the hall's
        // triggers would raise the alarm or speak.
        Run("ent guard0 delete; ent civilian delete; ent host0 delete; ent clerk delete");
        Run("ent hall_alarm delete; ent hall_door1 delete");
        player = AsChar(app->mClient->GetLocalObject());
        ASSERT_NE(player, nullptr);
        frontDoor = AsDoor(FindEntity("door", "front_door"));
        ASSERT_NE(frontDoor, nullptr);
        gVerbs.clear();
        observerBefore = SetDialogObserver(RecordLine);
        Seconds(1.0f);
    }
    void TearDown() override
    {
        SetDialogObserver(observerBefore);
        OfficeGameFixture::TearDown();
    }
    // The order for the whole team, written into the client's Petrov as the menu writes it.
    void Order(int code, const char* room, const char* doorName, const Vector3& point)
    {
        EntityHandleProperty target, door;
        target.SetFromRecord(room ? FindEntity("cell", room) : nullptr);
        door.SetFromRecord(doorName ? FindEntity("door", doorName) : nullptr);
        player->SetAICommand(code, &target, &door, point, 0, 0);
    }
    // Runs the game a tenth of a second at a time, watching, until the condition holds or the
    // limit has passed.
    bool RunUntil(const std::function<bool()>& done, float limit, const std::function<void()>& watch = {})
    {
        for (int i = 0; i < int(limit * 10.0f); ++i) {
            TickAfter(100);
            if (watch)
                watch();
            if (done())
                return true;
        }
        return false;
    }
    // The suspects who would come to fight the team in the hall once the alarm is up.
    void RemoveSuspects() { Run("ent Kessler delete; ent suspect delete"); }
    bool Said(const char* verb) const
    {
        for (const std::string& v : gVerbs)
            if (v == verb)
                return true;
        return false;
    }
    // The command states the team's members have passed through.
    void NoteStates()
    {
        for (int slot = 8; slot <= 11; ++slot)
            states.insert(ai->mOfficers[slot].mCommandState);
    }
    bool Passed(uint8_t state) const { return states.count(state) > 0; }
    CubeCell* Hall() const { return ai->mMap.GetCell(ai->mMap.FindCellOfRoom(FindEntity("cell", "hall"))); }
    std::string Heard() const
    {
        std::string all;
        for (const std::string& v : gVerbs)
            all += v + " ";
        return all;
    }

    AI_Entity* ai = nullptr;
    Char* player = nullptr;
    door* frontDoor = nullptr;
    std::set<uint8_t> states;
    DialogObserver observerBefore = nullptr;
};

TEST_F(TeamEntryScenario, TheTeamTriesTheLockedFrontDoorAndSaysItIsLocked)
{
    ASSERT_TRUE(frontDoor->mLocked.Get());
    Order(kOrder_TryDoor, "hall", "front_door", kHallPoint);
    EXPECT_TRUE(RunUntil([&] { return Said("STK_INT_DOR_LCK"); }, 40.0f)) << Heard();
    EXPECT_EQ(frontDoor->mState.Get(), door::kDoorState_Closed);
    EXPECT_TRUE(frontDoor->mLocked.Get());
}

TEST_F(TeamEntryScenario, WithTheAlarmTheTeamBreachesBangsAndClearsEveryPositionOfTheHall)
{
    RemoveSuspects();
    Order(kOrder_Compromised, nullptr, nullptr, kHallPoint);
    ASSERT_TRUE(RunUntil([&] { return ai->mAlarm != 0; }, 2.0f));
    Order(kOrder_BangClear, "hall", "front_door", kHallPoint);
    EXPECT_TRUE(RunUntil([&] { return Said("CLEARED"); }, 150.0f, [&] { NoteStates(); })) << Heard();
    EXPECT_TRUE(Passed(kOfficerCmd_Breach) || Passed(kOfficerCmd_C2)) << "the locked door is forced";
    EXPECT_TRUE(Passed(kOfficerCmd_BangRoom));
    EXPECT_TRUE(Passed(kOfficerCmd_Clear));
    EXPECT_NE(frontDoor->mState.Get(), door::kDoorState_Closed);
    ASSERT_NE(Hall(), nullptr);
    EXPECT_TRUE(Hall()->mPositions.AllUsed()) << "every candidate of the hall taken";
}

TEST_F(TeamEntryScenario, WithoutTheAlarmTheOpenerPiesTheDoorwayBeforeTheTeamClears)
{
    RemoveSuspects();
    Run("ent front_door Unlock");
    Order(kOrder_Clear, "hall", "front_door", kHallPoint);
    bool pieBeforeClear = false;
    bool clearing = false;
    EXPECT_TRUE(RunUntil([&] { return Said("CLEARED"); }, 150.0f,
                         [&] {
                             NoteStates();
                             const bool pie = Passed(kOfficerCmd_PieRoom1) || Passed(kOfficerCmd_PieRoom2) ||
                                              Passed(kOfficerCmd_PieRoom3);
                             if (Passed(kOfficerCmd_Clear) && !clearing) {
                                 clearing = true;
                                 pieBeforeClear = pie;
                             }
                         }))
        << Heard();
    EXPECT_TRUE(pieBeforeClear);
    EXPECT_EQ(ai->mAlarm, 0);
    ASSERT_NE(Hall(), nullptr);
    EXPECT_TRUE(Hall()->mPositions.AllUsed());
}

TEST_F(TeamEntryScenario, StackedAtTheFrontDoorTheTeamBangsAndClearsTheHallOncePetrovBlowsHisC2)
{
    RemoveSuspects();
    Run("ent Petrov set Pos 365 36 115");
    Order(kOrder_Stack, "hall", "front_door", kHallPoint);
    TeamElement& team = ai->mElements[2];
    ASSERT_TRUE(RunUntil([&] { return team.mAction == TeamElement::kAction_InPosition && team.mPositioned; }, 30.0f));
    // The members settle into their places at the door.
    Seconds(12.0f);
    Run("ent Petrov transitem Semtex");
    Seconds(1.5f);
    Run("ent Petrov useitem front_door");
    ASSERT_TRUE(RunUntil([&] { return frontDoor->mSemtexPlaced.Get() != 0; }, 10.0f));
    EXPECT_TRUE(RunUntil([&] { return team.mAction == TeamElement::kAction_BangPositioning ||
                                      team.mAction == TeamElement::kAction_Banging; },
                         10.0f))
        << "the stack readies its bang once the charge is on";
    // Petrov steps back into the lobby, out of the thrower's way, and blows the charge.
    Run("ent Petrov set Pos 200 36 200");
    Seconds(1.0f);
    Run("ent Petrov useitem front_door");
    ASSERT_TRUE(RunUntil([&] { return frontDoor->mState.Get() != door::kDoorState_Closed; }, 5.0f));
    EXPECT_TRUE(RunUntil([&] { return Said("CLEARED"); }, 90.0f, [&] { NoteStates(); })) << Heard();
    EXPECT_TRUE(Passed(kOfficerCmd_BangRoom));
    EXPECT_TRUE(Passed(kOfficerCmd_Clear));
    ASSERT_NE(Hall(), nullptr);
    EXPECT_GT(Hall()->mPositions.mCount, 0);
    EXPECT_TRUE(Hall()->mPositions.AllUsed());
}

TEST_F(TeamEntryScenario, ALookUnderDoor1ReportsTheBackOfficesSuspectAndHostage)
{
    // The back office's suspect and hostage hold their places, so the look finds them there.
    for (const char* name : {"Kessler", "Marguerite"}) {
        AICharacter* record = ai->FindCharacter(FindEntity("Char", name));
        ASSERT_NE(record, nullptr) << name;
        record->mMobile = 0;
    }
    Run("ent front_door Unlock");
    Run("ent front_door open");
    ASSERT_TRUE(RunUntil([&] { return frontDoor->mState.Get() == door::kDoorState_Open; }, 10.0f));
    Order(kOrder_Mirror, "backoffice", "door1", kBackOfficePoint);
    EXPECT_TRUE(RunUntil([&] { return Said("MIRROR_HOST_THR"); }, 90.0f, [&] { NoteStates(); })) << Heard();
    EXPECT_TRUE(Passed(kOfficerCmd_Optiwand));
}

}  // namespace
