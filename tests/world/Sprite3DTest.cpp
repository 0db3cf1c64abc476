/*
 * Checks how sprites animate, turn to the eye, hide and keep their bounds by drawing them one at a
 * time into a recording rasteriser. The tests build their sprites from one shared entry, which a
 * test may change only before it constructs the sprite that should see the change. Animation runs
 * on the global game time, so a test moves that clock first and then calls Animate with the same
 * step. What was drawn is read back either as a polygon count or from the recorded vertices and
 * textures.
 */
#include "world/Sprite3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Texture.h"
#include "game/GameApp.h"
#include "game/tables/PresentationDataTables.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"
#include "support/RecordingRasterizer.h"
#include "support/RecordingView.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"

namespace {

// Sprites of entries made here, drawn into a recording rasteriser from an eye at the origin looking
// down +z (the view transform is the identity).
class Sprite3DTest : public RecordingView {
protected:
    Sprite3DTest() : RecordingView(1.0f) {}

    void SetUp() override
    {
        // The base has to be set up first, because the entry's textures are created through its
        // engine.
        RecordingView::SetUp();
        mView.mPlanes = mPlanes;
        // With a single plane nothing is cut off at the sides or far away, so a sprite in front of
        // the eye goes missing only by its own rules.
        mView.mPlaneCount = 1;
        // The clock is static and outlives a test, so it is set back both here and in TearDown.
        GameApp::mGameTime = 0.0f;
        mEntry.name = "test";
        // Four frames of 0.1 s each: the last index is 3 and one run takes 0.4 s.
        mEntry.frames = {mEngine->CreateTexture("spr_a", 8, 8), mEngine->CreateTexture("spr_b", 8, 8),
                         mEngine->CreateTexture("spr_c", 8, 8), mEngine->CreateTexture("spr_d", 8, 8)};
        mEntry.frameTime = 0.1f;
        mEntry.firstExtent = 4.0f;
        mEntry.secondExtent = 2.0f;
        mEntry.alpha = 200;
        mEntry.blendMode = kSpriteBlend_Normal;
    }
    void TearDown() override
    {
        RecordingView::TearDown();
        GameApp::mGameTime = 0.0f;
    }
    // Draws the sprite once; answers how many polygons reached the rasteriser or its table.
    int Drawn(Sprite3D& sprite)
    {
        // Both totals keep growing over a test, so only the difference across this one Draw
        // counts. A polygon may be drawn at once or queued for later, and either way it adds one.
        const size_t before = mRaster->mDraws.size();
        const int queued = QueuedPolygonCount();
        sprite.Draw(&mView);
        return int(mRaster->mDraws.size() - before) + QueuedPolygonCount() - queued;
    }

    // Only the near plane at z = 1.
    Plane mPlanes[1] = {MakePlane(0, 0, 1, -1)};
    Frustum mView;
    SpriteEntry mEntry;
};

TEST_F(Sprite3DTest, ConstructionTakesTheEntrysAnimationAlphaAndBrightness)
{
    mEntry.loops = 1;
    mEntry.brightness = 0.5f;
    FacingSprite sprite(7, &mEntry);
    EXPECT_EQ(sprite.mEntryIndex, 7);
    EXPECT_EQ(sprite.mSpriteFlags, kSprite_Animating | kSprite_Looping);
    // Alpha 200 is 0xC8 in the top byte; brightness 0.5 gives 127.5 per channel, cut down to 127
    // or 0x7F.
    EXPECT_EQ(sprite.mColour, 0xC87F7F7Fu);
    EXPECT_EQ(sprite.GetFrameTexture(), mEngine->GetTexture(mEntry.frames[0]));
    EXPECT_EQ(sprite.TraceBounds({0, 0, 0}, {0, 0, 1}, nullptr, nullptr), 0);
    // The value scales the entry's alpha instead of replacing it: 200 * 0.5 = 100.
    sprite.SetAlpha(0.5f);
    EXPECT_EQ(sprite.mColour >> 24, 100u);
}

TEST_F(Sprite3DTest, AnimationStopsOnTheLastFrameUnlessItLoops)
{
    for (int loops : {0, 1}) {
        SCOPED_TRACE(loops);
        mEntry.loops = loops;
        // The second pass would otherwise start at the 5 s the first one ended on.
        GameApp::mGameTime = 0.0f;
        FacingSprite sprite(0, &mEntry);
        GameApp::mGameTime = 0.05f;
        sprite.Animate(0.05f);
        EXPECT_EQ(sprite.mFrame, 0);
        // After 0.16 s the sprite already shows frame 2, so the frame is not just the elapsed time
        // over 0.1 cut down, which would give 1.
        GameApp::mGameTime = 0.16f;
        sprite.Animate(0.11f);
        EXPECT_EQ(sprite.mFrame, 2);
        // 0.35 s later three or four frames have passed: past the last.
        GameApp::mGameTime = 0.51f;
        sprite.Animate(0.35f);
        // From frame 2, three or four more make 5 or 6. Without looping that is held at 3; with
        // looping it restarts at 0 and does not carry the remainder over, which would give 1 or 2.
        EXPECT_EQ(sprite.mFrame, loops ? 0 : 3);
        sprite.SetAnimating(0, -1.0f);
        GameApp::mGameTime = 5.0f;
        sprite.Animate(4.5f);
        EXPECT_EQ(sprite.mFrame, loops ? 0 : 3);
    }
}

// The limit 0.5 is a cosine, that of 60 degrees, and the angle lies between the sprite's direction
// and the line from the eye to the sprite. At 59 degrees the cosine is 0.515 and it is drawn; at
// 61 it is 0.485 and it is not.
TEST_F(Sprite3DTest, AFacingSpriteWithAConeIsHiddenFarOffItsDirection)
{
    FacingSprite sprite(0, &mEntry);
    sprite.SetPosition({0, 0, 100});
    EXPECT_EQ(Drawn(sprite), 1);
    const struct {
        float degrees;
        int drawn;
    } cases[] = {{0, 1}, {50, 1}, {59, 1}, {61, 0}, {90, 0}, {180, 0}};
    for (const auto& c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        sprite.SetDirection({std::sin(a), 0, std::cos(a)}, 0.5f, 0.0f);
        EXPECT_EQ(Drawn(sprite), c.drawn) << c.degrees;
    }
    // This direction is opposite to the line of sight, yet the sprite is drawn: a limit of 1 means
    // no cone.
    sprite.SetDirection({0, 0, -1}, 1.0f, 0.0f);
    EXPECT_EQ(Drawn(sprite), 1);
}

TEST_F(Sprite3DTest, AFacingSpritesQuadFacesTheEyeTheRightWayRound)
{
    FacingSprite sprite(0, &mEntry);
    sprite.SetPosition({0, 0, 100});
    sprite.Draw(&mView);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    // The corners run round the quad, with 3 below 0, and screen y grows downwards.
    const auto& v = mRaster->mDraws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Texture (0, 0) is the top left on screen, (1, 0) the top right.
    EXPECT_LT(v[0].x, v[1].x);
    EXPECT_LT(v[0].y, v[3].y);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(mRaster->mDraws[0].blend, kSpriteBlend_Normal);
    EXPECT_EQ(mRaster->mDraws[0].stage0, mEngine->GetTexture(mEntry.frames[0])->GetLevel(0));
}

// The sprite lies 50 below the eye. A quad tilted up towards it would have its top and bottom
// edges at different depths, and perspective would then set their ends at different x.
TEST_F(Sprite3DTest, AnUprightSpriteTurnsOnlyAboutTheVertical)
{
    UprightSprite sprite(0, &mEntry);
    sprite.SetPosition({0, -50, 100});
    sprite.Draw(&mView);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    const auto& v = mRaster->mDraws[0].vertices;
    // Seen from above its top and bottom edges still stand one above the other.
    EXPECT_NEAR(v[0].x, v[3].x, 0.01f);
    EXPECT_LT(v[0].x, v[1].x);
}

TEST_F(Sprite3DTest, AnXformSpriteWithoutLimitIsSeenFromEveryAngle)
{
    const struct {
        float degrees;
        float limitDegrees;
        int drawn;
    } cases[] = {{0, 0, 1}, {85, 0, 1}, {85, 80, 0}, {45, 80, 1}, {-85, 80, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // A new sprite for each case, so that a limit set by one case does not carry over to the
        // next.
        XformSprite sprite(0, &mEntry);
        if (c.limitDegrees > 0.0f) // no call leaves the limit at 0: none
            sprite.SetAngleLimit(c.limitDegrees * 3.14159265f / 180.0f);
        Transform t;
        t.RotateY(c.degrees * 3.14159265f / 180.0f);
        t.Translate(0, 0, 100);
        sprite.SetTransform(t);
        EXPECT_EQ(Drawn(sprite), c.drawn);
    }
}

TEST_F(Sprite3DTest, VolumesDrawTheirCrossedQuadsAndConesTheirHalves)
{
    Transform t;
    t.Translate(0, 0, 100);
    VolumeSprite volume(0, &mEntry);
    volume.SetTransform(t);
    EXPECT_EQ(Drawn(volume), 3);
    // Twice the entry's second extent of 2.
    EXPECT_FLOAT_EQ(volume.GetBounds().max.z - volume.GetBounds().min.z, 4.0f);
    ConeVolumeSprite two(0, 2, &mEntry);
    two.SetTransform(t);
    EXPECT_EQ(Drawn(two), 3);
    ConeVolumeSprite three(0, 3, &mEntry);
    // For 2 and 3 as the second argument the polygon counts are 3 and 5, which is 2n - 1. The
    // stored corners are in world space, hence the 100 taken off z below to measure from the axis.
    three.SetTransform(t);
    EXPECT_EQ(Drawn(three), 5);
    // Halves stop short of the axis, so the crossing pieces never share an edge.
    EXPECT_NEAR(std::hypot(three.mLeft[0][1].x, three.mLeft[0][1].z - 100), 0.01f, 1e-4f);
}

TEST_F(Sprite3DTest, SmallMovesAreIgnored)
{
    FacingSprite sprite(0, &mEntry);
    sprite.SetPosition({10, 20, 30});
    // A copy, so the bounds from before the move are still there to compare with.
    const BBox before = sprite.GetBounds();
    sprite.SetPosition({10.0005f, 20, 30});
    // A step of 0.0005 leaves the position exactly as it was, while the 0.002 below is taken over.
    EXPECT_FLOAT_EQ(sprite.mPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(sprite.GetBounds().min.x, before.min.x);
    sprite.SetPosition({10.002f, 20, 30});
    EXPECT_FLOAT_EQ(sprite.mPosition.x, 10.002f);
    // A cube of the larger half size around the position.
    EXPECT_FLOAT_EQ(sprite.GetBounds().max.y - sprite.GetBounds().min.y, 8.0f);
}

TEST_F(Sprite3DTest, ATextSpriteDrawsOnlyWithTextAndIgnoresCaseChanges)
{
    TextSprite sprite(0, &mEntry);
    sprite.SetPosition({0, 0, 100});
    EXPECT_EQ(Drawn(sprite), 0);
    sprite.SetText("Exit");
    EXPECT_EQ(sprite.mRenders, 1);
    EXPECT_EQ(Drawn(sprite), 1);
    EXPECT_EQ(mRaster->mDraws.back().stage0, sprite.mTexture->GetLevel(0));
    // The comparison ignores case, so the old spelling and its texture stay and nothing is
    // rendered again.
    sprite.SetText("EXIT");
    EXPECT_STREQ(sprite.mText.Text(), "Exit");
    EXPECT_EQ(sprite.mRenders, 1);
    sprite.SetText("");
    EXPECT_EQ(Drawn(sprite), 0);
}

TEST_F(Sprite3DTest, ACoronaIsDrawnOnlyInItsKindOfView)
{
    CoronaSprite corona(0, &mEntry);
    corona.SetPosition({0, 0, 40});
    corona.mFade = 1.0f;
    // Fade and visibility are set by hand, so the result depends on the kind of view alone.
    corona.mVisible = 1;
    corona.mLastTestTime = 0.0f; // the trace is not due
    Transform mirror[2];
    // A view with a mirror set counts as a reflection. The flag ties the corona to such views, so
    // it vanishes again once the pointer is null.
    mView.mMirror = mirror;
    EXPECT_EQ(Drawn(corona), 0);
    corona.SetViewFlag(1);
    EXPECT_EQ(Drawn(corona), 1);
    mView.mMirror = nullptr;
    EXPECT_EQ(Drawn(corona), 0);
}

} // namespace
