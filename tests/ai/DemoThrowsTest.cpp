// Throws on the demo office with the real director running and the people sent away: the member
// sent at the console with a flashbang through the open front door throws within seconds, also
// when the search for a throwing spot answers one he stands on without a throw from it, or one
// no route reaches; the team's bang at its charged door waits at its stack spot until the blast.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/CommandRecord.h"
#include "ai/TeamElement.h"
#include "characters/Char.h"
#include "entities/Door.h"
#include "game/OfficeGameFixture.h"

namespace {

class DemoThrows : public OfficeGameFixture {
protected:
    // Suspects and people stand far off, out of the team's business and fire.
    static void SendPeopleAway()
    {
        AI_Entity& ai = *gAIEntity;
        float z = 40.0f;
        auto away = [&](AICharacter& c) {
            if (!c.mActive || !c.mChar)
                return;
            const float y = c.mChar->mPos.Get().y;
            c.mChar->SetPosition(Vector3{1500.0f, y, z += 40.0f});
            c.mPosition.FromWorld(1500.0f, y, z);
            c.mCell = ai.mMap.CellOfPoint(c.mPosition);
        };
        for (int i = 0; i < ai.mSuspectCount; ++i)
            away(ai.mSuspects[i]);
        for (int i = 0; i < ai.mHostageCount; ++i)
            away(ai.mHostages[i]);
    }
    // The flashbangs the team's members carry.
    static int TeamFlashbangs()
    {
        int n = 0;
        for (int i = 8; i < 12; ++i)
            if (Char* c = gAIEntity->mOfficers[i].mChar) {
                const int index = c->mInventory.FindItemIndex("Flashbang");
                n += index >= 0 ? c->mInventory.GetItemCount(index) : 0;
            }
        return n;
    }
    static AIOfficer* MemberIn(uint8_t state)
    {
        for (int i = 8; i < 12; ++i)
            if (gAIEntity->mOfficers[i].mCommandState == state)
                return &gAIEntity->mOfficers[i];
        return nullptr;
    }
    static bool AnyoneSentToThrow() { return MemberIn(kOfficerCmd_UseFlashbang) != nullptr; }
};

TEST_F(DemoThrows, TheMemberSentWithAFlashbangThrowsItWithinSeconds)
{
    ASSERT_NE(gAIEntity, nullptr);
    door* front = AsDoor(FindEntity("door", "front_door"));
    ASSERT_NE(front, nullptr);
    SendPeopleAway();
    front->Unlock();
    front->Open(0);
    Seconds(2.0f);
    ASSERT_EQ(front->mState.Get(), door::kDoorState_Open);
    struct Case {
        const char* what;
        const char* point;
    };
    for (const Case& c : {Case{"beside the front doorway", "ent Petrov set AICmdPoint 421 27 186"},
                          Case{"deep in the hall", "ent Petrov set AICmdPoint 600 40 160"}}) {
        SCOPED_TRACE(c.what);
        const int before = TeamFlashbangs();
        Run(c.point);
        Run("ent Petrov set AICmd 16");
        TickAfter(100);
        ASSERT_TRUE(AnyoneSentToThrow());
        for (int tenth = 0; tenth < 150 && TeamFlashbangs() == before; ++tenth)
            TickAfter(100);
        EXPECT_EQ(TeamFlashbangs(), before - 1) << "thrown within 15 s";
        Seconds(4.0f);
    }
}

TEST_F(DemoThrows, TheBangOfAChargedDoorWaitsAtItsStackSpotUntilTheBlastThenIsThrown)
{
    ASSERT_NE(gAIEntity, nullptr);
    door* front = AsDoor(FindEntity("door", "front_door"));
    ASSERT_NE(front, nullptr);
    SendPeopleAway();
    CommandRecord stack;
    stack.mCode = kOrder_Stack;
    stack.mTarget.SetFromRecord(FindEntity("cell", "hall"));
    stack.mDoor.SetFromRecord(front);
    stack.mPoint = Vector3{450.0f, 36.0f, 160.0f};
    stack.mAvailable = 1;
    gAIEntity->IssueCommand(stack, 1, 1);
    const TeamElement& whole = gAIEntity->mElements[AI_Entity::kWholeElement];
    for (int tenth = 0; tenth < 300 && !whole.mPositioned; ++tenth)
        TickAfter(100);
    ASSERT_TRUE(whole.mPositioned) << "stacked within 30 s";
    Seconds(3.0f);
    const int before = TeamFlashbangs();
    front->PlaceSemtex(Vector3{300.0f, 36.0f, 160.0f});
    for (int tenth = 0; tenth < 50 && !MemberIn(kOfficerCmd_BangRoom); ++tenth)
        TickAfter(100);
    const AIOfficer* bang = MemberIn(kOfficerCmd_BangRoom);
    ASSERT_NE(bang, nullptr) << "a member readies the bang on the charge";
    const Vector3 spot = bang->mPosition.ToWorldPoint();
    for (int tenth = 0; tenth < 200; ++tenth) {
        TickAfter(100);
        const Vector3 at = bang->mPosition.ToWorldPoint();
        ASSERT_LT(std::hypot(at.x - spot.x, at.z - spot.z), 12.0f)
            << "he left his stack spot for the shut door after " << tenth << " tenths";
    }
    ASSERT_EQ(front->mState.Get(), door::kDoorState_Closed);
    front->BlowSemtex();
    for (int tenth = 0; tenth < 100 && TeamFlashbangs() == before; ++tenth)
        TickAfter(100);
    EXPECT_EQ(TeamFlashbangs(), before - 1) << "thrown within 10 s of the blast";
}

}  // namespace
