/*
 * Checks that pushes and pops of the FPU control word nest. The first push saves the word and
 * changes it, inner pairs leave it alone, and the last pop restores it.
 */
#include "engine/FpuControl.h"

#include <cfenv>

#include <gtest/gtest.h>

namespace {

// The two rounding-control bits of the x87 control word.
constexpr uint16_t kRounding = 0x0C00;

TEST(FpuControl, OnlyTheOutermostPushAndPopChangeTheWord)
{
    const uint16_t original = GetFpuControlWord();
    PushFpuControlWord(uint16_t(~kRounding), 0x0C00); // towards zero
    const uint16_t outer = GetFpuControlWord();
    EXPECT_EQ(outer & kRounding, 0x0C00);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);

    PushFpuControlWord(uint16_t(~kRounding), 0x0400); // inner: ignored
    EXPECT_EQ(GetFpuControlWord(), outer);
    PopFpuControlWord();
    EXPECT_EQ(GetFpuControlWord(), outer);

    PopFpuControlWord();
    EXPECT_EQ(GetFpuControlWord(), original);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(FpuControl, PopWithoutPushChangesNothing)
{
    const uint16_t original = GetFpuControlWord();
    // An unmatched pop must not upset the nesting count: the push after it still has to act as the
    // outermost one.
    PopFpuControlWord();
    EXPECT_EQ(GetFpuControlWord(), original);
    PushFpuControlWord(0xFFFF, 0x0800); // up
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    PopFpuControlWord();
    EXPECT_EQ(GetFpuControlWord(), original);
}

TEST(FpuControl, MasksApplyToTheSavedWord)
{
    const uint16_t original = GetFpuControlWord();
    // The first value keeps bits and the second sets them: bits 8 to 11 are cleared, then bit 9 is
    // set.
    PushFpuControlWord(0xF0FF, 0x0200);
    EXPECT_EQ(GetFpuControlWord(), uint16_t((original & 0xF0FF) | 0x0200));
    PopFpuControlWord();
}

} // namespace
