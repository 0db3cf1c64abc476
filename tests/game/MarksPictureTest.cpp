#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Texture.h"
#include "game/OfficeGamePicture.h"
#include "world/Decal.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"
#include "support/DemoMapPeople.h"

// Pictures of the running office game through OpenGL: a mark on the lobby mirror's glass, which
// is translucent and so drawn after the opaque world, shows over the glass and goes again.

namespace {

class MarksPicture : public OfficeGamePicture {
protected:
    // The lobby without the officers who stand between the eye and the far walls.
    void AfterStart() override { RemoveDemoMapPeople({"Petrov", "host0", "guard0"}); }
    void SetUp() override
    {
        OfficeGamePicture::SetUp();
        if (!HasDevice())
            GTEST_SKIP() << "no OpenGL device here";
        // Facing the lobby's west wall, where the mirror hangs.
        Look({200, 64, 160}, {0, 64, 160});
    }
};

TEST_F(MarksPicture, AMarkOnTheMirrorGlassShowsOverTheGlassUntilItIsRemoved)
{
    Scene* scene = app->mWorld;
    ASSERT_NE(scene, nullptr);
    WorldSolid* world = scene->GetWorldSolid();
    WorldCell* lobby = world->FindCellAt({192, 64, 160});
    ASSERT_NE(lobby, nullptr);
    Texture* wood = app->GetTexture(app->LoadTexture("door_wood", 1));
    ASSERT_NE(wood, nullptr);
    const Pixels before = Picture();

    // A 20 by 20 mark in the middle of the glass (z 120 to 200, y 32 to 96).
    const uint32_t handle = scene->AddDecal(wood, 1, 255, 0);
    Decal decal;
    decal.Build(handle, {1, 64, 160}, {-1, 0, 0}, {0, 1, 0}, 20, 20, 4, 0, 0);
    world->ApplyDecal(&decal, lobby->GetTree());
    const Pixels marked = Picture();
    int x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const Vector3& corner : {Vector3{0, 54, 150}, Vector3{0, 74, 150}, Vector3{0, 54, 170}, Vector3{0, 74, 170}}) {
        int x = 0, y = 0;
        ASSERT_TRUE(OnScreen(corner, x, y));
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // The mark's own box, two pixels in from its edges, all changed; nothing far from it.
    const Changes inner = Compare(before, marked, x0 + 2, y0 + 2, x1 - 2, y1 - 2);
    const int area = (x1 - x0 - 3) * (y1 - y0 - 3);
    ASSERT_GT(area, 100);
    EXPECT_GE(inner.inside, area * 9 / 10);
    EXPECT_EQ(Compare(before, marked, x0 - 3, y0 - 3, x1 + 3, y1 + 3).outside, 0);
    // It is the wood's brown, not the glass's blue.
    const Rgb middle = At(marked, (x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_GT(middle.r, middle.b);

    scene->RemoveDecal(handle);
    const Pixels removed = Picture();
    EXPECT_EQ(Compare(before, removed, 0, 0, -1, -1).outside, 0);
}

} // namespace
