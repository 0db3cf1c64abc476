// The real game on the demo's office: an officer walks across the lobby and the client's view,
// drawn by the software rasteriser, changes only where the figure is.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/SoftRasterizer.h"
#include "entities/Actor.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "objects/SkinProperty.h"
#include "world/Skin.h"
#include "support/DemoMapPeople.h"

namespace {

constexpr int W = 160;
constexpr int H = 120;

struct ScreenBox {
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    void Add(const ScreenBox& b)
    {
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class WalkingOfficerScenario : public OfficeGameFixture {
protected:
    // The lobby as before its officers and its courier came: they stand and move in this view.
    void AfterStart() override { RemoveDemoMapPeople({"Petrov", "host0", "guard0"}); }
    void SetUp() override
    {
        // The display's 16-bit formats, as a running display sets them, before the map's
        // textures load and the rasteriser builds its tables.
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        OfficeGameFixture::SetUp();
        mRaster = std::make_unique<SoftRasterizer>();
        for (int y = 0; y <= H; ++y)
            mRows[y] = y * W * 2;
    }

    // The client's view of this moment from the lobby toward the hall, through the software
    // rasteriser.
    std::vector<uint16_t> Picture()
    {
        if (!app->mCamera)
            app->mCamera = new Camera;
        app->mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        app->mCamera->SetFocus({700, 48, 160}, 0);
        app->mCamera->SetEye({100, 48, 160});
        std::vector<uint16_t> pixels(W * H, 0);
        const WindowRect viewport = app->mViewport;
        const int rasterizer = app->mRasterizerChoice;
        Rasterizer* previous = EngineGlobals::mRasterizer;
        app->mViewport = {0, 0, W, H};
        app->mRasterizerChoice = GEngine::kRasterizer_Software;
        mRaster->SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), mRows, H, W});
        EngineGlobals::mRasterizer = mRaster.get();
        app->mClient->RenderView();
        EngineGlobals::mRasterizer = previous;
        app->mViewport = viewport;
        app->mRasterizerChoice = rasterizer;
        return pixels;
    }
    // The screen rectangle of a skin's bounds (one pixel of margin).
    ScreenBox BoxOnScreen(const Skin& skin) const
    {
        const BBox& b = skin.GetBounds();
        ScreenBox box;
        for (int c = 0; c < 8; ++c) {
            Vector3 p{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y, (c & 4) ? b.max.z : b.min.z};
            app->mCamera->mView.TransformPoint(p, p);
            const int x = int(W / 2 + (W / 2) * p.x / p.z), y = int(H / 2 - (H / 2) * p.y / p.z);
            box.Add({x - 1, y - 1, x + 1, y + 1});
        }
        return box;
    }
    void Tick()
    {
        TickAfter(100);
        EngineGlobals::mPrevFrame = EngineGlobals::mFrameCounter;
        ++EngineGlobals::mFrameCounter;
    }

    std::unique_ptr<SoftRasterizer> mRaster;
    int32_t mRows[H + 1];
};

TEST_F(WalkingOfficerScenario, PicturesOfTheWalkDifferOnlyInsideTheFiguresBox)
{
    Run("spawn actor targetname=walker Skin=trv_elem BoundRadius=16 BoundHeight=36 CollideWorld=0 CollideActors=0");
    actor* walker = AsActor(FindEntity("actor", "walker"));
    ASSERT_NE(walker, nullptr);
    Run("ent walker set Pos 250 0 130");
    Run("ent walker set FricMult 0");
    Run("ent walker set PosVel 0 0 50");
    Tick();
    actor* copy = AsActor(ClientCopyOf(walker));
    ASSERT_NE(copy, nullptr);
    Skin* skin = copy->mSkins[0].GetSkin();
    ASSERT_NE(skin, nullptr);
    // The walk plays on the client copy's skeleton while the actor moves.
    AnimProperty walk(&copy->mSkins[0]);
    ASSERT_EQ(walk.AddTrack("Walk_F_Slow", 0, -1, 0), 1);

    std::vector<std::vector<uint16_t>> pictures;
    std::vector<ScreenBox> boxes;
    for (int shot = 0; shot < 3; ++shot) {
        if (shot > 0)
            for (int t = 0; t < 3; ++t) {
                Tick();
                walk.FrameUpdate(0.1f, 0);
            }
        pictures.push_back(Picture());
        EXPECT_GT(std::count_if(pictures.back().begin(), pictures.back().end(), [](uint16_t p) { return p != 0; }),
                  W * H * 9 / 10)
            << "the lobby is painted at " << shot;
        boxes.push_back(BoxOnScreen(*skin));
        EXPECT_FLOAT_EQ(skin->mLastDrawnTime, GameApp::mGameTime) << "drawn at " << shot;
    }
    EXPECT_LT(boxes[2].x0, boxes[0].x0) << "it walks toward the middle of the view";
    for (int shot = 1; shot < 3; ++shot) {
        ScreenBox both = boxes[shot - 1];
        both.Add(boxes[shot]);
        int inside = 0, outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pictures[shot][size_t(y) * W + size_t(x)] != pictures[shot - 1][size_t(y) * W + size_t(x)])
                    ++(both.Holds(x, y) ? inside : outside);
        EXPECT_GT(inside, 20) << shot;
        EXPECT_EQ(outside, 0) << shot;
    }
}

} // namespace
