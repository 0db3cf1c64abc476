// Guns lying in the world and linked gun models on the demo map: rounds, models, the hop and the
// spin, the placement at the hand, and the linked gun following and hiding its weapon.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "entities/ThrowableFixture.h"
#include "support/FakeCharacters.h"
#include "game/WorldTrace.h"
#include "game/tables/GameEvents.h"
#include "game/tables/WeaponDataTables.h"
#include "world/Skeleton.h"

namespace {

// Checks guns that lie in the world and linked guns that stand for a weapon a character carries. A
// small gun table is written before the game starts, so the round counts have known values. World
// guns are made from keys or dropped from a holder's hand, then stepped until they land and
// compared by radius, spin and position. Linked guns are made from keys or from their holder, and
// Tick brings the client copies up to date, where the state of the holder's weapon skin is read.
constexpr float kTwoPi = 6.28318531f;
const Vector3 kHall{776, 40, 160};

class GunTest : public ThrowableTest {
protected:
    // The weapon key used by the tests is the row number in this table: None is 0, M4 1, MP5 2 and
    // 1911 3. The file has to be written before the base class goes on with the start.
    void BeforeStart() override
    {
        // M4 4 x 30, MP5 0 x 30 and 30 x 10, 1911 8 x 3.
        std::ofstream(TestFiles().Path() / "guns.dat")
            << "Guns\n{\n"
               "None 0.0 0 1.00 0 0 0 0 0 (9mmFMJ,0,0) () 0 0\n"
               "M4 0.6 0 0.09 2 gun_m4_fire gun_dry 0 0 (223,4,30) () 0 1\n"
               "MP5 0.8 1 0.08 3 gun_mp5_fire gun_dry 0 0 (9mmFMJ,0,30) (9mmHP,30,10) 0 1\n"
               "1911 1.2 3 0.25 4 gun_1911_fire gun_dry 0 0 (45FMJ,8,3) () 0 1\n}\n";
        // The career read the demo's guns for its loadouts at start-up; the game reads these.
        delete app->mGunTable;
        // The delete above leaves the pointer dangling, so it is cleared before the base class
        // runs.
        app->mGunTable = nullptr;
        ThrowableTest::BeforeStart();
    }
    Gun* MakeGun(std::initializer_list<std::string> keys, const Vector3& at = kHall)
    {
        return MakeAt<Gun>("Gun", at, keys);
    }
    Char* Holder(const char* name, const Vector3& at, int id = 3)
    {
        return MakeChar(name, id, 3, 0, "BG1",
                        std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z));
    }
    // Gives up after 200 steps even if the gun is still falling, so callers check mFalling or a
    // value that landing changes.
    static void LandIt(throwable* t)
    {
        for (int i = 0; i < 200 && t->mFalling.Get(); ++i)
            Step(t);
    }
    void TearDown() override
    {
        // Takes away the table BeforeStart wrote, so that it does not stay behind for a later
        // test.
        std::filesystem::remove(TestFiles().Path() / "guns.dat");
        ThrowableTest::TearDown();
    }
};

// Rounds are the product of the two numbers in the ammo entry, scaled by the percentage and held
// to 0..255. The M4 has 4 * 30 = 120, or 60 at 50 percent, and the MP5's second kind has 30 * 10 =
// 300, cut to 255. The MP5's first entry starts with 0 and still gives 30. Rows 4 and 20 are not
// in the table and give none.
TEST_F(GunTest, RoundsComeFromTheGunTableAndTheAmmoPercentClampedToAByte)
{
    struct {
        const char* weapon;
        const char* percent;  // null: no key
        int rounds1;
        int rounds2;
    } cases[] = {
        {"1", nullptr, 120, 0}, {"1", "50", 60, 0},        {"2", nullptr, 30, 255}, {"3", nullptr, 24, 0},
        {"1", "-50", 0, 0},     {"1", "100000", 255, 0},   {"4", nullptr, 0, 0},    {"20", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " " + (c.percent ? c.percent : "-"));
        Gun* gun = c.percent ? MakeGun({std::string("weapon=") + c.weapon, std::string("AmmoPercent=") + c.percent})
                             : MakeGun({std::string("weapon=") + c.weapon});
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->mRounds1.Get(), c.rounds1);
        EXPECT_EQ(gun->mRounds2.Get(), c.rounds2);
    }
    Gun* gun = MakeGun({"weapon=1"});
    // Setting the counts directly goes through the same limits.
    gun->SetRounds(300, -5);
    EXPECT_EQ(gun->mRounds1.Get(), 255);
    EXPECT_EQ(gun->mRounds2.Get(), 0);
}

// The id is kept in a byte, so -1 is stored as 255 and 300 as 300 - 256 = 44. Ids without a model
// get an empty name, no skin and a radius of 12, except id 0 with 10. Ids 9 and 16 have names
// although the test's gun table ends at row 3, so the model does not depend on that table.
TEST_F(GunTest, TheModelIdPicksNameRadiusOffsetAndSkin)
{
    struct {
        const char* weapon;
        int stored;
        const char* name;
        float radius;
        float offsetZ;
        bool skin;
    } cases[] = {
        {"0", 0, "", 10.0f, 0.0f, false},      {"1", 1, "M4", 12.0f, 12.0f, true},
        {"3", 3, "1911", 6.0f, 3.0f, true},    {"9", 9, "UZI", 9.0f, 6.0f, true},
        {"16", 16, "WIN70", 14.0f, 16.0f, true}, {"20", 20, "", 12.0f, 0.0f, false},
        {"-1", 255, "", 12.0f, 0.0f, false},   {"300", 44, "", 12.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weapon);
        // With dropped=1 the model's own radius can be read at once; a map gun has it swapped for
        // 1 until it lands.
        Gun* gun = MakeGun({std::string("weapon=") + c.weapon, "dropped=1"});
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->mGunType.Get(), c.stored);
        EXPECT_STREQ(gun->mItemName.Get(), c.name);
        EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), c.radius);
        EXPECT_FLOAT_EQ(gun->mBoundHeightA.Get(), c.radius);
        EXPECT_FLOAT_EQ(gun->mBoundBoxHeight.Get(), c.radius);
        ExpectNear(gun->mRenderOffset.Get(), 0, 0, c.offsetZ);
        EXPECT_EQ(gun->GetSkinIndex(0) != actor::kNoSkin, c.skin);
        EXPECT_EQ(gun->mRender.Get(), actor::kRender_Skin);
        EXPECT_EQ(gun->mCollideWorld.Get(), 0);
    }
}

TEST_F(GunTest, AMapGunHopsWithRadiusOneAndGetsItsRadiusBackOnLanding)
{
    Gun* gun = MakeGun({"weapon=1"});
    ExpectNear(gun->mPosVel.Get(), 0, 1, 0);
    EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), 1.0f);
    EXPECT_FLOAT_EQ(gun->mSavedBoundRadius.Get(), 12.0f);
    Step(gun);
    // One step of 0.1 s takes 384 * 0.1 = 38.4 from the upward speed of 1.
    EXPECT_NEAR(gun->mPosVel.Get().y, 1.0f - 38.4f, 1e-3f);
    LandIt(gun);
    EXPECT_EQ(gun->mFalling.Get(), 0);
    EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), 12.0f);
    // The gun lies lower than its restored radius of 12.
    EXPECT_LT(gun->mPos.Get().y, 5.0f);
}

TEST_F(GunTest, ADroppedGunFallsFromTheHandSpinning)
{
    Char* holder = Holder("holder", Vector3{776, 0, 160});
    holder->SetSkin(1, "1911");
    // Puts the held pistol 40 above the holder's feet, so a gun created at the hand can be told
    // from one created at the feet.
    holder->mSkins[1].PlaceAboutAxis(Vector3{780, 40, 170}, Vector3{}, Vector3{0, 1, 0}, 0.0f);
    // Clears earlier events, because the list after the drop is compared as a whole.
    TakeEvents();
    Gun* gun = CreateWorldGun(*holder, "1911", 3, 7, 300);
    ASSERT_NE(gun, nullptr);
    EXPECT_STREQ(gun->GetName(), "gun");
    EXPECT_EQ(gun->mRounds1.Get(), 7);
    EXPECT_EQ(gun->mRounds2.Get(), 255);
    EXPECT_EQ(TakeEvents(), std::vector<int>{GetGameEventId("DroppedWeapon")});
    EXPECT_NE(gun->mAngleVel.Get(), 0.0f);
    // The spin may go either way, so only its size is bounded, at one full turn a second.
    EXPECT_LE(std::fabs(gun->mAngleVel.Get()), kTwoPi);
    ExpectNear(gun->mPosVel.Get(), 0, 0, 0);
    EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), 1.0f);
    EXPECT_EQ(gun->mOwner.ResolveServer(), holder);
    // At the hand: bone 1 of the held pistol, not the holder's feet.
    EXPECT_NEAR(gun->mPos.Get().x, 780.0f, 10.0f);
    EXPECT_GT(gun->mPos.Get().y, 20.0f);
    EXPECT_FALSE(Traced("Gun position (780.00,40.00,170.00) invalid. Setting to (776.00,0.00,160.00)"));

    const float heading = gun->mAngle.Get();
    Step(gun);
    EXPECT_NE(gun->mAngle.Get(), heading);
    LandIt(gun);
    EXPECT_FLOAT_EQ(gun->mAngleVel.Get(), 0.0f);
    // 6 is the 1911's own radius, put back in place of the 1 used for the fall.
    EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), 6.0f);
}

TEST_F(GunTest, AHandOutsideEveryCellFallsBackToTheHolder)
{
    Char* holder = Holder("outside", Vector3{776, 0, 160});
    Gun* gun = MakeGun({"weapon=3", "dropped=1"});
    // No result is checked here; the call only has to get through a slot without a skin.
    gun->ValidatePosition(holder->mSkins[1], holder->mPos.Get());  // no skin in slot 1: bones at 0
    holder->SetSkin(1, "1911");
    // x -300 lies outside the map's cells, so the gun has to take the fallback position passed
    // below.
    holder->mSkins[1].PlaceAboutAxis(Vector3{-300, 40, 160}, Vector3{}, Vector3{0, 1, 0}, 0.0f);
    gun->ValidatePosition(holder->mSkins[1], Vector3{776, 0, 160});
    ExpectNear(gun->mPos.Get(), 776, 0, 160);
    bool traced = false;
    // Compares only the start and the end of the message, which leaves the rejected coordinates
    // open.
    for (const std::string& t : sTraces)
        traced |= t.rfind("Gun position (", 0) == 0 && t.find("invalid. Setting to (776.00,0.00,160.00)") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(GunTest, TheModelIsPlacedOnlyWhenPositionOrHeadingMoved)
{
    Gun* gun = MakeGun({"weapon=1", "dropped=1"});
    // An old position this far off makes the first UpdateSkins see a move and place the model.
    gun->mOldPos.Set(1e8f, 0, 0);
    gun->UpdateSkins();
    Skeleton* skeleton = gun->mSkins[0].GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    Vector3 placed;
    skeleton->mPlacement.GetPosition(placed);
    const Vector3 first = placed;
    // A shift of 0.0005 is too small to count as a move, so the placement has to stay as it was.
    // The shift of 5 further down is followed.
    gun->mPos.Set(gun->mPos.Get().x + 0.0005f, gun->mPos.Get().y, gun->mPos.Get().z);
    gun->UpdateSkins();
    skeleton->mPlacement.GetPosition(placed);
    ExpectNear(placed, first.x, first.y, first.z, 1e-6f);
    gun->mPos.Set(gun->mPos.Get().x + 5.0f, gun->mPos.Get().y, gun->mPos.Get().z);
    gun->UpdateSkins();
    skeleton->mPlacement.GetPosition(placed);
    EXPECT_NEAR(placed.x - first.x, 5.0f, 0.01f);

    Tick();
    auto* copy = static_cast<Gun*>(ClientCopyOf(gun));
    ASSERT_NE(copy, nullptr);
    int found = 0;
    EXPECT_EQ(copy->mSkins[0].GetPartVisible("muzzle", &found), 0);
    // Tells a muzzle part that exists and is hidden from one the model does not have, since the
    // result alone is 0.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(copy->mSkins[0].GetPartVisible("flashlight", &found), 0);
}

// Without keys the link type is 1, with the material handgun and a half size of 6. Type 0 uses a
// skin slot instead, and a slot of 9 or -2 falls back to 3 just like a missing one. A half size of
// 0 given as a key is kept, and an unknown type such as 7 is stored with no defaults.
TEST_F(GunTest, LinkedGunKeysTakeTheirDefaults)
{
    Char* holder = Holder("holder", Vector3{776, 0, 160});
    struct {
        std::vector<std::string> keys;
        int linkType;
        int slot;
        const char* material;
        float half;
    } cases[] = {
        {{}, 1, 0, "handgun", 6.0f},
        {{"linktype=0"}, 0, 3, "", 0.0f},
        {{"linktype=0", "skinindex=1"}, 0, 1, "", 0.0f},
        {{"linktype=0", "skinindex=9"}, 0, 3, "", 0.0f},
        {{"linktype=0", "skinindex=-2"}, 0, 3, "", 0.0f},
        {{"linktype=1", "materialname=flashlight", "halfsize=0"}, 1, 0, "flashlight", 0.0f},
        {{"linktype=7"}, 7, 0, "", 0.0f},
    };
    for (const auto& c : cases) {
        std::vector<std::string> keys = c.keys;
        keys.push_back(At(kHall));
        keys.push_back("char=holder");
        keys.push_back("weapon=1");
        // Built only after the last push_back, because a growing vector moves its strings and
        // would leave these pointers dangling.
        std::vector<const char*> texts;
        for (const std::string& k : keys)
            texts.push_back(k.c_str());
        auto* gun = static_cast<LinkedGun*>(CreateEntity("LinkedGun", texts.data(), int(texts.size())));
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->mLinkType.Get(), c.linkType);
        EXPECT_EQ(gun->mLinkedSkinIndex.Get(), c.slot);
        EXPECT_STREQ(gun->mLinkedMaterial.Get(), c.material);
        EXPECT_FLOAT_EQ(gun->mHalfSize.Get(), c.half);
        EXPECT_EQ(gun->mLinkedChar.ResolveServer(), holder);
        // The key asked for y 40, but the gun takes the position of its holder, whose feet are at
        // 0.
        ExpectNear(gun->mPos.Get(), 776, 0, 160);
        EXPECT_FLOAT_EQ(gun->mBoundRadius.Get(), 60.0f);
        EXPECT_EQ(gun->mCollideActors.Get(), 1);
    }
}

TEST_F(GunTest, ALinkedGunWithoutItsCharacterRemovesItself)
{
    // None of these names leads to a character, and one Tick is enough for the gun to go.
    for (const char* name : {"nobody", "door1", ""}) {
        SCOPED_TRACE(name);
        MakeAt<LinkedGun>("LinkedGun", kHall, {std::string("char=") + name, "TargetName=orphan"});
        Tick();
        EXPECT_EQ(FindEntity("LinkedGun", "orphan"), nullptr);
    }
}

TEST_F(GunTest, AnInvisibleHolderIsSecuredWithinASecondAndItsWeaponHiddenOnce)
{
    Char* player = Holder("player", Vector3{192, 0, 160}, 0);
    Char* suspect = Holder("suspect", Vector3{776, 0, 160});
    suspect->SetSkin(1, "M4");
    suspect->LinkSkin(1, 1);
    LinkedGun* gun = CreateLinkedGun(*suspect, "M4", 1, 30, 0);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->mLinkType.Get(), 0);
    EXPECT_EQ(gun->mLinkedSkinIndex.Get(), 1);
    EXPECT_EQ(gun->mPlayer.ResolveServer(), player);
    // Creates the client's copy of the suspect, whose weapon skin is still drawn at this point.
    Tick();
    auto* clientSuspect = static_cast<Char*>(ClientCopyOf(suspect));
    ASSERT_NE(clientSuspect, nullptr);
    EXPECT_NE(clientSuspect->mSkins[1].GetRenderWord() & SkinProperty::kRender_Flag, 0u);

    // Empties the client's queue, so an event found later comes from hiding the suspect. A code of
    // 0 means the queue is empty.
    while (PopClientGameEvent()) {
    }
    suspect->mVisible = 0;
    bool secured = false;
    for (int i = 0; i < 12; ++i) {
        Tick();
        // The event id is the low byte of the code; the higher bits are masked off before the
        // comparison.
        while (uint32_t code = PopClientGameEvent())
            if (int(code & 0xFF) == GetGameEventId("SecuredEvidence"))
                secured = true;
    }
    EXPECT_TRUE(secured);
    EXPECT_EQ(gun->mVisible.Get(), 0);
    EXPECT_EQ(clientSuspect->mSkins[1].GetRenderWord() & SkinProperty::kRender_Flag, 0u);
    // Turns the weapon back on by hand. If the linked gun hid it on every update, the next 12
    // ticks would switch it off again.
    clientSuspect->mSkins[1].SetRenderFlag(1);
    for (int i = 0; i < 12; ++i)
        Tick();
    EXPECT_NE(clientSuspect->mSkins[1].GetRenderWord() & SkinProperty::kRender_Flag, 0u) << "hidden once";
}

// The last argument of TraceRay selects the kind of trace: 1 passes through the linked gun and 2
// hits its box.
TEST_F(GunTest, UseTracesHitALinkedGunsBoxAndShotsMissIt)
{
    Char* holder = Holder("holder", Vector3{776, 0, 160});
    auto* gun = MakeAt<LinkedGun>("LinkedGun", kHall, {"char=holder"});
    BBox box;
    box.min.Set(770, 30, 150);
    box.max.Set(782, 42, 170);
    gun->mBounds.Set(box);
    const Vector3 start{700, 36, 160};
    const Vector3 end{800, 36, 160};
    TraceResult shot;
    gun->TraceRay(start, end, 0xFFFFFFFF, shot, 1);
    EXPECT_EQ(shot.mHitEntity, nullptr);
    TraceResult use;
    gun->TraceRay(start, end, 0xFFFFFFFF, use, 2);
    EXPECT_EQ(use.mHitEntity, gun);
    // The hit distance is squared: from x 700 to the box face at 770 is 70, stored as 4900.
    EXPECT_NEAR(use.mDistance, 70.0f * 70.0f, 0.1f);
    // An invisible linked gun cannot be hit by a use trace either, though its box is unchanged.
    gun->mVisible = 0;
    TraceResult hidden;
    gun->TraceRay(start, end, 0xFFFFFFFF, hidden, 2);
    EXPECT_EQ(hidden.mHitEntity, nullptr);
    (void)holder;
}

}  // namespace
