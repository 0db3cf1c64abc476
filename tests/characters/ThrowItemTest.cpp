// The throwables on the demo office, thrown by an element officer: the release makes the template's
// entity at the eye with the strength's speed, arms the grenades, and takes one from the count;
// through the commands, the state tables and the throw animation's release event as in the game.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/HandItems.h"
#include "characters/ItemFixture.h"
#include "characters/ThrowItem.h"
#include "entities/Grenade.h"

namespace {

// Adds a lookup of thrown entities to the item fixture; tests recognise a throw by the growth of
// this list.
class ThrowItemTest : public ItemTest {
protected:
    // The server's entities of the class, in slot order.
    static std::vector<throwable*> Thrown(const char* className)
    {
        std::vector<throwable*> found;
        EntityIterator it;
        while (GameEntity* e = it.NextOfClass(className))
            found.push_back(AsThrowable(e));
        return found;
    }
};

// Calls Trigger directly, without command or animation, so that strength and aim can be set
// exactly. No tick runs between the release and the checks, so position and velocity are still
// those of the launch.
TEST_F(ThrowItemTest, TheReleaseThrowsFromTheEyeAtFourTimesTheStrengthAlongTheAimAndTwiceUp)
{
    // Heading 0 points along +z and a quarter turn along +x. The velocity is 4 x strength along
    // the aim plus 2 x strength straight up: strength 10, level and north, gives z = 40 and y =
    // 20. Aimed 30 degrees up, the aim itself adds 40 x 0.5 = 20 to y, making 40.
    const struct {
        const char* name;
        int strength;
        float heading;
        float pitch;  // positive looks down
        Vector3 velocity;
    } cases[] = {
        {"strength 0", 0, 0.3f, 0.2f, {0, 0, 0}},
        {"level, north", 10, 0.0f, 0.0f, {0, 20, 40}},
        {"level, east", 25, kHalfPi, 0.0f, {100, 50, 0}},
        {"30 degrees up, east", 10, kHalfPi, -30 * kDegree, {40 * std::cos(30 * kDegree), 20 + 40 * std::sin(30 * kDegree), 0}},
    };
    Char* c = Officer("thrower", "120 0 120", 0.0f);
    auto* flashbang = static_cast<ThrowItem*>(TakeOut(c, "Flashbang"));
    ASSERT_NE(flashbang, nullptr);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        c->SetAimAngles(test.heading, test.pitch);
        const Vector3 eye = c->GetEyePosition();
        // Flashbangs from earlier rows stay in the world, so the check is for one more than
        // before, and the newest is read from the end of the slot order.
        const std::size_t before = Thrown("flashbang").size();
        const int count = flashbang->GetCount();
        flashbang->mStrength = test.strength;
        flashbang->Trigger();
        const std::vector<throwable*> after = Thrown("flashbang");
        ASSERT_EQ(after.size(), before + 1);
        const throwable* t = after.back();
        const Vector3 v = t->mPosTargetVel.Get();
        EXPECT_NEAR(v.x, test.velocity.x, 1e-3f);
        EXPECT_NEAR(v.y, test.velocity.y, 1e-3f);
        EXPECT_NEAR(v.z, test.velocity.z, 1e-3f);
        EXPECT_NEAR(t->mPos.Get().x, eye.x, 1e-3f);
        EXPECT_NEAR(t->mPos.Get().y, eye.y, 1e-3f);
        EXPECT_NEAR(t->mPos.Get().z, eye.z, 1e-3f);
        EXPECT_EQ(flashbang->GetCount(), count - 1);
        EXPECT_EQ(flashbang->mLinked.Get(), 0) << "unlinked at the release";
        EXPECT_EQ(t->mOwner.Get().mMagic, c->GetMagic()) << "launched by the thrower";
    }
    // Level with strength s the device leaves the hand at s x sqrt(20).
    const Vector3 level = Thrown("flashbang")[1]->mPosTargetVel.Get();
    // Index 1 is the throw of the second row, strength 10 and level: sqrt(40 x 40 + 20 x 20) =
    // 44.72, which is 10 x sqrt(20). Reordering the rows would break this lookup.
    EXPECT_NEAR(level.Length(), 10.0f * std::sqrt(20.0f), 1e-3f);
}

// Goes the whole way from the command to the animation's release, once per throwable, with a fresh
// officer each time.
TEST_F(ThrowItemTest, EachThrowableThrowsItsTemplateThroughTheThrowAnimation)
{
    const struct {
        const char* item;
        const char* thrownClass;
        bool armed;
    } cases[] = {
        {"Flashbang", "flashbang", true},
        {"CSGas", "csgrenade", true},
        {"Chemlite", "chemlite", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.item);
        Char* c = Officer(std::string("thrower_") + test.item, "120 0 120", kHalfPi);
        CharItem* item = TakeOut(c, test.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mLinked.Get(), 1);
        // GetSkinData reports the row through its second argument; starting at -1 keeps a row that
        // was never written from passing as 0.
        int skin = -1;
        ASSERT_NE(GetSkinData(test.item, &skin), nullptr);
        EXPECT_EQ(c->GetSkinIndex(kHandSkinSlot), skin) << "the model in the hand";
        // The wait below ends as soon as the class has an entity, so none may exist beforehand.
        ASSERT_TRUE(Thrown(test.thrownClass).empty());
        Command(c, "useitem 30");
        EXPECT_EQ(c->mInventory.GetState(), kItemState_Using);
        // The throw animation's release.
        for (int i = 0; i < 10 && Thrown(test.thrownClass).empty(); ++i)
            Tick();
        const std::vector<throwable*> thrown = Thrown(test.thrownClass);
        ASSERT_EQ(thrown.size(), 1u);
        EXPECT_EQ(item->GetCount(), 99);
        // Only the two armed kinds are cast to grenade; the chemlite is left out of the state
        // check.
        if (test.armed) {
            // Armed (state 1) before the launch, whose fuse then burns.
            EXPECT_EQ(static_cast<grenade*>(thrown[0])->mState.Get(), grenade::kGrenade_Fuse);
        }
        // The throw's end takes the last gun (here the empty hands) out again.
        UntilReady(c, 3.0f);
        // Being ready again may come before the switch of items is finished, so up to twenty more
        // ticks are allowed for it.
        for (int i = 0; i < 20 && c->mInventory.GetCurrentItem() != 0; ++i)
            Tick();
        EXPECT_EQ(c->mInventory.GetCurrentItem(), 0);
        c->Remove();
        Tick();
    }
}

// The count is set to 0 after the item is in hand, so what refuses is the use and not the taking
// out. Both ways in are tried: Use returns 0, and the command leaves the inventory in the ready
// state. The second that follows gives a wrongly started throw time to show itself.
TEST_F(ThrowItemTest, NothingIsThrownWhenNoneAreLeft)
{
    Char* c = Officer("thrower", "120 0 120", kHalfPi);
    CharItem* item = TakeOut(c, "Flashbang");
    ASSERT_NE(item, nullptr);
    item->SetCount(0);
    EXPECT_EQ(item->Use(30, nullptr), 0);
    Command(c, "useitem 30");
    EXPECT_EQ(c->mInventory.GetState(), kItemState_Ready);
    Seconds(1.0f);
    EXPECT_TRUE(Thrown("flashbang").empty());
}

// Calls the creators directly, with no ThrowItem in hand and null as the last argument. Both
// grenades still end up in the fuse state, even at zero velocity. The chemlite shows that velocity
// and position are passed on unscaled: z stays 3 and y stays 60, with no strength factor applied.
TEST_F(ThrowItemTest, TheCreatorsArmOnlyAHeldGrenade)
{
    const Vector3 at{200, 60, 160};
    throwable* bang = ThrowItem::CreateFlashbang(at, Vector3{}, nullptr);
    throwable* gas = ThrowItem::CreateCSGrenade(at, Vector3{}, nullptr);
    throwable* light = ThrowItem::CreateChemlite(at, Vector3{1, 2, 3}, nullptr);
    ASSERT_NE(bang, nullptr);
    ASSERT_NE(gas, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(bang->GetClassName(), "flashbang");
    EXPECT_STREQ(gas->GetClassName(), "csgrenade");
    EXPECT_STREQ(light->GetClassName(), "chemlite");
    EXPECT_EQ(static_cast<grenade*>(bang)->mState.Get(), grenade::kGrenade_Fuse);
    EXPECT_EQ(static_cast<grenade*>(gas)->mState.Get(), grenade::kGrenade_Fuse);
    EXPECT_EQ(light->mPosTargetVel.Get().z, 3.0f);
    EXPECT_EQ(light->mPos.Get().y, 60.0f);
}

}  // namespace
