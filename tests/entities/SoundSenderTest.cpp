#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/SoundSender.h"
#include "game/GameServices.h"
#include "support/Carriers.h"

namespace {

class SoundSenderTest : public CarrierTest {
protected:
    SoundSender* Sender() const { return Service<SoundSender>(); }

    int FilledSlots() const
    {
        int filled = 0;
        for (int i = 0; i < SoundSender::kSlots; ++i)
            filled += Sender()->GetSlot(i) != 0;
        return filled;
    }
};

TEST_F(SoundSenderTest, SixteenSoundsAFrameFillTheSlotsInCallOrderAndTheNextFrameHasThemAllFree)
{
    for (int frame = 0; frame < 2; ++frame) {
        const Vector3 at{1.0f, 2.0f, 3.0f};
        for (int i = 0; i < 17; ++i) {
            SendSound("no_such_sound", i % 2 ? &at : nullptr);
            EXPECT_EQ(FilledSlots(), std::min(i + 1, 16)) << frame << " " << i;
        }
        worlds->Round();
        EXPECT_EQ(FilledSlots(), 0) << frame;
    }
}

}  // namespace
