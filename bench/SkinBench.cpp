/*
 * Times two halves of drawing a skinned figure: posing a bone chain and transforming its vertices,
 * and sending a complete figure through a frustum to a rasteriser that discards it. Both
 * benchmarks write a .gsm model into a temporary directory, install a file manager over that
 * directory in EngineGlobals, and only then lock a SkinRes by name. A Skeleton and a Skin are
 * built on that one definition, so the skin is unlocked and unloaded before the definition. The
 * globals are cleared before the objects they point to go away.
 */
#include <cmath>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "engine/FileManager.h"
#include "engine/Memory.h"
#include "support/DirectorySource.h"
#include "support/ModelFixture.h"
#include "tools/lib/ModelWriters.h"
#include "world/Frustum.h"
#include "world/Skeleton.h"
#include "world/Skin.h"
#include "world/SkinRes.h"

namespace {

constexpr int kBones = 30;
constexpr int kVertices = 2000;

// A chain of 30 bones carrying 2,000 vertices in runs, written to a temporary directory that
// the engine's files come from.
std::filesystem::path WriteFigure()
{
    GsmModel model;
    model.skeleton.channels.push_back({0, "bench"});
    // Bone 0 is the root, marked by parent 0xFFFF; every other bone hangs from the one before it,
    // so a rotation near the root carries on down the chain.
    for (int b = 0; b < kBones; ++b)
        model.skeleton.bones.push_back(
            {"b" + std::to_string(b), b == 0 ? uint16_t(0xFFFF) : static_cast<uint16_t>(b - 1), {0, 2, 0}, {0, 0, 0, 1}});
    for (int v = 0; v < kVertices; ++v)
        model.vertices.push_back({std::sin(static_cast<float>(v)), static_cast<float>(v % 7), std::cos(static_cast<float>(v))});
    const int perBone = kVertices / kBones;
    for (int b = 0; b < kBones; ++b) {
        // Integer division gives 2000 / 30 = 66 vertices a bone, which leaves 20 over. The last
        // bone takes them: its run starts at 29 * 66 = 1914 and holds 86, so the runs cover each
        // vertex once without gaps.
        int first = b * perBone;
        int count = b == kBones - 1 ? kVertices - first : perBone;
        model.spans.push_back({static_cast<uint16_t>(b), static_cast<uint16_t>(first), static_cast<uint16_t>(count), 0});
    }
    model.materials.push_back({"body", {}, 1, {1, 1, 1}, 0});
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "trov3_skin_bench";
    std::filesystem::create_directories(dir);
    WriteBytesToFile((dir / "figure.gsm").string(), BuildGsm(model));
    return dir;
}

void BM_PoseAndSkin(benchmark::State& state)
{
    // The list is on the heap and reached through the global while the resources live; it is
    // deleted at the end, after the global is cleared.
    auto* files = new FileManagerList;
    files->Add(new DirectorySource(WriteFigure()));
    EngineGlobals::mFileManagers = files;
    SkinRes definition("figure");
    definition.Lock();
    Skeleton skeleton(&definition, "posed");
    Skin skin(nullptr, &definition, &skeleton, "skin");
    skin.Lock();
    float angle = 0.0f;
    uint32_t heapGrowth = 0;
    for (auto _ : state) {
        const uint32_t heapBefore = GetAllocatedBytes();
        angle += 0.01f;
        // A unit quaternion turning about z, with w last as in the model's identity rotations. The
        // half angle makes the turn equal to angle.
        const float q[4] = {0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
        // Turns bones 1, 4, 7 and so on to 28, ten of the thirty, leaving the root and the bones
        // between in their rest rotation.
        for (int b = 1; b < kBones; b += 3)
            skeleton.SetBoneRotation(b, q);
        // Marks the pose as changed and moves on to a new frame before the transform, so each
        // iteration presents new work rather than a pose already handled.
        skeleton.mDirty = 1;
        ++EngineGlobals::mFrameCounter;
        skin.TransformVertices(0);
        benchmark::DoNotOptimize(skin.GetVertexBuffer().data());
        heapGrowth += GetAllocatedBytes() - heapBefore;
    }
    state.SetItemsProcessed(state.iterations());
    // Bytes the posing and skinning left allocated: 0 when the loop holds on to nothing.
    state.counters["heap_growth_bytes"] = static_cast<double>(heapGrowth);
    skin.Unlock();
    skin.Unload();
    definition.Unlock();
    definition.Unload();
    EngineGlobals::mFileManagers = nullptr;
    delete files;
}
BENCHMARK(BM_PoseAndSkin);

// A rasteriser that takes the draws and keeps nothing.
class NullRasterizer : public Rasterizer {
public:
    NullRasterizer() : Rasterizer(1u << 20) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetTexture(TextureSurfaceBase*, int) override {}
    int DrawPrimitive(int, uint32_t, const void*, int, uint32_t) override { return 0; }
    int DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int indexCount, uint32_t) override
    {
        // Only the indexed path is counted; the total runs over the whole benchmark and is divided
        // by the iterations at the end.
        mIndices += indexCount;
        return 0;
    }
    long mIndices = 0;
};

// The using declarations make the fixture's model builders public here, so a plain benchmark
// function can call them without a test object.
struct Models : ModelFixture {
    using ModelFixture::Boxes;
    using ModelFixture::Chain;
};

// A figure of 30 boxes on a 30-bone chain (240 vertices, 360 triangles) drawn whole in front of
// the eye: the transform, classification, corner emission and vertex list of every draw.
void BM_DrawSkin(benchmark::State& state)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "trov3_skin_draw_bench";
    std::filesystem::create_directories(dir);
    WriteBytesToFile((dir / "boxes.gsm").string(), BuildGsm(Models::Boxes(Models::Chain(kBones))));
    auto* files = new FileManagerList;
    files->Add(new DirectorySource(dir));
    EngineGlobals::mFileManagers = files;
    NullRasterizer raster;
    EngineGlobals::mRasterizer = &raster;
    SkinRes definition("boxes");
    definition.Lock();
    Skeleton skeleton(&definition, "posed");
    skeleton.mPlacement.Scale(2.0f, 2.0f, 2.0f);
    skeleton.mPlacement.Translate(0.0f, -30.0f, 150.0f);
    skeleton.mDirty = 1;
    Skin skin(nullptr, &definition, &skeleton, "skin");
    skin.Lock();
    for (auto _ : state) {
        raster.BeginFrame();
        Frustum* view = Frustum::Take();
        view->Init(nullptr, Vector3{}, Transform(), nullptr, Frustum::kRootPlanes, 1, nullptr, nullptr);
        skin.Render(view, nullptr, 0);
        raster.EndFrame();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["indices_per_draw"] = static_cast<double>(raster.mIndices) / static_cast<double>(state.iterations());
    skin.Unlock();
    skin.Unload();
    definition.Unlock();
    definition.Unload();
    EngineGlobals::mRasterizer = nullptr;
    EngineGlobals::mFileManagers = nullptr;
    delete files;
}
BENCHMARK(BM_DrawSkin);

}
