// The placed decal on the running demo game: the unnamed still one handed to the effects, the
// frame commands and Trigger, and each client's decal following show, hide and a new image.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entities/EffectSender.h"
#include "entities/InfoDecal.h"
#include "game/GameServices.h"
#include "MapLogicFixture.h"

namespace {

// Tests placed decals from both ends: commands and keys act on the server's entity, and after a
// Tick the client's copy shows the decal that resulted. An unnamed still decal takes another path,
// leaving as a decal effect whose parameter text is read from the effect sender's slots before the
// entity disappears. Tests that look at the client tick first, because the copy follows the server
// only then.
class InfoDecalTest : public MapLogicTest {
protected:
    InfoDecal* Copy(InfoDecal* decal) { return static_cast<InfoDecal*>(ClientCopyOf(decal)); }
    InfoDecal* Screen() { return static_cast<InfoDecal*>(FindEntity("InfoDecal", "screen1")); }
    // The parameter texts of the effect slots the server filled this tick.
    std::string SentDecalParameters()
    {
        auto* sender = static_cast<EffectSender*>(FindEntity(nullptr, EffectSender::kClassName));
        int decal = 0;
        GetEffectData("decal", &decal);
        // Slots store the effect index plus one, hence decal + 1. The first match is returned, and
        // an empty text means that no decal effect was sent.
        for (const EffectRecord& slot : sender->mSlots)
            if (slot.mIndex.Get() == decal + 1)
                return slot.mParameters.Get();
        return "";
    }
    void Command(GameEntity* e, const char* line) { EXPECT_EQ(e->ExecuteCommandString(line, nullptr), 1) << line; }
};

// The demo's unnamed poster has already gone by the time the test runs, so no decal without a name
// is left to count.
TEST_F(InfoDecalTest, TheDemoPosterLeftAsAnEffectAndTheNamedScreenStays)
{
    EntityIterator all;
    int unnamed = 0;
    while (GameEntity* e = all.NextOfClass("InfoDecal"))
        unnamed += std::strlen(e->GetName()) == 0 ? 1 : 0;
    EXPECT_EQ(unnamed, 0);
    InfoDecal* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mDepth.Get(), 12);
    EXPECT_EQ(screen->mVisible.Get(), 1);
    // The server counts frames from 1, so 1 is the first of the four.
    EXPECT_EQ(screen->mTexIndex.Get(), 1);
    InfoDecal* copy = Copy(screen);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mInitialized.Get(), 1);
    EXPECT_NE(copy->mDecal.GetDecal(), 0u);
    EXPECT_EQ(copy->mDecal.GetFrameCount(), 4);
}

TEST_F(InfoDecalTest, AnUnnamedStillDecalBecomesOneLockedDecalEffectAndLeaves)
{
    auto* poster = Make<InfoDecal>("InfoDecal", {"Origin=250 64 2", "Sprite=poster", "Angle=30"});
    // Depth 16 is the default, as no Depth key was given, and the Angle key arrives as bank.
    EXPECT_EQ(SentDecalParameters(), "sprite=poster,depth=16,bank=30,locked=1");
    EXPECT_EQ(poster->mSpriteIndex.Get(), 0);
    // Taken while the entity still exists. After the Tick the poster pointer must not be used, but
    // the handle can still be asked and resolves to null.
    EntityHandle handle;
    handle.SetFromRecord(poster);
    Tick();
    EXPECT_EQ(handle.ResolveIn(app->mServer->mAllEntities), nullptr);

    // Animated or named ones stay entities.
    auto* animated = Make<InfoDecal>("InfoDecal", {"Origin=250 64 2", "Sprite=screen", "Enabled=1"});
    auto* named = Make<InfoDecal>("InfoDecal", {"TargetName=sign", "Origin=250 64 2", "Sprite=poster"});
    // The poster's slot was cleared by the Tick above, so an empty text shows that neither of
    // these two was sent as an effect.
    EXPECT_EQ(SentDecalParameters(), "");
    Tick();
    EXPECT_NE(animated->mSpriteIndex.Get(), 0);
    EXPECT_EQ(FindEntity("InfoDecal", "sign"), named);
    EXPECT_EQ(named->mDepth.Get(), 16);
}

TEST_F(InfoDecalTest, SetcelClampsToTheLastFrameAndTriggerWrapsToTheFirst)
{
    InfoDecal* screen = Screen();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* line;
        int frame;  // shown by the client
    };
    // The order matters, since each trigger goes on from the frame before it. The screen has
    // frames 0 to 3, so 9 and -1 both give 3, and a trigger at 3 returns to 0. A word that is no
    // number counts as 0, and setcel without a number leaves the frame alone.
    const Case cases[] = {
        {"setcel 2", 2}, {"setcel 9", 3}, {"setcel -1", 3}, {"setcel 0", 0}, {"setcel x", 0},
        {"trigger", 1},  {"setcel 3", 3}, {"trigger", 0},   {"setcel", 0},
    };
    for (const Case& c : cases) {
        Command(screen, c.line);
        Tick();
        EXPECT_EQ(Copy(screen)->mDecal.GetFrame(), c.frame) << c.line;
        EXPECT_EQ(screen->mTexIndex.Get(), c.frame + 1) << c.line;
    }
    EXPECT_TRUE(Traced("SETCEL cmd format: SETCEL <cel number>"));
}

TEST_F(InfoDecalTest, SettexHideAndShowRemakeTheClientsDecal)
{
    InfoDecal* screen = Screen();
    ASSERT_NE(screen, nullptr);
    InfoDecal* copy = Copy(screen);
    const uint32_t first = copy->mDecal.GetDecal();
    ASSERT_NE(first, 0u);
    Command(screen, "setcel 2");
    Command(screen, "settex poster");
    // A new image starts at its first frame, although setcel had just chosen another.
    EXPECT_EQ(screen->mTexIndex.Get(), 1);
    Tick();
    const uint32_t second = copy->mDecal.GetDecal();
    EXPECT_NE(second, 0u);
    // A different id shows that the client made a new decal instead of changing the old one.
    EXPECT_NE(second, first);
    EXPECT_EQ(copy->mDecal.GetFrameCount(), 1);
    EXPECT_EQ(copy->mLastIndex.Get(), screen->mSpriteIndex.Get());

    Command(screen, "hide");
    Tick();
    EXPECT_EQ(copy->mDecal.GetDecal(), 0u);
    Command(screen, "show");
    Tick();
    EXPECT_NE(copy->mDecal.GetDecal(), 0u);

    Command(screen, "settex");
    EXPECT_TRUE(Traced("SETTEX cmd format: SETTEX <texture name>"));
    Command(screen, "settex no_such_sprite");
    // An unknown sprite name falls back to index 1 and does not keep the previous image.
    EXPECT_EQ(screen->mSpriteIndex.Get(), 1);
    Command(screen, "stop");
    Command(screen, "start");
    EXPECT_EQ(screen->mAnimEnabled.Get(), 1);
    Tick();
    EXPECT_NE(copy->mDecal.GetDecal(), 0u);
}

TEST_F(InfoDecalTest, MalformedKeysMakeADecalWithoutFailing)
{
    auto* odd = Make<InfoDecal>("InfoDecal", {"TargetName=odd", "Origin=250 64 2", "Sprite=nothing_here",
                                               "Depth=-5", "Visible=0"});
    // The unknown sprite gives index 1 here too, while the negative depth is stored as it came.
    EXPECT_EQ(odd->mSpriteIndex.Get(), 1);
    EXPECT_EQ(odd->mDepth.Get(), -5);
    Tick();
    // Made with Visible=0, so it has to be shown before the client tries to place it.
    Command(odd, "show");
    Tick();
    Tick();
    EXPECT_EQ(Copy(odd)->mInitialized.Get(), 1);
    // Far from every surface a decal lands nowhere; it is not tried again until something changes.
    auto* lost = Make<InfoDecal>("InfoDecal", {"TargetName=lost", "Origin=99999 99999 99999", "Sprite=poster"});
    Tick();
    Tick();
    // Being initialized means the attempt was made, not that a decal exists.
    EXPECT_EQ(Copy(lost)->mInitialized.Get(), 1);
}

} // namespace
