#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ObjectRegistry.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"
#include "tools/lib/ModelWriters.h"

// An engine whose files come from a temporary directory, for the skeletal model tests. The
// engine is the application of EngineGlobals while the fixture lives.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the directory the engine reads.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Writes name + ".bmp", an 8 x 8 texture of one colour.
    void WriteTexture(const std::string& name) const;

    // A chain of `count` bones named "b0", "b1", ... each one unit above its parent along y
    // (bone 0 a root at the origin), with channel 0 named after the skeleton.
    static ModelSkeleton Chain(int count, const std::string& name = "chain");
    // A model over the skeleton: one unit-cube box per bone (vertices in the bone's frame, x
    // negated), one material "body"; corner colours from `colours` (5-5-5, per bone) when given.
    static GsmModel Boxes(const ModelSkeleton& skeleton, const std::vector<uint16_t>& colours = {});
    // An animation over the skeleton with `frames` frames, every bone at rest; root motion z of
    // 10 units per frame.
    static GsaAnimation Still(const ModelSkeleton& skeleton, int frames);

    ObjectRegistry mRegistry;
    EngineStub* mEngine = nullptr;
    TempDir mDir;
};

// The 16 bytes of a transform's float bits as text, for comparing transforms in messages.
std::string TransformText(const float* m);
