/*
 * Spawns characters from "Key=value" strings and compares the members they end up with to small
 * tables of expected values. Tests that need a kind's own data or ammunition file write it before
 * the spawn that reads it. The state machine takes events while the character is still spawning,
 * so the state it ends in tells in which order they were posted. One test builds machines directly
 * to see what a broken file leaves behind. The last fixture starts the demo map instead and looks
 * up characters that the mission start created.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DataTableManager.h"
#include "support/FatalCapture.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// The heading that Angle=0 gives. The key is in degrees and runs the other way: heading is a
// quarter turn minus the angle, so 90 gives 0 and 180 gives -kHalfPi.
constexpr float kHalfPi = 1.5707964f;

// A kind without demo files ("BG2") whose rows show the order of what spawning posts: "stop"
// crouches it, and only a crouching character falls.
const char* const kOrderKind = "Animation\n{\n"
                               "StandIdle_0 StandIdle_0 full 0 10 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
                               "}\nTransition\n{\ndefault default 0.2\n}\n"
                               "InventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\n"
                               "StateTable\n{\n"
                               "standing  stop   PlayDialog  crouching\n"
                               "standing  downed DoNothing\n"
                               "standing  killed DoNothing\n"
                               "crouching downed PlayDialog  downed\n"
                               "crouching killed PlayDialog  dead\n"
                               "}\n";

// Returns the whole file byte for byte, since binary mode leaves line ends alone. A file that
// cannot be opened gives an empty string rather than an error.
std::string ReadDemoFile(const char* name)
{
    // The path is joined from adjacent literals at compile time, so TROV_SOURCE_DIR has to be a
    // string literal.
    std::ifstream in(std::string(TROV_SOURCE_DIR "/content/demo/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CharSpawnTest : public MapLogicTest {
protected:
    Char* Spawn(const char* kind, std::initializer_list<std::string> pairs)
    {
        return Make<Char>(kind, pairs);
    }
};

// Byte keys match without regard to case and keep the low eight bits of their number: 300 is 256 +
// 44 and gives 44, -1 gives 255. An empty value leaves the default, and of two keys that differ
// only in case the first one counts.
TEST_F(CharSpawnTest, ByteKeysInAnyCaseKeepTheirLowBits)
{
    const struct {
        std::vector<std::string> keys;
        // A pointer to member lets one loop check a different field for each row.
        ByteProperty Char::*member;
        int expected;
    } cases[] = {
        {{}, &Char::mHealth, 100},
        {{"HEALTH=50"}, &Char::mHealth, 50},
        {{"health=300"}, &Char::mHealth, 44},
        {{"health="}, &Char::mHealth, 100},
        {{"health=60", "Health=70"}, &Char::mHealth, 60},
        {{"Position=3"}, &Char::mCharID, 3},
        {{"TYPE=4"}, &Char::mCharType, 4},
        {{"race=2"}, &Char::mRace, 2},
        {{"Stress=7"}, &Char::mAIStress, 7},
        {{"Marksmanship=8"}, &Char::mAIMarksmanship, 8},
        {{"Aggression=5"}, &Char::mAIAggression, 5},
        {{"EXPERIENCE=6"}, &Char::mAIExperience, 6},
        {{"Friendly=1"}, &Char::mAIFriendly, 1},
        {{"Leadership=9"}, &Char::mAILeadership, 9},
        {{"immunetocsgas=1"}, &Char::mImmuneToCSGas, 1},
        {{"Stress=-1"}, &Char::mAIStress, 255},
        {{}, &Char::mAIStress, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::vector<std::string> keys = c.keys;
        std::string name = "byte" + std::to_string(n++);
        // The braced list has a fixed length, so rows with fewer than two keys are filled up with
        // "Mass=50", a key that leaves the members checked here at their defaults.
        Char* ch = Make<Char>("FH1", {"TargetName=" + name, keys.size() > 0 ? keys[0] : "Mass=50",
                                      keys.size() > 1 ? keys[1] : "Mass=50"});
        ASSERT_NE(ch, nullptr) << name;
        EXPECT_EQ(int((ch->*c.member).Get()), c.expected) << (keys.empty() ? "" : keys[0]);
    }
}

TEST_F(CharSpawnTest, FloatKeysAndTheHeading)
{
    // An EyeHeight of 0 is taken as given, and only an empty value leaves 21. CharRadius differs:
    // 0 and values as close to it as 0.0005 on either side count as unset and give 12, while 0.002
    // and even -5 are kept.
    const struct {
        const char* key;
        FloatProperty Char::*member;
        float expected;
    } cases[] = {
        {"Mass=50", &Char::mEyeHeight, 21.0f},
        {"EyeHeight=", &Char::mEyeHeight, 21.0f},
        {"EyeHeight=0", &Char::mEyeHeight, 0.0f},
        {"eyeheight=30", &Char::mEyeHeight, 30.0f},
        {"Mass=50", &Char::mCharBoundRadius, 12.0f},
        {"CharRadius=0", &Char::mCharBoundRadius, 12.0f},
        {"CharRadius=0.0005", &Char::mCharBoundRadius, 12.0f},
        {"CharRadius=-0.0005", &Char::mCharBoundRadius, 12.0f},
        {"CharRadius=0.002", &Char::mCharBoundRadius, 0.002f},
        {"CharRadius=-5", &Char::mCharBoundRadius, -5.0f},
        {"Angle=0", &Char::mCharHeading, kHalfPi},
        {"Angle=0", &Char::mAimHeading, kHalfPi},
        {"Angle=90", &Char::mCharHeading, 0.0f},
        {"Angle=180", &Char::mAimHeading, -kHalfPi},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "float" + std::to_string(n++);
        Char* ch = Make<Char>("FH1", {"TargetName=" + name, c.key});
        ASSERT_NE(ch, nullptr) << name;
        // The tolerance is absolute because Angle=90 expects 0, where a comparison in units of the
        // last place would leave no room for the rounding of the subtraction.
        EXPECT_NEAR((ch->*c.member).Get(), c.expected, 1e-6f) << c.key;
        // Holds for the rows without an Angle key too: after spawning, mAngle carries the
        // converted heading and not the degrees of the key.
        EXPECT_FLOAT_EQ(ch->mAngle.Get(), ch->mCharHeading.Get()) << c.key;
    }
}

TEST_F(CharSpawnTest, StartingValuesTablesAndTheCrouchCheck)
{
    // Read before the spawn, so that it is a lower bound for the time of the first crouch check,
    // which lies at most 0.2 s later.
    const float now = GameApp::mGameTime;
    Char* c = Spawn("FH1", {"TargetName=host9", "Skin=fh1_suit", "Origin=120 40 250", "Mass=50"});
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->mCharName.Get(), "host9");
    // Has to stand before the nameless character below is spawned, because that one leaves this
    // very trace.
    EXPECT_FALSE(Traced("Character is not named!"));
    const Vector3 start = c->mStartPos.Get();
    const Vector3 at = c->mPos.Get();
    // The start position is compared with where the spawn left the character, not with the Origin
    // key, so the test holds whether or not spawning adjusts the height.
    EXPECT_TRUE(start.x == at.x && start.y == at.y && start.z == at.z);
    ASSERT_NE(c->mSkinEntry, nullptr);
    EXPECT_STREQ(c->mSkinEntry->name.Text(), "fh1_suit");
    EXPECT_EQ(c->mDialogIndex.Get(), 0);
    // No "FH1_ammo.dat": the default table.
    EXPECT_EQ(c->mAmmoTable, GetAmmoTable("default"));
    // The comparison above would also pass with two null pointers, if the default table itself
    // were not found.
    EXPECT_NE(c->mAmmoTable, nullptr);
    ASSERT_NE(c->mStateMachine, nullptr);
    EXPECT_STREQ(c->mStateMachine->GetStateName(), "standing");
    EXPECT_EQ(c->mActions.Get(), 0);
    EXPECT_EQ(c->mAutoCrouchFlags.Get(), 1);
    EXPECT_GE(c->mAutoCrouchCheckTime.Get(), now);
    EXPECT_LE(c->mAutoCrouchCheckTime.Get(), now + 0.2f + 1e-4f);

    // A character without a name spawns all the same.
    Char* anonymous = Spawn("BG1", {"Origin=700 40 160"});
    ASSERT_NE(anonymous, nullptr);
    EXPECT_TRUE(Traced("Character is not named!"));
    EXPECT_NE(anonymous->mStateMachine, nullptr);
    EXPECT_STREQ(anonymous->mCharName.Get(), "");
}

TEST_F(CharSpawnTest, AKindsOwnAmmunitionTable)
{
    WriteSource("BG2_data.dat", kOrderKind);
    // The kind's table is a copy of the default one, so the two differ only in identity: the
    // checks below compare table pointers, not rows.
    WriteSource("BG2_ammo.dat", ReadDemoFile("default_ammo.dat"));
    Char* c = Spawn("BG2", {"TargetName=bg2"});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mAmmoTable, GetAmmoTable("BG2"));
    EXPECT_NE(c->mAmmoTable, GetAmmoTable("default"));
}

// "downed" and "killed" do nothing while standing, so a character ends up downed or dead only if
// "stop" made it crouch first. Health 15 is the highest that falls and 16 stays crouching. 0 dies,
// and so does 256, whose low eight bits are 0.
TEST_F(CharSpawnTest, EveryCharacterGetsStopThenFallsAtLowHealth)
{
    WriteSource("BG2_data.dat", kOrderKind);
    const struct {
        const char* health;
        const char* state;
        int posture;
    } cases[] = {
        {"health=100", "crouching", 0}, {"health=16", "crouching", 0}, {"health=15", "downed", 3},
        {"health=10", "downed", 3},     {"health=1", "downed", 3},     {"health=0", "dead", 4},
        {"health=256", "dead", 4},
    };
    int n = 0;
    for (const auto& c : cases) {
        Char* ch = Spawn("BG2", {"TargetName=order" + std::to_string(n++), c.health});
        ASSERT_NE(ch, nullptr) << c.health;
        EXPECT_STREQ(ch->mStateMachine->GetStateName(), c.state) << c.health;
        // Crouching leaves mState at 0, so this number alone would not tell it from standing; the
        // state name above does.
        EXPECT_EQ(ch->mState.Get(), c.posture) << c.health;
    }
}

TEST_F(CharSpawnTest, TheCharactersOfAKindShareTheRowsOfItsDataFileReadOnce)
{
    Char* first = Spawn("BG1", {"TargetName=first"});
    Char* second = Spawn("BG1", {"TargetName=second"});
    WriteSource("BG2_data.dat", kOrderKind);
    Char* other = Spawn("BG2", {"TargetName=other"});
    ASSERT_TRUE(first && second && other);
    // Held by reference because the address is what counts: the same object for two characters of
    // one kind, another for a different kind.
    const StateTable& rows = first->mStateMachine->GetStateTable();
    EXPECT_EQ(&second->mStateMachine->GetStateTable(), &rows);
    EXPECT_NE(&other->mStateMachine->GetStateTable(), &rows);
    EXPECT_NE(app->mDataTables.Find("StateTable", "BG1_data.dat"), nullptr);
    EXPECT_NE(app->mDataTables.Find("StateTable", "BG2_data.dat"), nullptr);
    // Each machine keeps its own state.
    ASSERT_EQ(first->mStateMachine->PostEvent(first->mStateMachine->FindEvent("crouch", 1), nullptr), 1);
    EXPECT_STREQ(first->mStateMachine->GetStateName(), "crouching");
    EXPECT_STREQ(second->mStateMachine->GetStateName(), "standing");

    // A file that ends in a fatal error leaves nothing kept: the next character reads it again.
    WriteSource("BG3_data.dat", "StateTable\n{\nstanding stop Dance\n}\n");
    // The second round has to fail with the same message. Had the first left a partly read table
    // behind, the second would find it and not reach the bad row again.
    for (int i = 0; i < 2; ++i) {
        // Built for the character named "first", which is why that name opens the expected
        // message.
        CharHandlerTable machine(first);
        EXPECT_EQ(CaptureFatal([&] { machine.Build("BG3_data.dat"); }),
                  "Server entity 'first': Unknown event handler Dance, file=BG3_data.dat, line=3, state=standing, "
                  "event=stop")
            << i;
        EXPECT_EQ(app->mDataTables.Find("StateTable", "BG3_data.dat"), nullptr) << i;
    }
}

// The demo map as it starts, its own people in it.
class DemoMapPeopleTest : public OfficeGameFixture {};

// Three of the demo map's characters as the mission start creates them: host0 and guard0 are the
// fifth and sixth groups of character start points.
TEST_F(DemoMapPeopleTest, TheDemoMapsCharacters)
{
    // The headings follow from the rule for Angle: 0 belongs to 90 degrees, -kHalfPi to 180 and -2
    // * kHalfPi to 270.
    const struct {
        const char* name;
        const char* kind;
        int id;
        int type;
        float x, z;
        float heading;
        int health;
    } cases[] = {{"Petrov", "TRV", 0, 1, 120, 120, 0.0f, 100},
                 {"host0", "FH1", 16, 4, 120, 250, -2.0f * kHalfPi, 100},
                 {"guard0", "BG1", 17, 3, 700, 160, -kHalfPi, 60}};
    for (const auto& c : cases) {
        Char* ch = AsChar(FindEntity(c.kind, c.name));
        ASSERT_NE(ch, nullptr) << c.name;
        EXPECT_EQ(ch->mCharID.Get(), c.id) << c.name;
        EXPECT_EQ(ch->mCharType.Get(), c.type) << c.name;
        EXPECT_FLOAT_EQ(ch->mStartPos.Get().x, c.x) << c.name;
        EXPECT_FLOAT_EQ(ch->mStartPos.Get().z, c.z) << c.name;
        EXPECT_FLOAT_EQ(ch->mStartPos.Get().y, 36.0f) << c.name;
        EXPECT_NEAR(ch->mCharHeading.Get(), c.heading, 1e-5f) << c.name;
        // 10 is not the default of 12, so this shows that the map's value arrived; the eye height
        // of 21 equals its default and cannot show that.
        EXPECT_FLOAT_EQ(ch->mCharBoundRadius.Get(), 10.0f) << c.name;
        EXPECT_FLOAT_EQ(ch->mEyeHeight.Get(), 21.0f) << c.name;
        EXPECT_EQ(ch->mHealth.Get(), c.health) << c.name;
        ASSERT_NE(ch->mStateMachine, nullptr) << c.name;
        // The AI's record of a hostage has it comply at once.
        EXPECT_STREQ(ch->mStateMachine->GetStateName(),
                     c.type == Char::kCharType_Hostage ? "complying" : "standing")
            << c.name;
    }
}

} // namespace
