#include <gtest/gtest.h>

#include <algorithm>

#include "entities/Light.h"
#include "game/EntityServices.h"
#include "game/OfficeGamePicture.h"

// The lobby lamp's corona in the running game: a warm glow where the lamp hangs, in the lamp's
// colour, and none while the lamp is off.

namespace {

class CoronaPicture : public OfficeGamePicture {
protected:
    light* LampCopy() const
    {
        GameEntity* lamp = FindEntityOfClassId(light::kClassId, "lobby_lamp");
        return lamp ? static_cast<light*>(ClientCopyOf(lamp)) : nullptr;
    }
    // The view now, with the corona drawn (in main views) or left to mirror views only. Seen
    // twice 0.3 s apart, so that its sight test has run and it has faded fully in.
    Pixels View(bool corona)
    {
        light* copy = LampCopy();
        copy->mSprite.SetViewFlag(corona ? 0 : 1);
        Picture();
        Seconds(0.3f);
        return Picture();
    }
};

TEST_F(CoronaPicture, TheLampGlowsInItsColourAndNotWhileOff)
{
    if (!HasDevice())
        GTEST_SKIP() << "no OpenGL device";
    Seconds(0.3f);
    ASSERT_NE(LampCopy(), nullptr);
    ASSERT_NE(LampCopy()->mSprite.GetSprite(), nullptr);
    const Vector3 lamp{192, 110, 160};
    Look({100, 70, 160}, lamp);
    const Pixels without = View(false);
    const Pixels with = View(true);
    int x = 0, y = 0;
    ASSERT_TRUE(OnScreen(lamp, x, y));
    const int half = 30;
    const Changes changes = Compare(without, with, x - half, y - half, x + half, y + half);
    EXPECT_GT(changes.inside, 100) << "the glow";
    EXPECT_EQ(changes.outside, 0) << "only about the lamp";
    const Rgb before = At(without, x, y);
    const Rgb after = At(with, x, y);
    EXPECT_GT(after.Sum(), before.Sum() + 60);
    // The lamp's light is warm (1, 0.85, 0.6): where no channel is full, the glow adds about
    // twice as much red as blue.
    int red = 0, blue = 0;
    for (int j = y - half; j <= y + half; ++j)
        for (int i = x - half; i <= x + half; ++i) {
            const Rgb a = At(without, i, j), b = At(with, i, j);
            if (std::max({b.r, b.g, b.b}) >= 240)
                continue;
            red += b.r - a.r;
            blue += b.b - a.b;
        }
    EXPECT_GT(red * 5, blue * 8) << red << " " << blue << ": an untinted glow adds about 1.3 times as much";

    Run("ent lobby_lamp off");
    Seconds(0.3f);
    const Pixels offWithout = View(false);
    EXPECT_EQ(View(true), offWithout) << "no corona while the lamp is off";
}

} // namespace
