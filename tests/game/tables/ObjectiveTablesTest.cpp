/*
 * Checks how objective lines are loaded against the characters, evidence and bombs of a mission,
 * and how exclusion and valor rules and game event names are read. TestMission stands in for the
 * mission: the fixture installs it with SetMissionCast, the objective table questions it while
 * loading, and messages it is asked to show are collected for comparison. Malformed lines end in a
 * fatal message that CaptureFatal returns, whereas objectives that the mission can't meet are
 * dropped or lowered and the load goes on.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/TextUtils.h"
#include "game/tables/GameEvents.h"
#include "game/tables/ObjectiveTables.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

// Two suspects, one hostage, a civilian who stayed home and four evidence items.
class TestMission : public MissionCast {
public:
    // Walks through the map instead of using its find, because the map orders names by case and
    // the lookup must ignore case. On a miss, kind is left untouched.
    bool FindCharacter(const char* name, MissionCharKind* kind) const override
    {
        for (const auto& [person, k] : people)
            if (StrEqualNoCase(person.c_str(), name)) {
                *kind = k;
                return true;
            }
        return false;
    }
    // Counts by kind, giving 2 suspects, 1 hostage and 0 civilians for the people below.
    int CountCharacters(MissionCharKind kind) const override
    {
        int count = 0;
        for (const auto& [name, k] : people)
            count += k == kind ? 1 : 0;
        return count;
    }
    // These two totals are the ceilings for the objective counts: a demand for 10 evidence items
    // is lowered to 4, and one for 3 bombs to 1.
    int CountEvidence() const override { return 4; }
    int CountBombs() const override { return 1; }
    void ShowMessage(const char* text) const override { messages.push_back(text); }

    std::map<std::string, MissionCharKind> people{
        {"Kessler", kMissionChar_Suspect}, {"Dobbs", kMissionChar_Suspect}, {"Pell", kMissionChar_Hostage}};
    // Mutable because ShowMessage is const in the interface but has to record its text here.
    mutable std::vector<std::string> messages;
};

class ObjectiveTables : public GameTableFixture {
protected:
    // The mission must be installed before a test loads a table, and the former one is kept for
    // TearDown.
    void SetUp() override
    {
        GameTableFixture::SetUp();
        mPrevious = SetMissionCast(&mMission);
    }
    void TearDown() override
    {
        // Puts the former mission back before mMission is destroyed with the fixture.
        SetMissionCast(mPrevious);
        GameTableFixture::TearDown();
    }

    std::string Load(MODataTable& table, const std::string& lines)
    {
        Write("objectives.dat", "Strings\n{\nnone x\n}\nObjectives_office\n{\n" + lines + "}\n");
        return CaptureFatal([&] { table.Load("objectives.dat", "objectives_OFFICE"); });
    }

    TestMission mMission;
    MissionCast* mPrevious = nullptr;
};

TEST_F(ObjectiveTables, ObjectiveLines)
{
    struct Case {
        const char* name;
        std::string lines;
        std::string fatal;
    };
    // Faults in the line itself are reported with file and line. A group name that doesn't fit the
    // objective, such as "hostage" with Arrest, gives a message without either.
    const Case cases[] = {
        {"kind none", "suspect none 1\n", "Error reading 'objectives.dat', line 7  invalid objective"},
        {"unknown kind", "suspect Capture 1\n", "Error reading 'objectives.dat', line 7  invalid objective"},
        {"two fields", "suspect Arrest\n", "Error reading 'objectives.dat', line 7  "},
        {"rescue names civilian", "civilian Rescue 1\n", "RESCUE objective must use character name of 'hostage'"},
        {"arrest names hostage", "hostage Arrest 1\n",
         "ARREST/NEUTRALIZE objective must use character name of 'suspect'"},
        {"save names suspect", "suspect Save 1\n", "SAVE objective must use character name of 'civilian'"},
    };
    for (const Case& c : cases) {
        MODataTable table;
        EXPECT_EQ(Load(table, c.lines), c.fatal) << c.name;
    }
    MODataTable unclosed;
    Write("objectives.dat", "Objectives_office\n{\nsuspect Arrest 1\n");
    EXPECT_EQ(CaptureFatal([&] { unclosed.Load("objectives.dat", "Objectives_office"); }),
              "Error reading 'objectives.dat', line 3  ");
}

TEST_F(ObjectiveTables, ObjectivesTheMissionCannotMeetAreDropped)
{
    MODataTable table;
    // Arresting 3 suspects fails as 2 are present, while neutralizing 2 fits. Pell is a hostage
    // and can't be saved as a civilian. The second Kessler line matches the first despite its case
    // and sets the count to 5; the number of suspects doesn't limit an objective for a named
    // character.
    ASSERT_EQ(Load(table, "suspect Arrest 3\n"
                          "suspect Neutralize 2 obj_all\n"
                          "Kessler Arrest 1\n"
                          "Pell Save 1\n"
                          "Nobody Rescue 1\n"
                          "Officer SecureEvidence 10\n"
                          "Officer DefuseBombs 3\n"
                          "KilledNonThreat PreventEvents 1\n"
                          "kessler ARREST 5 obj_again\n"),
              "");
    // Two dropped objectives are announced. The one for Nobody, who isn't in the cast, vanishes
    // without a message.
    EXPECT_EQ(mMission.messages,
              (std::vector<std::string>{"Arrest/Neutralize multiple suspects unattainable: present=2, required=3",
                                        "Pell: invalid character type for objective"}));
    EXPECT_EQ(table.Get("suspect", kObjective_Arrest), nullptr);
    ObjectiveEntry* all = table.Get("SUSPECT", kObjective_Neutralize);
    ASSERT_NE(all, nullptr);
    // The flag is 0 for a group word like "suspect" and 1 for a character of the cast, as with
    // Kessler below.
    EXPECT_EQ(all->named, 0);
    EXPECT_STREQ(all->text.Text(), "obj_all");
    ObjectiveEntry* kessler = table.Get("Kessler", kObjective_Arrest);
    ASSERT_NE(kessler, nullptr);
    EXPECT_EQ(kessler->named, 1);
    EXPECT_EQ(kessler->count, 5);
    EXPECT_EQ(table.Get("Pell", kObjective_Save), nullptr);
    EXPECT_EQ(table.Get("Nobody", kObjective_Rescue), nullptr);
    EXPECT_EQ(table.Get("Officer", kObjective_SecureEvidence)->count, 4);
    EXPECT_EQ(table.Get("Officer", kObjective_DefuseBombs)->count, 1);
    EXPECT_EQ(table.Get("KilledNonThreat", kObjective_PreventEvents)->named, 0);
    // Entries are found by name and kind together, so Kessler's Arrest doesn't answer for
    // Neutralize.
    EXPECT_EQ(table.Get("Kessler", kObjective_Neutralize), nullptr);
}

TEST_F(ObjectiveTables, MissingFileOrSectionLeavesTheTableEmpty)
{
    MODataTable table;
    // A missing file returns 0 and is not fatal, so a caller has to look at the result.
    EXPECT_EQ(table.Load("absent.dat", "Objectives_office"), 0);
    // The header must be the section name alone: with "more" behind it the section isn't found,
    // and its valid line is not loaded.
    Write("objectives.dat", "Objectives_office more\n{\nsuspect Arrest 1\n}\n");
    EXPECT_EQ(table.Load("objectives.dat", "Objectives_office"), 0);
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(ObjectiveTables, ExclusionAndValorRules)
{
    // All sections share one file, so the reported line numbers count from its top: the faulty
    // lines of Broken, Short, NoValue and BrokenValor are 12, 16, 20 and 24.
    Write("objectives.dat", "ExcludeMission\n{\noffice KilledNonThreat 0 fail\noffice KilledNonThreat 0 fail\n}\n"
                            "ValorEvents\n{\noffice cUSTOM3 Pell 25\n}\n"
                            "Broken\n{\noffice Nothing 0 fail\n}\n"
                            "Short\n{\noffice Secured 0\n}\n"
                            "NoValue\n{\noffice Nothing 0 x\n}\n"
                            "BrokenValor\n{\noffice Nothing 0 5\n}\n");
    ExcMissionDataTable exclusions;
    EXPECT_EQ(exclusions.LoadSection("objectives.dat", "excludemission"), 1);
    // Two identical lines stay two rules; repeats are not merged as they are for objectives.
    ASSERT_EQ(exclusions.EntryCount(), 2);
    EXPECT_EQ(exclusions.GetRule(1)->event, 6);
    EXPECT_TRUE(exclusions.GetRule(1)->third.IsEmpty());
    // An index past the last rule gives null, unlike the map tables, which fall back to entry 0.
    EXPECT_EQ(exclusions.GetRule(2), nullptr);

    ValorDataTable valor;
    EXPECT_EQ(valor.LoadSection("objectives.dat", "ValorEvents"), 1);
    // The event name matches without regard to case, so "cUSTOM3" is found as event 24.
    EXPECT_EQ(valor.GetRule(0)->event, 24);
    EXPECT_STREQ(valor.GetRule(0)->third.Text(), "Pell");
    EXPECT_EQ(valor.GetRule(0)->value, 25);
    EXPECT_EQ(valor.LoadSection("objectives.dat", "Missing"), 0);

    // "Nothing" is refused as an event, and a line with three fields fails as too short, without
    // any detail after its number.
    ExcMissionDataTable broken;
    EXPECT_EQ(CaptureFatal([&] { broken.LoadSection("objectives.dat", "Broken"); }),
              "Error reading 'objectives.dat', line 12  Invalid game event");
    EXPECT_EQ(CaptureFatal([&] { broken.LoadSection("objectives.dat", "Short"); }),
              "Error reading 'objectives.dat', line 16  ");
    ValorDataTable noValue;
    // A line without its value fails as short before its event is looked at.
    EXPECT_EQ(CaptureFatal([&] { noValue.LoadSection("objectives.dat", "NoValue"); }),
              "Error reading 'objectives.dat', line 20  ");
    EXPECT_EQ(CaptureFatal([&] { noValue.LoadSection("objectives.dat", "BrokenValor"); }),
              "Error reading 'objectives.dat', line 24  Invalid game event");
}

TEST(GameEvents, NamesAndIds)
{
    EXPECT_EQ(GetGameEventId("custom3"), 24);
    // "Nothing" has id 0, and the rule sections above refuse it as an event.
    EXPECT_EQ(GetGameEventId("Nothing"), 0);
    EXPECT_STREQ(GetGameEventName(20), "BlownUpSelf");
    // An id without a name gives an empty string and not null, so the result can be compared or
    // printed directly.
    EXPECT_STREQ(GetGameEventName(29), "");
}

} // namespace
