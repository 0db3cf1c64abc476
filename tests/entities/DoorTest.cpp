/*
 * Spawns hinged, sliding and swinging doors from key lists, drives them by text commands or direct
 * calls, steps their Update in fixed slices of time and compares the fields that result. DoorTest
 * holds the shared helpers; the sliding and swinging fixtures derive from it and add a spawn
 * helper with their own default keys. Where a test is a table, most rows work on a freshly spawned
 * door, so that no state carries over from the row before. Effects that arrive through the world,
 * such as a breach or a fired target, are checked after worlds.ServerTick, while plain motion
 * needs just Update.
 */
#include "entities/ActorFixture.h"

#include "characters/BulletRay.h"

#include "entities/Door.h"
#include "entities/Mover.h"
#include "entities/SlidingDoor.h"
#include "entities/SwingDoor.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "game/tables/SoundDataTables.h"
#include "objects/SoundProperty.h"
#include "characters/Char.h"
#include "support/KindFiles.h"
#include "support/MemorySource.h"

namespace {

constexpr float kPi = 3.1415927f;
// Keys give angles in degrees and the door's fields hold radians, so expected values are scaled:
// 90 * kDeg is about 1.5708.
constexpr float kDeg = 0.017453292f;

class DoorTest : public ActorWorlds {
protected:
    // A hinge at the origin, the leaf 64 wide along +x, the axis up; 90 degrees at 90 per second.
    door* SpawnDoor(Keys extra = {})
    {
        Keys keys = {{"Origin", "0 0 0"}, {"Origin2", "64 0 0"}, {"Origin3", "0 96 0"},
                     {"Thickness", "4"}, {"MaxAngle", "90"}, {"CloseSpeed", "90"}};
        // Putting a test's own keys ahead of the defaults lets it replace one of them, such as
        // MaxAngle, without repeating the rest.
        keys.insert(keys.begin(), extra.begin(), extra.end());  // the first of a key wins
        door* d = Spawn<door>("door", keys);
        d->PostSpawn();
        return d;
    }
    void Run(door* d, float seconds)
    {
        // Adding a half before the cut to int rounds to the nearest tenth, so a float product just
        // under a whole number does not lose a step: 1.2 seconds make 12 updates, and 0 seconds
        // make none.
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
            d->Update(0.1f);
    }
    // The id travels as text under the Position key. The breach tests tell characters apart by it:
    // 9 is an officer there, while 12, 30 and 31 are not.
    Char* SpawnChar(const char* className, const char* at, int id)
    {
        const std::string charId = std::to_string(id);
        return Spawn<Char>(className, {{"Origin", at}, {"Position", charId.c_str()}});
    }

    KindFiles mKinds;
};

// Each row forces a state, a lock and a velocity onto a fresh door, sends one command and checks
// where the door ends up. The velocity of 0.5 is a marker that differs from the 1, 2, -1 and -2 a
// started move gives, so a row that expects 0.5 says that the command was ignored.
TEST_F(DoorTest, OpenAndCloseTables)
{
    using S = door::DoorState;
    struct Case {
        S state;
        int locked;
        const char* call;
        S after;
        float velocity;  // in units of CloseSpeed
    };
    // The pattern behind the rows: a lock stops both ways of opening, a dynamic command runs at
    // twice CloseSpeed and can take over from a slower move, and a plain command does not
    // interrupt a fast move in the other direction. So "open" leaves ClosingFast alone, while
    // "open_dynamic" turns it into OpeningFast.
    const Case cases[] = {
        {S::kDoorState_Closed, 1, "open", S::kDoorState_Closed, 0.5f},
        {S::kDoorState_Closed, 1, "open_dynamic", S::kDoorState_Closed, 0.5f},
        {S::kDoorState_Closed, 0, "open", S::kDoorState_Opening, 1},
        {S::kDoorState_Closed, 0, "open_dynamic", S::kDoorState_OpeningFast, 2},
        {S::kDoorState_Open, 0, "open", S::kDoorState_Open, 0.5f},
        {S::kDoorState_Open, 0, "open_dynamic", S::kDoorState_Open, 0.5f},
        {S::kDoorState_Opening, 0, "open", S::kDoorState_Opening, 0.5f},
        {S::kDoorState_Opening, 0, "open_dynamic", S::kDoorState_OpeningFast, 2},
        {S::kDoorState_OpeningFast, 0, "open_dynamic", S::kDoorState_OpeningFast, 0.5f},
        {S::kDoorState_Closing, 0, "open", S::kDoorState_Opening, 1},
        {S::kDoorState_Closing, 0, "open_dynamic", S::kDoorState_OpeningFast, 2},
        {S::kDoorState_ClosingFast, 0, "open", S::kDoorState_ClosingFast, 0.5f},
        {S::kDoorState_ClosingFast, 0, "open_dynamic", S::kDoorState_OpeningFast, 2},
        {S::kDoorState_Closed, 0, "close", S::kDoorState_Closed, 0.5f},
        {S::kDoorState_Closed, 0, "close_dynamic", S::kDoorState_Closed, 0.5f},
        {S::kDoorState_Open, 0, "close", S::kDoorState_Closing, -1},
        {S::kDoorState_Open, 0, "close_dynamic", S::kDoorState_ClosingFast, -2},
        {S::kDoorState_Opening, 0, "close", S::kDoorState_Closing, -1},
        {S::kDoorState_Opening, 0, "close_dynamic", S::kDoorState_ClosingFast, -2},
        {S::kDoorState_OpeningFast, 0, "close", S::kDoorState_OpeningFast, 0.5f},
        {S::kDoorState_Closing, 0, "close", S::kDoorState_Closing, 0.5f},
        {S::kDoorState_Closing, 0, "close_dynamic", S::kDoorState_ClosingFast, -2},
        {S::kDoorState_ClosingFast, 0, "close_dynamic", S::kDoorState_ClosingFast, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.locked) + " " + c.call);
        door* d = SpawnDoor({{"TargetName", "leaf"}, {"PairedDoor", "other"}});
        door* other = SpawnDoor({{"TargetName", "other"}});
        d->mState = c.state;
        d->mLocked = static_cast<uint8_t>(c.locked);
        d->mAngleVel = 0.5f * d->mCloseSpeed.Get();  // marks "unchanged"
        // The command counts as handled even when the state forbids it, so the result is 1 for
        // ignored commands too.
        EXPECT_EQ(d->ExecuteCommandString(c.call, nullptr), 1);
        EXPECT_EQ(d->mState.Get(), c.after);
        EXPECT_NEAR(d->mAngleVel.Get(), c.velocity * d->mCloseSpeed.Get(), 1e-5f);
        // A start passes the command on; the paired door moves the same way.
        const bool started = c.after != c.state;
        // The partner starts shut, and a close passed on to a shut door leaves it shut. It can
        // therefore leave Closed just in the rows where a move began and the velocity is positive;
        // the ignored rows also have a positive 0.5, which is why the start is tested as well.
        EXPECT_EQ(other->mState.Get() != S::kDoorState_Closed, started && c.velocity > 0);
        EXPECT_EQ(d->mChaining.Get(), 0);
    }
}

// The phase sound on the door's sound member: the loop of the move, replaced by the stop or slam
// sound at its end, stopped when there is none.
TEST_F(DoorTest, PhaseSoundsOnTheSoundMember)
{
    // One line for each name the rows expect, plus a default entry. The names in this text must
    // match those set on the door below, as the sound is looked up by name.
    const std::string text = "Sounds\n{\ndefault snd\nopening snd\nstopopen snd\nslamopen snd\n"
                             "closing snd\nstopclose snd\nslamclosed snd\n}\n";
    auto* source = new MemorySource;
    source->Put("doorsounds.dat", std::vector<uint8_t>(text.begin(), text.end()));
    FileManagerList files;
    files.Add(source);
    FileManagerList* previousFiles = EngineGlobals::mFileManagers;
    // The global list is swapped for the length of the load and put back right after it, so that
    // nothing later reads through the local list once the test has ended.
    EngineGlobals::mFileManagers = &files;
    SoundDataTable table;
    table.Load("doorsounds.dat", 1);
    EngineGlobals::mFileManagers = previousFiles;
    SoundDataTable* previousTable = SetSoundTable(&table);

    using S = door::DoorState;
    // The seconds decide which phase is seen. 90 degrees at 90 per second take 1 second, so 0
    // shows the sound of the move and 1.5 the sound at its end; a dynamic move takes half a
    // second, so 1.0 is enough.
    struct Case {
        const char* call;
        bool fromOpen;
        float seconds;
        StringPairProperty door::*silent;  // a sound member left empty, or null
        uint8_t command;
        const char* sound;
    } cases[] = {
        {"open", false, 0.0f, nullptr, SoundProperty::kCommand_Restart, "opening"},
        {"open", false, 1.5f, nullptr, SoundProperty::kCommand_Restart, "stopopen"},
        {"open_dynamic", false, 1.0f, nullptr, SoundProperty::kCommand_Restart, "slamopen"},
        {"open_dynamic", false, 1.0f, &door::mSlamOpenSound, SoundProperty::kCommand_Restart, "stopopen"},
        {"open", false, 1.5f, &door::mStopOpeningSound, SoundProperty::kCommand_Stop, ""},
        {"open", false, 0.0f, &door::mOpeningSound, SoundProperty::kCommand_Stop, ""},
        {"close", true, 0.0f, nullptr, SoundProperty::kCommand_Restart, "closing"},
        {"close", true, 1.5f, nullptr, SoundProperty::kCommand_Restart, "stopclose"},
        {"close_dynamic", true, 1.0f, nullptr, SoundProperty::kCommand_Restart, "slamclosed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.seconds) + (c.silent ? " one silent" : ""));
        // Flag 1 spawns the door open, which the closing rows need: a shut door would ignore the
        // command and start no sound.
        door* d = SpawnDoor(c.fromOpen ? Keys{{"spawnflags", "1"}} : Keys{});
        d->mOpeningSound.Set("opening");
        d->mStopOpeningSound.Set("stopopen");
        d->mSlamOpenSound.Set("slamopen");
        d->mClosingSound.Set("closing");
        d->mStopClosingSound.Set("stopclose");
        d->mSlamClosedSound.Set("slamclosed");
        // Emptying one member shows what stands in for it. A missing slam sound falls back to the
        // ordinary stop sound, while a missing stop or opening sound leads to the Stop command
        // with index 0.
        if (c.silent)
            (d->*c.silent).Set("");
        EXPECT_EQ(d->ExecuteCommandString(c.call, nullptr), 1);
        Run(d, c.seconds);
        EXPECT_EQ(d->mSound.GetCommand(), c.command);
        if (c.command == SoundProperty::kCommand_Stop) {
            EXPECT_EQ(d->mSound.GetSoundIndex(), 0);
        } else {
            // The index is turned back into a name through the table set above, so the table has
            // to stay in place until the loop is done.
            EXPECT_STREQ(SoundProperty::GetSoundName(d->mSound.GetSoundIndex()), c.sound);
        }
        if (c.seconds > 0.0f) {
            EXPECT_EQ(d->mState.Get(), c.fromOpen ? S::kDoorState_Closed : S::kDoorState_Open);
        }
    }
    // The table is a local, so the previous one must be back before the test returns. The checks
    // in the loop are EXPECTs, which do not leave the function on failure, so this line is still
    // reached.
    SetSoundTable(previousTable);
}

// Checks what PostSpawn derives from the keys. Thickness is kept as half the key's value, 4
// becoming 2, and the pivot offset of 94 equals Origin3's 96 less that 2.
TEST_F(DoorTest, SpawnGeometryAndItsDefaults)
{
    door* d = SpawnDoor();
    EXPECT_FLOAT_EQ(d->mMaxAngle.Get(), 90 * kDeg);
    ExpectVec(d->mDir.Get(), 1, 0, 0);
    EXPECT_FLOAT_EQ(d->mLength.Get(), 64);
    EXPECT_FLOAT_EQ(d->mThickness.Get(), 2);
    EXPECT_FLOAT_EQ(d->mPivotOffset.Get(), 94);
    ExpectVec(d->mLatchPos.Get(), 48, 48, 0);
    EXPECT_FLOAT_EQ(d->mMass.Get(), door::kShutMass);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_STREQ(d->mSemtexEffect.Get(), "Semtex_Generic");

    struct Case {
        const char* maxAngle;
        float expected;
    };
    // MaxAngle is held between 0 and 180 degrees. Even the widest swing ends within the run, as
    // 180 degrees at 90 per second take 2 of the 3 seconds, and a door with no swing at all must
    // still reach Open instead of hanging in Opening.
    for (const Case& c : {Case{"200", kPi}, Case{"-10", 0.0f}}) {
        SCOPED_TRACE(c.maxAngle);
        door* e = SpawnDoor({{"MaxAngle", c.maxAngle}});
        EXPECT_FLOAT_EQ(e->mMaxAngle.Get(), c.expected);
        e->Open(0);
        Run(e, 3.0f);
        EXPECT_EQ(e->mState.Get(), door::kDoorState_Open);
        EXPECT_NEAR(e->mAngle.Get(), c.expected, 1e-5f);
    }

    // No Origin2: along +x with width 1, and it still opens and closes.
    door* bare = Spawn<door>("door", {{"MaxAngle", "90"}, {"CloseSpeed", "90"}});
    // Spawned without the helper to keep its default keys out, so PostSpawn has to be called here
    // as well.
    bare->PostSpawn();
    ExpectVec(bare->mDir.Get(), 1, 0, 0);
    EXPECT_FLOAT_EQ(bare->mLength.Get(), 1);
    EXPECT_FLOAT_EQ(bare->mThickness.Get(), door::kMinThickness);
    bare->Open(0);
    // The swing takes 1 second; the extra 0.2 makes sure that the step which reaches the stop has
    // run.
    Run(bare, 1.2f);
    EXPECT_EQ(bare->mState.Get(), door::kDoorState_Open);
    bare->Close(0);
    Run(bare, 1.2f);
    EXPECT_EQ(bare->mState.Get(), door::kDoorState_Closed);
    EXPECT_FLOAT_EQ(bare->mAngle.Get(), 0);
}

TEST_F(DoorTest, SwingsWithinItsAnglesAndCommandsThePortal)
{
    door* d = SpawnDoor();
    EXPECT_EQ(d->mPortalActive.Get(), door::kCommand_Close);
    d->Open(0);
    EXPECT_EQ(d->mPortalActive.Get(), door::kCommand_Open);
    EXPECT_FLOAT_EQ(d->mMass.Get(), door::kMovingMass);
    // Half a second at 90 degrees per second gives 45 degrees, with the door still under way.
    Run(d, 0.5f);
    EXPECT_NEAR(d->mAngle.Get(), 45 * kDeg, 1e-4f);
    // Now 1.5 seconds have run for a swing of 1 second. The leaf must stand exactly at its
    // greatest angle with no speed left, not at the 135 degrees that the time alone would give.
    Run(d, 1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), d->mMaxAngle.Get());
    EXPECT_FLOAT_EQ(d->mAngleVel.Get(), 0);
    // The argument 1 asks for the fast move: 90 degrees at 180 per second take 0.5 seconds, so 0.6
    // is enough, where the plain speed would need a full second.
    d->Close(1);
    Run(d, 0.6f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(d->mPortalActive.Get(), door::kCommand_Close);

    // Flag 16 keeps the door from commanding the portal. The field is cleared by hand first, so a
    // write by the opening or its end would show.
    door* quiet = SpawnDoor({{"spawnflags", "16"}});
    quiet->mPortalActive = 0;
    quiet->Open(0);
    Run(quiet, 1.5f);
    EXPECT_EQ(quiet->mPortalActive.Get(), 0);

    // The flags are bits: 3 is 1, start open, together with 2, start locked. A locked door may
    // thus stand open, as the lock concerns the opening commands.
    door* startsOpen = SpawnDoor({{"spawnflags", "3"}});
    EXPECT_EQ(startsOpen->mState.Get(), door::kDoorState_Open);
    EXPECT_FLOAT_EQ(startsOpen->mAngle.Get(), 90 * kDeg);
    EXPECT_EQ(startsOpen->mLocked.Get(), 1);
}

TEST_F(DoorTest, PairedDoorsPassEachCommandOnceAndUnlockTogether)
{
    // The doors name each other, so a command passed on could come back to its sender; after a
    // full round both must be done with chaining.
    door* a = SpawnDoor({{"TargetName", "left"}, {"PairedDoor", "right"}, {"spawnflags", "2"}});
    door* b = SpawnDoor({{"TargetName", "right"}, {"PairedDoor", "left"}, {"spawnflags", "2"}});
    a->ExecuteCommandString("open", nullptr);
    EXPECT_EQ(a->mState.Get(), door::kDoorState_Closed);  // the lock is not passed on
    EXPECT_EQ(b->mState.Get(), door::kDoorState_Closed);
    // Unlike the refused open, the unlock is passed on: it is sent to one door and frees both.
    b->ExecuteCommandString("Unlock", nullptr);
    EXPECT_EQ(a->mLocked.Get(), 0);
    EXPECT_EQ(b->mLocked.Get(), 0);
    a->ExecuteCommandString("open", nullptr);
    EXPECT_EQ(a->mState.Get(), door::kDoorState_Opening);
    EXPECT_EQ(b->mState.Get(), door::kDoorState_Opening);
    EXPECT_EQ(a->mChaining.Get() + b->mChaining.Get(), 0);
}

// A round opens the door when its ammo is the breaching kind and it either comes from close enough
// to the latch or was fired by an officer. The limit is bracketed by rows at 119 and 121 units,
// and the officer's row at 200 shows that it does not bind him. A successful shot unlocks as well
// as opens.
TEST_F(DoorTest, ABreachingRoundOpensFromNearTheLatchOrFromAnOfficer)
{
    struct Case {
        const char* name;
        float distance;
        int shooterId;
        int ammo;
        bool opens;
    };
    const Case cases[] = {
        {"119 units", 119, 0, door::kBreachingAmmo, true},
        {"121 units", 121, 0, door::kBreachingAmmo, false},
        {"200 units by officer 9", 200, 9, door::kBreachingAmmo, true},
        {"200 units by character 12", 200, 12, door::kBreachingAmmo, false},
        {"119 units of another round", 119, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        door* d = SpawnDoor({{"spawnflags", "2"}});
        // The shooter stands about 500 units away in every row, so the row that opens at 119 shows
        // that his own position is not what gets measured.
        Char* shooter = SpawnChar("BG1", "0 0 500", c.shooterId);
        Vector3 from = d->mLatchPos.Get();
        from.z += c.distance;
        // The shot record a gun's pellet hands to the entity it hits, through the actor's
        // operation the ray calls.
        BulletRay ray(from, Vector3{0, 0, -1}, 100.0f, c.ammo, nullptr, 0, shooter, 1);
        TraceResult hit;
        hit.mPoint = Vector3{from.x, from.y, d->mThickness.Get()};
        // The trace's distance is a square. From 119 units above the latch the ray meets the
        // leaf's face, 2 off its middle plane, after 117 units, so the field holds 117 * 117 =
        // 13689.
        hit.mDistance = (c.distance - d->mThickness.Get()) * (c.distance - d->mThickness.Get());
        hit.mHitEntity = d;
        static_cast<actor*>(d)->OnShot(&hit, &ray);
        EXPECT_EQ(d->mState.Get(), c.opens ? door::kDoorState_Opening : door::kDoorState_Closed);
        EXPECT_EQ(d->mLocked.Get(), c.opens ? 0 : 1);
    }
    EXPECT_FLOAT_EQ(door::GetMaxBreachDist(), door::kDefaultBreachDist);
}

// Follows a charge from placing to breach. Placing is refused by an open door and by one with flag
// 4; blowing clears the charge at once, but the lock, the door and the characters nearby change
// when the notice arrives in a later tick.
TEST_F(DoorTest, SemtexIsPlacedOnShutDoorsAndBreachesOneNoticeLater)
{
    door* open = SpawnDoor({{"spawnflags", "1"}});
    open->PlaceSemtex(Vector3{32, 0, 50});
    EXPECT_EQ(open->mSemtexPlaced.Get(), 0);
    door* refusing = SpawnDoor({{"spawnflags", "4"}});
    refusing->PlaceSemtex(Vector3{32, 0, 50});
    EXPECT_EQ(refusing->mSemtexPlaced.Get(), 0);

    door* d = SpawnDoor({{"spawnflags", "2"}, {"TargetName", "front"}});
    d->BlowSemtex();  // nothing placed: nothing happens
    EXPECT_EQ(d->mShowSemtex.Get(), 0);
    d->ExecuteCommandString("PlaceSemtex 32 0", nullptr);  // wrong count: refused
    EXPECT_EQ(d->mSemtexPlaced.Get(), 0);
    d->ExecuteCommandString("PlaceSemtex 32 0 50", nullptr);
    // A second charge on the same door changes nothing: the field stays 1 and is not a count.
    d->ExecuteCommandString("PlaceSemtex 32 0 50", nullptr);
    EXPECT_EQ(d->mSemtexPlaced.Get(), 1);
    EXPECT_EQ(d->mShowSemtex.Get(), door::kCommand_Show);
    // At the latch, 6 off the leaf's face on the placer's side.
    ExpectVec(d->mSemtexPos.Get(), 48, 48, 8);

    // The three stand 60, 40 and 200 units from the latch. The officer is nearer than the first
    // suspect, so his untouched level cannot be put down to distance, while the far suspect is
    // spared by distance.
    Char* nearSuspect = SpawnChar("BG1", "48 48 60", 30);
    Char* officer = SpawnChar("TRV", "48 48 40", 9);
    Char* farSuspect = SpawnChar("BG1", "48 48 200", 31);
    d->ExecuteCommandString("BlowSemtex", nullptr);
    EXPECT_EQ(d->mSemtexPlaced.Get(), 0);
    EXPECT_EQ(d->mShowSemtex.Get(), door::kCommand_Remove);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    // The breach waits as a notice, so the door is still shut and locked until the world has
    // ticked.
    worlds.ServerTick();
    worlds.ServerTick();
    EXPECT_EQ(d->mLocked.Get(), 0);
    // The exact state is left open, since the door may have moved on during the ticks.
    EXPECT_NE(d->mState.Get(), door::kDoorState_Closed);
    // Raised to the breach's level, less what the character's frames since let fall.
    EXPECT_NEAR(nearSuspect->mFlashbangLevel.Get(), door::kBreachFlashbang, 0.25f);
    EXPECT_FLOAT_EQ(officer->mFlashbangLevel.Get(), 0);
    EXPECT_FLOAT_EQ(farSuspect->mFlashbangLevel.Get(), 0);
}

// The leaf lies along +x, so the sign of z tells the sides apart: z -20 gives side 1 and direction
// 1, z 20 gives side 0 and direction 2.
TEST_F(DoorTest, SideAndOpenDirection)
{
    door* d = SpawnDoor();
    Vector3 stand;
    struct Case {
        Vector3 point;
        int side;
        int direction;
    };
    for (const Case& c : {Case{{32, 0, -20}, 1, 1}, Case{{32, 0, 20}, 0, 2}}) {
        EXPECT_EQ(d->GetSide(c.point, &stand), c.side);
        EXPECT_EQ(d->GetOpenDirection(c.point), c.direction);
    }
    // Flag 8 swaps the side but not the direction: the point at z -20 is now on side 0 and still
    // gets direction 1. The direction can therefore not be worked out from the side alone. GetSide
    // also takes a null for the place it would fill in.
    door* reversed = SpawnDoor({{"spawnflags", "8"}});
    EXPECT_EQ(reversed->GetSide(Vector3{32, 0, -20}, nullptr), 0);
    EXPECT_EQ(reversed->GetOpenDirection(Vector3{32, 0, -20}), 1);
}

// Sliding doors reuse the worlds and helpers of DoorTest. The default keys leave out CloseSpeed on
// purpose of the checks below, which rely on the door's own 60.
class SlidingDoorTest : public DoorTest {
protected:
    slidingdoor* SpawnSliding(Keys extra = {})
    {
        Keys keys = {{"Origin", "0 0 0"}, {"Origin2", "64 0 0"}, {"Thickness", "4"}};
        keys.insert(keys.begin(), extra.begin(), extra.end());
        slidingdoor* d = Spawn<slidingdoor>("slidingdoor", keys);
        d->PostSpawn();
        return d;
    }
    void Step(slidingdoor* d, float seconds, float dt = 1.0f / 60.0f)
    {
        // Rounds to the nearest whole number of frames: half a second at 60 frames makes 30
        // updates. The time covered can thus be off by up to half a frame, which the tolerances
        // below allow for.
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i)
            d->Update(dt);
    }
};

// The leaf slides 62 units toward -x, its length of 64 less half the thickness, 2. At 60 units per
// second that takes about 1.033 seconds, divided by 2 for a dynamic opening and by 4 for a breach.
TEST_F(SlidingDoorTest, MoveTimesBySpeed)
{
    slidingdoor* d = SpawnSliding();
    EXPECT_FLOAT_EQ(d->mCloseSpeed.Get(), 60);
    ExpectVec(d->mOpenPos.Get(), -62, 0, 0);
    EXPECT_NEAR(d->mTotalMoveTime.Get(), 62.0f / 60.0f, 1e-5f);
    struct Case {
        const char* command;
        float divisor;
    };
    for (const Case& c : {Case{"open", 1}, Case{"open_dynamic", 2}, Case{"BlowSemtex2", 4}}) {
        SCOPED_TRACE(c.command);
        slidingdoor* e = SpawnSliding();
        e->ExecuteCommandString(c.command, nullptr);
        EXPECT_FLOAT_EQ(e->mMoveTimeDivisor.Get(), c.divisor);
        const float t = 62.0f / 60.0f / c.divisor;
        Step(e, t * 0.5f);
        // The tolerance covers the rounding to whole frames. For the breach, half the time is
        // about 7.75 frames, run as 8; at 4 units a frame that gives -32 instead of -31.
        EXPECT_NEAR(e->mPos.Get().x, -31.0f, 1.2f);
        // The extra 0.05 seconds carry the leaf over the end whichever way the frames were
        // rounded; it then rests exactly at the open position.
        Step(e, t * 0.5f + 0.05f);
        EXPECT_EQ(e->mState.Get(), door::kDoorState_Open);
        ExpectVec(e->mPos.Get(), -62, 0, 0);
    }
}

// Changing direction or speed in mid-move must not make the leaf jump. Halfway, the time gone
// equals the time left, so a reversal that mixed up the two would still show -31. The quarter row
// catches it: the right place is -15.5, the mirrored one -46.5.
TEST_F(SlidingDoorTest, ReversalAndSpeedUpKeepTheLeafInPlace)
{
    struct Case {
        const char* name;
        const char* second;
        float expectedX;  // right after the second command and one small step
    };
    const Case cases[] = {
        {"close halfway back", "close", -31},
        {"speed-up", "open_dynamic", -31},
        {"quarter reversal", "close", -15.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slidingdoor* d = SpawnSliding();
        d->Open(0);
        // Chosen by the row's name, so renaming that row would silently change how far the door
        // moves first.
        const float quarter = std::string(c.name) == "quarter reversal";
        Step(d, d->mTotalMoveTime.Get() * (quarter ? 0.25f : 0.5f));
        d->ExecuteCommandString(c.second, nullptr);
        // The position is worked out anew in an update, so one is run, but so short that even the
        // doubled speed moves the leaf just 0.012 units.
        d->Update(1e-4f);
        EXPECT_NEAR(d->mPos.Get().x, c.expectedX, 1.2f);
    }
    // Back from halfway takes as long as getting there.
    slidingdoor* d = SpawnSliding();
    d->Open(0);
    Step(d, d->mTotalMoveTime.Get() * 0.5f);
    d->Close(0);
    Step(d, d->mTotalMoveTime.Get() * 0.5f + 0.05f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    ExpectVec(d->mPos.Get(), 0, 0, 0);
}

// A breach drives the leaf open at four times the speed from where it stands: open, on its way
// back, or on its way open.
TEST_F(SlidingDoorTest, ABreachKeepsTheLeafWhereItIs)
{
    struct Case {
        const char* name;
        const char* first;
        float fraction;  // of the first move done before the breach; 1 with the move finished
    };
    // The fraction of 1.1 runs past the end so that the breach meets a door already open. The shut
    // row sends no first command and takes no steps.
    const Case cases[] = {
        {"open", "open", 1.1f},
        {"closing", "close", 0.5f},
        {"opening", "open", 0.25f},
        {"opening fast", "open_dynamic", 0.5f},
        {"shut", "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slidingdoor* d = SpawnSliding();
        // A closing move needs an open door to start from. The ASSERT stops the test if that was
        // not reached, as the rows after it would then mean little.
        if (std::string(c.name) == "closing") {
            d->Open(0);
            Step(d, d->MoveTime() + 0.05f);
            ASSERT_EQ(d->mState.Get(), door::kDoorState_Open);
        }
        if (c.first[0])
            d->ExecuteCommandString(c.first, nullptr);
        Step(d, d->MoveTime() * c.fraction);
        const float before = d->mPos.Get().x;
        d->ExecuteCommandString("BlowSemtex2", nullptr);
        // The breach begins a fast opening even from Open, so the leaf at -62 goes through
        // OpeningFast before it settles again.
        EXPECT_EQ(d->mState.Get(), door::kDoorState_OpeningFast);
        EXPECT_FLOAT_EQ(d->mMoveTimeDivisor.Get(), slidingdoor::kBreachDivisor);
        const float dt = 1.0f / 60.0f;
        d->Update(dt);
        // One frame moves it at most the breach's speed toward open (-x).
        const float step = 4.0f * d->mCloseSpeed.Get() * dt;
        // The two bounds hold the leaf between where it was and one frame further, 4 units at 240
        // per second. A leaf set back toward shut fails the first, one thrown ahead fails the
        // second.
        EXPECT_LE(d->mPos.Get().x, before + 1e-3f);
        EXPECT_GE(d->mPos.Get().x, before - step - 1e-3f);
        Step(d, d->MoveTime() + 0.05f);
        EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
        ExpectVec(d->mPos.Get(), -62, 0, 0);
    }
}

TEST_F(SlidingDoorTest, StartingOpenFiresOpenTargetAndChargesNeedFlagFour)
{
    Mover* target = Spawn<Mover>("Mover", {{"TargetName", "belt"}, {"State", "0"}});
    slidingdoor* d = SpawnSliding({{"spawnflags", "1"}, {"opentarget", "belt"}});
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    ExpectVec(d->mPos.Get(), -62, 0, 0);
    // Spawning open fires the target too, and the mover is looked at after a tick, in which the
    // command can reach it.
    worlds.ServerTick();
    EXPECT_EQ(target->mState.Get(), Mover::kState_Forward);

    slidingdoor* plain = SpawnSliding();
    plain->PlaceSemtex(Vector3{0, 0, 10});
    EXPECT_EQ(plain->mSemtexPlaced.Get(), 0);
    // Flag 4 has the opposite sense here: a sliding door takes a charge when it is set, a hinged
    // door refuses one.
    slidingdoor* charged = SpawnSliding({{"spawnflags", "4"}});
    charged->PlaceSemtex(Vector3{0, 0, 10});
    EXPECT_EQ(charged->mSemtexPlaced.Get(), 1);

    // A paired sliding door is not moved by its partner.
    slidingdoor* a = SpawnSliding({{"TargetName", "sa"}, {"PairedDoor", "sb"}});
    slidingdoor* b = SpawnSliding({{"TargetName", "sb"}, {"PairedDoor", "sa"}});
    a->Open(0);
    EXPECT_EQ(b->mState.Get(), door::kDoorState_Closed);
}

// The leaf lies along +z and may swing 90 degrees to either side of shut. The helper does not call
// PostSpawn, unlike those of the other two doors.
class SwingDoorTest : public DoorTest {
protected:
    swingdoor* SpawnSwing(Keys extra = {})
    {
        Keys keys = {{"Origin", "0 0 0"}, {"Origin2", "0 0 48"}, {"Thickness", "4"},
                     {"MaxAngle", "90"}, {"MinAngle", "-90"}};
        keys.insert(keys.begin(), extra.begin(), extra.end());
        return Spawn<swingdoor>("swingdoor", keys);
    }
};

TEST_F(SwingDoorTest, SpawnSpeedsAndStops)
{
    swingdoor* d = SpawnSwing();
    EXPECT_FLOAT_EQ(d->mSpeed.Get(), 6.28f);
    // The acceleration is the speed squared over pi, which equals the whole swing from -90 to 90
    // degrees in radians: 6.28 * 6.28 / 3.1416 is about 12.55.
    EXPECT_NEAR(d->mAccel.Get(), 6.28f * 6.28f / kPi, 1e-3f);
    EXPECT_FLOAT_EQ(d->mDampening.Get(), swingdoor::kMinDampening);
    EXPECT_FLOAT_EQ(d->mMass.Get(), swingdoor::kMass);
    // The sign of a given speed is dropped, and the acceleration follows the new speed: 4 / pi is
    // about 1.27.
    d->ExecuteCommandString("setspeed -2", nullptr);
    EXPECT_FLOAT_EQ(d->mSpeed.Get(), 2);
    EXPECT_NEAR(d->mAccel.Get(), 4.0f / kPi, 1e-4f);
    // The shut position has to lie within the swing, so a MinAngle above 0 becomes 0.
    EXPECT_FLOAT_EQ(SpawnSwing({{"MinAngle", "30"}})->mMinAngle.Get(), 0);

    // Without a swing there is no return acceleration, and a push keeps a finite angle.
    swingdoor* none = Spawn<swingdoor>("swingdoor", {{"Origin2", "0 0 48"}});
    EXPECT_FLOAT_EQ(none->mAccel.Get(), 0);
    none->SetHeading(1.0f);
    EXPECT_FLOAT_EQ(none->mAngle.Get(), 0);
    for (int i = 0; i < 20; ++i)
        none->Update(0.1f);
    EXPECT_TRUE(std::isfinite(none->mAngle.Get()));
    EXPECT_FLOAT_EQ(none->mAngle.Get(), 0);
}

TEST_F(SwingDoorTest, BouncesAtItsStopAndLatchesWhenSlow)
{
    swingdoor* d = SpawnSwing();
    // 2 radians are about 115 degrees, past the stop. The angle is cut to 90 degrees, and
    // acceleration and target speed turn back toward shut.
    d->SetHeading(2.0f);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), 90 * kDeg);
    EXPECT_FLOAT_EQ(d->mAngleAccel.Get(), -d->mAccel.Get());
    EXPECT_FLOAT_EQ(d->mAngleTargetVel.Get(), -d->mSpeed.Get());

    struct Case {
        float velocity;
        bool latches;
    };
    // Going from 0.1 to -0.05 crosses the shut position. At -0.5 the leaf is slow enough to latch
    // at 0, while at -1 it swings through. A speed of exactly 0 does not latch either, so a leaf
    // moved with no speed of its own is not caught. Past shut, the target speed is positive, back
    // toward 0.
    for (const Case& c : {Case{-0.5f, true}, Case{-1.0f, false}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.velocity);
        swingdoor* e = SpawnSwing();
        e->SetHeading(0.1f);
        e->mAngleVel = c.velocity;
        e->SetHeading(-0.05f);
        EXPECT_FLOAT_EQ(e->mAngle.Get(), c.latches ? 0.0f : -0.05f);
        if (!c.latches) {
            EXPECT_FLOAT_EQ(e->mAngleTargetVel.Get(), e->mSpeed.Get());
        }
    }

    // Released: it swings back and comes to rest shut.
    swingdoor* r = SpawnSwing();
    r->SetHeading(1.2f);
    // Ends as soon as the leaf is at rest. The limit of 400 steps, 20 seconds of game time, makes
    // a leaf that never settles fail the checks below instead of looping forever.
    for (int i = 0; i < 400 && (std::fabs(r->mAngle.Get()) > 1e-6f || r->mAngleVel.Get() != 0); ++i) {
        // No world tick runs in this loop, so both clocks are moved along by hand in step with
        // Update.
        worlds.mGameTime += 0.05f;
        GameApp::mGameTime = worlds.mGameTime;
        r->Update(0.05f);
    }
    EXPECT_FLOAT_EQ(r->mAngle.Get(), 0);
    EXPECT_FLOAT_EQ(r->mAngleVel.Get(), 0);
}

// The walker stands at x 4, z 24 with radius 12, overlapping the shut leaf on its +x side, so the
// leaf has to turn to a negative angle, about -0.45 radians.
TEST_F(SwingDoorTest, APushTurnsTheLeafClearOfTheActor)
{
    swingdoor* d = SpawnSwing();
    actor* walker = SpawnActor({{"Origin", "4 0 24"}, {"BoundRadius", "12"}});
    d->PushOutOf(walker, 0.0f, Vector3{});
    // The leaf turned away from the walker, tangent to its bounds.
    EXPECT_LT(d->mAngle.Get(), -0.1f);
    Vector3 rel = walker->mPos.Get();
    const float a = d->mAngle.Get();
    const float leafX = std::sin(a);
    const float leafZ = std::cos(a);
    // The leaf's direction is (sin a, cos a), a unit vector, so the cross product with the
    // walker's position is the distance from the leaf's line. It must be 12 for the bounds plus 2
    // for half the thickness.
    EXPECT_NEAR(std::fabs(rel.x * leafZ - rel.z * leafX), 14.0f, 0.01f);
    EXPECT_GT(d->mLastTouched.Get(), -1.0f);
}

}  // namespace
