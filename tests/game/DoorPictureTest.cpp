#include <gtest/gtest.h>

#include "game/OfficeGamePicture.h"

// The front door's leaf seen from the lobby in the running game: drawn shut in its doorway, and
// swung out of the way once the door opens.

namespace {

class DoorPicture : public OfficeGamePicture {};

TEST_F(DoorPicture, TheShutLeafFillsItsDoorwayUntilTheDoorSwingsOpen)
{
    if (!HasDevice())
        GTEST_SKIP() << "no OpenGL device";
    Look({100, 48, 160}, {700, 48, 160});
    const Pixels first = Picture();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(OnScreen({388, 48, 160}, x, y));
    for (const char* mode : {"flat", "lmaps"}) {
        SCOPED_TRACE(mode);
        Run(mode);
        const Rgb wood = At(Picture(), x, y);
        // The wood's brown, where a doorway drawn without its leaf is black.
        EXPECT_GT(wood.Sum(), 90);
        EXPECT_GT(wood.r, wood.g);
        EXPECT_GT(wood.g, wood.b);
    }
    const Pixels shut = Picture();
    EXPECT_EQ(shut, first);
    Run("ent front_door UseToolkit");
    Pixels open;
    for (int i = 0; i < 40; ++i) {
        TickAfter(100);
        open = Picture();
    }
    const Rgb beyond = At(open, x, y);
    EXPECT_NE(At(shut, x, y).Sum(), beyond.Sum());
    EXPECT_FALSE(beyond.r > beyond.g && beyond.g > beyond.b && beyond.Sum() > 90) << "the leaf still stands there";
}

} // namespace
