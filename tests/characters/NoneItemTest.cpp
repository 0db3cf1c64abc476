// The empty hands on the demo office: a generic use on a gun lying on the floor picks it up when it
// is visible and the kind carries its class, through the commands, the state tables and the
// generic-use animation's release event.

#include <gtest/gtest.h>

#include <string>

#include "characters/ItemFixture.h"
#include "entities/Gun.h"
#include "game/tables/WeaponDataTables.h"

namespace {

class NoneItemTest : public ItemTest {};

TEST_F(NoneItemTest, AVisibleWorldGunOfACarriedClassIsPickedUp)
{
    const struct {
        const char* name;
        const char* model;  // the gun's weapon id by its model name; "" for 0
        bool visible;
        const char* takes;  // the item that ends in hand; null: nothing is picked up
    } cases[] = {
        {"a visible MP5", "MP5", true, "MP5"},
        {"a hidden MP5", "MP5", false, nullptr},
        {"a visible Glock_Hip, which the officers do not carry", "Glock_Hip", true, nullptr},
        // A dropped MP5S: its model id names no class, and the empty hands must not consume it.
        {"a gun of weapon id 0", "", true, nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int weapon = *test.model ? GetGunModelId(test.model) : 0;
        Gun* gun = Make<Gun>("Gun", {"TargetName=floorgun", "weapon=" + std::to_string(weapon), "Origin=200 2 190"});
        ASSERT_NE(gun, nullptr);
        Seconds(0.5f);
        gun->mVisible = test.visible ? 1 : 0;
        Char* c = Officer("picker", "200 0 160", 0.0f);
        ASSERT_EQ(c->mInventory.GetCurrentItem(), 0) << "empty hands";
        CharItem* hands = c->mInventory.GetItem(0);
        c->mPrimaryItem = 0;
        sTraces.clear();
        Command(c, "usegeneric floorgun");
        Seconds(1.5f);
        if (test.takes) {
            const int index = c->mInventory.FindItemIndex(test.takes);
            EXPECT_EQ(c->mInventory.GetCurrentItem(), index);
            EXPECT_EQ(c->mPrimaryItem.Get(), index);
            EXPECT_EQ(gun->mVisible.Get(), 0) << "the world gun's Trigger hides it";
        } else {
            EXPECT_EQ(c->mInventory.GetCurrentItem(), 0);
            EXPECT_EQ(gun->mVisible.Get(), test.visible ? 1 : 0);
        }
        if (!test.visible) {
            EXPECT_EQ(hands->mUseTarget.Get().mMagic, gun->GetMagic()) << "the use target stays set";
        }
        if (test.visible && !test.takes) {
            EXPECT_TRUE(Traced(std::string("Cannot pick up ") + test.model + " -- not in inventory list"));
        }
        gun->Remove();
        c->Remove();
        Tick();
    }
}

}  // namespace
