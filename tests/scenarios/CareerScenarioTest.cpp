// The career in the real game on the demo's office: the mission record holds the server's
// characters, and the client's game events, passed on each frame as the HUD passes them, decide
// the objectives.

#include <gtest/gtest.h>

#include <string>

#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "menus/Career.h"

namespace {

class CareerScenario : public OfficeGameFixture {
protected:
    Career& career() { return *app->mCareer; }

    // Ticks of 100 ms; after each, the client's game events go to the career.
    void Play(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            TickAfter(100);
            while (uint32_t word = PopClientGameEvent())
                career().OnGameEvent(word);
        }
    }
    void Do(const std::string& line, float seconds)
    {
        Run(line.c_str());
        Play(seconds);
    }
    std::string Status(const char* target, int kind)
    {
        const ObjectiveEntry* o = career().mRecord->FindObjective(target, kind);
        if (!o)
            return "(none)";
        String description;
        String status;
        career().EvaluateObjective(*career().mRecord, *o, description, status);
        return status.Text();
    }
    // The officer cuffs the person standing in front of him: it complies, he takes out the
    // handcuffs and uses them on it.
    void Cuff(const char* person)
    {
        Do(std::string("ent ") + person + " comply", 1.0f);
        Do("ent Petrov transitem handcuffs", 2.0f);
        Do(std::string("ent Petrov useitem ") + person, 3.0f);
    }
};

TEST_F(CareerScenario, TheSuspectArrestedAndTheHostageBroughtOutWinTheMission)
{
    // The team's own moves must not come between Petrov and the people he cuffs.
    Do("ent AI stop", 0.1f);
    ASSERT_NE(career().mRecord, nullptr);
    const MissionRecord& record = *career().mRecord;
    const MissionCharacter* guard = record.FindNamedRecord("guard0");
    const MissionCharacter* host = record.FindNamedRecord("host0");
    const MissionCharacter* petrov = record.FindNamedRecord("Petrov");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(petrov, nullptr);
    EXPECT_EQ(guard->mCharType, kCharType_Suspect);
    EXPECT_EQ(guard->mHealth, 60);
    EXPECT_EQ(host->mCharType, kCharType_Hostage);
    EXPECT_EQ(petrov->mCharId, kPlayerCharId);
    ASSERT_NE(record.mObjectives, nullptr);
    EXPECT_EQ(record.mObjectives->Count(), 3);
    EXPECT_EQ(Status("suspect", kObjective_Arrest), "In progress");

    // The hostage faces Petrov across the lobby: cuffed, then brought out.
    Cuff("host0");
    EXPECT_EQ(host->mSecured, 1);
    EXPECT_EQ(Status("hostage", kObjective_Rescue), "In progress");
    // Nothing in the game sends the evacuation yet (the AI's escort will): the sender's own
    // command sends it as that escort will.
    Do("ent host0 evacuate; ent GameEventSender event Evacuated host0", 0.5f);
    EXPECT_EQ(Status("hostage", kObjective_Rescue), "Complete");

    // The guard takes her place in front of Petrov; she goes where he stood.
    Do("ent host0 set Pos 700 0 160; ent guard0 set Pos 120 0 250", 0.5f);
    Cuff("guard0");
    EXPECT_EQ(guard->mSecured, 1);
    EXPECT_EQ(Status("suspect", kObjective_Arrest), "In progress");
    EXPECT_EQ(career().IsMissionSuccessful(career().mRecord), 0);
    Do("ent guard0 evacuate; ent GameEventSender event Evacuated guard0", 0.5f);
    EXPECT_EQ(Status("suspect", kObjective_Arrest), "Complete");
    // The HUD asked the career as the evacuation came in: the mission is decided already.
    EXPECT_EQ(career().mRecord->mResult, 1);
    EXPECT_EQ(career().IsMissionSuccessful(career().mRecord), 1);
    EXPECT_EQ(career().Query(21, -1, nullptr), 1);
    EXPECT_EQ(Status("KilledNonThreat", kObjective_PreventEvents), "Complete");
    EXPECT_EQ(career().Query(2, 0, nullptr), 1) << "suspects arrested";
    EXPECT_EQ(career().Query(6, 0, nullptr), 1) << "hostages rescued";

    // The stop books the mission: nobody hurt, both brought out, success.
    Run("stop");
    EXPECT_EQ(career().Query(22, 0, nullptr), 90);
    EXPECT_EQ(career().GetOfficerRecord(kRole_Leader)->mLeadership, 90);
}

TEST_F(CareerScenario, AKilledHostageFailsTheMission)
{
    Do("ent GameEventSender event KilledNonThreat host0 guard0", 0.5f);
    EXPECT_EQ(career().mRecord->FindNamedRecord("host0")->mKilledNonThreat, 1);
    EXPECT_EQ(Status("hostage", kObjective_Rescue), "Failed\n   1 neutralized");
    EXPECT_EQ(career().IsMissionSuccessful(career().mRecord), 2);
    EXPECT_EQ(career().Query(21, -1, nullptr), 0);
    EXPECT_EQ(career().Query(8, 0, nullptr), 1) << "hostages killed";
}

} // namespace
