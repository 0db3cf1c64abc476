// Pictures of the running office game through OpenGL: a character's shadow under its feet at
// detail 2 only, and the blood stain that the wounded guard starts with on its figure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "game/OfficeGamePicture.h"
#include "support/DemoMapPeople.h"
#include "world/Scene.h"
#include "world/Skin.h"

namespace {

class CharPictures : public OfficeGamePicture {
protected:
    // The figures these pictures look at, with nobody else's shadow in them.
    void AfterStart() override { RemoveDemoMapPeople({"host0", "guard0"}); }
    void SetUp() override
    {
        OfficeGamePicture::SetUp();
        if (!HasDevice())
            GTEST_SKIP() << "no OpenGL device here";
    }
    Char* ClientChar(const char* kind, const char* name)
    {
        Char* server = AsChar(FindEntity(kind, name));
        return server ? AsChar(ClientCopyOf(server)) : nullptr;
    }
    // The screen box around the world points.
    bool ScreenBox(std::initializer_list<Vector3> points, int& x0, int& y0, int& x1, int& y1) const
    {
        x0 = W, y0 = H, x1 = 0, y1 = 0;
        for (const Vector3& p : points) {
            int x = 0, y = 0;
            if (!OnScreen(p, x, y))
                return false;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        return true;
    }
};

TEST_F(CharPictures, TheShadowLiesUnderTheHostagesFeetAtDetailTwoOnly)
{
    Char* host = ClientChar("FH1", "host0");
    ASSERT_NE(host, nullptr);
    const Vector3 p = host->mPos.Get();
    // From the side and above, looking down at the floor under her.
    Look({p.x + 70.0f, 60.0f, p.z - 20.0f}, {p.x, 0.0f, p.z});
    // The detail preference (the console's "detail" is refused while a game runs).
    app->mPreferences.mDetail = 2;
    const Pixels high = Picture();
    app->mPreferences.mDetail = 1;
    const Pixels low = Picture();
    app->mPreferences.mDetail = 2;
    const Pixels again = Picture();

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The sprite's 40-unit square on the floor about her feet.
    ASSERT_TRUE(ScreenBox({{p.x - 20, 0, p.z - 20}, {p.x + 20, 0, p.z - 20}, {p.x - 20, 0, p.z + 20}, {p.x + 20, 0, p.z + 20}},
                          x0, y0, x1, y1));
    const Changes shadow = Compare(high, low, x0, y0, x1, y1);
    EXPECT_GT(shadow.inside, 40) << "the shadow's pixels";
    EXPECT_EQ(shadow.outside, 0) << "nothing else changes with the detail";
    // Darker with the shadow than without it.
    EXPECT_LT(Brightness(high, x0, y0, x1, y1), Brightness(low, x0, y0, x1, y1));
    EXPECT_EQ(Compare(high, again, 0, 0, -1, -1).outside, 0) << "and back";
}

TEST_F(CharPictures, TheWoundedGuardsStainShowsOnItsFigure)
{
    Char* guard = ClientChar("BG1", "guard0");
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(guard->mHealth.Get(), 60);
    Skin* skin = guard->mSkins[0].GetSkin();
    ASSERT_NE(skin, nullptr);
    ASSERT_FALSE(skin->mDecals.empty()) << "the stain's pieces on the figure";
    const uint32_t handle = skin->mDecals.front().mDecalHandle;
    const Vector3 p = guard->mPos.Get();

    // The stain faces one random way: from four sides, the side that sees it shows red where the
    // stain goes away.
    std::vector<Pixels> stained;
    const Vector3 sides[] = {{60, 0, 0}, {-60, 0, 0}, {0, 0, 60}, {0, 0, -60}};
    for (const Vector3& s : sides) {
        Look({p.x + s.x, p.y + 10.0f, p.z + s.z}, {p.x, p.y, p.z});
        stained.push_back(Picture());
    }
    app->mWorld->RemoveDecal(handle);
    int bestChanged = 0;
    int reddened = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Vector3& s = sides[i];
        Look({p.x + s.x, p.y + 10.0f, p.z + s.z}, {p.x, p.y, p.z});
        const Pixels clean = Picture();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(ScreenBox({{p.x - 12, p.y - 40, p.z - 12}, {p.x + 12, p.y + 30, p.z + 12},
                               {p.x - 12, p.y + 30, p.z + 12}, {p.x + 12, p.y - 40, p.z - 12}},
                              x0, y0, x1, y1));
        const Changes c = Compare(stained[i], clean, x0, y0, x1, y1);
        EXPECT_EQ(c.outside, 0) << "side " << i << ": only the figure changes";
        bestChanged = std::max(bestChanged, c.inside);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb a = At(stained[i], x, y);
                const Rgb b = At(clean, x, y);
                reddened += a.r - a.g > b.r - b.g + 20;
            }
    }
    EXPECT_GT(bestChanged, 10) << "the stain shows from the side it faces";
    EXPECT_GT(reddened, 10) << "in blood's red";
}

}  // namespace
