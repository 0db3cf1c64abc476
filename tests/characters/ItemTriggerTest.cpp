// The timed target items on the demo office, used by an element officer through its commands, the
// state tables and the work animation's events: the toolkit's work times by target, the progress
// while the work runs, what cancels it, and the C2 charge placed, kept and blown.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characters/ItemFixture.h"
#include "characters/ItemTrigger.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/tables/GameEvents.h"

namespace {

// Standing here, heading +x, the middle of the front door's leaf is straight ahead.
constexpr const char* kBeforeFrontDoor = "350 0 160";

// Starts an officer's timed work on a named target and follows it through the inventory state, the
// item's progress and the target's own fields. StartWork returns the item only while its use is
// running, so a test asserts on the pointer before it reads times or progress. From there the
// tests advance the clock themselves, either to the end of the work or to the moment that
// interrupts it.
class ItemTriggerTest : public ItemTest {
protected:
    door* FrontDoor() { return Find<door>("door", "front_door"); }
    // The officer with the item out, its use started on the named target.
    ItemTrigger* StartWork(Char* c, const char* item, const char* target)
    {
        // The cast is unchecked: the name must be that of an item whose class derives from
        // ItemTrigger. A null from TakeOut passes through it and is caught below.
        auto* tool = static_cast<ItemTrigger*>(TakeOut(c, item));
        if (!tool)
            return nullptr;
        Command(c, std::string("useitem ") + target);
        // The state is read with no tick after the command, so a refused use shows at once and
        // gives null.
        return c->mInventory.GetState() == kItemState_Using ? tool : nullptr;
    }
};

TEST_F(ItemTriggerTest, TheToolkitsWorkTakesItsTimeByTargetAndEndsWithTheCommand)
{
    auto* witness = MakeRecorder("witness");
    // The delay of 8 differs from the 5 seconds expected below, so a work time taken from the
    // trigger's delay would fail the case.
    Make<trigger>("trigger",
                  {"TargetName=panel", "spawnflags=32", "TriggerDelay=8", "Origin=776 50 160", "Target=witness=killed"});
    const struct {
        const char* name;
        const char* target;
        const char* origin;
        float heading;
        float seconds;
    } cases[] = {
        {"a locked closed door", "front_door", kBeforeFrontDoor, kHalfPi, 5.0f},
        {"an unlocked closed door", "door1", "584 0 200", 0.0f, 0.5f},
        {"a trigger that takes the toolkit, whatever its delay", "panel", "740 0 160", kHalfPi, 5.0f},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Char* c = Officer(std::string("worker_") + test.target, test.origin, test.heading);
        ASSERT_NE(c, nullptr);
        ItemTrigger* toolkit = StartWork(c, "Toolkit", test.target);
        ASSERT_NE(toolkit, nullptr) << "the work did not start";
        EXPECT_FLOAT_EQ(toolkit->mUseTime, test.seconds);
        // Work that has just begun reports one; zero is the value for no work at all.
        EXPECT_EQ(toolkit->GetUseProgress(), 1);
        // The work lasts its animation, whatever the time; then the target gets the command.
        UntilReady(c, 8.0f);
        EXPECT_EQ(toolkit->GetUseProgress(), 0);
        // A zero magic means that the item's handle to the target has been cleared.
        EXPECT_EQ(toolkit->mUseTarget.Get().mMagic, 0u);
        c->Remove();
        Tick();
    }
    door* front = FrontDoor();
    EXPECT_EQ(front->mLocked.Get(), 0) << "the picked lock";
    EXPECT_NE(front->mState.Get(), door::kDoorState_Closed);
    EXPECT_NE(Find<door>("door", "door1")->mState.Get(), door::kDoorState_Closed);
    // Exactly one command: the work must not fire the trigger twice.
    ASSERT_EQ(witness->mCommands.size(), 1u) << "the trigger fired";
    EXPECT_EQ(witness->mCommands[0], "killed");
}

TEST_F(ItemTriggerTest, TheProgressRunsFromOneTo99AndNeverWrapsOnceTheTimeIsUp)
{
    for (const char* target : {"front_door", "door1"}) {
        SCOPED_TRACE(target);
        const bool front = std::string(target) == "front_door";
        Char* c = Officer(std::string("worker_") + target, front ? kBeforeFrontDoor : "584 0 200",
                          front ? kHalfPi : 0.0f);
        ItemTrigger* toolkit = StartWork(c, "Toolkit", target);
        ASSERT_NE(toolkit, nullptr);
        const float start = GameApp::mGameTime;
        int highest = 0;
        bool pastTheTime = false;
        // The time limit of 8 seconds keeps work that does not end from hanging the test.
        while (c->mInventory.GetState() == kItemState_Using && GameApp::mGameTime - start < 8.0f) {
            Tick();
            // The tick itself may have ended the work, and the progress then no longer belongs to
            // it.
            if (c->mInventory.GetState() != kItemState_Using)
                break;
            const int progress = toolkit->GetUseProgress();
            // The margin is half a tick of 100 ms. It leaves out the sample that falls on the end
            // time, where float rounding would decide on which side it lands.
            if (GameApp::mGameTime - start < toolkit->mUseTime - 0.05f) {
                EXPECT_GE(progress, 1);
                EXPECT_LE(progress, 99);
                EXPECT_GE(progress, highest) << "the bar went back";
                highest = progress;
            } else if (GameApp::mGameTime - start > toolkit->mUseTime + 0.05f) {
                pastTheTime = true;
                EXPECT_GE(progress, 100) << "at " << GameApp::mGameTime - start << " s";
            }
        }
        // Without this the check for 100 and above could pass by never having run, if the work
        // ended as soon as its time was up.
        EXPECT_TRUE(pastTheTime);
        // Only the five-second door has samples late enough, up to about 4.9 s. The half-second
        // door is last sampled at about 0.4 s, some 80 percent of its time.
        if (front) {
            EXPECT_GE(highest, 90);
        }
        c->Remove();
        Tick();
    }
}

TEST_F(ItemTriggerTest, WalkingOffOrTurningAwayCancelsTheWorkWithoutACommand)
{
    const struct {
        const char* name;
        float reach;  // from the door's position, where the officer is put during the work (0: stays)
        float turn;   // added to the heading
        bool removeTarget;
        bool cancels;
    } cases[] = {
        {"turned 91 degrees away", 0, 91 * kDegree, false, true},
        {"turned 89 degrees away", 0, 89 * kDegree, false, false},
        {"walked off to 77 units", 77, 0, false, true},
        {"stepped back to 75 units", 75, 0, false, false},
        {"the target gone", 0, 0, true, true},  // last: the door goes
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        door* d = FrontDoor();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->mState.Get(), door::kDoorState_Closed);
        // A case that ran to its end has picked the lock, so it is locked again here; the check of
        // the lock after the work means nothing otherwise.
        d->mLocked = 1;
        Char* c = Officer("worker", kBeforeFrontDoor, kHalfPi);
        ItemTrigger* toolkit = StartWork(c, "Toolkit", "front_door");
        ASSERT_NE(toolkit, nullptr);
        Tick();
        // The reach is the straight distance in space, so the height difference is taken out to
        // get the step along x. With a reach of 77 and a rise of 30 the officer stands sqrt(5929 -
        // 900), about 70.9 units, before the door, on the door's own z.
        if (test.reach > 0.0f) {
            const Vector3 door = d->mPos.Get();
            const float rise = door.y - c->mPos.Get().y;
            c->SetPosition({door.x - std::sqrt(test.reach * test.reach - rise * rise), c->mPos.Get().y, door.z});
        }
        // Only the aim turns. The cases of 89 and 91 degrees lie on either side of a right angle,
        // and the ones that move the officer keep the aim at the door.
        c->SetAimAngles(kHalfPi + test.turn, 0.0f);
        if (test.removeTarget)
            d->Remove();
        Tick();
        Tick();
        if (test.cancels) {
            EXPECT_EQ(c->mInventory.GetState(), kItemState_Ready);
            EXPECT_EQ(toolkit->GetUseProgress(), 0);
            EXPECT_EQ(toolkit->mUseTarget.Get().mMagic, 0u);
            // Longer than the five seconds of the work, so a command that was merely late would
            // show too.
            Seconds(6.0f);
            // The door is not read once it has been removed.
            if (!test.removeTarget) {
                EXPECT_EQ(d->mLocked.Get(), 1) << "a cancelled work sends nothing";
            }
        } else {
            EXPECT_EQ(c->mInventory.GetState(), kItemState_Using);
            EXPECT_GT(toolkit->GetUseProgress(), 0);
            UntilReady(c, 8.0f);
            EXPECT_EQ(d->mLocked.Get(), 0);
            // Shut again for the next case.
            Seconds(1.0f);
            // The finished work opened the door, and the next case asserts that it is closed.
            d->ExecuteCommandString("close", nullptr);
            Seconds(1.5f);
        }
        c->Remove();
        Tick();
    }
}

TEST_F(ItemTriggerTest, AChargeIsPlacedOnAClosedDoorKeptInHandAndBlownWhereverTheOfficerAims)
{
    door* front = FrontDoor();
    Char* c = Officer("breacher", kBeforeFrontDoor, kHalfPi);
    auto* c2 = static_cast<Semtex*>(TakeOut(c, "Semtex"));
    ASSERT_NE(c2, nullptr);
    const int count = c2->GetCount();

    // Refused: an open door, a door whose flag 4 forbids a charge.
    door* open = Find<door>("door", "dock_door");
    ASSERT_EQ(open->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(c2->CanUseOn(open), 0);
    // The flag is added to the door's own flags and masked out again afterwards, so the others
    // stay as the map set them.
    front->mFlags = front->mFlags.Get() | door::kFlag_NoSemtex;
    Command(c, "useitem front_door");
    EXPECT_EQ(c->mInventory.GetState(), kItemState_Ready);
    front->mFlags = front->mFlags.Get() & ~door::kFlag_NoSemtex;

    Command(c, "useitem front_door");
    ASSERT_EQ(c->mInventory.GetState(), kItemState_Using);
    EXPECT_FLOAT_EQ(c2->mUseTime, Semtex::kDefaultApplyTime);
    UntilReady(c, 6.0f);
    EXPECT_EQ(front->mSemtexPlaced.Get(), 1) << "PlaceSemtex with the officer's position";
    EXPECT_EQ(c2->GetUseProgress(), ItemTrigger::kProgress_Placed);
    EXPECT_EQ(c2->mLinked.Get(), 0);
    // The mLinked field is zero here, so this answer has to come from the placed charge.
    EXPECT_EQ(c2->IsLinked(), 1) << "a placed charge keeps the item in hand";
    EXPECT_EQ(c2->GetCount(), count) << "the count drops at the blow";
    EXPECT_EQ(c->mInventory.GetCurrentItem(), c->mInventory.FindItemIndex("Semtex"));

    // Aimed elsewhere, without a target: the placed charge blows the front door.
    c->SetAimAngles(-kHalfPi, 0.0f);
    Tick();
    // Events left from the placing are emptied out, so a UsedSemtex found below can only come from
    // the blow.
    while (PopClientGameEvent()) {
    }
    Command(c, "useitem 0");
    EXPECT_EQ(c->mInventory.GetState(), kItemState_Ready) << "the blow is at once";
    EXPECT_EQ(c2->GetCount(), count - 1);
    EXPECT_EQ(c2->GetUseProgress(), 0);
    EXPECT_EQ(front->mSemtexPlaced.Get(), 0);
    bool usedSemtex = false;
    // The event is looked for over five ticks. The queue is drained in each one, and a code of
    // zero ends the inner loop.
    for (int i = 0; i < 5; ++i) {
        Tick();
        // The event's id is in the low eight bits of the code; the higher bits are masked off
        // before the comparison. The result is gathered with an or, so a later event of another
        // kind does not clear it.
        while (uint32_t code = PopClientGameEvent())
            usedSemtex |= int(code & 0xFF) == GetGameEventId("UsedSemtex");
    }
    EXPECT_TRUE(usedSemtex);
    EXPECT_NE(front->mState.Get(), door::kDoorState_Closed) << "breached";
}

}  // namespace
