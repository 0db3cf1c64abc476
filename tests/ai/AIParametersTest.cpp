/*
 * Checks how the AI settings are read from a configuration table. The fixture writes a small
 * config.dat into a temporary directory, loads it through a file manager list and installs it as a
 * string table source. Each test then calls AI_Entity::LoadParameters, which fills the global
 * gAIParams, and compares the fields. The table, the file managers and gAIParams are all global
 * state, so UseConfig has to run before the load and TearDown resets them for the next test.
 */
#include "ai/AIParameters.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ai/AI_Entity.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/GameServices.h"
#include "game/tables/StringDataTable.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/TempDir.h"

namespace {

// SetStringTableSources is given the address of a plain function, which cannot reach a fixture
// member, so the loaded table is published through this pointer.
StringDataTable* gConfig = nullptr;
StringDataTable* Config() { return gConfig; }

// A configuration table "config.dat" made of the given key lines, installed as the game's.
class AIParametersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The globals point into objects the fixture owns, so they are cleared here, before the
        // members are destroyed.
        SetStringTableSources(nullptr, nullptr);
        EngineGlobals::mFileManagers = nullptr;
        gConfig = nullptr;
        gAIParams = AIParameters();
    }
    void UseConfig(const std::string& lines)
    {
        RegisterAllClasses();
        // The lines are pasted in front of the closing brace, so the text passed in must end with
        // a newline.
        mDir.Write("data/config.dat", "Strings\n{\nnone 0\n" + lines + "}\n");
        const std::string ini = mDir.Write("paths.ini", "[Test]\nPaths=" + mDir.Path().string() + "/data\n");
        mFiles = std::make_unique<FileManagerList>();
        mFiles->AddPathsFrom(ini.c_str(), "Test");
        // The list must be in place before Load, which is given a bare file name and no directory.
        EngineGlobals::mFileManagers = mFiles.get();
        mTable.reset(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, "StringDataTable", 0));
        ASSERT_TRUE(mTable->Load("config.dat", 1));
        gConfig = static_cast<StringDataTable*>(mTable.get());
        // The source is installed last, once the table has loaded and gConfig is set.
        SetStringTableSources(nullptr, &Config);
    }

    // Members are destroyed in reverse order: the table goes first, then the file managers, and
    // the directory holding their files last.
    TempDir mDir;
    std::unique_ptr<FileManagerList> mFiles;
    std::unique_ptr<DataTable> mTable;
};

TEST_F(AIParametersTest, WithoutKeysEverySettingIsItsConvertedDefault)
{
    UseConfig("SomethingElse 5\n");
    // These values differ from the defaults, so the checks below pass only if loading overwrites
    // fields whose keys are absent.
    gAIParams.mMaxPathDepth = 99;
    gAIParams.mThreatOpenDoor = 0.0;
    gAIParams.mCoverRadius = 0;
    AI_Entity::LoadParameters();
    const AIParameters& p = gAIParams;
    EXPECT_EQ(p.mMaxPathDepth, 20);
    EXPECT_EQ(p.mMaxPathIterations, 2);
    EXPECT_EQ(p.mLOSTime, 5);
    EXPECT_EQ(p.mThinkTime, 3);
    EXPECT_FLOAT_EQ(p.mVeryRareSpeach, 3840.0f);
    EXPECT_FLOAT_EQ(p.mCanEscapeNow, 600.0f);
    EXPECT_FLOAT_EQ(p.mDelayedTime, 0.3f);
    EXPECT_FLOAT_EQ(p.mFlashbangDelay, 1.5f);
    EXPECT_FLOAT_EQ(p.mWarnDelay, 6.0f);
    EXPECT_FLOAT_EQ(p.mWaitForEvac, 20.0f);
    const struct {
        int32_t stored;
        int32_t expected;
        const char* name;
    } distances[] = {
        {p.mMinThreatRange, 54, "MinThreatRange"},
        {p.mCharacterProximity, 36, "CharacterProximity"},
        {p.mCharacterClearance, 24, "CharacterClearance"},
        {p.mCoverDistance, 800, "CoverDistance"},
        {p.mClearingDistance, 180, "ClearingDistance"},
        {p.mMaxFollowRange, 216, "MaxFollowRange"},
        {p.mMaxViewRange, 666, "MaxViewRange"},
        {p.mLeanDistance, 54, "LeanDistance"},
        {p.mPositionRatingCheckDistance, 36, "PositionRatingCheckDistance"},
        {p.mBangRoomThrow, 26, "BangRoomThrow"},
        {p.mMinMoveDistance, 5, "MinMoveDistance"},
        {p.mMaxReachDistance, 15, "MaxReachDistance"},
        {p.mSuspectReactionRange_Short, 166, "SuspectReactionRange_Short"},
        {p.mFloorToCrouch, 34, "FloorToCrouch"},
        {p.mFloorToHead, 38, "FloorToHead"},
        {p.mUnitsPerSoundDecay, 50, "UnitsPerSoundDecay"},
    };
    for (const auto& d : distances)
        EXPECT_EQ(d.stored, d.expected) << d.name;
    EXPECT_DOUBLE_EQ(p.mThreat, 3.0);
    EXPECT_DOUBLE_EQ(p.mThreatOpenDoor, 7.0);
    EXPECT_DOUBLE_EQ(p.mThreatNode, 6.9);
    EXPECT_DOUBLE_EQ(p.mNonThreat, 2.0);
    EXPECT_EQ(p.mShootRegularAmmo, 101);
    EXPECT_EQ(p.mRememberSound, -100);
    EXPECT_FLOAT_EQ(p.mAccuracy, 0.05f);
    EXPECT_FLOAT_EQ(p.mBlindAccuracy, 0.2f);
    EXPECT_EQ(p.mPreviousActionInfluence, 200);
    EXPECT_EQ(p.mCoverRadius, 3);
    EXPECT_EQ(p.mViewRadius, 4);
    EXPECT_EQ(p.mClearRadius, 5);
    EXPECT_DOUBLE_EQ(AIParameters::FixedThreatWeight, 6.8);
}

TEST_F(AIParametersTest, ConfiguredValuesAreConvertedByTheirKind)
{
    UseConfig("CoverRadius 0\nClearRadius 12\nViewRadius 1\nAccuracy 100\nBlindAccuracy 1500\n"
              "RememberSound -50\nMaxViewRange 1500\nMaxPathDepth 7\nStressDelay 250\n"
              "ThreatOpenDoor 65\nOftenSpeach 7\nMinMoveDistance -8\nThinkTime abc\nWalk\n");
    AI_Entity::LoadParameters();
    const AIParameters& p = gAIParams;
    // The radii are held within 2 to 7: 0 and 1 both become 2, and 12 becomes 7.
    EXPECT_EQ(p.mCoverRadius, 2);
    EXPECT_EQ(p.mClearRadius, 7);
    EXPECT_EQ(p.mViewRadius, 2);
    // Accuracies and delays are given in thousandths: 100 gives 0.1, and a StressDelay of 250
    // gives 0.25.
    EXPECT_FLOAT_EQ(p.mAccuracy, 0.1f);
    EXPECT_FLOAT_EQ(p.mBlindAccuracy, 1.5f);
    EXPECT_EQ(p.mRememberSound, -50);
    // Distances are scaled by two thirds: 1500 gives 1000, and -8 gives -5.33, stored as -5.
    EXPECT_EQ(p.mMaxViewRange, 1000);
    EXPECT_EQ(p.mMaxPathDepth, 7);
    EXPECT_FLOAT_EQ(p.mStressDelay, 0.25f);
    // Threat weights are given in tenths, so 65 reads as 6.5.
    EXPECT_DOUBLE_EQ(p.mThreatOpenDoor, 6.5);
    EXPECT_FLOAT_EQ(p.mOftenSpeach, 7.0f);
    EXPECT_EQ(p.mMinMoveDistance, -5) << "truncated toward zero";
    EXPECT_EQ(p.mThinkTime, 0) << "a text that is no number reads as 0";
    EXPECT_EQ(p.mWalk, 0) << "an empty text reads as 0";
    // Keys not configured keep their defaults.
    EXPECT_EQ(p.mMaxPathIterations, 2);
    EXPECT_EQ(p.mCharacterClearance, 24);
}

}  // namespace
