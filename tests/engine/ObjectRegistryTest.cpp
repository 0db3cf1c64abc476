/*
 * Drives an ObjectRegistry with receivers that log what reaches them and envelopes that count
 * their own destruction, so order, drops and frees can all be read after a dispatch. A receiver
 * takes its slot and magic from the registry that EngineGlobals names when it is built, so that
 * pointer is set first. Messages go in through PostMessage and come out in DispatchMessages, which
 * runs passes over the queue. The last test leaves the registry aside and checks who owns the
 * payload of a cloned UIEvent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/Memory.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "engine/UIObject.h"

namespace {

// Every delivery as "name:code", in order.
std::vector<std::string> gDelivered;

class Receiver : public UIObject {
public:
    explicit Receiver(std::string name) : mName(std::move(name)) {}

    int HandleMessage(int code, void*, int) override
    {
        gDelivered.push_back(mName + ":" + std::to_string(code));
        // The callback runs last because it may delete this receiver; no member may be read after
        // it returns.
        if (onMessage)
            onMessage(code);
        return 1;
    }

    std::string mName;
    std::function<void(int code)> onMessage;
};

// Counts the envelopes destroyed, delivered or not.
int gEnvelopesDeleted = 0;

// The registry deletes envelopes itself, so the count lives outside them and tells a dropped
// message from a leaked one.
class CountedEvent : public UIEvent {
public:
    using UIEvent::UIEvent;
    ~CountedEvent() override { ++gEnvelopesDeleted; }
};

class ObjectRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDelivered.clear();
        gEnvelopesDeleted = 0;
        EngineGlobals::mObjectRegistry = &mRegistry;
    }
    // Runs once the receivers local to a test are gone and before mRegistry is destroyed, so the
    // global does not outlive what it points to.
    void TearDown() override { EngineGlobals::mObjectRegistry = nullptr; }

    // PostMessage takes over the envelope, whether it is later delivered, dropped or refused at
    // once.
    void Post(const UIObject& target, int code) { mRegistry.PostMessage(new CountedEvent(target, code)); }

    ObjectRegistry mRegistry;
};

TEST_F(ObjectRegistryTest, AFullQueueFreesThe501stAndDeliversTheFirst500InOrder)
{
    Receiver receiver("r");
    for (int code = 0; code < ObjectRegistry::kMaxPostedMessages; ++code)
        Post(receiver, code);
    EXPECT_EQ(gEnvelopesDeleted, 0);
    // Read before the payload is copied, so an equal figure afterwards means the refused message
    // gave back its payload too, not only its envelope.
    uint32_t before = GetAllocatedBytes();
    void* payload = UIEvent::CopyData("lost", 5);
    mRegistry.PostMessage(new CountedEvent(receiver, 500, payload, 5, 1));
    EXPECT_EQ(gEnvelopesDeleted, 1);
    EXPECT_EQ(GetAllocatedBytes(), before);
    EXPECT_EQ(mRegistry.GetQueueCount(), 500);

    mRegistry.DispatchMessages();
    ASSERT_EQ(gDelivered.size(), 500u);
    for (int code = 0; code < 500; ++code)
        EXPECT_EQ(gDelivered[code], "r:" + std::to_string(code));
    // The 500 delivered and the one refused.
    EXPECT_EQ(gEnvelopesDeleted, 501);
    EXPECT_EQ(mRegistry.GetQueueCount(), 0);
}

TEST_F(ObjectRegistryTest, MessagesPostedDuringDeliveryArriveInTheNextPass)
{
    Receiver a("a");
    Receiver b("b");
    a.onMessage = [&](int code) {
        if (code == 1)
            Post(a, 2);
    };
    Post(a, 1);
    Post(b, 10);
    // One call is enough: the first pass takes a:1 and b:10, and the a:2 posted meanwhile waits
    // for a second pass of the same call.
    mRegistry.DispatchMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"a:1", "b:10", "a:2"}));
    EXPECT_EQ(mRegistry.GetQueueCount(), 0);
}

TEST_F(ObjectRegistryTest, AnEndlessPosterIsCutOffAfter100PassesAndGoesOnNextFrame)
{
    Receiver looper("l");
    // Each delivery posts one successor, so a pass holds exactly one message and deliveries count
    // passes: codes 0 to 99 in the first call, with 100 left waiting.
    looper.onMessage = [&](int code) { Post(looper, code + 1); };
    Post(looper, 0);
    mRegistry.DispatchMessages();
    ASSERT_EQ(gDelivered.size(), 100u);
    EXPECT_EQ(gDelivered.back(), "l:99");
    EXPECT_EQ(mRegistry.GetQueueCount(), 1);

    mRegistry.DispatchMessages();
    ASSERT_EQ(gDelivered.size(), 200u);
    EXPECT_EQ(gDelivered[100], "l:100");
    // The waiting code 200 is now delivered without a successor, so the queue runs empty.
    looper.onMessage = nullptr;
    mRegistry.DispatchMessages();
    EXPECT_EQ(mRegistry.GetQueueCount(), 0);
}

TEST_F(ObjectRegistryTest, MessagesToVanishedReceiversAreDroppedAndFreed)
{
    // Deleted: the slot is empty.
    auto deleted = std::make_unique<Receiver>("deleted");
    Post(*deleted, 1);
    deleted.reset();
    // Replaced: a newer object took the slot and has another magic.
    auto old = std::make_unique<Receiver>("old");
    int oldIndex = old->mIndex;
    Post(*old, 2);
    old.reset();
    Receiver newer("newer");
    // Without the shared slot this would only repeat the empty-slot case; here the magic alone
    // tells old from newer.
    ASSERT_EQ(newer.mIndex, oldIndex);
    // Addressed to slots that never held anything.
    mRegistry.PostMessage(new CountedEvent(-1, 1, 3, nullptr, 0, 0));
    mRegistry.PostMessage(new CountedEvent(9999, 1, 4, nullptr, 0, 0));
    // Deletes itself while its second message waits in the same pass.
    auto* selfDeleting = new Receiver("self");
    // Code 6 is already queued when code 5 deletes the receiver, so the target has to be looked up
    // for each message, not once per pass.
    selfDeleting->onMessage = [selfDeleting](int) { delete selfDeleting; };
    Post(*selfDeleting, 5);
    Post(*selfDeleting, 6);
    Post(newer, 7);

    mRegistry.DispatchMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"self:5", "newer:7"}));
    // Two delivered and five dropped: one each for deleted and old, two for the unused slots, and
    // the second to self.
    EXPECT_EQ(gEnvelopesDeleted, 7);
}

TEST_F(ObjectRegistryTest, SlotsAreReusedFromTheFirstFreeOneMagicsNever)
{
    auto first = std::make_unique<Receiver>("1");
    auto second = std::make_unique<Receiver>("2");
    auto third = std::make_unique<Receiver>("3");
    EXPECT_EQ(second->mIndex, first->mIndex + 1);
    EXPECT_EQ(second->mMagic, first->mMagic + 1);
    int freedIndex = first->mIndex;
    uint32_t lastMagic = third->mMagic;
    // Frees the lowest of three slots while the others stay taken, so the next object has to go
    // back to it rather than behind them.
    first.reset();
    EXPECT_EQ(mRegistry.GetObject(freedIndex), nullptr);

    Receiver reuser("4");
    EXPECT_EQ(reuser.mIndex, freedIndex);
    // If the three had magics 5, 6 and 7, the reuser gets 8 in the slot that 5 had, and a message
    // still addressed to 5 cannot match it.
    EXPECT_EQ(reuser.mMagic, lastMagic + 1);
    EXPECT_EQ(mRegistry.GetObject(freedIndex), &reuser);
}

TEST_F(ObjectRegistryTest, DeletingTheRegistryFreesWhatIsStillQueued)
{
    // A registry of its own, which the test can destroy while a message waits. It replaces the
    // fixture's global before the receiver is built.
    auto registry = std::make_unique<ObjectRegistry>();
    EngineGlobals::mObjectRegistry = registry.get();
    Receiver receiver("r");
    registry->PostMessage(new CountedEvent(receiver, 1, UIEvent::CopyData("abc", 4), 4, 1));
    registry.reset();
    // The receiver outlives its registry, so the pointer is cleared before the receiver's
    // destructor runs.
    EngineGlobals::mObjectRegistry = nullptr;
    EXPECT_EQ(gEnvelopesDeleted, 1);
    EXPECT_EQ(gDelivered.size(), 0u);
}

TEST(UIEvent, CloneCopiesAnOwnedPayloadAndSharesAForeignOne)
{
    char text[] = "payload";
    // The size 8 covers the seven letters and the terminator; the final 0 leaves the block with
    // the caller, so a clone may point to the same bytes.
    UIEvent foreign(3, 7, 42, text, 8, 0);
    std::unique_ptr<UIEvent> foreignCopy(UIEvent::Clone(&foreign));
    EXPECT_EQ(foreignCopy->mData, text);
    EXPECT_EQ(foreignCopy->mOwnsData, 0);

    UIEvent owned(3, 7, 42, UIEvent::CopyData(text, 8), 8, 1);
    std::unique_ptr<UIEvent> ownedCopy(UIEvent::Clone(&owned));
    EXPECT_NE(ownedCopy->mData, owned.mData);
    EXPECT_EQ(std::memcmp(ownedCopy->mData, text, 8), 0);
    EXPECT_EQ(ownedCopy->mTargetIndex, 3);
    EXPECT_EQ(ownedCopy->mTargetMagic, 7u);
    EXPECT_EQ(ownedCopy->mCode, 42);
    EXPECT_EQ(ownedCopy->mSize, 8);
    EXPECT_EQ(ownedCopy->mOwnsData, 1);

    // An owned block of size 0 must not become owned twice either.
    UIEvent empty(3, 7, 42, UIEvent::CopyData(nullptr, 0), 0, 1);
    std::unique_ptr<UIEvent> emptyCopy(UIEvent::Clone(&empty));
    // Two null pointers would fail here as well, so an owned payload of size 0 still needs a block
    // of its own.
    EXPECT_NE(emptyCopy->mData, empty.mData);
}

}  // namespace
