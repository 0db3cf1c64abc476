/*
 * Times three Transform operations on one fixed matrix from MakeCamera: multiplying in place,
 * inverting, and transforming point arrays of three sizes.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Transform.h"

namespace {

Transform MakeCamera()
{
    Transform t;
    t.Translate(0.0f, 1.5f, -4.0f);
    t.RotateX(0.3f);
    t.RotateY(1.2f);
    t.Translate(100.0f, 20.0f, -50.0f);
    return t;
}

void BM_PostMultiply(benchmark::State& state)
{
    const Transform b = MakeCamera();
    Transform a;
    for (auto _ : state) {
        a.PostMultiply(b);
        benchmark::DoNotOptimize(a);
        // Starts the next product from the identity again, so that products don't pile up over the
        // iterations. The reset is part of the measured time.
        a.SetIdentity();
    }
}
BENCHMARK(BM_PostMultiply);

void BM_Invert(benchmark::State& state)
{
    const Transform source = MakeCamera();
    for (auto _ : state) {
        // The copy gives every iteration the same input instead of the previous inverse, and is
        // timed with the inversion.
        Transform t = source;
        t.Invert();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_Invert);

void BM_TransformPoints(benchmark::State& state)
{
    const Transform t = MakeCamera();
    const int count = int(state.range(0));
    std::vector<Vector3> in(size_t(count), Vector3{1.0f, 2.0f, 3.0f});
    std::vector<Vector3> out(static_cast<size_t>(count));
    for (auto _ : state) {
        t.TransformPoints(out.data(), in.data(), count, sizeof(Vector3));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformPoints)->Arg(4)->Arg(100)->Arg(2047);

} // namespace
