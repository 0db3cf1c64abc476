/*
 * Reads and writes four-bit entries inside one word per level; both methods use the same shift, so
 * a stored entry is found again.
 */
#include "ai/navigation/AINibbleGrid.h"

namespace {

int Shift(AIDirection d) { return 4 * (int(d) & 7); }

}  // namespace

int AINibbleGrid::Get(AIHeading heading, int* flag) const
{
    const int level = heading.mLevel;
    const uint32_t entry = level < AILevel::kCount ? (mWords[level] >> Shift(heading.mDirection)) & 0xF : 0;
    if (flag != nullptr)
        *flag = int(entry >> 3);
    return int(entry & 7);
}

void AINibbleGrid::Set(AIHeading heading, int value, int flag)
{
    const int level = heading.mLevel;
    if (level >= AILevel::kCount)
        return;
    const int shift = Shift(heading.mDirection);
    const uint32_t entry = (uint32_t(flag & 1) << 3) | uint32_t(value & 7);
    // Clears the old nibble first and leaves the other seven alone: direction 2, value 5, flag 1
    // gives entry 13 at bit 8, 0xD00.
    mWords[level] = (mWords[level] & ~(0xFu << shift)) | (entry << shift);
}
