#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "world/AnimController.h"
#include "world/Skeleton.h"

namespace {

constexpr float kStep = 0.1f;

class AnimControllerTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        mSkeleton = new Skeleton(nullptr, "bones");
        ModelSkeleton block = Chain(3);
        block.channels.push_back({2, "lift"});
        ByteSink sink;
        WriteSkeletonBlock(sink, block);
        MemoryStream stream;
        stream.SetBuffer(sink.Data().data(), static_cast<uint32_t>(sink.Data().size()), false, kStreamMode_Read);
        ASSERT_EQ(mSkeleton->Load(&stream), 1);
        mController = new AnimController(mSkeleton);
    }
    void TearDown() override
    {
        delete mController;
        delete mSkeleton;
        ModelFixture::TearDown();
    }
    // Frame k turns bone 1 by k * kStep about z, lifts bone 2 to y = k, moves the root 10 k.
    ResourceHandle Anim(const std::string& name, int frames, int bones = 3)
    {
        GsaAnimation anim = Still(Chain(bones), frames);
        for (int k = 0; k < frames; ++k) {
            float* q = &anim.frames[static_cast<size_t>(k)].rotations[4];
            q[2] = std::sin(0.5f * kStep * static_cast<float>(k));
            q[3] = std::cos(0.5f * kStep * static_cast<float>(k));
            if (bones > 2)
                anim.frames[static_cast<size_t>(k)].positions[7] = static_cast<float>(k);
            anim.frames[static_cast<size_t>(k)].events = {"f" + std::to_string(k)};
        }
        Write(name + ".gsa", BuildGsa(anim));
        return mEngine->LoadAnim(name.c_str(), 0);
    }
    // Bone 1's turn in frames (its angle over kStep).
    float Turn() const { return 2.0f * std::atan2(mSkeleton->GetBone(1).mRotation[2], mSkeleton->GetBone(1).mRotation[3]) / kStep; }
    float Lift() const { return mSkeleton->GetBone(2).mPosition.y; }

    Skeleton* mSkeleton = nullptr;
    AnimController* mController = nullptr;
    Vector3 mMotion;
};

TEST_F(AnimControllerTest, PlayTrackTimings)
{
    ResourceHandle anim = Anim("play", 5);
    // A track of one frame lasts 0 ms: it applies the frame and ends in the evaluation that
    // started it.
    mController->AddTrack(anim, 2, 2, 0);
    EXPECT_EQ(mController->Evaluate(1000, &mMotion), 0);
    EXPECT_NEAR(Turn(), 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(mMotion.z, 0.0f);
    EXPECT_EQ(mController->GetTrackCount(), 0);

    // Frames 0 to 3 from t 1000: halfway between frames 1 and 2 at 1150; at exactly 1300 the
    // last frame with weight 0, and the end.
    mController->AddTrack(anim, 0, 3, 0);
    EXPECT_EQ(mController->Evaluate(1000, &mMotion), 1);
    EXPECT_EQ(mController->Evaluate(1150, &mMotion), 1);
    EXPECT_NEAR(Turn(), 1.5f, 1e-4);
    EXPECT_NEAR(Lift(), 1.5f, 1e-5);
    EXPECT_FLOAT_EQ(mMotion.z, 15.0f);
    EXPECT_EQ(mController->Evaluate(1300, &mMotion), 0);
    EXPECT_NEAR(Turn(), 3.0f, 1e-4);
    EXPECT_FLOAT_EQ(mMotion.z, 15.0f);
    EXPECT_EQ(mSkeleton->mDirty, 1u);
}

TEST_F(AnimControllerTest, TheNextTrackStartsAtItsPredecessorsEnd)
{
    ResourceHandle first = Anim("first", 4);
    ResourceHandle second = Anim("second", 4);
    mController->AddTrack(first, 0, 3, 0);
    mController->AddTrack(second, 0, -1, 0);
    EXPECT_EQ(mController->Evaluate(1000, &mMotion), 1);
    // 30 ms past the first's end: the second started at 1300 and plays 30 ms into frame 0;
    // both root motions add up (30 of the first, 3 of the second).
    EXPECT_EQ(mController->Evaluate(1330, &mMotion), 1);
    ASSERT_EQ(mController->GetTrackCount(), 1);
    EXPECT_STREQ(mController->GetTrack(0)->AnimName(), "second");
    EXPECT_EQ(mController->GetTrack(0)->mStart, 1300u);
    EXPECT_NEAR(Turn(), 0.3f, 1e-4);
    EXPECT_NEAR(mMotion.z, 33.0f, 1e-4);
}

TEST_F(AnimControllerTest, EveryFinishedTrackLeavesInOneEvaluation)
{
    ResourceHandle anim = Anim("chain", 4);
    mController->AddTrack(anim, 0, 1, 0);
    mController->AddTrack(anim, 2, 2, 0);
    mController->AddTrack(anim, 0, 3, 0);
    mController->Evaluate(1000, &mMotion);
    // The first ends at 1100, the second (0 ms) at once; the third starts at 1100.
    EXPECT_EQ(mController->Evaluate(1150, &mMotion), 1);
    ASSERT_EQ(mController->GetTrackCount(), 1);
    EXPECT_EQ(mController->GetTrack(0)->mStart, 1100u);
    EXPECT_NEAR(Turn(), 0.5f, 1e-4);
    EXPECT_EQ(mController->Evaluate(1250, &mMotion), 1);
    EXPECT_NEAR(Turn(), 1.5f, 1e-4);
}

TEST_F(AnimControllerTest, GroupFiltersKeepRotationsButNotPositionsOrMotion)
{
    ResourceHandle anim = Anim("grouped", 3);
    mController->AddTrack(anim, 0, 2, 2);
    mController->Evaluate(1000, &mMotion);
    mController->Evaluate(1100, &mMotion);
    EXPECT_NEAR(Turn(), 0.0f, 1e-6);
    EXPECT_NEAR(Lift(), 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(mMotion.z, 10.0f);
    mSkeleton->GetBone(1).mGroup = 2;
    mController->Evaluate(1150, &mMotion);
    EXPECT_NEAR(Turn(), 1.5f, 1e-4);
}

TEST_F(AnimControllerTest, BlendsOfDurationZeroReachTheirTargetAtOnce)
{
    ResourceHandle anim = Anim("blend", 4);
    mController->AddBlendTrack(anim, 3, 0, 0);
    EXPECT_EQ(mController->Evaluate(500, &mMotion), 0);
    EXPECT_NEAR(Turn(), 3.0f, 1e-4);
    EXPECT_NEAR(Lift(), 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(mMotion.z, 30.0f);

    // Bilinear: frames 0, 2 blended by u, then with frames 2, 0 (the quad's other side) by v.
    const uint32_t frames[4] = {0, 2, 0, 0};
    mController->AddBilinearTrack(anim, frames, 0.5f, 0.0f, 0, 0);
    EXPECT_EQ(mController->Evaluate(600, &mMotion), 0);
    EXPECT_NEAR(Turn(), 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(mMotion.z, 0.0f);

    // Over 200 ms, halfway at 100 ms from the pose it started from.
    mController->AddBlendTrack(anim, 3, 200, 0);
    mController->Evaluate(700, &mMotion);
    EXPECT_EQ(mController->Evaluate(800, &mMotion), 1);
    EXPECT_NEAR(Turn(), 2.0f, 1e-3);
}

// A finished track's memory is reused by the next add, whatever its kind; the new track starts
// afresh: unstarted, without a completion message, its events and motion from its first frame.
TEST_F(AnimControllerTest, ATrackMadeInAFinishedTracksMemoryStartsAfresh)
{
    ResourceHandle anim = Anim("reuse", 4);
    const uint32_t frames[4] = {3, 3, 3, 3};
    int message = 0;
    struct Case {
        const char* finished;
        std::function<void(AnimController*)> add;
    };
    const Case cases[] = {
        {"play", [&](AnimController* c) { c->AddTrack(anim, 1, 3, 0); }},
        {"blend", [&](AnimController* c) { c->AddBlendTrack(anim, 3, 200, 0); }},
        {"bilinear", [&](AnimController* c) { c->AddBilinearTrack(anim, frames, 0.5f, 0.5f, 200, 0); }},
    };
    uint32_t t = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finished);
        c.add(mController);
        ASSERT_EQ(mController->GetTrackCount(), 1);
        const AnimTrack* finished = mController->GetTrack(0);
        mController->GetTrack(0)->mCompletionMessage = &message;
        mController->Evaluate(t, &mMotion);
        EXPECT_EQ(mController->Evaluate(t + 1000, &mMotion), 0);

        mController->AddTrack(anim, 0, 3, 0);
        ASSERT_EQ(mController->GetTrackCount(), 1);
        AnimTrack* track = mController->GetTrack(0);
        EXPECT_EQ(track, finished);
        EXPECT_EQ(track->Kind(), AnimTrack::kKind_Play);
        EXPECT_EQ(track->mStart, 0u);
        EXPECT_EQ(track->mCompletionMessage, nullptr);
        EXPECT_EQ(track->mGroup, 0u);
        EXPECT_EQ(mController->Evaluate(t + 2000, &mMotion), 1);
        ASSERT_GE(mController->mEventCount, 1);
        EXPECT_STREQ(mController->mEventNames[0], "f0");
        EXPECT_FLOAT_EQ(mMotion.z, 0.0f);
        EXPECT_EQ(mController->Evaluate(t + 2150, &mMotion), 1);
        EXPECT_NEAR(Turn(), 1.5f, 1e-4);
        EXPECT_FLOAT_EQ(mMotion.z, 15.0f);
        EXPECT_EQ(mController->Evaluate(t + 3000, &mMotion), 0);
        t += 4000;
    }
}

// Blending tracks take their poses from the controller's store, where a retired track left them
// with another pose in them: each new one blends from the skeleton's present pose, and a
// bilinear track's start and target poses stay two.
TEST_F(AnimControllerTest, BlendsInRetiredPosesStartFromThePresentPose)
{
    ResourceHandle anim = Anim("poses", 5);
    const uint32_t toFour[4] = {4, 4, 4, 4};
    const uint32_t toOne[4] = {1, 1, 1, 1};
    struct Case {
        const char* name;
        std::function<void(AnimController*)> retire;
        std::function<void(AnimController*)> add;
        float halfway;
    };
    // Each retired track ends at turn 4; the new one, halfway through its 200 ms, is halfway
    // from there to its target (frame 1 or frame 0).
    const Case cases[] = {
        {"blend after blend", [&](AnimController* c) { c->AddBlendTrack(anim, 4, 100, 0); },
         [&](AnimController* c) { c->AddBlendTrack(anim, 1, 200, 0); }, 2.5f},
        {"bilinear after blend", [&](AnimController* c) { c->AddBlendTrack(anim, 4, 100, 0); },
         [&](AnimController* c) { c->AddBilinearTrack(anim, toOne, 0.5f, 0.5f, 200, 0); }, 2.5f},
        {"blend after bilinear", [&](AnimController* c) { c->AddBilinearTrack(anim, toFour, 0.5f, 0.5f, 100, 0); },
         [&](AnimController* c) { c->AddBlendTrack(anim, 0, 200, 0); }, 2.0f},
        {"bilinear after bilinear", [&](AnimController* c) { c->AddBilinearTrack(anim, toFour, 0.5f, 0.5f, 100, 0); },
         [&](AnimController* c) { c->AddBilinearTrack(anim, toOne, 0.5f, 0.5f, 200, 0); }, 2.5f},
    };
    uint32_t t = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pose the retired track blends from: frame 2.
        mController->AddBlendTrack(anim, 2, 0, 0);
        mController->Evaluate(t, &mMotion);
        c.retire(mController);
        mController->Evaluate(t + 10, &mMotion);
        EXPECT_EQ(mController->Evaluate(t + 200, &mMotion), 0);
        EXPECT_NEAR(Turn(), 4.0f, 1e-3);

        c.add(mController);
        mController->Evaluate(t + 300, &mMotion);
        EXPECT_EQ(mController->Evaluate(t + 400, &mMotion), 1);
        EXPECT_NEAR(Turn(), c.halfway, 1e-3);
        EXPECT_EQ(mController->Evaluate(t + 500, &mMotion), 0);
        t += 1000;
    }
}

TEST_F(AnimControllerTest, EventsArriveOnceAndAtMostTen)
{
    ResourceHandle anim = Anim("events", 4);
    mController->AddTrack(anim, 0, 3, 0);
    mController->Evaluate(1000, &mMotion);
    ASSERT_EQ(mController->mEventCount, 2);
    EXPECT_STREQ(mController->mEventNames[0], "f0");
    EXPECT_STREQ(mController->mEventNames[1], "f1");
    mController->Evaluate(1150, &mMotion);
    EXPECT_EQ(mController->mEventCount, 0);
    mController->Evaluate(1200, &mMotion);
    ASSERT_EQ(mController->mEventCount, 2);
    EXPECT_STREQ(mController->mEventNames[0], "f2");

    GsaAnimation many = Still(Chain(3), 2);
    many.frames[0].events.assign(12, "x");
    Write("many.gsa", BuildGsa(many));
    mController->Clear();
    mController->AddTrack(mEngine->LoadAnim("many", 0), 0, 1, 0);
    mController->Evaluate(2000, &mMotion);
    EXPECT_EQ(mController->mEventCount, AnimController::kMaxEvents);
}

TEST_F(AnimControllerTest, EmptyQueuesFramelessAnimationsAndMismatchedSkeletons)
{
    mMotion.Set(1, 2, 3);
    mController->mEventCount = 4;
    EXPECT_EQ(mController->Evaluate(100, &mMotion), 0);
    EXPECT_EQ(mController->mEventCount, 0);
    EXPECT_FLOAT_EQ(mMotion.x, 0.0f);

    GsaAnimation none = Still(Chain(3), 0);
    Write("none.gsa", BuildGsa(none));
    mController->AddTrack(mEngine->LoadAnim("none", 0), 0, -1, 0);
    mController->AddBlendTrack(mEngine->LoadAnim("none", 0), 5, 100, 0);
    EXPECT_EQ(mController->Evaluate(100, &mMotion), 0);
    EXPECT_EQ(mController->GetTrackCount(), 0);

    ResourceHandle wrong = Anim("wrong", 2, 2);
    EXPECT_EQ(CaptureFatal([&] { mController->AddTrack(wrong, 0, -1, 0); }),
              "Animation wrong skeleton (2 bones) is not compatible with chain (3 bones)");
    EXPECT_EQ(mController->GetTrackCount(), 0);
    EXPECT_EQ(mEngine->GetAnim(wrong)->GetLockCount(), 0);
}

}
