/*
 * Drives SkinProperty through its whole life against the demo resources: a table name and an
 * instance number select a model, whose skin and skeleton are then placed, drawn, traced, gripped,
 * animated and released. The checks read the engine objects behind the property, such as resource
 * names, lock counts, flag words and placement matrices. Each test calls SetSkin before it relies
 * on an instance, and some cases deliberately use a property that has none. Game time, the detail
 * preference and the engine's resource lists are state outside the property that the tests set or
 * search.
 */
#include <cmath>

#include "game/GameAppFixture.h"
#include "game/WorldTrace.h"
#include "objects/SkinProperty.h"
#include "support/FatalCapture.h"
#include "world/Skeleton.h"
#include "world/Skin.h"
#include "world/SkinRes.h"

namespace {

class SkinPropertyTest : public GameAppFixture {
protected:
    static Vector3 V(float x, float y, float z)
    {
        Vector3 v;
        v.Set(x, y, z);
        return v;
    }
};

TEST_F(SkinPropertyTest, BuildsTheEntrysModelOnceAndUnlocksTheOldOne)
{
    SkinProperty skin;
    EXPECT_EQ(skin.GetSkin(), nullptr);
    skin.SetSkin("trv_elem", 7);
    ASSERT_NE(skin.GetSkin(), nullptr);
    EXPECT_STREQ(skin.GetSkinRes()->GetName(), "officer");
    // The instance number becomes part of both resource names, but in different forms: 7 gives
    // "S7" for the skeleton and the two-digit "07" for the skin.
    EXPECT_STREQ(skin.GetSkeleton()->GetName(), "trv_elem*S7");
    EXPECT_STREQ(skin.GetSkin()->GetName(), "trv_elem*07");
    EXPECT_EQ(skin.GetSkeleton()->GetBoneCount(), 20);
    EXPECT_STREQ(skin.GetSkeleton()->GetSourceName(), "officer");
    SkinRes* officer = skin.GetSkinRes();
    // Taken after the first build, so the repeated CreateInstances with the same index and number
    // must succeed without adding a lock.
    int locks = officer->GetLockCount();
    int index = skin.GetSkinIndex();
    EXPECT_EQ(skin.CreateInstances(index, 7), 1);
    EXPECT_EQ(officer->GetLockCount(), locks);
    skin.SetSkin("bg1_jacket", 7);
    EXPECT_STREQ(skin.GetSkinRes()->GetName(), "suspect");
    // Switching to a model with another SkinRes must drop at least one lock on the old one; the
    // exact count is left open.
    EXPECT_LT(officer->GetLockCount(), locks);
    char text[32];
    skin.ToString(text, sizeof(text));
    EXPECT_EQ(std::string(text), "skin index=" + std::to_string(skin.GetSkinIndex()));
    EXPECT_EQ(CaptureFatal([&] { skin.SetSkin("nobody", 1); }).empty(), false);
}

TEST_F(SkinPropertyTest, AnIndexPastTheTableFailsEveryTime)
{
    SkinProperty skin;
    // The second round shows that a failed call leaves nothing behind that would let the same
    // index pass as already built.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(skin.CreateInstances(100000, 1), 0);
        EXPECT_EQ(skin.GetSkin(), nullptr);
    }
}

TEST_F(SkinPropertyTest, LowDetailTakesTheSecondModelWhenThereIsOne)
{
    // Must be set before SetSkin, because the detail level decides which of the entry's models
    // gets built.
    app->mPreferences.mDetail = 0;
    SkinProperty figure;
    figure.SetSkin("fh1_suit", 1);
    EXPECT_STREQ(figure.GetSkinRes()->GetName(), "hostage_low");
    // Only the second model is built: slot 0 has a zero handle and slot 1 a real one.
    EXPECT_EQ(figure.GetInstanceHandle(0), 0u);
    EXPECT_NE(figure.GetInstanceHandle(1), 0u);
    SkinProperty gun;
    gun.SetSkin("w_m4", 1);
    EXPECT_STREQ(gun.GetSkinRes()->GetName(), "gun");
    // This entry falls back to its first model despite low detail, and index -1 means the model in
    // use, so both calls give the same handle.
    EXPECT_EQ(gun.GetInstanceHandle(-1), gun.GetInstanceHandle(0));
}

TEST_F(SkinPropertyTest, PlacementIgnoresJitter)
{
    SkinProperty skin;
    skin.SetSkin("trv_red", 2);
    Skeleton* bones = skin.GetSkeleton();
    bones->BuildPose();
    struct Case {
        float delta;
        bool allElements;
        // The tolerance is per element: 0.0005 added to all twelve elements leaves mDirty at 0,
        // while 0.002 on element 10 alone, the y position, sets it to 1.
        uint32_t dirty;
    } cases[] = {{0.0005f, true, 0}, {0.002f, false, 1}};
    for (const Case& c : cases) {
        // Cleared each round so that the flag read below comes from this case's SetTransform
        // alone.
        bones->mDirty = 0;
        Transform t = bones->mPlacement;
        for (int i = 0; i < 12; ++i)
            if (c.allElements || i == 10)
                t.m[i] += c.delta;
        skin.SetTransform(t);
        EXPECT_EQ(bones->mDirty, c.dirty) << c.delta;
    }
    skin.PlaceRotated(V(5, 0, 0), V(0, 0, 0), V(0, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(bones->mPlacement.m[9], 5.0f);
}

TEST_F(SkinPropertyTest, RenderWordModesPartsAndNeutralAnswers)
{
    SkinProperty none;
    // Starts at 9 so that the 0 read back proves GetPolygon writes its neutral answer even without
    // a skin.
    Vector3 position = V(9, 9, 9);
    Vector3 direction;
    none.GetPolygon(0, &position, &direction);
    EXPECT_FLOAT_EQ(position.x, 0.0f);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
    BBox bounds;
    EXPECT_FALSE(none.GetBounds(&bounds));
    // GetBounds returns false yet still resets the box; a minimum of 1e8 marks it as empty.
    EXPECT_FLOAT_EQ(bounds.min.x, 1e8f);
    EXPECT_EQ(none.FindMaterial("handgun"), -1);
    EXPECT_EQ(none.GetRenderObject(nullptr, 1), 0);

    SkinProperty skin;
    skin.SetSkin("trv_blue", 3);
    Skin* instance = skin.GetSkin();
    skin.SetInstanceMode(2);
    EXPECT_EQ(instance->mFlags & 0x06000000u, 0x04000000u);
    skin.SetColor(0x123456);
    // SetColor alone does not reach the flag word, and repeating mode 2 is skipped, so the low 24
    // bits stay 0xFFFFFF. The colour appears only with the change to mode 1, which gives
    // 0x03123456.
    skin.SetInstanceMode(2);
    EXPECT_EQ(instance->mFlags & 0xFFFFFFu, 0xFFFFFFu) << "the same mode is not applied again";
    skin.SetInstanceMode(1);
    EXPECT_EQ(instance->mFlags, 0x03123456u);
    RenderObject* out[1] = {};
    skin.SetRenderFlag(0);
    EXPECT_EQ(skin.GetRenderObject(out, 1), 1);
    EXPECT_EQ(out[0], instance);
    // With the render flag at 0, bit 0x01000000 is gone and the mode and colour bits remain:
    // 0x03123456 becomes 0x02123456.
    EXPECT_EQ(instance->mFlags, 0x02123456u);

    int found = 0;
    EXPECT_EQ(skin.GetPartVisible("handgun", &found), 1);
    EXPECT_EQ(found, 1);
    skin.SetPartVisible("handgun", 0);
    EXPECT_EQ(skin.GetPartVisible("handgun", &found), 0);
    // found still holds 1 from the calls above, so the 0 shows that an unknown part overwrites it.
    skin.GetPartVisible("holster", &found);
    EXPECT_EQ(found, 0);
    EXPECT_GE(skin.FindMaterial("handgun"), 0);
    EXPECT_EQ(skin.FindBone("HEAD"), 6);
    EXPECT_EQ(skin.SetBoneGroup("Biped R Hand", 3), 1);
    EXPECT_EQ(skin.SetBoneGroup("tail", 3), 0);
    EXPECT_EQ(skin.GetSkeleton()->GetBone(9).mGroup, 3);
    EXPECT_TRUE(skin.GetBounds(&bounds));
    EXPECT_GT(bounds.max.y, 60.0f);
}

TEST_F(SkinPropertyTest, RaysFindTheBodyRegionsOfTheDemoFigure)
{
    SkinProperty skin;
    skin.SetSkin("bg1_overall", 4);
    struct Case {
        const char* region;
        float y;
        uint32_t colour;
    } cases[] = {{"head", 63, 0x000040}, {"chest", 52, 0x0000C0}, {"pelvis", 38, 0xF80000}, {"shin", 8, 0xC000C0}};
    for (const Case& c : cases) {
        // Along -z in front of the figure; the right shin stands at x -4.
        float x = std::string(c.region) == "shin" ? -4.0f : 0.0f;
        TraceResult hit;
        // A marker value: the trace reports its hit through mDistance and mSkinValue and must
        // leave mMaterial as it was.
        hit.mMaterial = 5;
        skin.TraceRay(V(x, c.y, 50), V(x, c.y, -50), 0x100000, hit);
        EXPECT_LT(hit.mDistance, 1e8f) << c.region;
        EXPECT_EQ(static_cast<uint32_t>(hit.mSkinValue), c.colour) << c.region;
        EXPECT_EQ(hit.mMaterial, 5) << c.region;
        // A result already nearer is kept.
        TraceResult nearer;
        nearer.mDistance = 1.0f;
        skin.TraceRay(V(x, c.y, 50), V(x, c.y, -50), 0x100000, nearer);
        EXPECT_EQ(nearer.mSkinValue, 0) << c.region;
    }
}

TEST_F(SkinPropertyTest, AGunSitsAtTheHandsGripper)
{
    SkinProperty body;
    body.SetSkin("trv_elem", 5);
    SkinProperty gun;
    gun.SetSkin("w_mp5", 5);
    // One name is looked up on both sides, as a grip in the gun and a gripper in the body. The
    // failures below tell them apart: "grip2" is missing in the gun, "grip9" in the body's officer
    // model.
    gun.AttachToGrip(body, "grip1");
    Skeleton* hand = body.GetSkeleton();
    Vector3 at;
    hand->GetBone(hand->FindBone("Biped R Hand")).mWorld.GetPosition(at);
    Skeleton* gunBones = gun.GetSkeleton();
    EXPECT_NEAR(gunBones->mPlacement.m[9], at.x, 1e-4);
    // The gun's origin ends up 2 units below the hand bone, not on it.
    EXPECT_NEAR(gunBones->mPlacement.m[10], at.y - 2.0f, 1e-4);
    Vector3 muzzle;
    Vector3 direction;
    gun.GetPolygon(gun.FindMaterial("muzzle"), &muzzle, &direction);
    EXPECT_NEAR(direction.z, 1.0f, 1e-4);
    EXPECT_EQ(CaptureFatal([&] { gun.AttachToGrip(body, "grip2"); }), "Grip grip2 not found in gun");
    EXPECT_EQ(CaptureFatal([&] { gun.AttachToGrip(body, "grip9"); }), "Gripper grip9 not found in officer");
}

TEST_F(SkinPropertyTest, AnimationTracksPlayOnTheSkinsSkeleton)
{
    SkinProperty skin;
    skin.SetSkin("trv_elem", 6);
    AnimProperty anim(&skin);
    EXPECT_EQ(anim.GetTrackCount(), 0);
    EXPECT_STREQ(anim.GetAnimName(), "");
    // Set before AddTrack, since the new track takes the current game time as its time.
    GameApp::mGameTime = 2.0f;
    EXPECT_EQ(anim.AddTrack("Walk_F_Slow", 0, -1, 0), 1);
    ASSERT_NE(anim.GetController(), nullptr);
    EXPECT_EQ(anim.GetController()->GetSkeleton(), skin.GetSkeleton());
    EXPECT_STREQ(anim.GetAnimName(), "Walk_F_Slow");
    EXPECT_FLOAT_EQ(anim.GetTime(), 2.0f);
    GameApp::mGameTime = 2.25f;
    anim.FrameUpdate(0.25f, 0);
    ASSERT_EQ(anim.GetEventCount(), 1);
    EXPECT_STREQ(anim.GetEventName(0), "LPLANT");
    // The root moves 60 units per second along z, so the 0.25 second step yields 15.
    EXPECT_NEAR(anim.GetRootMotion().z, 60.0f * 0.25f, 1e-3);
    // An index past the single event gives an empty string, not a null pointer.
    EXPECT_STREQ(anim.GetEventName(5), "");
    anim.ClearTracks();
    EXPECT_EQ(anim.GetTrackCount(), 0);
}

}

TEST_F(SkinPropertyTest, ReleaseDeletesWhatNobodyElseLocksSoTheNextBuildIsFresh)
{
    GEngine* engine = EngineGlobals::mApplication;
    // Unlocked only, the instance is found again by its name with the part still hidden.
    {
        SkinProperty skin;
        skin.SetSkin("trv_elem", 8);
        skin.SetPartVisible("handgun", 0);
        skin.UnlockAll();
        skin.SetSkin("trv_blue", 8);
        skin.SetSkin("trv_elem", 8);
        int found = 0;
        EXPECT_EQ(skin.GetPartVisible("handgun", &found), 0);
        // The part is hidden when Release runs, so the 1 read after the rebuild can't be a
        // leftover state.
        skin.SetPartVisible("handgun", 0);
        skin.Release();
        EXPECT_EQ(engine->mSkins.FindByName("trv_elem*08"), nullptr);
        EXPECT_EQ(engine->mSkeletons.FindByName("trv_elem*S8"), nullptr);
        skin.SetSkin("trv_blue", 8);
        skin.SetSkin("trv_elem", 8);
        EXPECT_EQ(skin.GetPartVisible("handgun", &found), 1) << "a fresh copy of the materials";
        skin.Release();
    }
    // An instance locked elsewhere stays; so does a skeleton an animation controller holds.
    SkinProperty held;
    held.SetSkin("trv_elem", 9);
    const ResourceHandle instance = held.GetInstanceHandle(-1);
    // This extra lock is what keeps the instance in the engine's list through Release; the
    // property itself still lets go of it.
    engine->LockSkin(instance);
    held.Release();
    EXPECT_EQ(held.GetSkin(), nullptr);
    EXPECT_EQ(engine->mSkins.FindByName("trv_elem*09"), engine->GetSkin(instance));
    // Gives back the lock taken above, so the test leaves none of its own on the instance.
    EXPECT_EQ(engine->UnlockSkin(instance), 0);

    SkinProperty animated;
    animated.SetSkin("trv_elem", 6);
    AnimProperty anim(&animated);
    // Adding a track creates the controller that holds the skeleton, so it has to come before
    // Release. The skin is then deleted while the skeleton survives.
    anim.AddTrack("Walk_F_Slow", 0, -1, 0);
    animated.Release();
    EXPECT_EQ(engine->mSkins.FindByName("trv_elem*06"), nullptr);
    Resource* bones = engine->mSkeletons.FindByName("trv_elem*S6");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones, anim.GetController()->GetSkeleton());
}
