/*
 * Checks the loading of GSA animation files and the queries on the loaded result. Most tests
 * describe an animation in memory, turn it into bytes with BuildGsa, write it under the fixture's
 * directory and load it through the engine by name. CaptureFatal turns a fatal error into text, so
 * a rejected file can be checked like any other result. One test takes its file from a separate
 * Python writer instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/GEngine.h"
#include "engine/SkeletalAnim.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "world/Skeleton.h"

namespace {

class SkeletalAnimTest : public ModelFixture {
protected:
    // Loads the animation of that name; the fatal text, "" when it loaded.
    std::string LoadFatal(const std::string& name)
    {
        return CaptureFatal([&] { mEngine->GetAnim(mEngine->LoadAnim(name.c_str(), 1)); });
    }
    // Calls Load explicitly inside the capture, so a load error appears as a test failure naming
    // the animation. The check does not stop the test; the pointer is returned either way.
    SkeletalAnim* Loaded(const std::string& name, const GsaAnimation& anim)
    {
        Write(name + ".gsa", BuildGsa(anim));
        SkeletalAnim* result = mEngine->GetAnim(mEngine->LoadAnim(name.c_str(), 0));
        EXPECT_EQ(CaptureFatal([&] { result->Load(); }), "") << name;
        return result;
    }
};

TEST_F(SkeletalAnimTest, VersionsAndEventLengths)
{
    struct Case {
        const char* name;
        uint16_t version;
        std::string event;
        // An empty text means the load must succeed, a text ending in a space is compared only as
        // a prefix, and any other must match exactly. The names e298 and e299 count the event's
        // terminator: 297 letters are accepted, 298 are not. A version that is too old has its own
        // message, while one that is too new counts as a read error.
        const char* fatal;
    } cases[] = {
        {"v401", 0x401, "", ""},
        {"v402", 0x402, "step", ""},
        {"e298", 0x402, std::string(297, 'e'), ""},
        {"e299", 0x402, std::string(298, 'e'), "Error reading "},
        {"v400", 0x400, "", "Error during load of GSA file v400.  Version is older than required version."},
        {"v403", 0x403, "", "Error reading "},
    };
    for (const Case& c : cases) {
        GsaAnimation anim = Still(Chain(3), 2);
        anim.version = c.version;
        if (!c.event.empty())
            anim.frames[1].events.push_back(c.event);
        Write(std::string(c.name) + ".gsa", BuildGsa(anim));
        std::string fatal = LoadFatal(c.name);
        // The empty case is tested first because back() on an empty string is undefined.
        if (*c.fatal == 0 || std::string(c.fatal).back() != ' ')
            EXPECT_EQ(fatal, c.fatal) << c.name;
        else
            EXPECT_EQ(fatal.rfind("Error reading ", 0), 0u) << c.name << ": " << fatal;
    }
}

// Frame 1 holds three events but the capacity is 2, so "c" is dropped. The second range, 3 to 9,
// runs past the last frame, 4, and still returns the event of frame 3. A name of 70 letters is cut
// to 63 plus the terminator.
TEST_F(SkeletalAnimTest, EventsOfAVersion402FileAreCollectedInOrderUpToTheCapacity)
{
    GsaAnimation anim = Still(Chain(2), 5);
    anim.frames[1].events = {"a", "b", "c"};
    anim.frames[3].events = {std::string(70, 'x')};
    SkeletalAnim* loaded = Loaded("events", anim);
    char names[4][SkeletalAnim::kEventNameSize];
    int count = 0;
    loaded->GetFrameEvents(0, 4, names, &count, 2);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "b");
    count = 0;
    loaded->GetFrameEvents(3, 9, names, &count, 4);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(names[0]), std::string(63, 'x'));
}

// The map goes from a skeleton bone to its place in the driven list, in file order: bone 5 to 0,
// bone 2 to 1, bone 9 to 2, the rest to kNotDriven.
TEST_F(SkeletalAnimTest, DrivenBonesMapIntoTheSkeleton)
{
    GsaAnimation anim = Still(Chain(12), 1);
    anim.drivenBones = {5, 2, 9};
    // Four floats for each of the three driven bones; the frame was built for all twelve.
    anim.frames[0].rotations.resize(3 * 4);
    SkeletalAnim* loaded = Loaded("three", anim);
    EXPECT_EQ(loaded->GetBoneCount(), 3);
    ASSERT_NE(loaded->GetBoneList(), nullptr);
    std::vector<uint16_t> expected(12, SkeletalAnim::kNotDriven);
    expected[5] = 0;
    expected[2] = 1;
    expected[9] = 2;
    EXPECT_EQ(loaded->GetBoneMap(), expected);
    EXPECT_TRUE(loaded->HasBonePosition(9));
    EXPECT_FALSE(loaded->HasBonePosition(3));

    SkeletalAnim* all = Loaded("all", Still(Chain(12), 1));
    // A count of 0 with a null list means that every bone is driven, not that none is, so bone 11
    // still has a position.
    EXPECT_EQ(all->GetBoneCount(), 0);
    EXPECT_EQ(all->GetBoneList(), nullptr);
    EXPECT_TRUE(all->HasBonePosition(11));
}

// Such a file is valid. The queries must cope with zero frames: the rotation pointer is null and
// the duration 0.
TEST_F(SkeletalAnimTest, AFileEndingAfterTheDrivenBonesHasNoFrames)
{
    GsaAnimation anim = Still(Chain(3), 0);
    anim.omitFrameCount = true;
    SkeletalAnim* loaded = Loaded("empty", anim);
    EXPECT_EQ(loaded->GetFrameCount(), 0u);
    EXPECT_EQ(loaded->GetFrameRotations(0), nullptr);
    EXPECT_EQ(mEngine->GetAnimDuration(mEngine->LoadAnim("empty", 0)), 0u);
}

TEST_F(SkeletalAnimTest, DurationMemoryAndSkeletonCheck)
{
    GsaAnimation anim = Still(Chain(4), 31);
    anim.frames[0].events = {"go"};
    Write("long.gsa", BuildGsa(anim));
    ResourceHandle handle = mEngine->LoadAnim("long", 0);
    // 31 frames span 30 intervals of 100 ms each.
    EXPECT_EQ(mEngine->GetAnimDuration(handle), 3000u);
    SkeletalAnim* loaded = mEngine->GetAnim(handle);
    // own size + 4F + per frame 44 + 16R + 12B, the event (2 + 1 + 4), the per-bone table 2B.
    uint32_t expected = sizeof(SkeletalAnim) + 4 * 31 + 31 * (44 + 16 * 4 + 12 * 4) + 2 + 1 + 4 + 2 * 4;
    EXPECT_EQ(loaded->MemoryUsage(nullptr), expected);

    Skeleton other(nullptr, "x");
    // Four bones against none is a mismatch, and the check reports it as a fatal error with both
    // counts.
    std::string fatal = CaptureFatal([&] { loaded->CheckSkeleton(other); });
    EXPECT_EQ(fatal, "Animation long skeleton (4 bones) is not compatible with  (0 bones)");
}

TEST_F(SkeletalAnimTest, MalformedFilesNeverLoad)
{
    GsaAnimation anim = Still(Chain(3), 2);
    anim.frames[0].events = {"e"};
    std::vector<uint8_t> good = BuildGsa(anim);
    // Cut at every length short of the whole file: a short file of frames or a bad header, never
    // a read past the end. A cut right after the driven bones leaves an animation without frames.
    for (size_t length = 0; length < good.size(); ++length) {
        std::string name = "cut" + std::to_string(length);
        Write(name + ".gsa", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length)));
        std::string fatal = LoadFatal(name);
        // A cut file that loads without an error is accepted only if it has no frames.
        if (!fatal.empty())
            EXPECT_EQ(fatal.rfind("Error reading ", 0), 0u) << length << ": " << fatal;
        else
            EXPECT_EQ(mEngine->GetAnim(mEngine->LoadAnim(name.c_str(), 0))->GetFrameCount(), 0u) << length;
    }
    struct Case {
        const char* name;
        void (*change)(GsaAnimation&);
    } cases[] = {
        {"drivenpast", [](GsaAnimation& a) { a.drivenBones = {3}; }},
        {"deep", [](GsaAnimation& a) { a.skeleton.bones[2].parent = 7; }},
        {"framespast", [](GsaAnimation& a) { a.frames.resize(2); a.frames[1].rotations.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one change does not carry over into the next.
        GsaAnimation bad = anim;
        c.change(bad);
        Write(std::string(c.name) + ".gsa", BuildGsa(bad));
        EXPECT_EQ(LoadFatal(c.name).rfind("Error reading ", 0), 0u) << c.name;
    }
}

// A layout mistake shared by BuildGsa and the loader would go unnoticed in the other tests; here
// the bytes are packed separately, little-endian and unpadded. The machine running the test needs
// python3.
TEST_F(SkeletalAnimTest, AFileFromAnIndependentWriterReads)
{
    // Two bones (a root and its child), bone 1 driven, two frames with events, version 0x402.
    const char* script = R"(import struct, sys
tag = bytes([0xcf,0xd0,0x09,0xa8,0x2a,0x1f,0xd2,0x11,0x87,0x49,0x00,0x20,0xaf,0xe6,0x36,0xee])
def name(s): return struct.pack('<H', len(s)) + s.encode()
b = tag + struct.pack('<HHHH', 0x402, 0, 0, 0)
b += struct.pack('<H', 1) + struct.pack('<H', 0) + name('py')
b += struct.pack('<H', 2)
b += struct.pack('<H', 0) + name('root') + struct.pack('<H', 0xFFFF) + struct.pack('<7f', 5, 5, 5, 0, 0, 0, 1)
b += struct.pack('<H', 0) + name('arm') + struct.pack('<H', 0) + struct.pack('<7f', 0, 2, 0, 0, 0, 0, 1)
b += struct.pack('<HH', 7, 8) + struct.pack('<HH', 1, 1) + struct.pack('<H', 2)
for k in range(2):
    b += struct.pack('<3f', 0, 0, 4 * k) + struct.pack('<4f', 0, 0, 0, 1)
    b += struct.pack('<6f', 0, 0, 0, 0, 2, 0) + struct.pack('<4f', 0.5, 0, 0, 0.5)
    ev = b'hit%d\0' % k
    b += struct.pack('<HH', 1, len(ev)) + ev
open(sys.argv[1], 'wb').write(b)
)";
    std::string scriptPath = mDir.Write("write_gsa.py", std::string(script));
    // The quotes keep a path containing blanks as one argument. Without the file nothing below
    // makes sense, so a failing script ends the test.
    ASSERT_EQ(std::system(("python3 '" + scriptPath + "' '" + (mDir / "py.gsa") + "'").c_str()), 0);
    SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim("py", 1));
    ASSERT_EQ(anim->GetFrameCount(), 2u);
    EXPECT_EQ(anim->GetSkeletonBoneCount(), 2);
    EXPECT_EQ(anim->GetBoneTable(), (std::vector<uint16_t>{7, 8}));
    EXPECT_FLOAT_EQ(anim->GetFrameRotations(1)[0], 0.5f);
    Vector3 motion;
    anim->GetFrameMotion(1, 0, motion);
    // The script writes 4 * k as the third motion value of frame k, so frame 1 gives 4.
    EXPECT_FLOAT_EQ(motion.z, 4.0f);
    char names[2][SkeletalAnim::kEventNameSize];
    int count = 0;
    anim->GetFrameEvents(0, 1, names, &count, 2);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[1], "hit1");
}

}
