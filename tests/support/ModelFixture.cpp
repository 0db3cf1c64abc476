/*
 * Sets up a stub engine that reads from a temporary directory, and builds small skeletons, models
 * and animations for it in code. A test usually makes a skeleton with Chain and hands the same one
 * to Boxes and Still, so that bone counts and order agree between model and animation. The files
 * it writes go to the directory that SetUp has registered as the engine's source.
 */
#include "support/ModelFixture.h"

#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "support/DirectorySource.h"
#include "tools/lib/ImageWriter.h"

void ModelFixture::SetUp()
{
    // The registry is in place before the engine is made, and TearDown clears it only after the
    // engine is deleted, so it is there for the engine's whole life.
    EngineGlobals::mObjectRegistry = &mRegistry;
    mEngine = new EngineStub;
    EngineGlobals::mApplication = mEngine;
    auto* files = new FileManagerList;
    files->Add(new DirectorySource(mDir.Path()));
    EngineGlobals::mFileManagers = files;
}

void ModelFixture::TearDown()
{
    delete EngineGlobals::mApplication;
    EngineGlobals::mApplication = nullptr;
    EngineGlobals::mObjectRegistry = nullptr;
}

void ModelFixture::Write(const std::string& name, const std::vector<uint8_t>& bytes) const { mDir.Write(name, bytes); }

void ModelFixture::WriteTexture(const std::string& name) const
{
    RgbaImage image(8, 8);
    Write(name + ".bmp", EncodeBmp24(image));
}

ModelSkeleton ModelFixture::Chain(int count, const std::string& name)
{
    ModelSkeleton skeleton;
    skeleton.channels.push_back({0, name});
    for (int i = 0; i < count; ++i) {
        ModelBone bone;
        bone.name = "b" + std::to_string(i);
        // 0xFFFF marks the root. Positions are relative to the parent: three bones have parents
        // 0xFFFF, 0, 1 and offsets 0, 1, 1, and so stand at heights 0, 1 and 2.
        bone.parent = i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1);
        bone.position = {0, i == 0 ? 0.0f : 1.0f, 0};
        skeleton.bones.push_back(bone);
    }
    return skeleton;
}

GsmModel ModelFixture::Boxes(const ModelSkeleton& skeleton, const std::vector<uint16_t>& colours)
{
    GsmModel model;
    model.skeleton = skeleton;
    model.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    model.materials.push_back({"body", {}, 1, {1, 1, 1}, 0.0f});
    // Faces of a cube from -0.5 to 0.5 in design space, wound outward (corner i has x, y, z at
    // +0.5 for bits 0, 1, 2).
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (size_t b = 0; b < skeleton.bones.size(); ++b) {
        // Vertices of all boxes share one list, so the face indices are shifted by this box's
        // start: 0 for the first bone, 8 for the second.
        auto first = static_cast<uint16_t>(model.vertices.size());
        for (int i = 0; i < 8; ++i) {
            float x = (i & 1) ? 0.5f : -0.5f;
            model.vertices.push_back({-x, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        }
        model.spans.push_back({static_cast<uint16_t>(b), first, 8, 0});
        uint16_t colour = b < colours.size() ? colours[b] : 0;
        for (const auto& face : faces) {
            uint16_t c[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = static_cast<uint16_t>(model.corners.size());
                // Corners are not shared between faces, 24 to a box, so each face has its own
                // texture corners. The third index is the corner's own number, which matches its
                // entry in normalGroups because that list also grows by one per corner.
                model.corners.push_back({static_cast<uint16_t>(k), static_cast<uint16_t>(first + face[k]), c[k], colour});
            }
            auto t = static_cast<uint16_t>(model.triangles.size());
            model.triangles.push_back({c[0], c[1], c[2]});
            model.triangles.push_back({c[0], c[2], c[3]});
            // Each corner's group names just the two triangles of its face, which keeps
            // neighbouring faces out of it.
            for (int k = 0; k < 4; ++k)
                model.normalGroups.push_back({t, static_cast<uint16_t>(t + 1)});
        }
    }
    model.groups.push_back({0, 0, static_cast<uint16_t>(model.triangles.size()), 0});
    return model;
}

GsaAnimation ModelFixture::Still(const ModelSkeleton& skeleton, int frames)
{
    GsaAnimation anim;
    anim.skeleton = skeleton;
    for (int k = 0; k < frames; ++k) {
        GsaFrame frame;
        // Only the root moves: frames 0, 1 and 2 have it at z 0, 10 and 20, while the bones repeat
        // their rest positions with identity rotations.
        frame.rootPosition = {0, 0, 10.0f * static_cast<float>(k)};
        for (const ModelBone& bone : skeleton.bones) {
            frame.positions.insert(frame.positions.end(), bone.position.begin(), bone.position.end());
            frame.rotations.insert(frame.rotations.end(), {0, 0, 0, 1});
        }
        anim.frames.push_back(frame);
    }
    return anim;
}

std::string TransformText(const float* m)
{
    std::string text;
    char part[32];
    for (int i = 0; i < 12; ++i) {
        // %g keeps six significant digits, so tiny rounding differences give equal text. The
        // caller's array must hold at least 12 floats.
        std::snprintf(part, sizeof(part), "%s%g", i ? " " : "", m[i]);
        text += part;
    }
    return text;
}
