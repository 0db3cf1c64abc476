/*
 * Fires bullet rays through a purpose-built room and checks where they end, what power is left,
 * which decals, effects and sounds they send, what the AI is told and how a struck character's
 * health, skill and state change. The fixture starts the map, places characters and lets a
 * recorder collect the results. Most tests run Trace() over real geometry; those for body damage
 * and wounds build a hit by hand and give it straight to ApplyShot(), so region colour and
 * distance can be chosen exactly. What setup recorded has to be drained before the shot under
 * test, or it would be counted with the shot's own results.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/navigation/AIWorldFixture.h"
#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "characters/ShotRecorder.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "objects/EntityHandle.h"

namespace {

// A long room, 4200 units along x, with four lanes along it at z 20, 60, 100 and 140: a wall of
// 10 units of plaster at x 1000, one of 16 units of brick, nothing (the room's far wall at
// x 4200), and a glass pane of 4 units before a steel plate. Shots fly along +x at y 80.
constexpr const char* kRange = R"(
cell range 0 0 0 4200 160 160 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
block plaster_wall range 1000 0 1 1010 160 39 texture=hall_wall code=1
block brick_wall range 1000 0 41 1016 160 79 texture=hall_wall code=2
block glass_pane range 1000 0 121 1004 160 159 texture=glass_blue code=3
block steel_plate range 1100 0 121 1104 160 159 texture=hall_wall code=4
entity worldspawn
end
entity cell
  TargetName range
  @cell range
end
)";
// Each z is the middle of a 40-unit strip: the plaster block spans z 1 to 39, so a shot at 20
// strikes it centrally and stays clear of the brick block that begins at 41.
constexpr float kLanePlaster = 20.0f, kLaneBrick = 60.0f, kLaneOpen = 100.0f, kLaneGlass = 140.0f;
constexpr float kHeight = 80.0f;
// These numbers go into the top four bits of a contents word, so they have to stay below 16.
constexpr int kPlaster = 4, kGlass = 6, kBrick = 9, kSteel = 11;
constexpr int kAmmo223 = 4;
constexpr float kPower = 38880.0f;

// Shifts the number above the low twelve bits and sets the low byte: plaster, 4, becomes 0x40FF
// and steel, 11, becomes 0xB0FF.
uint16_t Material(int material) { return uint16_t(material << 12 | 0xFF); }

class BulletRayWorld : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        // The blocks in the map text carry just a code from 1 to 4; this callback turns the code
        // into the material that the bullet meets.
        StartMapWith(kRange, [](uint16_t contents) -> uint16_t {
            // Contents of another class than compiled solid pass unchanged, so their low bits are
            // not mistaken for a block code.
            if ((contents & 0xF000) != (kCompiledSolidContents & 0xF000))
                return contents;
            switch (contents & 0xFFF) {
            case 1: return Material(kPlaster);
            case 2: return Material(kBrick);
            case 3: return Material(kGlass);
            case 4: return Material(kSteel);
            // Solid without a code becomes plaster; solid with some other code is left alone.
            default: return contents == kCompiledSolidContents ? Material(kPlaster) : contents;
            }
        });
        ASSERT_NE(app->mServer, nullptr);
        // Drops whatever starting the map recorded, so that a test's first take holds its own
        // shot.
        Drain();
    }
    // A character of the kind standing at the point, facing -x (toward the shots).
    Char* Place(const char* kind, const char* name, int type, int id, float x, float z)
    {
        // Builds the key list, creates the entity, runs three frames and drains the recorder. The
        // pointer is not checked here, so callers assert on it before they use it.
        char origin[64];
        // The y of 36 equals the HeightOffGround key below, measured from the floor at y 0.
        std::snprintf(origin, sizeof origin, "Origin=%g 36 %g", x, z);
        const std::string keys[] = {std::string("TargetName=") + name, "Type=" + std::to_string(type),
                                    "Position=" + std::to_string(id), origin, "Skin=bg1_jacket", "Angle=180",
                                    "BoundHeightA=16", "BoundHeightB=20", "BoundRadius=18", "HeightOffGround=36",
                                    "RenderOffset=0 -35.5 0", "CharRadius=10", "Visible=1", "CollideActors=1",
                                    "MoveAxes=0 0 0"};
        // CreateEntity() is given C strings that point into keys, so keys has to stay alive and
        // unchanged until the call returns.
        const char* texts[std::size(keys)];
        for (size_t i = 0; i < std::size(keys); ++i)
            texts[i] = keys[i].c_str();
        Char* c = AsChar(CreateEntity(kind, texts, int(std::size(keys))));
        for (int i = 0; i < 3; ++i)
            Frame();
        // Draining after the frames, not before, also removes what the new character caused while
        // it settled.
        Drain();
        return c;
    }
    // One frame of the program's loop: its count, then a server tick.
    void Frame()
    {
        // The count goes up first, so the tick already runs under the new frame number.
        ++EngineGlobals::mFrameCounter;
        TickAfter(20);
    }
    // Fires one ray from x along +x in the lane.
    BulletRay Fire(float x, float lane, int ammo = kAmmo223, float power = kPower, Char* shooter = nullptr,
                   int effects = 1)
    {
        // The room's west wall is at x 0: x counts from 1 unit inside it.
        BulletRay ray(Vector3{x + 1.0f, kHeight, lane}, Vector3{1, 0, 0}, power, ammo, nullptr, 0, shooter, effects);
        ray.Trace();
        // The takes replace the results of the previous Fire(), so the members describe the latest
        // shot alone. Tests that build their own BulletRay take from the recorder themselves.
        mEffects = recorder.TakeEffects(app->mServer);
        mSounds = recorder.TakeSounds(app->mServer);
        mNotices = recorder.TakeNotices();
        return ray;
    }
    void Drain()
    {
        recorder.TakeEffects(app->mServer);
        recorder.TakeSounds(app->mServer);
        recorder.TakeNotices();
    }
    // Keeps the order in which the sounds were recorded; the glass and steel test relies on it.
    // The result is a copy and survives the next Fire().
    std::vector<std::string> SoundNames() const
    {
        std::vector<std::string> names;
        for (const auto& s : mSounds)
            names.push_back(s.name);
        return names;
    }

    ShotRecorder recorder;
    std::vector<ShotRecorder::Effect> mEffects;
    std::vector<ShotRecorder::Sound> mSounds;
    std::vector<ShotRecorder::Notice> mNotices;
};

// Share of the power left after a flight of this length: a linear fall that would reach zero at
// 7200 units. 999 units keep about 0.861.
float Kept(float distance) { return 1.0f - distance / 7200.0f; }

TEST_F(BulletRayWorld, PowerFallsWithDistanceAndWithTheThicknessOfEveryWallItPasses)
{
    // A 223 loses 0.03 of its power per unit of plaster: 10 units keep 0.7 of it.
    struct Case {
        const char* what;
        float from, lane;
        // In the plaster lane 0.861 * 0.7 * 0.557 leaves about 0.336. The second flight is counted
        // from 1012, 2 units beyond the wall's far side.
        float power;         // after the flight, in initial powers
        float endX;          // where the ray's point ends
        int holes, exitHoles;  // "hole_plaster" decals on the near and far sides
    } cases[] = {
        {"1000 units to plaster, through it, and spent on the way to the far wall", 0.0f, kLanePlaster,
         Kept(999) * 0.7f * Kept(4200 - 1012), 4200.0f, 1, 1},
        {"16 units of brick are deeper than the probe: stopped in the wall", 0.0f, kLaneBrick,
         0.0f, 1000.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BulletRay ray = Fire(c.from, c.lane);
        EXPECT_NEAR(ray.mPower / kPower, c.power, 1e-3f);
        EXPECT_NEAR(ray.mPoint.x, c.endX, 0.01f);
        // A decal's direction points into the surface it lies on: +x where the bullet enters, -x
        // on the far side where it leaves.
        int holes = 0, exits = 0;
        for (const auto& e : ShotRecorder::Named(mEffects, "decal")) {
            // With position 0, rfind() can match only at the start, so this is a prefix test.
            // Other sprites are skipped, so the zeros of the brick case say just that no plaster
            // hole was made.
            if (e.parameters.rfind("sprite=hole_plaster,", 0) != 0)
                continue;
            (e.direction.x > 0 ? holes : exits)++;
        }
        EXPECT_EQ(holes, c.holes);
        EXPECT_EQ(exits, c.exitHoles);
    }
}

TEST_F(BulletRayWorld, APassingBulletLeavesAnEntryAndAnExitHoleTwoUnitsOffTheWall)
{
    Fire(0.0f, kLanePlaster);
    const auto decals = ShotRecorder::Named(mEffects, "decal");
    // The entry hole is recorded before the exit hole, and the checks below index both.
    ASSERT_GE(decals.size(), 2u);
    EXPECT_NEAR(decals[0].at.x, 998.0f, 0.01f);
    EXPECT_EQ(decals[0].direction.x, 1.0f);
    EXPECT_NE(decals[0].parameters.find(",depth=8"), std::string::npos) << decals[0].parameters;
    EXPECT_NEAR(decals[1].at.x, 1012.0f, 0.01f) << "2 units past the far side";
    EXPECT_EQ(decals[1].direction.x, -1.0f);
    // Both sides of the wall make their impact effect; a ray spent in flight tells the AI nothing.
    EXPECT_EQ(ShotRecorder::Named(mEffects, "bullet_plaster").size(), 2u);
    EXPECT_TRUE(mNotices.empty());
}

// The reach is 3600 units. Fire() adds 1 to the start, so from 609 the far wall is 4200 - 610 =
// 3590 units away and is struck, while from 589 it is 3610 away and is not.
TEST_F(BulletRayWorld, OneFlightReachesHalfTheRangeWhateverThePower)
{
    struct Case {
        float from;
        // A power of 1e9 does not lengthen the reach, and a power of 10 does not shorten it.
        float power;
        bool hits;
    } cases[] = {{609.0f, kPower, true}, {589.0f, kPower, false}, {589.0f, 1e9f, false}, {609.0f, 10.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.power);
        const BulletRay ray = Fire(c.from, kLaneOpen, kAmmo223, c.power);
        EXPECT_EQ(!ShotRecorder::Named(mEffects, "decal").empty(), c.hits);
        EXPECT_EQ(mNotices.size(), c.hits ? 1u : 0u);
        if (c.hits) {
            EXPECT_NEAR(mNotices[0].point.x, 4200.0f, 0.01f);
        } else {
            EXPECT_TRUE(mEffects.empty() && mSounds.empty());
        }
        // The point ends at the far wall whether or not the wall was struck, so mPoint alone
        // cannot tell the two apart; the decals and notices do.
        EXPECT_NEAR(ray.mPoint.x, 4200.0f, 0.01f);
    }
}

TEST_F(BulletRayWorld, GlassAndSteelSoundTheirOwnAndAStoppedBulletMayRicochet)
{
    // Glass (4 units) is passed; the steel plate behind stops the 223, 1 in 3 with a ricochet.
    int ricochets = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        Fire(900.0f, kLaneGlass);
        // Copied before the second Fire() of this seed overwrites mSounds, since the two are
        // compared below.
        const auto names = SoundNames();
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[0].rfind("bullet_glass", 0), 0u);
        EXPECT_EQ(names[1].rfind("bullet_glass", 0), 0u) << "the far side of the pane";
        EXPECT_EQ(names[2].rfind("bullet_metal", 0), 0u);
        ASSERT_LE(names.size(), 4u);
        if (names.size() == 4) {
            ++ricochets;
            EXPECT_EQ(names[3].rfind("ric", 0), 0u);
            // A ricochet's name is "ric" and exactly one more character.
            EXPECT_EQ(names[3].size(), 4u);
        }
        EXPECT_EQ(ShotRecorder::Named(mEffects, "bullet_glass").size(), 2u);
        EXPECT_EQ(ShotRecorder::Named(mEffects, "bullet_sparks").size(), 1u);
        // Draws of the same seed give the same sounds.
        SeedRandom(seed);
        Fire(900.0f, kLaneGlass);
        EXPECT_EQ(SoundNames(), names);
    }
    // One in 3 of 24 seeds is about 8; the bounds accept 3 to 15.
    EXPECT_GT(ricochets, 2);
    EXPECT_LT(ricochets, 16);
    // Through plaster nothing ricochets; a ray without effects sends no impact effect or sound.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SeedRandom(seed);
        Fire(0.0f, kLanePlaster);
        for (const auto& s : mSounds)
            EXPECT_NE(s.name.rfind("ric", 0), 0u) << s.name;
    }
    Fire(900.0f, kLaneGlass, kAmmo223, kPower, nullptr, 0);
    EXPECT_TRUE(mSounds.empty());
    EXPECT_TRUE(ShotRecorder::Named(mEffects, "bullet_glass").empty());
    // Bullet holes do not depend on the effects argument, unlike the impact effects and sounds.
    EXPECT_FALSE(ShotRecorder::Named(mEffects, "decal").empty());
}

TEST_F(BulletRayWorld, AProtectedChildOrHostageStopsTheBulletUnharmedEvenBehindAWall)
{
    // The demo has no child: one takes the hostage's kind file.
    std::filesystem::copy_file(TROV_SOURCE_DIR "/content/demo/FH1_data.dat", MapDir() / "KID_data.dat");
    // The rescan has to follow the copy and come before the first Place("KID", ...), so that the
    // new kind file is found.
    RescanMapDir();
    // Both officers stand at x -100, outside the room that begins at x 0, so they can be named as
    // shooters without standing in the line of fire.
    Char* officer = Place("TRV", "officer", Char::kCharType_Officer, 1, -100.0f, kLaneOpen);
    // The officers differ in Position, 1 and 8. The same hostage with the same preference stops
    // the first one's bullet and is hurt by the second one's.
    Char* redOfficer = Place("TRV", "red", Char::kCharType_Officer, 8, -100.0f, kLanePlaster - 60.0f);
    ASSERT_TRUE(officer && redOfficer);
    struct Case {
        const char* kind;
        int type;
        // Setting this takes away the hostage's protection but not the child's.
        bool shootGoodGuys;
        Char* shooter;
        bool stops;
    } cases[] = {
        {"KID", Char::kCharType_Civilian, true, officer, true},
        {"FH1", Char::kCharType_Hostage, false, officer, true},
        {"FH1", Char::kCharType_Hostage, true, officer, false},
        {"FH1", Char::kCharType_Hostage, false, redOfficer, false},
        {"BG1", Char::kCharType_Suspect, false, officer, false},
        {"FH1", Char::kCharType_Civilian, false, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.type) + " " + std::to_string(c.shootGoodGuys));
        app->mPreferences.mShootGoodGuys = c.shootGoodGuys;
        // The running number gives each target its own name.
        Char* target = Place(c.kind, ("target" + std::to_string(n++)).c_str(), c.type, 20, 1300.0f, kLanePlaster);
        ASSERT_NE(target, nullptr);
        target->mHealth = 100;
        // Behind the plaster wall, at the chest's height.
        BulletRay ray(Vector3{1.0f, 52.0f, kLanePlaster}, Vector3{1, 0, 0}, kPower, kAmmo223, nullptr, 0, c.shooter, 0);
        ray.Trace();
        const auto notices = recorder.TakeNotices();
        recorder.TakeEffects(app->mServer);
        ASSERT_FALSE(notices.empty());
        if (c.stops) {
            EXPECT_EQ(target->mHealth.Get(), 100);
            EXPECT_EQ(ray.mPower, 0.0f);
            for (const auto& notice : notices) {
                EXPECT_FALSE(notice.shot);
                // The bullet passes the plaster wall at 1000 on its way, so a notice placed there
                // would miss by 300 units.
                EXPECT_NEAR(notice.point.x, 1300.0f, 20.0f) << "at the hit, not at the wall";
                EXPECT_EQ(notice.source, c.shooter);
                EXPECT_EQ(notice.ammoType, kAmmo223);
            }
        } else {
            EXPECT_LT(target->mHealth.Get(), 100);
            // Passing the wall adds no notice of its own; the one that arrives is for the
            // character.
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_TRUE(notices[0].shot);
            EXPECT_EQ(notices[0].victim, target);
            EXPECT_EQ(notices[0].healthBefore, 100);
        }
        // The next target is placed at the same spot, so this one has to be gone first.
        target->Remove();
        Frame();
    }
}

TEST_F(BulletRayWorld, ARayAnEntityNeitherStopsNorMovesGoesOnAndEnds)
{
    // An officer of the AI teams does not shoot a complying character: its shot changes nothing,
    // and the ray flies on through the body to the far wall.
    Char* red = Place("TRV", "red", Char::kCharType_Officer, 8, -100.0f, kLaneOpen);
    Char* target = Place("FH1", "complying", Char::kCharType_Hostage, 20, 2000.0f, kLaneOpen);
    ASSERT_TRUE(red && target);
    target->mHealth = 100;
    // Set after the frames that Place() runs, and no frame follows before the shot, so no tick can
    // change the state in between.
    target->mState = 1;
    // From 1000 the far wall is 3200 units away, within the 3600 that a flight reaches.
    BulletRay ray(Vector3{1000.0f, 52.0f, kLaneOpen}, Vector3{1, 0, 0}, kPower, kAmmo223, nullptr, 0, red, 0);
    ray.Trace();
    EXPECT_EQ(target->mHealth.Get(), 100);
    EXPECT_NEAR(ray.mPoint.x, 4200.0f, 0.01f);
    const auto decals = ShotRecorder::Named(recorder.TakeEffects(app->mServer), "decal");
    // One decal, on the far wall, means that the body got none.
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_NEAR(decals[0].at.x, 4198.0f, 0.01f);
    const auto notices = recorder.TakeNotices();
    // A far wall struck with nobody in the way gives a notice too, but here just the one for the
    // character arrives.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].shot) << "the character it passed was shot at";
}

TEST_F(BulletRayWorld, AnEntityListPassedWithTheRayIsNotHit)
{
    Char* shooter = Place("TRV", "shooter", Char::kCharType_Officer, 1, 1500.0f, kLaneOpen);
    ASSERT_NE(shooter, nullptr);
    GameEntity* own[] = {shooter};
    // Starts 20 units before the shooter's centre and heads into the body, so the list alone keeps
    // it from being hit.
    BulletRay ray(Vector3{1480.0f, 52.0f, kLaneOpen}, Vector3{1, 0, 0}, kPower, kAmmo223, own, 1, shooter, 0);
    ray.Trace();
    EXPECT_EQ(shooter->mHealth.Get(), 100);
    EXPECT_NEAR(ray.mPoint.x, 4200.0f, 0.01f);
    // The same ray without the list shows that the body really was in its path. It comes second
    // because it lowers the health checked above.
    BulletRay hits(Vector3{1480.0f, 52.0f, kLaneOpen}, Vector3{1, 0, 0}, kPower, kAmmo223, nullptr, 0, nullptr, 0);
    hits.Trace();
    EXPECT_LT(shooter->mHealth.Get(), 100);
}

}  // namespace

namespace {

// Skin colours that select the body region; HitAt() stores one in mSkinValue. kNoRegion matches
// none of them.
constexpr uint32_t kChest = 0x0000C0, kHead = 0x000040, kLeftHand = 0xF8F800, kRightThigh = 0x400040;
constexpr uint32_t kAbdomen = 0x0000F8, kNoRegion = 0x123456;
constexpr int kAmmoBuckshot = 5, kAmmoLessThanLethal = 7;

// A hit on the target's body `distance` units from the muzzle, along +x.
struct BodyHit {
    BulletRay ray;
    TraceResult hit;
};
// Builds what ApplyShot() needs without a trace: a hit 6 units before the target's centre, with
// the muzzle the given distance further back.
BodyHit HitAt(Char* target, float distance, uint32_t colour, int ammo, Char* shooter)
{
    const Vector3 at{target->mPos.Get().x - 6.0f, 52.0f, target->mPos.Get().z};
    BodyHit h{BulletRay(Vector3{at.x - distance, at.y, at.z}, Vector3{1, 0, 0}, kPower, ammo, nullptr, 0, shooter, 1),
              TraceResult{}};
    h.ray.mPoint = at;
    h.hit.mPoint = at;
    // Held as a square: 300 units become 90000.
    h.hit.mDistance = distance * distance;
    h.hit.mNormal = Vector3{-1, 0, 0};
    h.hit.mSkinValue = int32_t(colour);
    h.hit.mHitEntity = target;
    return h;
}

TEST_F(BulletRayWorld, TheBodyRegionDistanceAndKindSetTheHealthAndSkillLost)
{
    // The demo's 223 takes per 100 points of strength: head 150, chest 90, abdomen 75, an arm 35,
    // a leg 40 health and 10 skill; from within 60 units 1.5 times as much. Buckshot takes 19
    // from the abdomen, the less-than-lethal round 9 from the chest and 60 skill.
    enum Outcome { kUp, kDowned, kKilled };
    // Health has limits beside the plain subtraction: an officer's head shot of 150 stops at 1,
    // and so does a leg shot of 40 on 30 health, which downs instead of killing.
    struct Case {
        const char* what;
        const char* kind;
        int type;
        uint32_t colour;
        int ammo;
        float distance;
        // Used by the officer rows: 0 halves the loss, 90 to 45, and 1 takes 0.8 of it, 72; at 2
        // the skill loss stays at the full 10.
        int difficulty;
        int health;
        // Without a gun, buckshot to a vital region leaves at most 15 health and no skill: 100 -
        // 19 = 81 is cut to 15, while 30 - 19 = 11 stays. The less-than-lethal round has no such
        // cap: 100 - 9 = 91.
        bool armed;
        // Losses are cut to whole points: at 1000 units 90 * 0.861 = 77.5 takes 77 and leaves 23,
        // and 10 * 0.861 = 8.6 takes 8 skill. With the same falloff at 719 units, 19 health would
        // remain instead of 10.
        int healthAfter, skillAfter;
        Outcome outcome;
    } cases[] = {
        {"chest", "BG1", 3, kChest, kAmmo223, 300, 1, 100, true, 10, 90, kDowned},
        {"head", "BG1", 3, kHead, kAmmo223, 300, 1, 100, true, 0, 90, kKilled},
        {"left hand", "BG1", 3, kLeftHand, kAmmo223, 300, 1, 100, true, 65, 90, kUp},
        {"no region: abdomen, not vital", "BG1", 3, kNoRegion, kAmmo223, 300, 1, 100, true, 25, 90, kUp},
        {"no falloff within 720", "BG1", 3, kChest, kAmmo223, 719, 1, 100, true, 10, 90, kDowned},
        {"at 1000 strength 86.1", "BG1", 3, kChest, kAmmo223, 1000, 1, 100, true, 23, 92, kUp},
        {"within 60: times 1.5", "BG1", 3, kChest, kAmmo223, 30, 1, 100, true, 0, 85, kKilled},
        {"officer, easy: half", "TRV", 1, kChest, kAmmo223, 300, 0, 100, true, 55, 95, kUp},
        {"officer, medium: 0.8", "TRV", 1, kChest, kAmmo223, 300, 1, 100, true, 28, 92, kUp},
        {"officer, hard, head: never killed", "TRV", 1, kHead, kAmmo223, 300, 2, 100, true, 1, 90, kDowned},
        {"leg to 0: not vital, downed at 1", "BG1", 3, kRightThigh, kAmmo223, 300, 1, 30, true, 1, 90, kDowned},
        {"unarmed, vital: at most 15", "BG1", 3, kAbdomen, kAmmoBuckshot, 300, 1, 100, false, 15, 0, kDowned},
        {"unarmed, vital, below 15: kept", "BG1", 3, kAbdomen, kAmmoBuckshot, 300, 1, 30, false, 11, 0, kDowned},
        {"unarmed, less than lethal", "BG1", 3, kChest, kAmmoLessThanLethal, 300, 1, 100, false, 91, 40, kUp},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->mPreferences.mDifficulty = c.difficulty;
        Char* target = Place(c.kind, ("t" + std::to_string(n++)).c_str(), c.type, c.type == 1 ? 2 : 20, 2000.0f,
                             kLaneOpen);
        ASSERT_NE(target, nullptr);
        if (c.armed)
            target->ExecuteCommandString(c.type == 1 ? "setitem M4" : "setitem UZI", nullptr);
        Frame();
        // Checked before the shot because the outcome depends on whether the target holds a gun.
        ASSERT_EQ(target->mInventory.GetCurrentGun() != nullptr, c.armed);
        target->mHealth = uint8_t(c.health);
        BodyHit h = HitAt(target, c.distance, c.colour, c.ammo, nullptr);
        h.ray.ApplyShot(&h.hit, target);
        EXPECT_EQ(target->mHealth.Get(), c.healthAfter);
        EXPECT_EQ(target->mSkill.Get(), c.skillAfter);
        EXPECT_EQ(target->mMaxSkill.Get(), c.skillAfter);
        // Health and skill change within ApplyShot(), but the state is read after a frame has run.
        Frame();
        const int state = target->mState.Get();
        // State 4 is dead, 3 is downed, and 0 is expected of a target still up.
        EXPECT_EQ(state, c.outcome == kKilled ? 4 : c.outcome == kDowned ? 3 : 0);
        target->Remove();
        Frame();
    }
}

TEST_F(BulletRayWorld, WoundsStickToTheBodyWhileBloodIsShown)
{
    struct Case {
        const char* what;
        const char* kind;
        int blood;
        float distance;
        uint32_t region;
        const char* wound;  // null: none
    } cases[] = {
        {"entry wound", "BG1", 1, 300, kLeftHand, "wound_in"},
        {"close wound", "BG1", 1, 30, kLeftHand, "wound_close"},
        {"killed by the shot, still bleeding", "BG1", 1, 300, kHead, "wound_in"},
        {"blood off", "BG1", 0, 300, kLeftHand, nullptr},
        {"a child bleeds not", "KID", 1, 300, kLeftHand, nullptr},
    };
    std::filesystem::copy_file(TROV_SOURCE_DIR "/content/demo/FH1_data.dat", MapDir() / "KID_data.dat");
    RescanMapDir();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->mPreferences.mBlood = c.blood;
        Char* target = Place(c.kind, ("w" + std::to_string(n++)).c_str(), 3, 20, 2000.0f, kLaneOpen);
        ASSERT_NE(target, nullptr);
        if (std::string(c.kind) == "BG1")
            target->ExecuteCommandString("setitem UZI", nullptr);
        BodyHit h = HitAt(target, c.distance, c.region, kAmmo223, nullptr);
        // Removes what arming the target recorded, so that the decals below come from the shot.
        Drain();
        h.ray.ApplyShot(&h.hit, target);
        const auto decals = ShotRecorder::Named(recorder.TakeEffects(app->mServer), "decal");
        if (!c.wound) {
            EXPECT_TRUE(decals.empty());
        } else {
            // From close by, the exit wound follows.
            ASSERT_EQ(decals.size(), c.distance < 60 ? 2u : 1u);
            EntityHandle handle;
            handle.SetFromRecord(target);
            // The target's handle in the parameters ties the wound to this character.
            EXPECT_EQ(decals[0].parameters,
                      std::string("sprite=") + c.wound + ", depth=4, target=" + handle.ToText());
            EXPECT_NEAR(decals[0].at.x, h.hit.mPoint.x - 2.0f, 1e-4f) << "2 units off the body";
            EXPECT_EQ(decals[0].direction.x, 1.0f) << "against the normal";
        }
        target->Remove();
        Frame();
    }
}

TEST_F(BulletRayWorld, FromCloseByTheBulletLeavesThroughAnExitWoundAndSplattersTheWallBehind)
{
    // A suspect 30 units before the plaster wall, shot from 30 units: the 223's close multiplier
    // is 1.5, so the bullet leaves the body and strikes the wall.
    struct Case {
        const char* what;
        const char* kind;
        int type;
        int ammo;
        bool exits;
    } cases[] = {
        {"suspect", "BG1", 3, kAmmo223, true},
        {"officer: stays in the body", "TRV", 1, kAmmo223, false},
        {"less than lethal: stays", "BG1", 3, kAmmoLessThanLethal, false},
        {"the TAC kind: stays", "TAC", 3, kAmmo223, false},
    };
    // The demo has no TAC kind: one takes the guard's kind file.
    std::filesystem::copy_file(TROV_SOURCE_DIR "/content/demo/BG1_data.dat", MapDir() / "TAC_data.dat");
    RescanMapDir();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Char* target = Place(c.kind, ("x" + std::to_string(n++)).c_str(), c.type, c.type == 1 ? 2 : 20, 970.0f,
                             kLanePlaster);
        ASSERT_NE(target, nullptr);
        target->ExecuteCommandString(c.type == 1 ? "setitem M4" : "setitem UZI", nullptr);
        Frame();
        Drain();
        // The muzzle is 35 units from the target's centre, well within the 60 that count as close.
        BulletRay ray(Vector3{935.0f, 52.0f, kLanePlaster}, Vector3{1, 0, 0}, kPower, c.ammo, nullptr, 0, nullptr, 1);
        ray.Trace();
        const auto effects = recorder.TakeEffects(app->mServer);
        std::vector<std::string> sprites;
        for (const auto& e : ShotRecorder::Named(effects, "decal"))
            sprites.push_back(e.parameters.substr(0, e.parameters.find(',')));
        if (c.exits) {
            // At least four, because further decals may follow once the bullet has gone through
            // the wall.
            ASSERT_GE(sprites.size(), 4u);
            EXPECT_EQ(sprites[0], "sprite=wound_close");
            EXPECT_EQ(sprites[1], "sprite=wound_out");
            EXPECT_EQ(sprites[2], "sprite=splatter_sm") << "the wall lies within 60 of the exit";
            EXPECT_EQ(sprites[3], "sprite=hole_plaster");
            EXPECT_GT(ray.mPoint.x, 1000.0f) << "and went on through the wall";
        } else {
            // A round that stays in the body leaves just the entry wound, and the less-than-lethal
            // one leaves no decal.
            ASSERT_EQ(sprites.size(), c.ammo == kAmmoLessThanLethal ? 0u : 1u);
            EXPECT_EQ(ray.mPower, 0.0f);
            // The wall begins at 1000, so the point shows that the ray ended at the body.
            EXPECT_LT(ray.mPoint.x, 980.0f);
        }
        target->Remove();
        Frame();
    }
}

}  // namespace
