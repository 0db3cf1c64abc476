/*
 * Checks how the career turns mission events into objective states, mission counters and a
 * verdict. Most tests start a mission with a few objective lines, send event words, and read back
 * an objective's result and texts or the career's answers to numbered queries. A result of 0 is
 * still open, 1 is success and 2 is failure. Later tests turn to objective lines and files that
 * cannot be used and to texts that are too long. Start builds a new career and record, so a test
 * can call it once per case without counts carrying over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/menus/MissionFixture.h"

namespace {

using MissionObjectives = MissionFixture;

TEST_F(MissionObjectives, AMissionWithoutObjectivesSucceedsUnlessThePlayerHarmsSomeone)
{
    ASSERT_EQ(Start(""), "");
    EXPECT_EQ(career().IsMissionSuccessful(&record()), 1);
    EXPECT_EQ(career().Query(21, -1, nullptr), 1);
    // The player is the doer and a civilian the victim, and no objective covers the deed. That
    // alone turns the verdict from 1 to 2, and query 21 from 1 to 0.
    Send(kEvent_KilledNonThreat, kPlayer, kCivilian);
    EXPECT_EQ(career().IsMissionSuccessful(&record()), 2);
    EXPECT_EQ(record().mResult, 2);
    EXPECT_EQ(career().Query(21, -1, nullptr), 0);
}

// One objective line, the events in order, and what the objective and the record show after.
struct CreditCase {
    const char* name;
    const char* lines;
    std::vector<uint32_t> events;
    const char* target;
    int kind;
    int result;
    const char* status;
    std::vector<int> counters; // secured, evacuated, escaped, downed, killed threat, non-threat
};

// In the first case, killing guard1 as a threat adds to killed threat, securing guard2 adds to
// secured, and his evacuation adds to evacuated. One arrest and one killed threat make the 2 asked
// for, so the result is 1. Secured stays at 1 after the evacuation, whereas a downed count is
// taken back when the suspect is evacuated, as a later case shows.
TEST_F(MissionObjectives, EventsAreCreditedToTheObjectiveThatClaimsThem)
{
    const int s1 = kSuspect1, s2 = kSuspect2, s3 = kSuspect3, h1 = kHostage1, p = kPlayer, none = kNoCharId;
    // The ids are plain numbers here: 5 is a kill as a threat, 6 a kill as no threat, 7 a
    // securing, 8 an escape and 9 an evacuation, which arrests a suspect or rescues a hostage. In
    // a status, a group such as "suspect" has its counts on lines of their own, while "Kessler"
    // gets one word in brackets and an event target a number.
    const CreditCase cases[] = {
        {"arrest 2: one killed as a threat, one arrested", "suspect Arrest 2\n",
         {E(5, p, s1), E(7, p, s2), E(9, none, s2)}, "suspect", kObjective_Arrest, 1, "Complete", {1, 1, 0, 0, 1, 0}},
        {"arrest 2: one killed as no threat", "suspect Arrest 2\n", {E(6, p, s1)}, "suspect", kObjective_Arrest, 2,
         "Failed\n   1 neutralized", {0, 0, 0, 0, 0, 1}},
        {"arrest 2: one arrested so far", "suspect Arrest 2\n", {E(9, none, s1)}, "suspect", kObjective_Arrest, 0,
         "In progress\n   1 arrested", {0, 1, 0, 0, 0, 0}},
        {"a downed suspect then arrested leaves downed", "suspect Arrest 1\n", {E(3, p, s1), E(9, none, s1)},
         "suspect", kObjective_Arrest, 1, "Complete", {0, 1, 0, 0, 0, 0}},
        {"killed after the evacuation moves to killed", "suspect Neutralize 2\n", {E(9, none, s1), E(5, p, s1)},
         "suspect", kObjective_Neutralize, 0, "In progress\n   1 neutralized", {0, 0, 0, 0, 1, 0}},
        {"an escape fails an arrest", "suspect Arrest 1\n", {E(8, none, s1)}, "suspect", kObjective_Arrest, 2,
         "Failed\n   1 escaped", {0, 0, 1, 0, 0, 0}},
        {"a hostage's escape counts nothing", "hostage Rescue 1\n", {E(8, none, h1)}, "hostage", kObjective_Rescue,
         0, "In progress", {0, 0, 0, 0, 0, 0}},
        {"rescue 1 fails at a kill", "hostage Rescue 1\n", {E(6, s1, h1)}, "hostage", kObjective_Rescue, 2,
         "Failed\n   1 neutralized", {0, 0, 0, 0, 0, 1}},
        {"rescue 1 is met by one out alive", "hostage Rescue 1\n", {E(7, p, h1), E(9, none, h1)}, "hostage",
         kObjective_Rescue, 1, "Complete", {1, 1, 0, 0, 0, 0}},
        {"prevent 1 fails at the first officer occurrence", "DumbOrder PreventEvents 1\n", {E(17, none, kRed1)},
         "DumbOrder", kObjective_PreventEvents, 2, "Failed", {1, 0, 0, 0, 0, 0}},
        {"prevent: an officer's kill is not an occurrence", "KilledNonThreat PreventEvents 1\n", {E(6, s1, kRed1)},
         "KilledNonThreat", kObjective_PreventEvents, 0, "In progress", {0, 0, 0, 0, 0, 0}},
        {"prevent 0 fails from the start", "KilledNonThreat PreventEvents 0\n", {}, "KilledNonThreat",
         kObjective_PreventEvents, 2, "Failed", {0, 0, 0, 0, 0, 0}},
        {"prevent: a civilian subject is not credited", "KilledNonThreat PreventEvents 1\n", {E(6, s1, kCivilian)},
         "KilledNonThreat", kObjective_PreventEvents, 0, "In progress", {0, 0, 0, 0, 0, 0}},
        {"prevent 2 counts one", "DroppedWeapon PreventEvents 2\n", {E(15, none, p)}, "DroppedWeapon",
         kObjective_PreventEvents, 0, "In progress (1 occurred)", {1, 0, 0, 0, 0, 0}},
        {"require: fired shots are never credited", "FiredShot RequireEvents 1\n", {E(10, s1, p)}, "FiredShot",
         kObjective_RequireEvents, 0, "In progress", {0, 0, 0, 0, 0, 0}},
        {"require: an officer's event", "Custom3 RequireEvents 2\n", {E(24, none, kRed1), E(24, none, s1)},
         "Custom3", kObjective_RequireEvents, 0, "In progress (1 happened)", {1, 0, 0, 0, 0, 0}},
        {"named arrest: downed", "Kessler Arrest 1\n", {E(3, p, kKessler)}, "Kessler", kObjective_Arrest, 0,
         "In progress (downed)", {0, 0, 0, 1, 0, 0}},
        {"named arrest: detained", "Kessler Arrest 1\n", {E(7, p, kKessler)}, "Kessler", kObjective_Arrest, 0,
         "In progress (detained)", {1, 0, 0, 0, 0, 0}},
        {"named arrest: killed as no threat", "Kessler Arrest 1\n", {E(6, p, kKessler)}, "Kessler",
         kObjective_Arrest, 2, "Failed (neutralized)", {0, 0, 0, 0, 0, 1}},
        {"named neutralize: arrested", "Kessler Neutralize 1\n", {E(9, none, kKessler)}, "Kessler",
         kObjective_Neutralize, 1, "Complete (arrested)", {0, 1, 0, 0, 0, 0}},
        {"a named objective claims after completion", "Kessler Arrest 1\n", {E(9, none, kKessler), E(5, p, kKessler)},
         "Kessler", kObjective_Arrest, 1, "Complete (neutralized)", {0, 0, 0, 0, 1, 0}},
        {"neutralize 2: both ways", "suspect Neutralize 2\n", {E(5, p, s1), E(9, none, s2)}, "suspect",
         kObjective_Neutralize, 1, "Complete\n   1 arrested\n   1 neutralized", {0, 1, 0, 0, 1, 0}},
        {"neutralize 3 with an escape", "suspect Neutralize 3\n", {E(5, p, s1), E(8, none, s3)}, "suspect",
         kObjective_Neutralize, 2, "Failed\n   1 neutralized\n   1 escaped", {0, 0, 1, 0, 1, 0}},
    };
    for (const CreditCase& k : cases) {
        ASSERT_EQ(Start(k.lines), "") << k.name;
        // Order matters: guard1 evacuated and then killed as a threat ends with evacuated at 0 and
        // killed threat at 1, not with both at 1.
        for (uint32_t word : k.events)
            career().OnGameEvent(word);
        Evaluation got = Evaluate(k.target, k.kind);
        EXPECT_EQ(got.result, k.result) << k.name;
        EXPECT_EQ(got.status, k.status) << k.name;
        const ObjectiveEntry* o = Objective(k.target, k.kind);
        ASSERT_NE(o, nullptr) << k.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(o->counters[i], k.counters[static_cast<size_t>(i)]) << k.name << " counter " << i;
        // Events enter the record's list even when no objective is credited with them, such as a
        // hostage's escape.
        EXPECT_EQ(record().mEvents.size(), k.events.size()) << k.name;
    }
}

TEST_F(MissionObjectives, AGenericObjectiveStopsClaimingAtItsCount)
{
    ASSERT_EQ(Start("suspect Arrest 2\nhostage Rescue 1\n"), "");
    // The objective takes guard1 and guard2 and is then full at 2 of 2, so guard3's arrest goes to
    // the mission's own count instead.
    Send(kEvent_Evacuated, kNoCharId, kSuspect1);
    Send(kEvent_Evacuated, kNoCharId, kSuspect2);
    Send(kEvent_Evacuated, kNoCharId, kSuspect3);
    EXPECT_EQ(Objective("suspect", kObjective_Arrest)->counters[kObjCount_Evacuated], 2);
    EXPECT_EQ(record().mCounters[kMission_UnlistedSuspectsArrested], 1);
    // The unlisted arrest is taken back when that suspect is killed.
    Send(kEvent_KilledThreat, kPlayer, kSuspect3);
    EXPECT_EQ(record().mCounters[kMission_UnlistedSuspectsArrested], 0);
    EXPECT_EQ(record().mCounters[kMission_UnlistedSuspectsNeutralized], 1);
    // A second hostage out after the first: unlisted.
    Send(kEvent_Evacuated, kNoCharId, kHostage1);
    Send(kEvent_Evacuated, kNoCharId, kHostage2);
    EXPECT_EQ(record().mCounters[kMission_UnlistedHostagesRescued], 1);
    EXPECT_EQ(career().IsMissionSuccessful(&record()), 1);
}

TEST_F(MissionObjectives, OfficersCountDownsRescuesBombsAndEvidence)
{
    ASSERT_EQ(Start("Officer SecureEvidence 1\n"), "");
    // The downed count is a present state and not a running total: the evacuation below takes it
    // from 1 to 0 and adds 1 to the rescued, and queries 13 and 14 follow these two counts.
    Send(kEvent_DownedNonThreat, kSuspect1, kRed1);
    EXPECT_EQ(record().mCounters[kMission_OfficersDown], 1);
    EXPECT_EQ(career().Query(13, 0, nullptr), 1);
    Send(kEvent_Evacuated, kNoCharId, kRed1);
    EXPECT_EQ(record().mCounters[kMission_OfficersDown], 0);
    EXPECT_EQ(record().mCounters[kMission_OfficersRescued], 1);
    EXPECT_EQ(career().Query(13, 0, nullptr), 0);
    EXPECT_EQ(career().Query(14, 0, nullptr), 1);
    // No trigger of this game is a bomb: every defusal is unlisted.
    Send(kEvent_DefusedBomb, kNoCharId, kPlayer);
    Send(kEvent_DefusedBomb, kNoCharId, kRed1);
    EXPECT_EQ(record().mCounters[kMission_UnlistedBombsDefused], 2);
    // No evidence lies in this world either: the count is lowered to 0 and the objective is met.
    EXPECT_EQ(Objective("Officer", kObjective_SecureEvidence)->count, 0);
    EXPECT_EQ(Evaluate("Officer", kObjective_SecureEvidence).result, 1);
    Send(kEvent_SecuredEvidence, kNoCharId, kPlayer);
    EXPECT_EQ(career().Query(19, kRole_Leader, nullptr), 1);
    Send(kEvent_UsedFlashbang, kNoCharId, kRed1);
    Send(kEvent_UsedCSGas, kNoCharId, kRed1);
    Send(kEvent_UsedSemtex, kNoCharId, kRed1);
    Send(kEvent_FiredShot, kSuspect1, kRed1);
    // The answers to codes 15 to 19 for this officer. Index 4 belongs to code 19, secured
    // evidence, and is 0 because the leader secured it; the other four ones come from the four
    // events sent just above.
    const int red1[] = {1, 1, 1, 1, 0};
    for (int code = 15; code <= 19; ++code)
        EXPECT_EQ(career().Query(code, kRole_Red1, nullptr), red1[code - 15]) << code;
    EXPECT_EQ(career().Query(15, kRole_Red2, nullptr), 0);
    EXPECT_EQ(career().Query(15, 30, nullptr), 0);
}

TEST_F(MissionObjectives, SuspectsShotsAtThePlayerAndTheElementAreCounted)
{
    ASSERT_EQ(Start(""), "");
    // In a fired shot the subject is the shooter and the other id is the one shot at, so the first
    // three shots are guard1's and the last is the player's.
    Send(kEvent_FiredShot, kPlayer, kSuspect1);
    Send(kEvent_FiredShot, kRed1, kSuspect1);
    Send(kEvent_FiredShot, kSuspect2, kSuspect1);  // at character 13: not counted
    Send(kEvent_FiredShot, kSuspect1, kPlayer);    // by the player: not a suspect's
    EXPECT_EQ(record().FindCharacterById(kPlayer)->mShotsAtBySuspects, 1);
    EXPECT_EQ(record().FindCharacterById(kRed1)->mShotsAtBySuspects, 1);
    EXPECT_EQ(record().FindCharacterById(kSuspect2)->mShotsAtBySuspects, 0);
    // Query 0 gives the suspects' shots whoever they were aimed at, 3 of the 4 sent, although only
    // two of them were added to a character's count. Code 18 gives the leader's own shots.
    EXPECT_EQ(career().Query(0, 0, nullptr), 3);
    EXPECT_EQ(career().Query(18, kRole_Leader, nullptr), 1);
}

// The officer flag is set when the player harms an officer, and also when the player is the one
// hit, even with nobody as the doer. A suspect's death is flagged beside an arrest objective but
// not beside a neutralize one, and a named target is left to its own objective. Harm done to a
// hostage by a suspect sets no flag.
TEST_F(MissionObjectives, UnlistedHarmByThePlayerFailsTheMission)
{
    struct Case {
        const char* name;
        const char* lines;
        uint32_t event;
        int flags[4]; // officer hit, civilian killed, hostage killed, suspect killed
    } cases[] = {
        {"civilian killed", "", E(6, kPlayer, kCivilian), {0, 1, 0, 0}},
        {"hostage killed", "", E(6, kPlayer, kHostage1), {0, 0, 1, 0}},
        {"hostage downed", "", E(4, kPlayer, kHostage1), {0, 0, 0, 0}},
        {"suspect killed without a neutralize", "suspect Arrest 1\n", E(6, kPlayer, kSuspect1), {0, 0, 0, 1}},
        {"suspect killed with a neutralize", "suspect Neutralize 1\n", E(6, kPlayer, kSuspect1), {0, 0, 0, 0}},
        {"officer downed by the player", "", E(4, kPlayer, kRed1), {1, 0, 0, 0}},
        {"the player downed by a suspect", "", E(4, kSuspect1, kPlayer), {1, 0, 0, 0}},
        {"the player killed by nobody", "", E(6, kNoCharId, kPlayer), {1, 0, 0, 0}},
        {"a named target is the objective's", "Kessler Arrest 1\n", E(6, kPlayer, kKessler), {0, 0, 0, 0}},
        {"a suspect kills the hostage", "", E(6, kSuspect1, kHostage1), {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(Start(k.lines), "") << k.name;
        career().OnGameEvent(k.event);
        // No case expects 7, so a flag that the call leaves unwritten fails the comparison even
        // where 0 is expected.
        int flags[4] = {7, 7, 7, 7};
        int any = career().FindUnlistedOutcomes(&record(), &flags[0], &flags[1], &flags[2], &flags[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(flags[i], k.flags[i]) << k.name << " flag " << i;
        EXPECT_EQ(any != 0, k.flags[0] || k.flags[1] || k.flags[2] || k.flags[3]) << k.name;
    }
}

// The wording follows the target and the count. Kessler is shown by a descriptive text instead of
// his name, a count of 1 takes the sentence without a number, and a count of 2 fills the %d. The
// fourth word of guard1's line, own_text, picks the text under that key in place of the standard
// one.
TEST_F(MissionObjectives, DescriptionsNameTheTargetOrTheCount)
{
    ASSERT_EQ(Start("Kessler Arrest 1\nsuspect Arrest 1\nhostage Rescue 2\nguard1 Neutralize 1 own_text\n"
                    "KilledNonThreat PreventEvents 1\n"),
              "");
    EXPECT_EQ(Evaluate("Kessler", kObjective_Arrest).description, "Arrest Former night guard who brought a pistol to work.");
    EXPECT_EQ(Evaluate("suspect", kObjective_Arrest).description, "Arrest the suspect.");
    EXPECT_EQ(Evaluate("hostage", kObjective_Rescue).description, "Rescue 2 hostages.");
    EXPECT_EQ(Evaluate("guard1", kObjective_Neutralize).description, "Own Unnamed person text.");
    EXPECT_EQ(Evaluate("KilledNonThreat", kObjective_PreventEvents).description, "Harm nobody.");
    // The prevention shows complete once the mission's stored result is success.
    EXPECT_EQ(Evaluate("KilledNonThreat", kObjective_PreventEvents).status, "In progress");
    // Stored by hand, without asking the career for a verdict, to show that the status depends on
    // this value.
    record().mResult = 1;
    EXPECT_EQ(Evaluate("KilledNonThreat", kObjective_PreventEvents).status, "Complete");
}

TEST_F(MissionObjectives, TheDebugFlagMakesEveryObjectiveComplete)
{
    ASSERT_EQ(Start("suspect Arrest 2\nKilledNonThreat PreventEvents 0\n"), "");
    // A prevention with a count of 0 otherwise fails from the start, so its result of 1 shows that
    // the flag overrides a failure and not just an open objective. The status is then the text
    // under WhatALlama.
    SetDebugFlagWord(0x1000);
    for (auto [target, kind] : {std::pair{"suspect", kObjective_Arrest}, {"KilledNonThreat", kObjective_PreventEvents}}) {
        Evaluation got = Evaluate(target, kind);
        EXPECT_EQ(got.result, 1) << target;
        EXPECT_EQ(got.status, "llama") << target;
    }
    EXPECT_EQ(career().IsMissionSuccessful(&record()), 1);
}

TEST_F(MissionObjectives, QueriesOutsideTheTableAndWithoutARecord)
{
    EXPECT_EQ(career().Query(20, 0, nullptr), -1); // no record yet: still no award
    EXPECT_EQ(career().Query(21, -1, nullptr), 0);
    ASSERT_EQ(Start(""), "");
    EXPECT_EQ(career().Query(23, 0, nullptr), 0);
    EXPECT_EQ(career().Query(-1, 0, nullptr), 0);
    EXPECT_EQ(career().Query(20, kRole_Leader, nullptr), -1);
    // The third argument narrows the query to one mission name; "office" is the name Start loads.
    EXPECT_EQ(career().Query(21, -1, "office"), 1);
    EXPECT_EQ(career().Query(21, -1, "elsewhere"), 0);
}

TEST_F(MissionObjectives, DetainedArrestedWoundedAndKilledPerType)
{
    ASSERT_EQ(Start(""), "");
    Send(kEvent_Secured, kPlayer, kSuspect1);
    Send(kEvent_Secured, kPlayer, kSuspect2);
    Send(kEvent_Evacuated, kNoCharId, kSuspect2);
    Send(kEvent_ShotThreat, kPlayer, kSuspect3);
    Send(kEvent_ShotNonThreat, kSuspect1, kHostage1);
    Send(kEvent_KilledNonThreat, kSuspect1, kHostage2);
    Send(kEvent_Secured, kPlayer, kCivilian);
    // Index 0 is unused. The codes run in fours, detained, arrested, wounded and killed, for
    // suspects, hostages and civilians in turn. Suspects give 1, 1, 1, 0: guard2 was secured too,
    // but his evacuation moved him from detained to arrested. Hostages give 0, 0, 1, 1 and the
    // civilian 1, 0, 0, 0.
    const int expected[] = {0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int code = 1; code <= 12; ++code)
        EXPECT_EQ(career().Query(code, 0, nullptr), expected[code]) << code;
    // These count the events themselves and not present states, so the securing of guard2 is still
    // among the 3 although query 1 no longer has him as detained.
    EXPECT_EQ(career().CountMissionEvents(nullptr, kEvent_Secured, ""), 3);
    EXPECT_EQ(career().CountMissionEvents(nullptr, kEvent_Secured, "guard1"), 1);
    EXPECT_EQ(career().CountMissionEvents(nullptr, kEvent_Secured, "nobody"), 0);
    EXPECT_EQ(career().CountCharacterEvents(nullptr, kEvent_Secured, kSuspect2), 1);
    EXPECT_EQ(career().CountCharacterEvents(nullptr, kEvent_Secured, 99), 3); // no such id: all
}

// A line is dropped with a box when a named person has the wrong type or when the count exceeds
// those present: 5 suspects, 2 hostages and 1 civilian, so 6, 3 and 2 are each one too many. A
// named target who is dead or not in the cast is dropped without one.
TEST_F(MissionObjectives, ObjectivesThatCannotBeMetAreDroppedWithTheirMessage)
{
    struct Case {
        const char* lines;
        const char* box; // "" for a silent drop
    } cases[] = {
        {"host1 Arrest 1\n", "host1: invalid character type for objective"},
        {"guard1 Rescue 1\n", "guard1: invalid character type for objective"},
        {"guard1 Save 1\n", "guard1: invalid character type for objective"},
        {"suspect Arrest 6\n", "Arrest/Neutralize multiple suspects unattainable: present=5, required=6"},
        {"suspect Neutralize 99999\n", "Arrest/Neutralize multiple suspects unattainable: present=5, required=99999"},
        {"hostage Rescue 3\n", "Rescue multiple hostages unattainable: present=2, required=3"},
        {"civilian Save 2\n", "Rescue multiple civilians unattainable: present=1, required=2"},
        {"Gone Arrest 1\n", ""},
        {"Nobody Arrest 1\n", ""},
    };
    for (const Case& k : cases) {
        // The list of boxes outlives a single Start, so it is emptied first; otherwise a case
        // would also see the boxes of those before it.
        platform.messageBoxes.boxes.clear();
        ASSERT_EQ(Start(k.lines), "") << k.lines;
        EXPECT_EQ(record().mObjectives->Count(), 0) << k.lines;
        std::vector<std::string> expected;
        if (k.box[0])
            expected.push_back(k.box);
        EXPECT_EQ(Boxes(), expected) << k.lines;
    }
    // "present" counts the dead suspect too; 5 of 5 is kept.
    ASSERT_EQ(Start("suspect Arrest 5\nhostage Rescue -1\n"), "");
    // A rescue count of -1 does not exceed the 2 hostages present, so that line is kept too and
    // both remain.
    EXPECT_EQ(record().mObjectives->Count(), 2);
}

// A group word that does not fit the kind of objective is fatal, whereas a named person of the
// wrong type, such as host1 for an arrest, is only dropped. The number 28 is the first objective
// line of the written file, so it shifts when kStrings gains or loses a line.
TEST_F(MissionObjectives, BrokenObjectiveLinesStopTheProgram)
{
    struct Case {
        const char* lines;
        const char* fatal;
    } cases[] = {
        {"hostage Arrest 1\n", "ARREST/NEUTRALIZE objective must use character name of 'suspect'"},
        {"civilian Rescue 1\n", "RESCUE objective must use character name of 'hostage'"},
        {"suspect Save 1\n", "SAVE objective must use character name of 'civilian'"},
        {"suspect Capture 1\n", "Error reading 'objectives.dat', line 28  invalid objective"},
        {"suspect none 1\n", "Error reading 'objectives.dat', line 28  invalid objective"},
        {"suspect Arrest\n", "Error reading 'objectives.dat', line 28  "},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Start(k.lines), k.fatal) << k.lines;
}

TEST_F(MissionObjectives, LongAndHostileTextsAreCut)
{
    const std::string huge(5000, 'x');
    // Start would write kStrings, so this test calls WriteObjectives itself with its own texts.
    // The last words of the two lines, own and many, pick the descriptions.
    WriteObjectives("suspect Arrest 2 own\nhostage Rescue 2 many\n",
                    "none x\nFailed " + huge + "\nNeutralized %s%s%n%s\nown " + huge + "%s\nmany %s%n%d%s\n");
    ASSERT_EQ(CaptureFatal([&] {
                  // Two suspects and two hostages are the fewest that keep the counts of 2 from
                  // being dropped as unattainable.
                  MissionRecord& r = career().StartMissionRecord();
                  r.AddCharacter("guard1", kSuspect1, kCharType_Suspect, 60);
                  r.AddCharacter("guard2", kSuspect2, kCharType_Suspect, 60);
                  r.AddCharacter("host1", kHostage1, kCharType_Hostage, 100);
                  r.AddCharacter("host2", kHostage2, kCharType_Hostage, 100);
                  career().LoadObjectiveTable("office");
              }),
              "");
    Send(kEvent_KilledNonThreat, kPlayer, kSuspect1);
    Evaluation arrest = Evaluate("suspect", kObjective_Arrest);
    EXPECT_EQ(arrest.result, 2);
    EXPECT_EQ(arrest.status.size(), 299u);
    // The cut falls within the 5000 characters, well before the %s at the end of the text.
    EXPECT_EQ(arrest.description, std::string(299, 'x'));
    Send(kEvent_KilledNonThreat, kSuspect1, kHostage1);
    Evaluation rescue = Evaluate("hostage", kObjective_Rescue);
    // The first placeholder takes the count, 2, although it is written as %s; those after it stay
    // as plain characters and are not read as further arguments.
    EXPECT_EQ(rescue.description, "2%n%d%s");
    EXPECT_EQ(rescue.result, 2);
    EXPECT_EQ(rescue.status.size(), 299u);
}

TEST_F(MissionObjectives, AFileWithoutItsStringsStopsTheCareer)
{
    // Written directly, because WriteObjectives puts a Strings section into the file and builds
    // the career outside any capture.
    std::ofstream(std::filesystem::path(mDir.Path()) / "objectives.dat") << "Objectives_office\n{\n}\n";
    delete app->mCareer;
    // TearDown deletes whatever this pointer holds, so it must not keep the old career when the
    // constructor below does not finish.
    app->mCareer = nullptr;
    EXPECT_EQ(CaptureFatal([&] { app->mCareer = new Career; }), "Section 'Strings' not found");
}

} // namespace
