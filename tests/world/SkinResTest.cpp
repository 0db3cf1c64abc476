/*
 * Exercises the loading of skin definitions from .gsm files. A test builds a model in memory,
 * changes some of its fields, turns it into bytes with BuildGsm and writes them to disk. Loading
 * then runs under CaptureFatal, so a failure arrives as text and success as an empty string. After
 * a good load the tests fetch the SkinRes and inspect its materials, groups, grips and texture
 * locks. One test bypasses BuildGsm and reads a file produced by a Python script.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/GEngine.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "world/Skeleton.h"
#include "world/SkinRes.h"

namespace {

// Supplies a small valid model and the write, load and fetch steps. Failure tests start from that
// model and break one thing, so the resulting error can be tied to that change.
class SkinResTest : public ModelFixture {
protected:
    GsmModel Model()
    {
        GsmModel model = Boxes(Chain(2));
        // The twelve floats are nine for the rotation, here the identity, then three for the
        // translation. The last value is the bone: the grip sits on bone 0 and the gripper on bone
        // 1.
        model.grips = {GsmGrip{"grip1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0}};
        model.grippers = {GsmGrip{"hand", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 1}};
        return model;
    }
    // Writes and loads the definition; the fatal text, "" when it loaded.
    std::string Load(const std::string& name, const GsmModel& model)
    {
        Write(name + ".gsm", BuildGsm(model));
        return LoadFile(name);
    }
    std::string LoadFile(const std::string& name)
    {
        return CaptureFatal([&] { mEngine->GetSkinRes(mEngine->LoadSkinRes(name.c_str(), 1)); });
    }
    // Runs outside CaptureFatal, so use it for definitions that are expected to load.
    SkinRes* Get(const std::string& name) { return mEngine->GetSkinRes(mEngine->LoadSkinRes(name.c_str(), 0)); }
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test.
    static bool IsReadingError(const std::string& text) { return text.rfind("Error reading ", 0) == 0; }
};

TEST_F(SkinResTest, TagsAndVersions)
{
    struct Case {
        const char* name;
        bool olderTag;
        uint16_t version;
        const char* outcome; // "ok", "older" or "reading"
    } cases[] = {
        {"oldtag", true, 0, "older"}, {"v402", false, 0x402, "older"}, {"v403", false, 0x403, "ok"},
        {"v404", false, 0x404, "ok"}, {"v405", false, 0x405, "ok"},    {"v406", false, 0x406, "reading"},
    };
    for (const Case& c : cases) {
        GsmModel model = Model();
        model.olderTag = c.olderTag;
        model.version = c.version;
        std::string fatal = Load(c.name, model);
        // Any fatal text without the reading prefix lands in "older", so the exact message is
        // compared below to rule out some other failure.
        std::string outcome = fatal.empty() ? "ok" : IsReadingError(fatal) ? "reading" : "older";
        EXPECT_EQ(outcome, c.outcome) << c.name << ": " << fatal;
        if (outcome == "older") {
            EXPECT_EQ(fatal, "Error during load of GSM file " + std::string(c.name) +
                                 ".  Version is older than required version.");
        }
    }
    std::vector<uint8_t> bytes = BuildGsm(Model());
    // Flips one bit inside the 16-byte tag. An unknown tag is a reading error, unlike the
    // recognised older tag above, which reports a version problem.
    bytes[3] ^= 1;
    Write("badtag.gsm", bytes);
    EXPECT_TRUE(IsReadingError(LoadFile("badtag")));
    EXPECT_EQ(LoadFile("missing"), "Error opening missing.gsm");
}

TEST_F(SkinResTest, MaterialsGripsAndFinds)
{
    GsmModel model = Model();
    model.textures = {"models\\figures\\Zeta", "alpha"};
    // Each slot pair is a mode and a texture index. After the slots come the second value, the
    // colour and the transparency. Body has two slots, and the checks below expect its mode from
    // the first, 9 and not 4.
    model.materials = {{"body", {{9, 1}, {4, 0}}, 7, {0.2f, 0.5f, 1.0f}, 0.0f},
                       {"glass", {}, 1, {0, 0, 0}, 0.5f},
                       {"skin", {{1, 0}}, 1, {1, 1, 1}, 0.0f}};
    // In the file: glass (no texture), skin ("Zeta"), body ("alpha"); sorted: glass, body, skin.
    model.groups = {{1, 0, 4, 0}, {2, 4, 10, 0}, {0, 14, static_cast<uint16_t>(model.triangles.size() - 14), 0}};
    WriteTexture("zeta");
    WriteTexture("alpha");
    ASSERT_EQ(Load("mat", model), "");
    SkinRes* res = Get("mat");
    ASSERT_EQ(res->mMaterials.size(), 3u);
    const SkinMaterial& body = res->mMaterials[0];
    EXPECT_EQ(body.mMode, 9u);
    EXPECT_EQ(body.mSecondValue, 7u);
    // Red is the low byte: 0.2 * 255 = 51 = 0x33, 0.5 gives 0x80 and 1.0 gives 0xFF.
    EXPECT_EQ(body.mColour, 0xFF8033u);
    EXPECT_EQ(body.mAlpha, 255u);
    // Alpha is one minus transparency: (1 - 0.5) * 255 = 127.5 ends as 127, whereas the same half
    // in a colour channel ends as 128.
    EXPECT_EQ(res->mMaterials[1].mAlpha, 127u);
    EXPECT_EQ(res->mMaterials[1].mMode, 1u);
    ASSERT_EQ(res->mTextures.size(), 2u);
    char name[32];
    mEngine->GetTextureName(res->mTextureHandles[0], name, sizeof(name));
    // The folders are dropped and the definition's capital letter is kept, although the texture
    // was written as "zeta".
    EXPECT_STREQ(name, "Zeta");
    // Two slots, one in body and one in skin, use texture 0, yet it is locked once.
    EXPECT_EQ(mEngine->mTextures.Get(res->mTextureHandles[0])->GetLockCount(), 1);
    ASSERT_EQ(res->mGroups.size(), 3u);
    // The group without a texture comes first, then alpha before Zeta, even though Zeta has the
    // lower texture index.
    EXPECT_EQ(res->mGroups[0].mMaterial, 1);
    EXPECT_EQ(res->mGroups[1].mMaterial, 0);
    EXPECT_EQ(res->mGroups[1].mFirstTriangle, 14);
    EXPECT_EQ(res->mGroups[2].mMaterial, 2);
    // The result is the first triangle of the material's group, not the material index: body is
    // material 0 but starts at triangle 14. Since 0 is a valid result, as for glass, only -1 means
    // not found.
    EXPECT_EQ(res->FindMaterial("BODY"), 14);
    EXPECT_EQ(res->FindMaterial("glass"), 0);
    EXPECT_EQ(res->FindMaterial("none"), -1);
    EXPECT_NE(res->FindGrip("GRIP1"), nullptr);
    // Grips and grippers are separate lists, so a gripper's name is not found among the grips.
    EXPECT_EQ(res->FindGrip("hand"), nullptr);
    EXPECT_EQ(res->FindGripper("hand")->mBone, 1);
    EXPECT_EQ(res->GetTemplate()->GetBoneCount(), 2);
    EXPECT_STREQ(res->GetTemplate()->GetName(), "default");
    for (const SkinTriangle& t : res->mTriangles)
        EXPECT_EQ(t.mClass, 0);

    GsmModel bad = Model();
    // The model has one material, so 1 is the first index past the end. This failure has its own
    // message rather than a reading error.
    bad.groups[0].at(0) = 1;
    EXPECT_EQ(Load("badmat", bad), "Skin badmat: Material index 1 is out of range");
}

TEST_F(SkinResTest, CompatibilityComparesBonesGrippersAndGrips)
{
    GsmModel base = Model();
    ASSERT_EQ(Load("base", base), "");
    struct Case {
        const char* name;
        std::function<void(GsmModel&)> change;
        int compatible;
    } cases[] = {
        {"same", [](GsmModel&) {}, 1},
        {"bone name case", [](GsmModel& m) { m.skeleton.bones[1].name = "B1"; }, 1},
        {"bone name", [](GsmModel& m) { m.skeleton.bones[1].name = "arm"; }, 0},
        {"more grippers", [](GsmModel& m) { m.grippers.push_back(m.grippers[0]); }, 0},
        {"gripper name", [](GsmModel& m) { m.grippers[0].name = "foot"; }, 0},
        {"grip name", [](GsmModel& m) { m.grips[0].name = "grip2"; }, 0},
        {"fewer grips", [](GsmModel& m) { m.grips.clear(); }, 0},
        {"more grips", [](GsmModel& m) { m.grips.push_back(m.grips[0]); }, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        GsmModel other = base;
        c.change(other);
        std::string name = "other" + std::to_string(n++);
        Write(name + ".gsm", BuildGsm(other));
        ResourceHandle a = mEngine->LoadSkinRes("base", 0);
        ResourceHandle b = mEngine->LoadSkinRes(name.c_str(), 0);
        // The order of arguments matters: b may have more grips than a but not fewer, while an
        // extra gripper already makes the two incompatible.
        EXPECT_EQ(mEngine->CompareSkinRes(a, b), c.compatible) << c.name;
        EXPECT_TRUE(Get(name)->IsLoaded()) << c.name;
    }
}

TEST_F(SkinResTest, MalformedDefinitionsAreReadingErrors)
{
    GsmModel good = Model();
    // Adds a blended vertex, and below a texture and a slot, so that the truncated files also end
    // inside those sections and the later cases have such entries to break.
    good.blended = {{{{0, 1.0f}, {1, 1.0f}}}};
    good.textures = {"t"};
    WriteTexture("t");
    good.materials[0].slots = {{1, 0}};
    std::vector<uint8_t> bytes = BuildGsm(good);
    // Tries every proper prefix, from the empty file to one byte short, so data missing at any
    // point must be noticed.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::string name = "cut" + std::to_string(length);
        Write(name + ".gsm", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        EXPECT_TRUE(IsReadingError(LoadFile(name))) << length;
    }
    struct Case {
        const char* name;
        std::function<void(GsmModel&)> change;
    } cases[] = {
        {"corner vertex", [](GsmModel& m) { m.corners[3][1] = 999; }},
        {"corner coordinate", [](GsmModel& m) { m.corners[3][0] = 4; }},
        {"corner normal group", [](GsmModel& m) { m.corners[3][2] = 48; }},
        {"triangle corner", [](GsmModel& m) { m.triangles[2][1] = 48; }},
        {"span bone", [](GsmModel& m) { m.spans[1][0] = 2; }},
        {"span range", [](GsmModel& m) { m.spans[1][2] = 9; }},
        {"blend source", [](GsmModel& m) { m.blended[0].sources[1].first = 17; }},
        {"group range", [](GsmModel& m) { m.groups[0][2] = 25; }},
        {"normal group triangle", [](GsmModel& m) { m.normalGroups[5][0] = 24; }},
        {"more normal groups than corners", [](GsmModel& m) { m.normalGroups.push_back({0}); }},
        {"texture index", [](GsmModel& m) { m.materials[0].slots[0].second = 1; }},
        {"grip bone", [](GsmModel& m) { m.grips[0].bone = 2; }},
        {"too many vertices", [](GsmModel& m) { m.vertices.resize(2001); m.spans[1][2] = 1993; }},
        {"bones out of order", [](GsmModel& m) { m.skeleton.bones[1].parent = 1; }},
    };
    // Many cases use the first invalid index: with 2 bones, 24 triangles and 48 corners, the
    // values 2, 24 and 48 are just too large. For 2001 vertices the second span is stretched to 8
    // + 1993 = 2001, so the spans still fit and the vertex count itself is what fails.
    for (const Case& c : cases) {
        GsmModel bad = good;
        c.change(bad);
        // The pointer difference gives the case's index, which works only because c is a reference
        // into the array and not a copy.
        std::string name = std::string("bad_") + std::to_string(&c - cases);
        EXPECT_TRUE(IsReadingError(Load(name, bad))) << c.name;
    }
    // Counts past the end of the file: the vertex count of the first model raised to 65535.
    std::vector<uint8_t> huge = BuildGsm(Boxes(Chain(1)));
    GsmModel one = Boxes(Chain(1));
    // The skeleton block holds names and so varies in length; writing it separately measures it.
    ByteSink head;
    WriteSkeletonBlock(head, one.skeleton);
    // Skips the 16-byte tag and 2-byte version, the skeleton block, the 2-byte span count and one
    // span of four 16-bit values.
    size_t vertexCount = 18 + head.Data().size() + 2 + 8;
    huge[vertexCount] = 0xFF;
    huge[vertexCount + 1] = 0xFF;
    Write("huge.gsm", huge);
    EXPECT_TRUE(IsReadingError(LoadFile("huge")));
}

TEST_F(SkinResTest, UnloadFreesAndReloads)
{
    GsmModel model = Model();
    model.textures = {"again_tex"};
    model.materials[0].slots = {{1, 0}};
    WriteTexture("again_tex");
    ASSERT_EQ(Load("again", model), "");
    SkinRes* res = Get("again");
    // The pointer is kept across the unload so that the same texture's lock count can be followed
    // from 1 to 0 and back.
    Resource* texture = mEngine->mTextures.Get(res->mTextureHandles[0]);
    EXPECT_EQ(texture->GetLockCount(), 1);
    EXPECT_GT(res->MemoryUsage(nullptr), sizeof(SkinRes));
    res->Unload();
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(res->GetTemplate(), nullptr);
    EXPECT_EQ(res->MemoryUsage(nullptr), sizeof(SkinRes));
    // Unloading gives the texture lock back; each reload takes it again.
    EXPECT_EQ(texture->GetLockCount(), 0);
    // Locking alone brings the definition back, through the same SkinRes pointer.
    res->Lock();
    EXPECT_EQ(res->GetTriangleCount(), 24);
    EXPECT_EQ(texture->GetLockCount(), 1);
}

// Guards against BuildGsm and the reader sharing the same mistake about the layout, which the
// other tests could not reveal.
TEST_F(SkinResTest, AFileFromAnIndependentWriterReads)
{
    // One root bone, one span of three vertices, one triangle, a texture path with folders, one
    // material with transparency 0.25 and a gripper.
    const char* script = R"(import struct, sys
tag = bytes([0x72,0xf6,0x63,0x1e,0x5e,0x47,0xd2,0x11,0x87,0x99,0x00,0x20,0xaf,0xe6,0x36,0xee])
def name(s): return struct.pack('<H', len(s)) + s.encode()
b = tag + struct.pack('<H', 0x404)
b += struct.pack('<H', 1) + struct.pack('<H', 0) + name('py')
b += struct.pack('<H', 1) + struct.pack('<H', 0) + name('root') + struct.pack('<H', 0xFFFF) + struct.pack('<7f', 0, 0, 0, 0, 0, 0, 1)
b += struct.pack('<H', 1) + struct.pack('<4H', 0, 0, 3, 0)
b += struct.pack('<H', 3) + struct.pack('<9f', 0, 0, 0, -1, 0, 0, 0, 1, 0)
b += struct.pack('<HI', 0, 0)
b += struct.pack('<H', 1) + struct.pack('<2f', 0.5, 0.5)
b += struct.pack('<H', 3) + struct.pack('<4H', 0, 0, 0, 0x7C00) + struct.pack('<4H', 0, 1, 1, 0x03E0) + struct.pack('<4H', 0, 2, 2, 0x001F)
b += struct.pack('<H', 1) + struct.pack('<4H', 0, 1, 2, 5)
b += struct.pack('<H', 1) + struct.pack('<4H', 0, 0, 1, 0)
b += struct.pack('<I', 5) + struct.pack('<5H', 3, 1, 0, 0, 0)
b += struct.pack('<H', 1) + name('c:\\art\\skins\\py_tex') + struct.pack('<H', 0)
b += struct.pack('<H', 1) + struct.pack('<H', 0) + name('skin') + struct.pack('<H', 1) + struct.pack('<HH', 1, 0)
b += struct.pack('<H', 2) + struct.pack('<3f', 1, 0, 0) + struct.pack('<4f', 0, 0, 0, 0) + struct.pack('<f', 0.25) + b'\0' + struct.pack('<3f', 0, 0, 0)
b += struct.pack('<H', 0)
b += struct.pack('<H', 1) + name('grip1') + struct.pack('<12f', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0) + struct.pack('<H', 0)
open(sys.argv[1], 'wb').write(b)
)";
    WriteTexture("py_tex");
    std::string scriptPath = mDir.Write("write_gsm.py", std::string(script));
    // Needs python3 on the path. The script writes into the directory LoadFile reads from, and a
    // non-zero exit stops the test here.
    ASSERT_EQ(std::system(("python3 '" + scriptPath + "' '" + (mDir / "py.gsm") + "'").c_str()), 0);
    ASSERT_EQ(LoadFile("py"), "");
    SkinRes* res = Get("py");
    EXPECT_EQ(res->GetVertexCount(), 3);
    EXPECT_EQ(res->GetTriangleCount(), 1);
    // The script stores one triangle in the first normal group and none in the other two; empty
    // groups still count.
    EXPECT_EQ(res->GetNormalGroupCount(), 3);
    EXPECT_EQ(res->mCorners[0].mColour, 0x7C00);
    // Transparency 0.25 leaves 0.75 * 255 = 191.25, cut to 191.
    EXPECT_EQ(res->mMaterials[0].mAlpha, 191u);
    EXPECT_EQ(res->mMaterials[0].mColour, 0x0000FFu);
    EXPECT_EQ(res->mMaterials[0].mSecondValue, 2u);
    // Index 10 is the y part of the translation, after the nine rotation values and x.
    EXPECT_FLOAT_EQ(res->FindGripper("grip1")->mTransform.m[10], 2.0f);
    char name[32];
    mEngine->GetTextureName(res->mTextureHandles[0], name, sizeof(name));
    EXPECT_STREQ(name, "py_tex");
}

}
