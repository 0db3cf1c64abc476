#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/Effect.h"
#include "effects/RainEffect.h"
#include "game/OfficeGamePicture.h"
#include "game/tables/PresentationDataTables.h"
#include "support/DemoMapPeople.h"

// Pictures of the running office game through OpenGL: what the demo's effects draw into the
// client's view, where they draw it, and that it goes again when they end; rain around the local
// player.

namespace {

const Vector3 kUp{0.0f, 1.0f, 0.0f};

class EffectPictures : public OfficeGamePicture {
protected:
    void SetUp() override
    {
        OfficeGamePicture::SetUp();
        if (!HasDevice())
            GTEST_SKIP() << "no OpenGL device here";
        // The people stay where they are: the AI stops thinking.
        Run("ent AI stop");
        // In the lobby, looking east at its wall with the doorway to the hall.
        Look({100, 48, 160}, {700, 48, 160});
        // The lamp's corona has faded in.
        Frames(20, 50);
        mBase = Picture();
    }

    struct Box {
        int x0, y0, x1, y1;
    };
    // The picture's box of that many pixels around where the point shows.
    Box Around(const Vector3& at, int half)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(OnScreen(at, x, y));
        return {std::max(x - half, 0), std::max(y - half, 0), std::min(x + half, W - 1), std::min(y + half, H - 1)};
    }
    Changes Against(const Pixels& p, const Box& b) const { return Compare(mBase, p, b.x0, b.y0, b.x1, b.y1); }
    long Gain(const Pixels& p, const Box& b) const
    {
        return Brightness(p, b.x0, b.y0, b.x1, b.y1) - Brightness(mBase, b.x0, b.y0, b.x1, b.y1);
    }
    bool IsRunning(int jobsBefore) const { return app->mClient->mJobs.GetCount() > jobsBefore; }
    // Game frames, each drawn as the running game draws every frame (coronas fade by what
    // they were drawn, rain falls only while drawn).
    void Frames(int count, uint32_t ms)
    {
        for (int i = 0; i < count; ++i) {
            TickAfter(ms);
            Picture();
        }
    }

    Pixels mBase;
};

TEST_F(EffectPictures, ParticlesAndSmokeShowWhereTheyAreSpawnedAndGoWhenTheyEnd)
{
    struct Case {
        const char* entry;
        const char* extra;
        Vector3 at;
        int frames;  // of 20 ms before the picture
        int half;    // of the box the particles stay in
    };
    const Case cases[] = {
        // Sprites that sit where they were flung, a spark cloud just thrown up, a smoke puff risen.
        {"default", "sprite=big_spark0,count=20,spread=0,minrange=1,maxrange=1,minlife=2,maxlife=2",
         {250, 48, 160}, 2, 8},
        {"sparks_small", "count=60", {250, 48, 120}, 2, 14},
        {"trigger_smokepuff", nullptr, {250, 30, 200}, 8, 40},
    };
    for (const Case& c : cases) {
        const int before = app->mClient->mJobs.GetCount();
        SpawnEffect(c.entry, &c.at, &kUp, c.extra);
        ASSERT_TRUE(IsRunning(before)) << c.entry;
        Frames(c.frames, 20);
        const Pixels shown = Picture();
        const Box box = Around(c.at, c.half);
        const Changes changes = Against(shown, box);
        EXPECT_GT(changes.inside, 4) << c.entry;
        EXPECT_EQ(changes.outside, 0) << c.entry;
        EXPECT_GT(Gain(shown, box), 0) << c.entry << ": they add light";
        for (int i = 0; i < 400 && IsRunning(before); ++i)
            Frames(1, 20);
        ASSERT_FALSE(IsRunning(before)) << c.entry;
        EXPECT_EQ(Picture(), mBase) << c.entry;
    }
}

TEST_F(EffectPictures, AnExplosionMeshFliesApartAroundItsPointAndIsGoneAtTheEndOfItsDuration)
{
    // The charge's mesh: 96 units out over 1.2 s.
    const Vector3 at{250, 48, 160};
    const int before = app->mClient->mJobs.GetCount();
    SpawnEffect("semtex_mesh", &at, &kUp, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(OnScreen(at, x, y));
    int reach = 0;
    for (int frames : {2, 20}) {
        Frames(frames, 20);
        const Pixels shown = Picture();
        // How far from the point the changed pixels reach, and that they surround it.
        int farthest = 0, left = 0, right = 0;
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px)
                if (shown[size_t(py) * W + size_t(px)] != mBase[size_t(py) * W + size_t(px)]) {
                    farthest = std::max({farthest, std::abs(px - x), std::abs(py - y)});
                    (px < x ? left : right) += 1;
                }
        EXPECT_GT(left, 20) << frames;
        EXPECT_GT(right, 20) << frames;
        EXPECT_GT(farthest, reach) << frames << ": it flies apart";
        reach = farthest;
    }
    Frames(40, 20);
    EXPECT_FALSE(IsRunning(before));
    EXPECT_EQ(Picture(), mBase);
}

TEST_F(EffectPictures, ALightFlashBrightensTheWallThenLeavesItAsItWas)
{
    // Between the eye and the wall: the flash-bang's flash of 0.02 + 0.4 + 0.2 + 0.6 s, dark while
    // holding.
    const Vector3 at{300, 64, 200};
    const Box wall = Around({383, 64, 220}, 20);
    const int before = app->mClient->mJobs.GetCount();
    SpawnEffect("flashbang_flash", &at, &kUp, nullptr);
    struct Moment {
        int frames;  // more frames of 20 ms
        bool lit;
    };
    long peak = 0;
    for (const Moment& m : {Moment{2, true}, Moment{10, true}, Moment{20, false}}) {
        Frames(m.frames, 20);
        const long gain = Gain(Picture(), wall);
        if (m.lit) {
            EXPECT_GT(gain, 20L * 41 * 41) << m.frames;
            if (peak > 0) {
                EXPECT_LT(gain, peak) << "it dies down";
            }
            peak = gain;
        } else {
            EXPECT_EQ(gain, 0) << "the hold colour is dark";
        }
    }
    Frames(40, 20);
    EXPECT_FALSE(IsRunning(before));
    EXPECT_EQ(Picture(), mBase);
}

TEST_F(EffectPictures, DecalsLeaveTheirMarkOnTheWallAndAnAutoDeletedOneGoesWithItsLife)
{
    struct Case {
        const char* extra;
        Vector3 at;
        bool stays;
    };
    const Case cases[] = {
        // A looping sprite: its decal lasts until the life ends.
        {"sprite=screen,auto_delete=1,life=0.5", {383.0f, 64, 240}, false},
        {"sprite=poster", {383.0f, 64, 90}, true},
    };
    // Projected east, into the wall.
    const Vector3 intoTheWall{1, 0, 0};
    for (const Case& c : cases) {
        SpawnEffect("decal", &c.at, &intoTheWall, c.extra);
        Frames(2, 20);
        const Box mark = Around(c.at, 20);
        const Pixels shown = Picture();
        EXPECT_GT(Against(shown, mark).inside, 100) << c.extra;
        EXPECT_EQ(Against(shown, mark).outside, 0) << c.extra;
        Frames(40, 20);
        const Pixels later = Picture();
        EXPECT_EQ(Against(later, mark).inside > 0, c.stays) << c.extra;
        EXPECT_EQ(Against(later, mark).outside, 0) << c.extra;
        mBase = later;
    }
}

TEST_F(EffectPictures, ALaserIsALineOfItsColourBetweenItsEndsForItsDuration)
{
    const Vector3 from{250, 30, 100};
    const Vector3 to{250, 80, 220};
    const int before = app->mClient->mJobs.GetCount();
    SpawnEffect("zapper_arc", &from, &to, nullptr);
    Frames(1, 20);
    const Pixels shown = Picture();
    // Along the line the zapper's blue-white shows; nothing beside it changes.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(OnScreen(from, x0, y0));
    ASSERT_TRUE(OnScreen(to, x1, y1));
    int onLine = 0;
    for (int i = 1; i < 10; ++i) {
        const int x = x0 + (x1 - x0) * i / 10, y = y0 + (y1 - y0) * i / 10;
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb c = At(shown, x + dx, y + dy);
                seen |= c.b > 200 && c.b > c.r + 30;
            }
        onLine += seen ? 1 : 0;
    }
    EXPECT_GE(onLine, 8);
    const Changes changes = Compare(mBase, shown, std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                                    std::max(y0, y1) + 1);
    EXPECT_GT(changes.inside, std::abs(x1 - x0) / 2);
    EXPECT_EQ(changes.outside, 0);
    Frames(8, 20);
    EXPECT_FALSE(IsRunning(before));
    EXPECT_EQ(Picture(), mBase);
}

// Rain needs the local player's character and the viewer's cell; an officer stands
// in for the player, in place of the map's own.
class RainPictures : public EffectPictures {
protected:
    void AfterStart() override { RemoveDemoMapOfficer(); }
    RainDrops& MapRain() { return static_cast<RainEffect*>(app->mClient->mJobs.Get(0))->GetDrops(); }
    void ViewerIn(const char* cellName) { app->mClient->mCurrentCell = ClientCopyOf(FindEntity("cell", cellName)); }
};

TEST_F(RainPictures, RainFallsInTheYardAroundTheLocalPlayerOnlyOnceThereIsOne)
{
    Look({1180, 60, 276}, {1552, 30, 276});
    ViewerIn("yard");
    const Pixels empty = Picture();
    Frames(5, 100);
    EXPECT_EQ(Picture(), empty) << "without a local player rain draws nothing";

    actor* player = MakeLocalPlayer({1300, 0, 276});
    ASSERT_NE(player, nullptr);
    ASSERT_NE(app->mClient->GetHud(), nullptr);
    Frames(5, 100);
    const Pixels rain = Picture();
    // Thin streaks over the yard's wall and ground, each a few pixels: many pixels, few per row.
    int changed = 0, greyBlue = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (empty[size_t(y) * W + size_t(x)] == rain[size_t(y) * W + size_t(x)])
                continue;
            ++changed;
            const Rgb was = At(empty, x, y), is = At(rain, x, y);
            greyBlue += is.b - was.b >= is.r - was.r ? 1 : 0;
        }
    EXPECT_GT(changed, 100);
    EXPECT_LT(changed, W * H / 10);
    EXPECT_GT(greyBlue, changed / 2) << "the streaks' colour is a grey blue";
}

TEST_F(RainPictures, AMirrorShowsNoRainThatTheRoomBehindTheEyeHolds)
{
    // Rain without a blocker in the lobby, all of it east of the eye, which looks west into the
    // lobby's mirror: the mirror shows the room behind the eye.
    actor* player = MakeLocalPlayer({300, 0, 160});
    ASSERT_NE(player, nullptr);
    SpawnEffect("rain", nullptr, nullptr, "blocker=0,count=3000");
    ViewerIn("lobby");
    struct View {
        Vector3 focus;
        bool rain;
    };
    for (const View& v : {View{{0, 64, 160}, false}, View{{300, 64, 160}, true}}) {
        Look({40, 64, 160}, v.focus);
        const Pixels before = Picture();
        Frames(5, 100);
        EXPECT_EQ(Picture() != before, v.rain) << v.focus.x;
    }
}

TEST_F(RainPictures, ALandingStreakTakesTheFirstFreeSplashSlotAndNoneWhenAllAreBusy)
{
    actor* player = MakeLocalPlayer({1300, 0, 276});
    ASSERT_NE(player, nullptr);
    Look({1180, 60, 276}, {1552, 30, 276});
    ViewerIn("yard");
    RainDrops& rain = MapRain();
    ASSERT_EQ(rain.mSplashCount, 150);
    const Vector3 away{0, -50, 0};
    for (int freeSlot : {-1, 77}) {
        const float now = GameApp::mGameTime;
        for (RainSplash& s : rain.mSplashes) {
            s.active = 1;
            s.startTime = now;
            s.position = away;
            s.sprite = rain.mSplashSprite;
        }
        if (freeSlot >= 0)
            rain.mSplashes[size_t(freeSlot)].active = 0;
        // Every streak has just landed on the yard's ground.
        for (RainDrop& d : rain.mDrops) {
            d.ground = {1320, 0, 300};
            d.startTime = now - 0.5f;
            d.endTime = now - 0.01f;
            d.splashes = 1;
        }
        Picture();
        for (size_t i = 0; i < rain.mSplashes.size(); ++i) {
            const RainSplash& s = rain.mSplashes[i];
            EXPECT_EQ(s.active, 1) << freeSlot << " " << i;
            const bool taken = int(i) == freeSlot;
            EXPECT_FLOAT_EQ(s.position.x, taken ? 1320.0f : away.x) << freeSlot << " " << i;
            EXPECT_FLOAT_EQ(s.position.y, taken ? rain.mSplashSprite->secondExtent : away.y) << freeSlot << " " << i;
        }
    }
}

}  // namespace
