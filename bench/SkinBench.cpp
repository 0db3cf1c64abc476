#include <cmath>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Memory.h"
#include "support/DirectorySource.h"
#include "tools/lib/ModelWriters.h"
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
    for (int b = 0; b < kBones; ++b)
        model.skeleton.bones.push_back(
            {"b" + std::to_string(b), b == 0 ? uint16_t(0xFFFF) : static_cast<uint16_t>(b - 1), {0, 2, 0}, {0, 0, 0, 1}});
    for (int v = 0; v < kVertices; ++v)
        model.vertices.push_back({std::sin(static_cast<float>(v)), static_cast<float>(v % 7), std::cos(static_cast<float>(v))});
    const int perBone = kVertices / kBones;
    for (int b = 0; b < kBones; ++b) {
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
        const float q[4] = {0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
        for (int b = 1; b < kBones; b += 3)
            skeleton.SetBoneRotation(b, q);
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

}
