/*
 * Builds entity records by hand, puts them in server and client lists, and compares what comes out
 * with exact log entries, counts and bytes. List and handle tests work on slot numbers and magics
 * alone. The pass tests read the order of events from a log that the entity shares with one of its
 * members. The write tests store into members, run the changed-record list through a batch, and
 * read the messages back from a transport that keeps them. The last group feeds damaged or foreign
 * messages in and checks which are dropped and which are fatal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEntities.h"
#include "engine/Stream.h"
#include "game/tables/ParamList.h"
#include "objects/Client.h"
#include "objects/ClientSlot.h"
#include "objects/EntityHandle.h"
#include "objects/EntityList.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "objects/NotifyProperty.h"
#include "objects/Server.h"
#include "support/FatalCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shared by the tests that watch ownership; each sets it to zero first, so the counts don't depend
// on test order.
int gDestroyed = 0;

// Makes a release visible: the count rises only when the record is really destroyed, not when a
// list merely forgets the pointer.
struct CountedRecord : EntityRecord {
    ~CountedRecord() override { ++gDestroyed; }
};

// Keeps what the batch sends.
class CaptureTransport : public MessageTransport {
public:
    // Owns a copy of the message bytes, so a payload can still be compared after the batch and its
    // message are gone.
    struct Sent {
        int reliable;
        Bytes payload;
    };
    int Send(const NetMessage* message, int reliable) override
    {
        mSent.push_back({reliable, Bytes(message->mData, message->mData + message->mSize)});
        return 1;
    }
    // Reading and broadcasting report success without recording anything, so a message sent by
    // broadcast would not show up in mSent.
    int Read(UIWindow*) override { return 1; }
    int Broadcast(const NetMessage*, int) override { return 1; }
    std::vector<Sent> mSent;
};

// Low byte first: U16(0x0102) gives 02 01. The casts keep just the low eight bits of each shifted
// value.
Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// Joins the parts in order. An empty part adds nothing, which is how a record without a body comes
// out as a bare header.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One type-7 batch record of the test entity in slot 5, magic 0x01020304.
Bytes EntityRecordBytes(uint16_t msg, const Bytes& body)
{
    // The length counts what follows the first two words: slot 4, magic 4, message 2 and class id
    // 2 make 12, plus the body. With kHealth7 and kEnd the body is 9 bytes, so the length is 21
    // and the whole record 29.
    return Cat({U32(7), U32(12 + static_cast<uint32_t>(body.size())), U32(5), U32(0x01020304), U16(msg),
                U16(kTestDerivedId), body});
}

// Closes a member list. An update with no members has no terminator either: its body is empty.
const Bytes kEnd = U16(0xFFFF);
const Bytes kHealth7 = Cat({U16(0), {2}, U32(7)});   // index 0, int, 7
const Bytes kCount3 = Cat({U16(5), {1}, U16(3)});    // index 5, short, 3

// ---------------------------------------------------------------- EntityList

TEST(EntityList, AFullListIsFatal)
{
    // One record more than the list can hold; the extra one at the back is used to overflow it.
    std::vector<EntityRecord> records(EntityList::kMaxEntities + 1);
    auto list = std::make_unique<EntityList>(0);
    for (int i = 0; i < EntityList::kMaxEntities; ++i)
        ASSERT_EQ(list->Add(&records[static_cast<size_t>(i)]), i);
    EXPECT_EQ(CaptureFatal([&] { list->Add(&records.back()); }), "Entity list is full");

    // A single free slot makes the list usable again. Add returns the hole's number, 7, and the
    // empty captured text means nothing fatal was raised.
    list->RemoveAt(7);
    EXPECT_EQ(CaptureFatal([&] { EXPECT_EQ(list->Add(&records.back()), 7); }), "");
}

TEST(EntityList, AddFillsHolesAndSetAtGrowsTheCount)
{
    EntityRecord a, b, c, d;
    EntityList list(0);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // Removing leaves a hole instead of shifting: a and c keep slots 0 and 2, d then takes slot 1,
    // and the count stays 3.
    list.Remove(&b);
    EXPECT_EQ(list.Find(&b), -1);
    EXPECT_EQ(list.Add(&d), 1);
    EXPECT_EQ(list.GetCount(), 3);

    // The count is the highest used slot plus one, so writing slot 10 makes it 11 and the gap from
    // 3 to 9 reads as null.
    list.SetAt(10, &b);
    EXPECT_EQ(list.GetCount(), 11);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(list.GetAt(i), nullptr);
    EXPECT_EQ(list.Find(&b), 10);
    // Slots outside the range are ignored on writing and read as null, so neither call changes the
    // count.
    list.SetAt(-1, &a);
    list.SetAt(EntityList::kMaxEntities, &a);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_EQ(list.GetAt(11), nullptr);
    EXPECT_EQ(list.GetAt(-3), nullptr);
}

TEST(EntityList, AnOwningListReleasesWhatItDrops)
{
    gDestroyed = 0;
    {
        // The constructor argument decides ownership: 1 releases records that are dropped, 0
        // leaves them alone.
        EntityList owning(1);
        owning.Add(new CountedRecord);
        owning.Add(new CountedRecord);
        auto* kept = new CountedRecord;
        owning.SetAt(1, kept);   // releases the record that was there
        EXPECT_EQ(gDestroyed, 1);
        owning.SetAt(1, kept);   // the same record again is kept
        EXPECT_EQ(gDestroyed, 1);
        owning.RemoveAt(0);
        EXPECT_EQ(gDestroyed, 2);

        // Both lists now hold the same record, but dropping it from the non-owning one destroys
        // nothing.
        EntityList pointing(0);
        pointing.Add(kept);
        pointing.RemoveAt(0);
        EXPECT_EQ(gDestroyed, 2);
    }
    // The owning list still held the kept record, and its destructor released it, which is the
    // third destruction.
    EXPECT_EQ(gDestroyed, 3);
}

// ---------------------------------------------------------------- EntityHandle

TEST(EntityHandle, ResolvesOnlyWhileTheSlotHoldsTheSameMagic)
{
    auto server = std::make_unique<Server>();
    EntityList& all = server->mAllEntities;
    std::vector<EntityRecord*> made;
    // Slots 0 to 6 get magics 100 to 106, so slot i holds 100 + i; the cases below rely on that.
    for (uint32_t magic = 100; magic < 107; ++magic) {
        EntityRecord* record = CreateTestRecord(1, "testbase", magic);
        record->mIndex = all.Add(record);
        made.push_back(record);
    }
    EntityHandle old;
    // The handle remembers 5:105. Once slot 5 is reused with magic 200 the index still fits but
    // the magic doesn't, so the old handle resolves to null instead of to the newcomer.
    old.SetFromRecordPtr(made[5]);
    all.RemoveAt(5);
    EntityRecord* reuse = CreateTestRecord(1, "testbase", 200);
    reuse->mIndex = all.Add(reuse);
    ASSERT_EQ(reuse->mIndex, 5);
    EntityHandle fresh;
    fresh.SetFromRecordPtr(reuse);

    // Slot 2 holds magic 102, so 0 and 103 both fail there, the latter although slot 3 has it.
    // Index 7 is one past the last record, and 0xFFFFFFFF would be -1 if taken as signed.
    const struct {
        EntityHandle handle;
        EntityRecord* expected;
    } cases[] = {
        {old, nullptr},
        {fresh, reuse},
        {{2, 102}, made[2]},
        {{2, 0}, nullptr},
        {{2, 103}, nullptr},
        {{7, 107}, nullptr},
        {{0xFFFFFFFFu, 100}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.handle.ResolveIn(all), c.expected) << c.handle.mIndex << ":" << c.handle.mMagic;
    EXPECT_EQ(fresh.ResolveServer(), reuse->mEntity);
    EXPECT_EQ(old.ResolveServer(), nullptr);
    EXPECT_EQ(fresh.ResolveClient(), nullptr);   // no client

    // The walk starts from a default handle, includes slot 0 and steps over the emptied slot 3, so
    // it visits 6 of the 7 slots.
    all.RemoveAt(3);
    EntityHandle cursor;
    int visited = 0;
    while (cursor.NextServerEntity())
        ++visited;
    EXPECT_EQ(visited, 6);
}

TEST(EntityHandle, TextFormAndEmptyHandles)
{
    EntityHandle h;
    h.FromText("  12:345");
    EXPECT_EQ(h.mIndex, 12u);
    EXPECT_EQ(h.mMagic, 345u);
    EXPECT_STREQ(h.ToText(), "12:345");
    for (const char* bad : {"12", "", "x:1", static_cast<const char*>(nullptr)}) {
        // Set to 1:1 beforehand so that a zero result proves the text cleared the handle. A partly
        // readable text such as "12" clears both halves rather than keeping the index.
        h.Set(1, 1);
        h.FromText(bad);
        EXPECT_EQ(h.mIndex, 0u);
        EXPECT_EQ(h.mMagic, 0u);
    }
    h.SetFromRecordPtr(nullptr);
    EXPECT_EQ(h.mMagic, 0u);
}

TEST(EntityHandle, SavedFormIsIndexThenMagicInTwoTransfers)
{
    EntityHandle h;
    h.Set(0x0102, 0xA0B0C0D0u);
    MemoryStream out;
    out.SetBuffer(nullptr, 8, true, kStreamMode_Write);
    EXPECT_EQ(h.Save(&out), 1);
    Bytes saved(out.GetData(), out.GetData() + 8);
    EXPECT_EQ(saved, Cat({U32(0x0102), U32(0xA0B0C0D0u)}));

    // The two halves load separately. With 6 bytes the index is read, but the 2 left are too few
    // for the magic, which stays 0; with 3 bytes not even the index loads. Both report failure.
    const struct {
        uint32_t size;
        int result;
        uint32_t index;
        uint32_t magic;
    } cases[] = {{8, 1, 0x0102, 0xA0B0C0D0u}, {6, 0, 0x0102, 0}, {3, 0, 0, 0}};
    for (const auto& c : cases) {
        MemoryStream in;
        in.SetBuffer(saved.data(), c.size, false, kStreamMode_Read);
        EntityHandle back;
        EXPECT_EQ(back.Load(&in), c.result) << c.size;
        EXPECT_EQ(back.mIndex, c.index) << c.size;
        EXPECT_EQ(back.mMagic, c.magic) << c.size;
    }
}

// ---------------------------------------------------------------- per-record passes

// A member that asks for frame updates and tells the entity when it gets one.
class TickMember : public IntProperty {
public:
    // Writes into the entity's own log, so member and entity events appear in one sequence and
    // their relative order can be checked.
    explicit TickMember(std::vector<std::string>* log) : IntProperty(kPropertyMode_Local, 0), mLog(log) {}
    int NeedsFrameUpdate() override { return 1; }
    void FrameUpdate(float, int onServer) override { mLog->push_back(onServer ? "frame:server" : "frame:client"); }
    std::vector<std::string>* mLog;
};

struct PassFixture {
    PassFixture(int side)
    {
        record = new EntityRecord;
        record->mSide = side;
        record->mMagic = 9;
        // Neither constructor below is passed the record, so both objects have to be made while it
        // is set as under construction. It is cleared afterwards so that later objects don't
        // attach to it.
        EntityRecord::SetUnderConstruction(record);
        entity = new TestBase;
        tick = std::make_unique<TickMember>(&entity->mLog);
        EntityRecord::SetUnderConstruction(nullptr);
    }
    ~PassFixture() { record->Release(); }
    EntityRecord* record;
    TestBase* entity;
    std::unique_ptr<TickMember> tick;
};

TEST(EntityListPasses, ServerPassesRunInTheirOrderOverOccupiedSlots)
{
    PassFixture a(1), b(1);
    ParamList params;
    params.Add("TargetName", "a_name_that_is_longer_than_thirty_one_characters");
    a.record->Spawn(0, 0, params);   // collects the frame-updated member
    b.record->Spawn(0, 0, params);
    EXPECT_EQ(std::string(a.record->mName), std::string("a_name_that_is_longer_than_thir"));

    EntityList list(0);
    // Slots 1 and 2 stay empty, so each pass has to step over null entries to reach the second
    // record.
    list.SetAt(0, a.record);
    list.SetAt(3, b.record);
    list.ThinkAll(0.1f);
    list.PostSpawnAll();
    list.EndFrameAll();
    const std::vector<std::string> expected = {"frame:server", "update", "begin", "postspawn", "end"};
    EXPECT_EQ(a.entity->mLog, expected);
    EXPECT_EQ(b.entity->mLog, expected);
}

TEST(EntityListPasses, TheFirstClientUpdateCreatesTheSceneObjectsOnce)
{
    auto client = std::make_unique<Client>();
    PassFixture a(0);
    // An update without any bytes is accepted. It is sent twice, yet "scene" appears once in the
    // log, ahead of the frame entries.
    EXPECT_EQ(a.record->OnClientMessage(kEntityMsg_PropertyUpdate, nullptr, 0), 1);
    EXPECT_EQ(a.record->OnClientMessage(kEntityMsg_PropertyUpdate, nullptr, 0), 1);
    EntityList list(0);
    list.Add(a.record);
    list.ClientFrameAll(0.1f);
    EXPECT_EQ(a.entity->mLog, (std::vector<std::string>{"scene", "frame:client", "sceneupdate"}));
    EXPECT_NE(a.record->mLastUpdateTime, 0u);
}

TEST(EntityListPasses, RemovalOnTheClientDestroysTheRecord)
{
    auto client = std::make_unique<Client>();
    gDestroyed = 0;
    auto* record = new CountedRecord;
    client->mAllEntities.SetAt(4, record);
    client->mChangedRecords.Add(record);
    EXPECT_EQ(record->OnClientMessage(kEntityMsg_Remove, nullptr, 0), 1);
    EXPECT_EQ(gDestroyed, 1);
    // The record is already destroyed here. The Find below only compares its address and must not
    // read through it.
    EXPECT_EQ(client->mAllEntities.GetAt(4), nullptr);
    EXPECT_EQ(client->mChangedRecords.Find(record), -1);
}

// ---------------------------------------------------------------- WriteUpdate

class WriteUpdateTest : public ::testing::Test {
protected:
    // Also called by hand for each write case, which gives every case a new server and a record
    // with nothing stored. Slot 5 and the magic match the header that EntityRecordBytes builds.
    void SetUp() override
    {
        mServer = std::make_unique<Server>();
        mRecord = CreateTestRecord(1, "testderived", 0x01020304);
        ASSERT_NE(mRecord, nullptr);
        mServer->mAllEntities.SetAt(5, mRecord);
        mRecord->mIndex = 5;
        mEntity = EntityOf<TestDerived>(mRecord);
    }

    // Ends the tick's member work (as the server does) and writes the record for client 0.
    std::vector<CaptureTransport::Sent> Write(int full)
    {
        // Lives only for this call, so each write begins the batch anew with its own transport,
        // and the captured messages are returned as a copy.
        CaptureTransport transport;
        mServer->mBatch.Begin(&transport, 0, 10, 0);
        mServer->mChangedRecords.MarkChangedAll();
        mServer->mChangedRecords.WriteUpdates(0, full);
        mServer->mBatch.Flush(0);
        mServer->mBatch.ResetCounters();
        // The changed state is cleared through the list, so this must come before the list is
        // emptied. Without both steps the next write would carry over this one's changes.
        mServer->mChangedRecords.ClearChanged();
        mServer->mChangedRecords.Empty();
        return transport.mSent;
    }

    std::unique_ptr<Server> mServer;
    EntityRecord* mRecord = nullptr;
    TestDerived* mEntity = nullptr;
};

// Says what is stored before the write and which messages must come out, in sending order.
struct WriteCase {
    const char* name;
    bool storeHealth;
    bool storeCount;
    bool removed;
    int full;
    std::vector<CaptureTransport::Sent> expected;
};

TEST_F(WriteUpdateTest, WritesTheRemovedFullAndRegularForms)
{
    // mCount is reliable and mHealth is not. Removal replaces everything stored with one bodiless
    // 65003. A full update is one reliable message, reliable members first, sent even when nothing
    // is queued. A regular update splits the parts into a reliable and an unreliable message and
    // sends nothing for an empty part. For both parts in full, the body is 5 + 7 + 2 = 14 bytes
    // and the length field 26.
    const WriteCase cases[] = {
        {"removed", true, true, true, 0, {{1, EntityRecordBytes(65003, {})}}},
        {"full, nothing queued", false, false, false, 1, {{1, EntityRecordBytes(65000, {})}}},
        {"full, both parts", true, true, false, 1, {{1, EntityRecordBytes(65000, Cat({kCount3, kHealth7, kEnd}))}}},
        {"full, reliable only", false, true, false, 1, {{1, EntityRecordBytes(65000, Cat({kCount3, kEnd}))}}},
        {"full, unreliable only", true, false, false, 1, {{1, EntityRecordBytes(65000, Cat({kHealth7, kEnd}))}}},
        {"regular, both parts", true, true, false, 0,
         {{1, EntityRecordBytes(65000, Cat({kCount3, kEnd}))}, {0, EntityRecordBytes(65000, Cat({kHealth7, kEnd}))}}},
        {"regular, unreliable only", true, false, false, 0, {{0, EntityRecordBytes(65000, Cat({kHealth7, kEnd}))}}},
        {"regular, nothing queued", false, false, false, 0, {}},
    };
    for (const WriteCase& c : cases) {
        SetUp();
        if (c.storeHealth)
            mEntity->mHealth = 7;
        if (c.storeCount)
            mEntity->mCount = 3;
        mEntity->mActions = 9;   // client to server: never written by the server
        // Storing mHealth or mCount already lists the record, and the check keeps it from being
        // listed twice.
        if (c.full && mServer->mChangedRecords.Find(mRecord) < 0)
            mServer->mChangedRecords.Add(mRecord);   // a full update writes every record
        if (c.removed)
            mServer->RemoveEntity(mRecord);
        const auto sent = Write(c.full);
        // Has to stop on a mismatch, because the loop below indexes the expected messages by the
        // number sent.
        ASSERT_EQ(sent.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].reliable, c.expected[i].reliable) << c.name;
            EXPECT_EQ(sent[i].payload, c.expected[i].payload) << c.name;
        }
    }
}

TEST_F(WriteUpdateTest, AValueAlreadySentIsNotSentAgain)
{
    mEntity->mHealth = 7;
    ASSERT_EQ(Write(0).size(), 1u);
    // Storing the 7 that was already sent yields no message, while the 8 below differs and yields
    // one.
    mEntity->mHealth = 7;
    EXPECT_TRUE(Write(0).empty());
    mEntity->mHealth = 8;
    EXPECT_EQ(Write(0).size(), 1u);
}

TEST_F(WriteUpdateTest, ResendAllMakesTheFullUpdateCarryEveryServerMember)
{
    // Nothing has been stored, so the members appear with their zero values only because of this
    // call. The write then goes through the list of all entities, since the record need not be in
    // the changed list.
    mServer->mAllEntities.ResendAll(0);
    CaptureTransport transport;
    mServer->mBatch.Begin(&transport, 0, 10, 0);
    mServer->mAllEntities.WriteUpdates(0, 1);
    mServer->mBatch.Flush(0);
    ASSERT_EQ(transport.mSent.size(), 1u);
    const Bytes armor = Cat({U16(1), {0}, {0}});
    const Bytes count = Cat({U16(5), {1}, U16(0)});
    const Bytes health = Cat({U16(0), {2}, U32(0)});
    const Bytes pos = Cat({U16(3), {6}, U32(0), U32(0), U32(0)});
    // Indices run 1, 5 and then 0, 3: the reliable-first grouping puts mCount ahead of mHealth
    // despite its higher index. Index 4 is missing because the client writes it.
    EXPECT_EQ(transport.mSent[0].payload, EntityRecordBytes(65000, Cat({armor, count, health, pos, kEnd})));
}

TEST(SendClientChanges, WritesTheClientsMembersForTheServer)
{
    auto client = std::make_unique<Client>();
    EntityRecord* record = CreateTestRecord(0, "testderived", 0x01020304);
    client->mAllEntities.SetAt(5, record);
    record->mIndex = 5;
    auto* entity = EntityOf<TestDerived>(record);
    entity->mActions = 9;
    entity->mHealth = 4;   // server to client: never written by the client
    // Storing into the member was enough to put the record in the client's changed list.
    ASSERT_EQ(client->mChangedRecords.Find(record), 0);

    CaptureTransport transport;
    client->mBatch.Begin(&transport, 10, 0, 0);
    client->mChangedRecords.MarkChangedAll();
    client->mChangedRecords.SendClientChanges();
    client->mBatch.Flush(0);
    ASSERT_EQ(transport.mSent.size(), 1u);
    EXPECT_EQ(transport.mSent[0].reliable, 0);
    EXPECT_EQ(transport.mSent[0].payload, EntityRecordBytes(65000, Cat({U16(4), {2}, U32(9), kEnd})));
}

// ---------------------------------------------------------------- input from a peer

TEST_F(WriteUpdateTest, MalformedMessagesFromAClientAreDropped)
{
    // A slot may update only the entity it names. This one names 5, the record's slot, while the
    // stranger names 9.
    ClientSlot owner;
    owner.mClientId = 0;
    owner.mEntityIndex = 5;
    ClientSlot stranger;
    stranger.mClientId = 1;
    stranger.mEntityIndex = 9;

    // Well formed, so when the stranger or a null slot sends it, the sender alone is the reason it
    // is dropped.
    const Bytes actions = Cat({U16(4), {2}, U32(33), kEnd});
    const Bytes payloads[] = {
        Cat({U16(4000), {2}, U32(1), kEnd}),   // index past the members
        Cat({U16(4), {3}, U32(1), kEnd}),      // wrong type id
        Cat({U16(0), {2}, U32(1), kEnd}),      // a server-to-client member
        Cat({U16(4), {2}, {1, 2}}),            // value cut short
        Cat({U16(4)}),                         // header cut short
        {0xFE},
    };
    // One capture covers all the calls: bad input from a client must be ignored without stopping
    // the server.
    const std::string fatal = CaptureFatal([&] {
        for (const Bytes& p : payloads)
            mRecord->OnServerMessage(kEntityMsg_PropertyUpdate, p.data(), static_cast<int>(p.size()), &owner);
        mRecord->OnServerMessage(kEntityMsg_PropertyUpdate, actions.data(), static_cast<int>(actions.size()), &stranger);
        mRecord->OnServerMessage(kEntityMsg_PropertyUpdate, actions.data(), static_cast<int>(actions.size()), nullptr);
        const Bytes bogusNotice(64, 0xAB);
        mRecord->OnServerMessage(kEntityMsg_Notify, bogusNotice.data(), static_cast<int>(bogusNotice.size()), &owner);
        // Has no terminating zero, so the command has to be read by its size of 7. The trigger
        // count of 1 also shows that the calls before it didn't end the run.
        const char command[] = {'t', 'r', 'i', 'g', 'g', 'e', 'r'};
        mRecord->OnServerMessage(kEntityMsg_Command, command, sizeof command, &owner);
        mRecord->OnServerMessage(4242, nullptr, 0, &owner);
    });
    EXPECT_EQ(fatal, "");
    EXPECT_EQ(mEntity->mActions.Get(), 0);
    EXPECT_EQ(mEntity->mHealth.Get(), 0);
    EXPECT_EQ(mEntity->mNotices, 0);
    EXPECT_EQ(mEntity->mTriggers, 1);

    // The same bytes now take effect, which shows that the earlier zeros came from rejection and
    // not from a bad message.
    mRecord->OnServerMessage(kEntityMsg_PropertyUpdate, actions.data(), static_cast<int>(actions.size()), &owner);
    EXPECT_EQ(mEntity->mActions.Get(), 33);
}

TEST(PeerInput, UnknownClassIdsCreateNothing)
{
    EXPECT_EQ(TestRegistry().Create(kPluginType_Entity, nullptr, 77777), nullptr);
    EXPECT_EQ(TestRegistry().Create(kPluginType_Entity, nullptr, 0), nullptr);
    // A failed creation must also leave no record under construction, or the next entity made
    // would attach to the wrong one.
    EXPECT_EQ(CreateTestRecord(0, "nosuchclass", 1), nullptr);
    EXPECT_EQ(EntityRecord::GetUnderConstruction(), nullptr);
}

TEST(PeerInput, AServerListThatDoesNotMatchTheClientsMembersIsTheSyncError)
{
    auto client = std::make_unique<Client>();
    EntityRecord* record = CreateTestRecord(0, "testderived", 1);
    client->mAllEntities.SetAt(0, record);
    // Index 0 is an int, type 2, but is announced here as type 3. The server drops such a
    // mismatch, whereas the client treats it as fatal. The list is 2 + 1 + 4 + 2 = 9 bytes, the
    // size passed below.
    const Bytes wrongType = Cat({U16(0), {3}, U32(1), kEnd});
    EXPECT_EQ(CaptureFatal([&] { record->OnClientMessage(kEntityMsg_PropertyUpdate, wrongType.data(), 9); }),
              "Client/server variable types out of sync.");
    // An unknown message number is not fatal on the client; it is reported as unhandled by
    // returning 0.
    EXPECT_EQ(record->OnClientMessage(4242, nullptr, 0), 0);
}

} // namespace
