#include <gtest/gtest.h>

#include <memory>

#include "effects/MeshExplosion.h"
#include "engine/Camera.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Rasterizer.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"
#include "support/RecordingRasterizer.h"
#include "support/RecordingView.h"
#include "world/Frustum.h"

// What the explosion mesh hands the rasteriser: the demo's definition blown apart in front of the
// eye, opaque at first and then fading (deferred), nothing when it lies behind.

namespace {

class ExplosionDraw : public RecordingView {
protected:
    void SetUp() override
    {
        RecordingView::SetUp();
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_DEMO_DIR "/data", seen, duplicates);
        mPreviousFiles = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = mFiles = new FileManagerList;
        mFiles->Add(source);
        // The view looks along +z from the origin: near z > 10, far z < 1000, and |x| < z.
        mFrustum.mPlanes = mPlanes;
        mFrustum.mPlaneCount = 4;
    }
    void TearDown() override
    {
        mMesh.reset();
        // The engine deletes the file managers.
        RecordingView::TearDown();
        EngineGlobals::mFileManagers = mPreviousFiles;
    }

    FileManagerList* mFiles = nullptr;
    FileManagerList* mPreviousFiles = nullptr;
    Plane mPlanes[4] = {MakePlane(0, 0, 1, -10), MakePlane(0, 0, -1, 1000), MakePlane(-1, 0, 1, 0),
                        MakePlane(1, 0, 1, 0)};
    Frustum mFrustum;
    std::unique_ptr<expmesh> mMesh = std::make_unique<expmesh>();
};

TEST_F(ExplosionDraw, TheMeshIsDrawnOpaqueAtOnceThenFadingInDeferredTriangles)
{
    ASSERT_TRUE(mMesh->SetUp("explosion", {0.0f, 0.0f, 200.0f}, 80.0f));
    mMesh->Render(&mFrustum, nullptr, 0);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    const RecordingRasterizer::Draw& opaque = mRaster->mDraws[0];
    EXPECT_EQ(opaque.type, kPrimitive_TriangleList);
    EXPECT_EQ(opaque.blend, 1);
    ASSERT_GE(opaque.vertices.size(), 3u);
    for (const Vertex40& v : opaque.vertices) {
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        EXPECT_GE(v.x, 0.0f);  // on the 200 x 100 screen, around its centre
        EXPECT_LE(v.x, 200.0f);
    }

    // Half way out and half faded: every triangle waits in the deferred table.
    const int queuedBefore = mRaster->mQueuedCount;
    mMesh->mColour = 0x80FFFFFF;
    mMesh->MoveTo(0.5f);
    mRaster->mDraws.clear();
    mMesh->Render(&mFrustum, nullptr, 0);
    EXPECT_TRUE(mRaster->mDraws.empty());
    EXPECT_GT(mRaster->mQueuedCount, queuedBefore);
}

TEST_F(ExplosionDraw, AMeshBehindTheEyeOrWithoutADefinitionDrawsNothing)
{
    ASSERT_TRUE(mMesh->SetUp("explosion", {0.0f, 0.0f, -300.0f}, 80.0f));
    mMesh->Render(&mFrustum, nullptr, 0);
    EXPECT_TRUE(mRaster->mDraws.empty());
    auto missing = std::make_unique<expmesh>();
    EXPECT_FALSE(missing->SetUp("no_such_mesh", {0.0f, 0.0f, 200.0f}, 80.0f));
    missing->Render(&mFrustum, nullptr, 0);
    EXPECT_TRUE(mRaster->mDraws.empty());
}

}  // namespace
