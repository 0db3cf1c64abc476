// The mission start on the real server: the officers from a career whose fields the test sets,
// one character for every group of character start points, and the start points gone after.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "characters/CharItem.h"
#include "characters/GunItem.h"
#include "characters/StartPoints.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "entities/WorldSpawn.h"
#include "game/GameServices.h"
#include "game/tables/StringDataTable.h"
#include "menus/Career.h"
#include "menus/MissionRecord.h"
#include "objects/PluginRegistry.h"
#include "support/FatalCapture.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// Lays out officer and character start points as entities, hands a career to a worldspawn's
// CreateCharacters and examines the people that come out: who exists, where they stand, what they
// carry and what was traced. Other tests skip the start and read the parameter lists that the
// worldspawn builds for one start point. Positions are compared as text in one fixed format. Start
// points must exist before the start runs, and seed, difficulty, map flags and configuration must
// be set before it too. A started level uses up its start points, so each further run makes new
// ones.
std::string Text(const Vector3& v)
{
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

class MissionStartTest : public MapLogicTest {
protected:
    // The table sources go back first: UseConfig points them at a table owned by this fixture, and
    // they must not be left on it when the fixture is destroyed. The seed, map flags and
    // difficulty that single tests change are put back before the base class tears down.
    void TearDown() override
    {
        SetStringTableSources([] { return gGameApp->GetStringTable(); }, [] { return gGameApp->GetConfigTable(); });
        app->mMapFlags = 0;
        app->mSeed = -1;
        app->mPreferences.mDifficulty = 1;
        MapLogicTest::TearDown();
    }
    worldspawn* MakeLevel() { return Make<worldspawn>("worldspawn", {}); }
    trv_start* OfficerStart(int position, int port, const std::string& origin = "100 0 100")
    {
        return Make<trv_start>("trv_start", {"TargetName=trv_start", "Position=" + std::to_string(position),
                                             "EntryPort=" + std::to_string(port), "Origin=" + origin,
                                             "Angle=90"});
    }
    // The list is filled up to ten entries because the creation below takes a fixed number. With
    // one key of its own a point has five real entries and five fillers. The resize would also cut
    // a longer list: more than six extra keys push the defaults off the end.
    char_start* CharStart(const std::string& name, std::initializer_list<std::string> more = {})
    {
        // The first pair of a key wins: the case's own keys come before the defaults.
        std::vector<std::string> keys = {"TargetName=" + name};
        keys.insert(keys.end(), more.begin(), more.end());
        keys.insert(keys.end(), {"Skin=bg1_jacket", "Type=3", "StartMode=0"});
        keys.resize(10, "Mass=50");
        return Make<char_start>("char_start", {keys[0], keys[1], keys[2], keys[3], keys[4], keys[5], keys[6],
                                               keys[7], keys[8], keys[9]});
    }
    // Runs the start on a fresh worldspawn; the removals take effect with one tick.
    void Start()
    {
        // A new worldspawn is needed for each start, because the start removes the one it ran on.
        worldspawn* level = MakeLevel();
        ASSERT_NE(level, nullptr);
        level->CreateCharacters(mCareer);
    }
    // A removed entity stays in the list until the next tick, so those already marked are skipped.
    // This lets a test count people straight after a start or a removal.
    std::vector<Char*> People()
    {
        std::vector<Char*> people;
        EntityIterator it;
        while (GameEntity* e = it.NextOfClass("Char"))
            if (!e->GetRecord()->mRemoved)
                people.push_back(AsChar(e));
        return people;
    }
    // Names are compared without regard to case and the first match wins.
    Char* Person(const char* name)
    {
        for (Char* c : People())
            if (StrEqualNoCase(c->GetName(), name))
                return c;
        return nullptr;
    }
    // The text "(none)" stands for no item at the index. It differs from "None", which is the name
    // of a real item and the one the tests expect for an empty slot.
    std::string ItemName(Char* c, int index)
    {
        CharItem* item = c->mInventory.GetItem(index);
        return item ? item->GetName() : "(none)";
    }

    // A configuration table of the key lines, the game's from now on (the tear-down puts the
    // application's back).
    void UseConfig(const std::string& lines)
    {
        WriteSource("testconfig.dat", "Strings\n{\nnone 0\n" + lines + "}\n");
        // The old table is freed here while sConfig still points at it, until the new one has
        // loaded. A failed load leaves only this helper, not the test that called it.
        mConfig.reset(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, "StringDataTable", 0));
        ASSERT_TRUE(mConfig->Load("testconfig.dat", 1));
        sConfig = static_cast<StringDataTable*>(mConfig.get());
        SetStringTableSources([] { return gGameApp->GetStringTable(); }, [] { return sConfig; });
    }

    Career mCareer;
    std::unique_ptr<DataTable> mConfig;
    // Static because the source lambda captures nothing and so cannot reach a member of the
    // fixture.
    static inline StringDataTable* sConfig = nullptr;
};

// The four points form two groups, since the names differ only in case for three of them. The
// first group's later points come after guard2's, yet guard2 still gets 13: a group is numbered by
// where its first point appears.
TEST_F(MissionStartTest, CharactersAreNumberedFromTwelveInTheOrderOfTheGroupsFirstStartPoints)
{
    CharStart("guard1", {"Origin=10 0 10"});
    CharStart("guard2", {"Origin=500 0 500"});
    CharStart("GUARD1", {"Origin=20 0 20"});
    CharStart("guard1", {"Origin=30 0 30"});
    Start();
    std::vector<Char*> people = People();
    ASSERT_EQ(people.size(), 2u);
    // The group's character stands at one of its three points, picked at random, and takes
    // that point's spelling of the name.
    const std::string at = Text(people[0]->mPos.Get());
    const std::string name = at == Text({20, 36, 20}) ? "GUARD1" : "guard1";
    // The points lie at height 0 and the character stands at 36, the HeightOffGround it is created
    // with.
    EXPECT_TRUE(at == Text({10, 36, 10}) || at == Text({20, 36, 20}) || at == Text({30, 36, 30})) << at;
    EXPECT_EQ(people[0]->GetName(), name);
    EXPECT_EQ(people[0]->mCharID.Get(), 12);
    EXPECT_STREQ(people[1]->GetName(), "guard2");
    EXPECT_EQ(people[1]->mCharID.Get(), 13);
    EXPECT_EQ(Text(people[1]->mPos.Get()), Text({500, 36, 500}));
}

// Each group has eight points along an axis of its own, so a position tells both the group and the
// point picked.
TEST_F(MissionStartTest, TheSameSeedPicksTheSameStartPointOfEveryGroup)
{
    auto pick = [&](int seed) {
        app->mSeed = seed;
        for (int i = 0; i < 8; ++i)
            CharStart("suspect", {"Origin=" + std::to_string(i * 10) + " 0 0"});
        for (int i = 0; i < 8; ++i)
            CharStart("other", {"Origin=0 0 " + std::to_string(i * 10)});
        Start();
        std::vector<std::string> where;
        for (Char* c : People()) {
            where.push_back(Text(c->mPos.Get()));
            // The people of one run are removed and ticked away before the next, so the lists
            // compared hold one run each.
            c->Remove();
        }
        Tick();
        return where;
    };
    const std::vector<std::string> first = pick(42);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(pick(42), first);
    bool differs = false;
    // Two groups of eight points give 64 combinations, so one other seed may well pick the same
    // pair. The search goes through the seeds 1 to 9 and stops at the first that differs.
    for (int seed = 1; seed < 10 && !differs; ++seed)
        differs = pick(seed) != first;
    EXPECT_TRUE(differs) << "every seed picked the same start points";
}

// The start is written out here because the test needs the worldspawn afterwards. It can still be
// read before the tick, as a removal takes effect only then. The group "nobody" yields no
// character, its skin "zz9_none" naming the unknown class zz9, and its start point must go all the
// same.
TEST_F(MissionStartTest, EveryStartPointAndTheWorldspawnAreGoneAfterTheStart)
{
    OfficerStart(0, 0);
    OfficerStart(5, 1);
    CharStart("a");
    CharStart("a");
    CharStart("nobody", {"Skin=zz9_none"});
    worldspawn* level = MakeLevel();
    level->CreateCharacters(mCareer);
    EXPECT_STREQ(level->GetName(), "worldspawn");
    Tick();
    EntityIterator it;
    for (GameEntity* e = it.Next(); e; e = it.Next()) {
        EXPECT_FALSE(e->IsKindOf("trv_start"));
        EXPECT_FALSE(e->IsKindOf("char_start"));
        EXPECT_FALSE(e->IsKindOf("worldspawn"));
    }
    EXPECT_TRUE(Traced("Cannot create character -- unknown class 'zz9'"));
}

TEST_F(MissionStartTest, AThousandStartPointsOfOneNameAreFatal)
{
    for (int i = 0; i < 999; ++i)
        CharStart("crowd", {"Skin=zz9_none"});
    worldspawn* level = MakeLevel();
    // Empty text means that no fatal error was raised: 999 points are accepted and 1000 are not.
    EXPECT_EQ(CaptureFatal([&] { level->CreateCharacters(mCareer); }), "");
    // The first 999 points leave with this tick. Otherwise the second run would hold 1999 and say
    // nothing about the exact limit.
    Tick();
    for (int i = 0; i < 1000; ++i)
        CharStart("crowd", {"Skin=zz9_none"});
    level = MakeLevel();
    EXPECT_EQ(CaptureFatal([&] { level->CreateCharacters(mCareer); }),
              "Server entity 'worldspawn': Maximum of 1000 character starts exceeded");
}

// A health of 15 or less means no collisions and no weapons, and 16 is the first value that gives
// both. A second weapon without a first one moves up to the primary slot. A gun that the character
// cannot use leaves the slot at None with a trace, while an ammunition percentage of zero still
// leaves the gun. The hostage gets no gun although its keys ask for one.
TEST_F(MissionStartTest, HealthSkinAndWeaponsDecideCollisionsAndArms)
{
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int collide;
        const char* primary;
        const char* secondary;
    } cases[] = {
        {"armed", {"weapon=9", "weapon2=5"}, 1, "UZI", "Glock_Hip"},
        {"only2", {"weapon2=5"}, 1, "Glock_Hip", "None"},
        {"weak", {"Health=10", "weapon=9"}, 0, "None", "None"},
        {"edge", {"Health=15", "weapon=9"}, 0, "None", "None"},
        {"fit", {"Health=16", "weapon=9"}, 1, "UZI", "None"},
        {"missing", {"weapon=8"}, 1, "None", "None"},
        {"empty", {"weapon=9", "AmmoPercent=0"}, 1, "UZI", "None"},
        {"hostage", {"Type=4", "Skin=fh1_suit", "weapon=9"}, 1, "None", "None"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> keys = c.keys;
        // Filled up to three so that the fixed list below has an entry for each place.
        keys.resize(3, "Mass=50");
        CharStart(c.name, {keys[0], keys[1], keys[2]});
    }
    Start();
    for (const auto& c : cases) {
        Char* person = Person(c.name);
        ASSERT_NE(person, nullptr) << c.name;
        EXPECT_EQ(person->mCollideWorld.Get(), c.collide) << c.name;
        EXPECT_EQ(person->mCollideActors.Get(), c.collide) << c.name;
        EXPECT_EQ(ItemName(person, person->mPrimaryItem.Get()), c.primary) << c.name;
        EXPECT_EQ(ItemName(person, person->mSecondaryItem.Get()), c.secondary) << c.name;
        EXPECT_EQ(person->mIsClientControlled.Get(), 0) << c.name;
    }
    // The refused weapon is reported under the name of the character.
    EXPECT_TRUE(Traced("Character missing cannot use selected weapon AK47"));
}

// Characters that start downed, and children, collide with nothing.
TEST_F(MissionStartTest, CollisionsNeedMoreThanFifteenHealthAndAnAdult)
{
    // The skins show how a child is told: "kidnapper" and "KID" count as one and "ki" does not, so
    // the first three letters decide, whatever their case.
    const struct {
        const char* skin;
        const char* health;
        const char* collide;
    } cases[] = {
        {"bg1_jacket", "Health=100", "CollideWorld=1"}, {"bg1_jacket", "Health=16", "CollideWorld=1"},
        {"bg1_jacket", "Health=15", "CollideWorld=0"},  {"bg1_jacket", "Health=0", "CollideWorld=0"},
        {"kid_small", "Health=100", "CollideWorld=0"},  {"KID", "Health=100", "CollideWorld=0"},
        {"kidnapper", "Health=100", "CollideWorld=0"},  {"ki", "Health=100", "CollideWorld=1"},
    };
    for (const auto& c : cases) {
        char_start* start = CharStart("c", {std::string("Skin=") + c.skin, c.health});
        CreationParams params;
        // The parameters are built directly, without a start. The two collision entries are at
        // index 7 and 8 of the list, and other tests rely on fixed places as well.
        worldspawn::CharacterParams(*start, 12, params);
        EXPECT_STREQ(params.At(7), c.collide) << c.skin << " " << c.health;
        // Replaces the five letters of "World" after the seven of "Collide", so "CollideWorld=1"
        // becomes the expected "CollideActors=1".
        EXPECT_STREQ(params.At(8), std::string(c.collide).replace(7, 5, "Actors").c_str()) << c.skin;
    }
}

// The whole list is compared, so an added, missing or moved entry fails. The origin loses its
// fractions towards zero: 10.9 becomes 10, -0.5 becomes 0 and -20.7 becomes -20. Stress,
// marksmanship, aggression and experience are not among the start point's keys; they are looked up
// by the character's name.
TEST_F(MissionStartTest, TheCharacterParametersInOrder)
{
    char_start* start = CharStart("Kessler", {"Origin=10.9 -0.5 -20.7", "Angle=45", "Health=70", "friendly=1",
                                              "ImmuneToCSGas=1"});
    CreationParams params;
    worldspawn::CharacterParams(*start, 17, params);
    const std::vector<std::string> expected = {
        "TargetName=Kessler", "Skin=bg1_jacket", "Mass=50", "BoundHeightA=16", "BoundHeightB=20",
        "BoundBoxHeight=30", "BoundRadius=18", "CollideWorld=1", "CollideActors=1",
        "RenderOffset=0 -35.5 0", "HeightOffGround=36", "Visible=1", "CharRadius=10", "Origin=10 0 -20",
        "Position=17", "Type=3", "Stress=7", "Marksmanship=6", "Aggression=8", "Experience=0",
        "Angle=45.000000", "Health=70", "friendly=1", "ImmuneToCSGas=1"};
    std::vector<std::string> got;
    for (int i = 0; i < params.Count(); ++i)
        got.push_back(params.At(i));
    EXPECT_EQ(got, expected);
}

// The officers' part: a career whose leader (record 7) and red 1 (record 19) the tests shape.
class MissionStartOfficersTest : public MissionStartTest {
protected:
    void SetUp() override
    {
        MissionStartTest::SetUp();
        // The role table gives the index of the leader's record, and the reference changes the
        // career itself. The numbers all differ from one another, so two fields swapped in the
        // parameters would show.
        OfficerRecord& leader = mCareer.mOfficers[mCareer.mRoles[0]];
        leader.mLastName = "Lead";
        leader.mRace = 3;
        leader.mStress = 4, leader.mMarksmanship = 9, leader.mAggression = 2, leader.mYears = 17;
        leader.mHostility = 6, leader.mLeadership = 80;
    }
    Loadout& LeaderLoadout() { return mCareer.mLoadouts[0]; }
    int Count(Char* c, const char* item) { return c->GetItemCount(c->mInventory.FindItemIndex(item)); }
};

// Word 0 picks the gun, and words 1 to 3 are the numbers of flashbangs, gas and charges. They are
// set to 3, 2 and 1 so that a mix-up between them shows. A word of 4 gives the item None, and the
// sidearm is a 1911 in all the cases.
TEST_F(MissionStartOfficersTest, TheLoadoutWordChoosesThePrimaryWeaponAndTheCountsComeFromTheLoadout)
{
    const struct {
        int word;
        const char* primary;
    } cases[] = {{0, "M4"}, {1, "MP5"}, {2, "Benelli"}, {3, "MP5S"}, {4, "None"}};
    for (const auto& c : cases) {
        LeaderLoadout().mWords[0] = c.word;
        LeaderLoadout().mWords[1] = 3, LeaderLoadout().mWords[2] = 2, LeaderLoadout().mWords[3] = 1;
        OfficerStart(0, 0);
        Start();
        Char* officer = Person("Lead");
        ASSERT_NE(officer, nullptr) << c.word;
        EXPECT_EQ(ItemName(officer, officer->mPrimaryItem.Get()), c.primary) << c.word;
        EXPECT_EQ(ItemName(officer, officer->mSecondaryItem.Get()), "1911") << c.word;
        EXPECT_EQ(Count(officer, "Flashbang"), 3) << c.word;
        EXPECT_EQ(Count(officer, "CSGas"), 2) << c.word;
        EXPECT_EQ(Count(officer, "Semtex"), 1) << c.word;
        // These four do not depend on the loadout words; each is handed out with a count of 9999.
        for (const char* unlimited : {"Handcuffs", "Chemlite", "Toolkit", "Optiwand"})
            EXPECT_EQ(Count(officer, unlimited), 9999) << unlimited;
        // The take-out asked for brings the primary (item 0, None, for word 4) into the hand.
        Seconds(2.0f);
        EXPECT_EQ(ItemName(officer, officer->mInventory.GetCurrentItem()), c.primary) << c.word;
        // Gone before the next case, whose officer has the same name and would otherwise be
        // mistaken for this one.
        officer->Remove();
        Tick();
    }
}

// Each gun is loaded from its own two loadout kinds: the primary weapon's by the word, the 1911's
// by 15 and 16; a first number below 1 loads as 1.
TEST_F(MissionStartOfficersTest, EachGunTakesItsLoadsFromItsOwnLoadoutKinds)
{
    const struct {
        int word;
        const char* gun;
        int firstKind;
        int secondKind;
        bool secondAmmo; // the demo's M4 and 1911 carry no second ammunition
    } cases[] = {{0, "M4", 9, 10, false},
                 {1, "MP5", 13, 14, true},
                 {2, "Benelli", 11, 12, true},
                 {3, "MP5S", 17, 18, true},
                 {0, "1911", 15, 16, false}};
    // Sets the loadout's word that answers for the kind.
    const auto setKind = [&](int kind, int value) {
        // Finds the word by trial: each one in turn gets a marker of 1000 plus its index, and the
        // career is asked for the kind. If 1005 comes back, word 5 is the one and takes the value.
        // Words that do not answer get their old value back, so only one word changes in the end.
        for (int w = 0; w < kLoadoutWordCount; ++w) {
            const int before = LeaderLoadout().mWords[w];
            LeaderLoadout().mWords[w] = 1000 + w;
            const bool answers = mCareer.GetLoadoutItem(68, kind) == 1000 + w;
            LeaderLoadout().mWords[w] = answers ? value : before;
            if (answers)
                return;
        }
        ADD_FAILURE() << "no word for kind " << kind;
    };
    const auto rounds = [&](const auto& c, int first, int second) {
        // All the gun loads start from zero, so a difference between two runs comes from the two
        // kinds set below.
        for (int kind = 9; kind <= 18; ++kind)
            setKind(kind, 0);
        LeaderLoadout().mWords[0] = c.word;
        setKind(c.firstKind, first);
        setKind(c.secondKind, second);
        OfficerStart(0, 0);
        Start();
        Char* officer = Person("Lead");
        // A missing officer or gun gives -1 for both numbers, which fails the greater-than check
        // instead of crashing. The rounds are copied out before the officer is removed.
        auto* gun = officer ? dynamic_cast<GunItem*>(officer->mInventory.FindItemByName(c.gun)) : nullptr;
        const std::pair<int, int> held = gun ? std::make_pair(gun->GetPrimaryRounds(), gun->GetSecondaryRounds())
                                             : std::make_pair(-1, -1);
        if (officer)
            officer->Remove();
        Tick();
        return held;
    };
    for (const auto& c : cases) {
        // The runs differ in one number at a time. Three against one shows that the first kind
        // loads the gun, zero must give the same pair as one, and for guns with second ammunition
        // 2 against 0 does the same for the second kind. The M4 and the 1911 stay at zero second
        // rounds although 2 were asked for.
        const auto three = rounds(c, 3, 2);
        const auto one = rounds(c, 1, 2);
        EXPECT_GT(three.first, one.first) << c.gun;
        EXPECT_EQ(rounds(c, 0, 2), one) << c.gun;
        if (c.secondAmmo)
            EXPECT_GT(three.second, rounds(c, 3, 0).second) << c.gun;
        else
            EXPECT_EQ(three.second, 0) << c.gun;
    }
}

TEST_F(MissionStartOfficersTest, TheOfficerParametersInOrderWithTheDifficultysModifiersAndClamps)
{
    // The fractions are cut as they are for characters: 10.7 becomes 10, -3.2 becomes -3 and 99.9
    // becomes 99.
    trv_start* start = OfficerStart(0, 0, "10.7 -3.2 99.9");
    const auto texts = [&](int officer, int n) {
        CreationParams params;
        worldspawn::OfficerParams(mCareer, officer, n, *start, params);
        std::vector<std::string> got;
        for (int i = 0; i < params.Count(); ++i)
            got.push_back(params.At(i));
        return got;
    };
    std::vector<std::string> expected = {
        "TargetName=Lead", "Skin=trv_elem", "Mass=50", "BoundHeightA=16", "BoundHeightB=20", "BoundBoxHeight=30",
        "BoundRadius=18", "CollideWorld=1", "CollideActors=1", "RenderOffset=0 -35.5 0", "HeightOffGround=36",
        "Visible=1", "CharRadius=10", "Origin=10 -3 99", "Position=0", "Type=1", "Stress=4", "Marksmanship=9",
        "Aggression=2", "Experience=17", "Leadership=80", "Race=3", "Angle=90.000000", "Hostile=6", "friendly=1",
        "ImmuneToCSGas=1"};
    EXPECT_EQ(texts(68, 0), expected);
    // The team's class by the slot, the roster by the officer number.
    const std::vector<std::string> red = texts(69, 9);
    ASSERT_EQ(red.size(), expected.size());
    EXPECT_EQ(red[0], std::string("TargetName=") + mCareer.GetOfficerLastName(69));
    EXPECT_EQ(red[1], "Skin=trv_red");
    EXPECT_EQ(texts(71, 10)[1], "Skin=trv_blue");

    // Easy and hard add their officer modifiers to stress and marksmanship, clamped to 0..10.
    UseConfig("EasyOfficerStressMod 3\nEasyOfficerMarkMod 5\nHardOfficerStressMod -9\nHardOfficerMarkMod -1\n"
              "EasySuspectStressMod 40\n");
    // The leader has stress 4 and marksmanship 9. Easy gives 4 + 3 = 7 and 9 + 5 = 14, held at 10;
    // hard gives 4 - 9 = -5, held at 0, and 9 - 1 = 8. Difficulty 1 adds nothing.
    const struct {
        int difficulty;
        const char* stress;
        const char* marksmanship;
    } cases[] = {{0, "Stress=7", "Marksmanship=10"}, {1, "Stress=4", "Marksmanship=9"}, {2, "Stress=0", "Marksmanship=8"}};
    for (const auto& c : cases) {
        app->mPreferences.mDifficulty = c.difficulty;
        std::vector<std::string> got = texts(68, 0);
        // Both entries are overwritten in each case, so nothing carries over from the one before.
        expected[16] = c.stress;
        expected[17] = c.marksmanship;
        EXPECT_EQ(got, expected) << c.difficulty;
    }
}

// Type 3 takes the suspects' modifiers, and types 2 and 4 take the civilians'. An easy suspect
// gets 7 + 1 = 8, 6 + 3 = 9 and 8 + 2 = 10; a hard one has 7 - 20 held at 0. An easy civilian's
// aggression of 8 + 20 is held at 10, and its marksmanship stays 6 because the table has no entry
// for it. Experience is never modified here.
TEST_F(MissionStartTest, TheCharacterModifiersGoBySideAndDifficulty)
{
    UseConfig("EasySuspectStressMod 1\nEasySuspectAggMod 2\nEasySuspectMarkMod 3\nEasyCivilianStressMod -1\n"
              "EasyCivilianAggMod 20\nHardSuspectStressMod -20\nHardSuspectAggMod -1\nHardSuspectMarkMod 1\n"
              "HardCivilianStressMod 2\nHardCivilianAggMod -2\nEasyOfficerStressMod 5\n");
    // Kessler: stress 7, marksmanship 6, aggression 8, experience 0.
    const struct {
        int difficulty;
        const char* type;
        const char* expected;  // stress, marksmanship, aggression, experience
    } cases[] = {
        {1, "Type=3", "Stress=7 Marksmanship=6 Aggression=8 Experience=0"},
        {0, "Type=3", "Stress=8 Marksmanship=9 Aggression=10 Experience=0"},
        {2, "Type=3", "Stress=0 Marksmanship=7 Aggression=7 Experience=0"},
        {0, "Type=4", "Stress=6 Marksmanship=6 Aggression=10 Experience=0"},
        {2, "Type=2", "Stress=9 Marksmanship=6 Aggression=6 Experience=0"},
    };
    for (const auto& c : cases) {
        app->mPreferences.mDifficulty = c.difficulty;
        // The case's type comes before the default Type=3 in the keys and therefore wins.
        char_start* start = CharStart("Kessler", {c.type});
        CreationParams params;
        worldspawn::CharacterParams(*start, 12, params);
        const std::string got = std::string(params.At(16)) + " " + params.At(17) + " " + params.At(18) + " " +
                                params.At(19);
        EXPECT_EQ(got, c.expected) << c.difficulty << " " << c.type;
    }
    // A name the characters table lacks takes its first entry ("nobody": 5 5 5 0).
    app->mPreferences.mDifficulty = 1;
    CreationParams params;
    worldspawn::CharacterParams(*CharStart("Zelda"), 12, params);
    EXPECT_STREQ(params.At(16), "Stress=5");
    EXPECT_STREQ(params.At(19), "Experience=0");
}

// Slot 0 has a point at port 1, the career's choice, and takes it although port 0 comes first.
// Slot 8 has only ports 2 and 3, so it falls back to the first of them and traces that. Slot 9 has
// no point at all, and its officer is left out.
TEST_F(MissionStartOfficersTest, AnOfficerStartsAtTheCareersEntryPortElseAtTheFirstOfItsSlot)
{
    OfficerStart(0, 0, "10 0 10");
    OfficerStart(0, 1, "20 0 20");
    OfficerStart(8, 2, "30 0 30");
    OfficerStart(8, 3, "40 0 40");
    mCareer.mEntryPort = 1;
    Start();
    EXPECT_EQ(Text(Person("Lead")->mPos.Get()), Text({20, 36, 20}));
    Char* red = Person(mCareer.GetOfficerLastName(69));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(Text(red->mPos.Get()), Text({30, 36, 30}));
    EXPECT_TRUE(Traced("Entry port 1 not found for red1 -- using 2"));
    EXPECT_FALSE(Traced("Entry port 1 not found for player0 -- using 0"));
    EXPECT_TRUE(Traced("No valid start points found for red2 -- character not created"));
}

// Bit 0 of the map flags leaves the teams out, unless bit 3 is set as well: 1 keeps only slots 0
// and 3, while 9, which is 8 + 1, keeps all four like 0 and 8 do.
TEST_F(MissionStartOfficersTest, TheElementIsPlayedAndTheTeamsOnlyWithoutTheMapsFlagBitZeroAlone)
{
    const struct {
        int mapFlags;
        bool teams;
    } cases[] = {{0, true}, {1, false}, {9, true}, {8, true}};
    for (const auto& c : cases) {
        app->mMapFlags = c.mapFlags;
        for (int n : {0, 3, 8, 11})
            OfficerStart(n, 0, std::to_string(10 * n) + " 0 0");
        Start();
        std::vector<Char*> people = People();
        ASSERT_EQ(people.size(), c.teams ? 4u : 2u) << c.mapFlags;
        for (Char* officer : people) {
            // Numbers below 8 are the element's. Both of its officers are marked as controlled,
            // and the team officers from 8 up are not.
            const bool element = officer->mCharID.Get() < 8;
            EXPECT_EQ(officer->mIsClientControlled.Get(), element ? 1 : 0) << officer->mCharID.Get();
            EXPECT_EQ(officer->mAimType.Get(), element ? 1 : 0) << officer->mCharID.Get();
            officer->Remove();
        }
        Tick();
    }
}

// There is no start point for slot 0, so its officer takes over the position and the number of the
// character placed with number 0, who is gone after the tick. The placed number 3 stays as it was.
TEST_F(MissionStartOfficersTest, WithoutItsStartTheFirstSlotTakesThePlaceOfAPlacedOfficerNumberZero)
{
    Char* placed = MakeChar("placed", 0, 1, 0, "TRV", "200 0 210");
    MakeChar("other", 3, 1, 0, "TRV", "50 0 50");
    ASSERT_NE(placed, nullptr);
    mCareer.mEntryPort = 2;
    Start();
    Tick();
    EXPECT_EQ(Person("placed"), nullptr);
    Char* officer = Person("Lead");
    ASSERT_NE(officer, nullptr);
    EXPECT_EQ(Text(officer->mPos.Get()), Text({200, 36, 210}));
    EXPECT_EQ(officer->mCharID.Get(), 0);
    EXPECT_NE(Person("other"), nullptr);

    // No placed officer: nobody for slot 0.
    officer->Remove();
    Person("other")->Remove();
    Tick();
    // Only the traces of the second start may count for the check below.
    sTraces.clear();
    Start();
    EXPECT_TRUE(People().empty());
    EXPECT_TRUE(Traced("No valid start points found for player0 -- character not created"));
}

// Only the first start point's flag leaves a group out when the career has its name killed.
TEST_F(MissionStartTest, AGroupKilledInAnEarlierMissionIsLeftOutByItsFirstStartPointsFlag)
{
    auto* earlier = new MissionRecord;
    earlier->AddCharacter("guard1", 12, 3, 0);
    // The event holds its kind in the low bits and the victim's number from bit 16 up. The 12 is
    // the number that guard1 was given in the same record, which is how the kill leads back to a
    // name.
    earlier->mEvents.push_back(uint32_t(kEvent_KilledThreat) | (12u << 16));
    mCareer.mEarlierRecords.Add(earlier);
    mCareer.mRunning = 1;
    // The flag is tested as a bit: 129, which is 128 + 1, leaves the group out just as 1 does. A
    // flag on the second point alone changes nothing.
    const struct {
        const char* firstFlags;
        const char* secondFlags;
        bool created;
    } cases[] = {{"spawnflags=1", "spawnflags=0", false}, {"spawnflags=0", "spawnflags=1", true},
                 {"spawnflags=129", "spawnflags=1", false}, {"spawnflags=0", "spawnflags=0", true}};
    for (const auto& c : cases) {
        sTraces.clear();
        CharStart("guard1", {c.firstFlags});
        CharStart("guard1", {c.secondFlags});
        // This one has the flag but no kill in the record, so it must appear each time.
        CharStart("guard2", {"spawnflags=1"});
        Start();
        EXPECT_EQ(Person("guard1") != nullptr, c.created) << c.firstFlags;
        EXPECT_NE(Person("guard2"), nullptr);
        EXPECT_EQ(Traced("Character 'guard1' was killed in previous mission -- excluding"), !c.created);
        for (Char* person : People())
            person->Remove();
        Tick();
    }
    // Outside a running career nobody is gone.
    mCareer.mRunning = 0;
    CharStart("guard1", {"spawnflags=1"});
    Start();
    EXPECT_NE(Person("guard1"), nullptr);
}

// A hiding place needs a hide and an unhide animation named after the character's kind and the
// place. The closet has them for BG1. For "nowhere" they are missing, so the location is cleared,
// the character stands like one without the key, and a trace names both animations.
TEST_F(MissionStartTest, AHidingStartHidesTheCharacterUnlessItsKindLacksTheAnimations)
{
    CharStart("inCloset", {"Hiding=closet"});
    CharStart("nowhere", {"Hiding=nowhere"});
    CharStart("open");
    Start();
    Tick();
    EXPECT_STREQ(Person("inCloset")->mHideLocation.Get(), "closet");
    EXPECT_STREQ(Person("inCloset")->mStateMachine->GetStateName(), "hiding");
    EXPECT_STREQ(Person("nowhere")->mHideLocation.Get(), "");
    EXPECT_STREQ(Person("nowhere")->mStateMachine->GetStateName(), "standing");
    EXPECT_TRUE(Traced("Cannot hide in nowhere: BG1_hide_nowhere or BG1_unhide_nowhere not found"));
    EXPECT_STREQ(Person("open")->mStateMachine->GetStateName(), "standing");
}

// The demo map as the program starts it, with a seeded generator.
class DemoMissionStartTest : public OfficeGameFixture {
protected:
    // Set before the game starts, since the start points are picked during the start.
    void BeforeStart() override { app->mSeed = 42; }
    void TearDown() override
    {
        app->mSeed = -1;
        OfficeGameFixture::TearDown();
    }
    // Unlike the search in the other fixture, this one does not skip characters marked as removed.
    Char* Person(const char* name)
    {
        EntityIterator it;
        while (GameEntity* e = it.NextOfClass("Char"))
            if (StrEqualNoCase(e->GetName(), name))
                return AsChar(e);
        return nullptr;
    }
};

TEST_F(DemoMissionStartTest, TheCareersOfficersAndOneCharacterOfEachGroupStandAtTheirStartPoints)
{
    // The career's officers have the numbers 0 and 8 to 11, and the characters go on from 12.
    const struct {
        const char* name;
        const char* kind;
        int id;
        float x, z;
    } people[] = {
        {"Petrov", "TRV", 0, 120, 120},   {"Sato", "TRV", 8, 90, 160},   {"Grimaldi", "TRV", 9, 90, 200},
        {"Voss", "TRV", 10, 60, 140},     {"Mbeki", "TRV", 11, 60, 180}, {"Kessler", "BG1", 12, 680, 480},
        {"Marguerite", "FH1", 13, 480, 320},
    };
    for (const auto& p : people) {
        Char* c = Person(p.name);
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_STREQ(c->GetClassName(), p.kind) << p.name;
        EXPECT_EQ(c->mCharID.Get(), p.id) << p.name;
        EXPECT_FLOAT_EQ(c->mPos.Get().x, p.x) << p.name;
        EXPECT_FLOAT_EQ(c->mPos.Get().z, p.z) << p.name;
    }
    EXPECT_EQ(app->mClientSlots[0].mCharacter, Person("Petrov"));
    EXPECT_EQ(Person("Sato")->mIsClientControlled.Get(), 0);
    // These are checked by name only; where a group has several points, the place depends on the
    // pick.
    for (const char* name : {"suspect", "civilian", "host0", "guard0", "guard2"})
        EXPECT_NE(Person(name), nullptr) << name;
    EXPECT_STREQ(Person("civilian")->GetClassName(), "FH1");
    EXPECT_EQ(Person("guard0")->mHealth.Get(), 60);
    EXPECT_STREQ(Person("guard2")->mHideLocation.Get(), "closet");

    EntityIterator it;
    for (GameEntity* e = it.Next(); e; e = it.Next())
        for (const char* className : {"trv_start", "char_start", "worldspawn"})
            EXPECT_FALSE(e->IsKindOf(className)) << e->GetName();
}

TEST_F(DemoMissionStartTest, TwoStartsWithTheSameSeedPutTheSuspectAtTheSameStartPoint)
{
    Char* suspect = Person("suspect");
    ASSERT_NE(suspect, nullptr);
    // The position is copied because the character does not outlive the stop below, and the
    // pointer is looked up again after the restart.
    const Vector3 first = suspect->mPos.Get();
    Run("stop");
    // The seed set before the first start still holds, so the second start has to repeat the pick.
    StartGame("single office");
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    suspect = Person("suspect");
    ASSERT_NE(suspect, nullptr);
    EXPECT_EQ(Text(suspect->mPos.Get()), Text(first));
}

} // namespace
