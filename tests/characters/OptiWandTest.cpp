// The optiwand on the demo office: its use plays the wand's animation; the player keeps it in hand
// afterwards, an element officer takes the last gun out again.

#include <gtest/gtest.h>

#include "characters/ItemFixture.h"

namespace {

class OptiWandTest : public ItemTest {};

TEST_F(OptiWandTest, ThePlayerKeepsTheWandAndAnOfficerGoesBackToHisGun)
{
    const struct {
        const char* name;
        int id;
        int controlled;
        bool keeps;
    } cases[] = {
        {"the player", 0, 1, true},
        {"an element officer", 8, 0, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Char* c = Officer("looker", "200 0 160", 0.0f, test.id, test.controlled);
        ASSERT_NE(TakeOut(c, "MP5"), nullptr);
        // As the gun's own link will once guns work.
        c->mInventory.SetLastWeapon(static_cast<uint8_t>(c->mInventory.FindItemIndex("MP5")));
        CharItem* wand = TakeOut(c, "OptiWand");
        ASSERT_NE(wand, nullptr);
        Command(c, "useitem 0");
        EXPECT_EQ(c->mInventory.GetState(), kItemState_Using);
        UntilReady(c, 3.0f);
        Seconds(1.5f);
        const int expected = c->mInventory.FindItemIndex(test.keeps ? "OptiWand" : "MP5");
        EXPECT_EQ(c->mInventory.GetCurrentItem(), expected);
        EXPECT_EQ(wand->GetCount(), 100) << "the wand is never used up";
        c->Remove();
        Tick();
    }
}

}  // namespace
