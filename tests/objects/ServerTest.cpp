/*
 * Checks a server on its own, with recording transports in place of a network: its start, the
 * order of work in a tick, client start, sessions, forwarded commands, removal, spawning and its
 * event service. Cases put messages into the inbound queue, run ticks at chosen game times with
 * TickAt, and then compare two traces. The shared log gServerLog shows in which order the entities
 * and the transport were called, and toClient holds the messages sent to slot 0. Both keep growing
 * over the ticks, so a case that is interested in one tick clears them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/Physics.h"
#include "entities/SoundSender.h"
#include "objects/ServerTestEntities.h"
#include "support/KindFiles.h"

namespace {

using Log = std::vector<std::string>;

// Gives the position of the first matching entry, or -1. A missing entry therefore compares as
// less than any present one, which is why the order checks in the tick case first assert that the
// earliest entry exists.
int IndexOf(const Log& log, const std::string& entry)
{
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : int(it - log.begin());
}

class ServerTest : public ServerFixture {
protected:
    // As a member it is constructed together with the fixture and so is in place before SetUp
    // runs.
    KindFiles mKinds;
};

// ------------------------------------------------------------------------------------------------
// Construction and start

TEST_F(ServerTest, IsTheRunningServerAndAWindow)
{
    EXPECT_EQ(GetServer(), server.get());
    // Calling through the base pointer shows that the window's virtual Update leads to the
    // server's tick.
    UIWindow* window = server.get();
    window->Update();  // the window's update is the tick
    EXPECT_EQ(server->GetLastTickTime(), 1000u);
    EXPECT_NE(server->GetEntitySerial(), 0u);
    server.reset();
    // The destructor withdraws the server, so GetServer must not return a dangling pointer.
    EXPECT_EQ(GetServer(), nullptr);
}

TEST_F(ServerTest, StartCreatesTheFourSendersNamedByClass)
{
    server->Start();
    ASSERT_NE(server->GetSoundSender(), nullptr);
    ASSERT_NE(server->GetEffectSender(), nullptr);
    ASSERT_NE(server->GetDialogPlayer(), nullptr);
    ASSERT_NE(server->GetGameEventSender(), nullptr);
    EXPECT_STREQ(server->GetSoundSender()->GetName(), "SoundSender");
    EXPECT_STREQ(server->GetEffectSender()->GetName(), "EffectSender");
    EXPECT_STREQ(server->GetDialogPlayer()->GetName(), "DialogPlayer");
    EXPECT_STREQ(server->GetGameEventSender()->GetName(), "GameEventSender");
    EXPECT_EQ(server->GetSoundSender()->GetTypeId(), 1011u);
    EXPECT_EQ(server->GetEffectSender()->GetTypeId(), 1050u);
    EXPECT_EQ(server->GetDialogPlayer()->GetTypeId(), 2000u);
    EXPECT_EQ(server->GetGameEventSender()->GetTypeId(), 2001u);
    // The name is given in lower case and still matches, so the lookup ignores case.
    EXPECT_EQ(FindEntity("GameEventSender", "gameeventsender"), server->GetGameEventSender());
    EXPECT_EQ(server->GetAIEntity(), nullptr);  // no application, no AI
}

TEST_F(ServerTest, StartMakesCharactersBelowEightThePlayersAndPostSpawnsEveryEntity)
{
    ServerProbe* probe = Make("probe", "p");
    const char* params0[] = {"TargetName=officer", "Position=0"};
    // Position 0 is below eight and makes this character the player of slot 0. The one at position
    // 9 stays an ordinary character and keeps its visibility.
    Char* player = AsChar(CreateEntity(Char::kOfficerClassName, params0, 2));
    const char* params9[] = {"TargetName=suspect", "Position=9"};
    Char* other = AsChar(CreateEntity("BG1", params9, 2));
    ASSERT_TRUE(probe && player && other);
    EXPECT_EQ(probe->mPostSpawns, 1);  // CreateEntity's own PostSpawn

    server->Start();
    // Start calls PostSpawn on entities that already had it from CreateEntity, so PostSpawn has to
    // tolerate being run twice.
    EXPECT_EQ(probe->mPostSpawns, 2);
    EXPECT_EQ(slots[0].mEntityIndex, player->GetRecord()->mIndex);
    EXPECT_EQ(server->GetClientEntity(0), player);
    EXPECT_EQ(slots[0].mCharacter, player);
    EXPECT_EQ(player->mIsClientControlled.Get(), 1);
    // Until its client has started, a player's character neither collides nor shows. The start
    // request below turns all three members back on.
    EXPECT_EQ(player->mCollideWorld.Get(), 0);
    EXPECT_EQ(player->mCollideActors.Get(), 0);
    EXPECT_EQ(player->mVisible.Get(), 0);
    EXPECT_EQ(other->mIsClientControlled.Get(), 0);
    EXPECT_EQ(other->mVisible.Get(), 1);

    // The client's start shows its character.
    Queue(0, kNetMsg_StartRequest, nullptr, 0);
    TickAt(0.1f);
    EXPECT_EQ(player->mCollideWorld.Get(), 1);
    EXPECT_EQ(player->mCollideActors.Get(), 1);
    EXPECT_EQ(player->mVisible.Get(), 1);
}

TEST_F(ServerTest, PhysicsSettingsKeepTheirDefaultsWithoutAConsole)
{
    // The settings are static and may carry values from an earlier case.
    Physics::ResetSettings();
    server->Start();
    server->Tick();
    EXPECT_FLOAT_EQ(Physics::GetGravity(), 384.0f);
    EXPECT_FLOAT_EQ(Physics::GetFriction(), 4.0f);
}

// ------------------------------------------------------------------------------------------------
// The tick

TEST_F(ServerTest, TickReadsInboundFirstThenNoticesThenUpdatesThenSends)
{
    ServerProbe* probe = Make("probe", "p1");
    // The probe changes a member in each update, which gives the batch of the same tick something
    // to send.
    probe->mBumpOnUpdate = true;
    slots[0].mStarted = 1;

    // A notice due at 0.25 s, scheduled at game time 0.
    NotifyProperty notice(probe, probe);
    server->ScheduleNotify(&notice, 7, 0.25f);

    // The inbound transport's Read delivers a forwarded command.
    RecordingTransport inbound;
    const char text[] = "p1 ping";
    inbound.pending = std::make_unique<NetMessage>();
    inbound.pending->Set(1, 0, kPeer_Server, 0, kNetMsg_EntityCommand, text, sizeof text);
    // The server reads from this local transport at the start of each tick. It has to be detached
    // at the end of the case, before the transport goes out of scope.
    server->SetInboundTransport(&inbound);

    gServerLog.clear();
    TickAt(0.1f);  // the notice is not yet due
    Log first = gServerLog;
    EXPECT_EQ(IndexOf(first, "notify:p1:7"), -1);
    ASSERT_GE(IndexOf(first, "read"), 0);
    EXPECT_LT(IndexOf(first, "read"), IndexOf(first, "cmd:p1:ping"));
    EXPECT_LT(IndexOf(first, "cmd:p1:ping"), IndexOf(first, "update:p1"));
    EXPECT_LT(IndexOf(first, "update:p1"), IndexOf(first, "send"));
    // EndFrame runs after sending, so what an entity changes there misses this tick's batch and
    // has to wait for the next one.
    EXPECT_LT(IndexOf(first, "send"), IndexOf(first, "endframe:p1"));

    gServerLog.clear();
    TickAt(0.3f);  // now it is
    Log second = gServerLog;
    // Due at 0.25 and run at 0.3, so this is the first tick that may deliver it, after the inbound
    // messages and before the updates.
    ASSERT_GE(IndexOf(second, "notify:p1:7"), 0);
    EXPECT_LT(IndexOf(second, "read"), IndexOf(second, "notify:p1:7"));
    EXPECT_LT(IndexOf(second, "notify:p1:7"), IndexOf(second, "update:p1"));
    EXPECT_LT(IndexOf(second, "update:p1"), IndexOf(second, "send"));

    // The change made in this tick's update went out in this tick's batch.
    bool updated = false;
    for (const SentRecord& r : toClient.Records())
        updated |= r.type == kNetMsg_Entity && r.messageId == kEntityMsg_PropertyUpdate &&
                   r.entityIndex == uint32_t(probe->GetRecord()->mIndex);
    EXPECT_TRUE(updated);
    server->SetInboundTransport(nullptr);
}

TEST_F(ServerTest, EveryTickBatchStartsWithAnUnreliableFrameMarker)
{
    slots[0].mStarted = 1;
    TickAt(0.1f);
    // With no entities there is nothing reliable to send, and no second, empty message may appear.
    ASSERT_EQ(toClient.sent.size(), 1u);
    EXPECT_EQ(toClient.sent[0].reliable, 0);
    // The 8 bytes are the record's type and length, four bytes each.
    EXPECT_EQ(toClient.sent[0].message.mSize, 8u);  // one record without data
    EXPECT_EQ(toClient.sent[0].message.mSender, kPeer_Server);
    std::vector<SentRecord> records = toClient.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, uint32_t(kNetMsg_FrameMarker));
}

TEST_F(ServerTest, UnstartedOrUnconnectedSlotsAreSentNothing)
{
    // The probe changes every tick, so the silence below comes from the state of the slot and not
    // from a lack of changes.
    Make("probe", "p")->mBumpOnUpdate = true;
    TickAt(0.1f);  // slot 0 not started
    EXPECT_TRUE(toClient.sent.empty());
    slots[0].mStarted = 1;
    slots[0].mTransport = nullptr;
    TickAt(0.2f);
    EXPECT_TRUE(toClient.sent.empty());
}

TEST_F(ServerTest, NoticesScheduledBeforeAnyTickAreDueByGameTime)
{
    ServerProbe* probe = Make("probe", "p");
    NotifyProperty notice(probe, nullptr);
    GameApp::mGameTime = 2.0f;
    server->Start();  // the start sets the notify queue's time
    server->ScheduleNotify(&notice, 3, 1.0f);
    gServerLog.clear();
    // The notice was scheduled at game time 2.0 with a delay of 1.0 and is due at 3.0. At 2.5 it
    // must wait; at exactly 3.0 it must go out.
    TickAt(2.5f);
    EXPECT_EQ(IndexOf(gServerLog, "notify:p:3"), -1);
    TickAt(3.0f);
    EXPECT_GE(IndexOf(gServerLog, "notify:p:3"), 0);
}

// ------------------------------------------------------------------------------------------------
// Client start

TEST_F(ServerTest, StartRequestIsAnsweredWithTheInitialUpdateForcedReliable)
{
    ServerProbe* a = Make("probe", "a");
    ServerProbe* b = Make("probe", "b");
    Queue(0, kNetMsg_StartRequest, nullptr, 0);
    TickAt(0.1f);
    EXPECT_EQ(slots[0].mStarted, 1);
    EXPECT_EQ(slots[0].mLastHeard, 1000);

    // The initial update is the first message: type 2 first, then one 65000 per entity, all in
    // the reliable message (the force flag moved every record there).
    ASSERT_GE(toClient.sent.size(), 2u);
    RecordingTransport initial;
    // Wrapping the first message in a transport of its own lets Records decode it apart from the
    // batch that follows.
    initial.sent.push_back(toClient.sent[0]);
    std::vector<SentRecord> records = initial.Records();
    EXPECT_EQ(toClient.sent[0].reliable, 1);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].type, uint32_t(kNetMsg_InitialUpdate));
    std::vector<uint32_t> updated;
    // Starts at 1, behind the type 2 record. Anything but a property update in the rest would be
    // an error.
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i].type, uint32_t(kNetMsg_Entity));
        EXPECT_EQ(records[i].messageId, kEntityMsg_PropertyUpdate);
        updated.push_back(records[i].entityIndex);
    }
    EXPECT_NE(std::find(updated.begin(), updated.end(), uint32_t(a->GetRecord()->mIndex)), updated.end());
    EXPECT_NE(std::find(updated.begin(), updated.end(), uint32_t(b->GetRecord()->mIndex)), updated.end());

    // This tick's own batch follows; everything was marked for the client once more, so it
    // repeats the entities, and it carries the frame marker.
    RecordingTransport frame;
    frame.sent.assign(toClient.sent.begin() + 1, toClient.sent.end());
    bool repeated = false;
    bool marker = false;
    for (const SentRecord& r : frame.Records()) {
        repeated |= r.type == kNetMsg_Entity && r.entityIndex == uint32_t(a->GetRecord()->mIndex);
        marker |= r.type == kNetMsg_FrameMarker && r.reliable == 0;
        EXPECT_NE(r.type, uint32_t(kNetMsg_InitialUpdate));
    }
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(marker);
    // The force flag must be off again after the initial update, or the unreliable records of the
    // later ticks would be sent reliably as well.
    EXPECT_EQ(server->mBatch.GetForceReliable(), 0);
}

TEST_F(ServerTest, StartRequestFromAClientWithoutATransportSendsNothing)
{
    Queue(3, kNetMsg_StartRequest, nullptr, 0);  // slot 3 was never used
    TickAt(0.1f);
    // Without a transport there is no way to send the initial update, so the slot must not count
    // as started either.
    EXPECT_EQ(slots[3].mStarted, 0);
    EXPECT_TRUE(toClient.sent.empty());
}

TEST_F(ServerTest, ASecondStartRequestSendsASecondInitialUpdate)
{
    Make("probe", "a");
    Queue(0, kNetMsg_StartRequest, nullptr, 0);
    TickAt(0.1f);
    Queue(0, kNetMsg_StartRequest, nullptr, 0);
    TickAt(0.2f);
    int initial = 0;
    for (const SentRecord& r : toClient.Records())
        initial += r.type == kNetMsg_InitialUpdate;
    // A slot that has already started is served again in full, so a client can repeat its request
    // and get the whole state.
    EXPECT_EQ(initial, 2);
}

// ------------------------------------------------------------------------------------------------
// Sessions

TEST_F(ServerTest, AMessageWithTheWrongSessionIsDropped)
{
    Make("probe", "p1");
    slots[0].mSession = 5;
    // A marker value that no clock reading in this case produces. It shows that a refused message
    // does not even count as a sign of life.
    slots[0].mLastHeard = 7;
    Queue(0, kNetMsg_StartRequest, nullptr, 0, 6);
    QueueText(0, kNetMsg_EntityCommand, "p1 ping", 6);
    TickAt(0.1f);
    EXPECT_EQ(slots[0].mStarted, 0);
    EXPECT_TRUE(toClient.sent.empty());
    EXPECT_EQ(IndexOf(gServerLog, "cmd:p1:ping"), -1);
    EXPECT_EQ(slots[0].mLastHeard, 7);

    // The right session is heard, even for a type that is then ignored.
    clock.now = 2000;
    // The type is unknown and nothing handles it, yet the time is updated: the sender is noted
    // once its session is accepted, whatever the type is.
    Queue(0, 77, nullptr, 0, 5);
    TickAt(0.2f);
    EXPECT_EQ(slots[0].mLastHeard, 2000);
}

TEST_F(ServerTest, TheSessionOfABatchEnvelopeAppliesToItsRecords)
{
    Make("probe", "p1");
    slots[0].mSession = 5;
    MessageBatch batch;
    RecordingTransport capture;
    // A real MessageBatch writes into the capture transport, so the envelope has the form that a
    // peer would send, with session 5.
    batch.Begin(&capture, kPeer_Server, 0, 5);
    const char text[] = "p1 ping";
    batch.Add(kNetMsg_EntityCommand, nullptr, 0, text, sizeof text, 1);
    batch.Flush(0);
    ASSERT_EQ(capture.sent.size(), 1u);

    // A copy that differs only in its session. The records inside carry none of their own, so
    // refusing the envelope has to refuse them all.
    NetMessage* wrong = new NetMessage(capture.sent[0].message);
    wrong->mSession = 4;
    server->mInboundQueue.Append(wrong);
    TickAt(0.1f);
    EXPECT_EQ(IndexOf(gServerLog, "cmd:p1:ping"), -1);

    // The same bytes with the matching session go through, which shows that the session was the
    // reason for the refusal before.
    server->mInboundQueue.Append(new NetMessage(capture.sent[0].message));
    TickAt(0.2f);
    EXPECT_GE(IndexOf(gServerLog, "cmd:p1:ping"), 0);
}

// ------------------------------------------------------------------------------------------------
// Forwarded entity commands

TEST_F(ServerTest, ForwardedCommandsReachTheNamedEntity)
{
    Make("probe", "door1");
    Make("probe", "door2");
    // The upper-case name has to find "door1": entity names are compared without regard to case.
    QueueText(0, kNetMsg_EntityCommand, "DOOR1 ping");
    TickAt(0.1f);
    EXPECT_GE(IndexOf(gServerLog, "cmd:door1:ping"), 0);
    EXPECT_EQ(IndexOf(gServerLog, "cmd:door2:ping"), -1);
}

TEST_F(ServerTest, ForwardedCommandsByClassReachExactlyThatClass)
{
    Make("probe", "a");
    Make("probe", "b");
    Make("subprobe", "c");
    // A leading "&" addresses a class instead of a name. The comparison is with the entity's exact
    // class, so "subprobe" is not included.
    server->ForwardEntityCommand("&probe ping");
    EXPECT_GE(IndexOf(gServerLog, "cmd:a:ping"), 0);
    EXPECT_GE(IndexOf(gServerLog, "cmd:b:ping"), 0);
    EXPECT_EQ(IndexOf(gServerLog, "cmd:c:ping"), -1);
}

TEST_F(ServerTest, ForwardedBaseCommandsWork)
{
    ServerProbe* p = Make("probe", "p");
    // Runs of spaces between the words are skipped; they must not produce empty arguments.
    server->ForwardEntityCommand("p   set   Health 42");
    EXPECT_EQ(p->mHealth.Get(), 42);
    server->ForwardEntityCommand("p");  // no command: nothing happens, no crash
    server->ForwardEntityCommand("nobody ping");
    server->ForwardEntityCommand("");
    server->ForwardEntityCommand(nullptr);
    // A command for an unknown name must not fall through to another entity.
    EXPECT_EQ(IndexOf(gServerLog, "cmd:p:ping"), -1);
}

// ------------------------------------------------------------------------------------------------
// Removal

TEST_F(ServerTest, ARemovedEntitySends65003AndIsDestroyedAtTheEndOfTheTick)
{
    ServerProbe* keep = Make("probe", "keep");
    ServerProbe* gone = Make("probe", "gone");
    // Slot and handle are saved now, because the entity no longer exists when they are compared.
    const int index = gone->GetRecord()->mIndex;
    EntityHandle old;
    old.SetFromRecord(gone);
    slots[0].mStarted = 1;
    // This tick sends the updates for the new entities. Both traces are cleared afterwards, so the
    // checks see only the tick with the removal.
    TickAt(0.1f);
    toClient.sent.clear();
    gServerLog.clear();

    // "delete" from the client removes it; removing it twice has no further effect.
    QueueText(0, kNetMsg_EntityCommand, "gone delete");
    QueueText(0, kNetMsg_EntityCommand, "gone delete");
    TickAt(0.2f);

    // Still updated and ended this tick, then destroyed.
    EXPECT_GE(IndexOf(gServerLog, "update:gone"), 0);
    EXPECT_LT(IndexOf(gServerLog, "send"), IndexOf(gServerLog, "destroyed:gone"));
    EXPECT_LT(IndexOf(gServerLog, "endframe:gone"), IndexOf(gServerLog, "destroyed:gone"));
    EXPECT_EQ(server->mAllEntities.GetAt(index), nullptr);
    EXPECT_EQ(server->mRemovals.GetCount(), 0);
    int removals = 0;
    for (const SentRecord& r : toClient.Records())
        if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_Remove) {
            ++removals;
            EXPECT_EQ(r.entityIndex, uint32_t(index));
            // The removal is sent once, so it has to be reliable: if it were lost, the client
            // would keep its copy.
            EXPECT_EQ(r.reliable, 1);
        }
    EXPECT_EQ(removals, 1);

    // A later entity reuses the slot with a new magic.
    ServerProbe* next = Make("probe", "next");
    EXPECT_EQ(next->GetRecord()->mIndex, index);
    EXPECT_NE(next->GetRecord()->mMagic, old.mMagic);
    // The slot is in use again, but the old magic no longer matches, so the old handle does not
    // lead to the new entity.
    EXPECT_EQ(old.ResolveIn(server->mAllEntities), nullptr);
    EXPECT_NE(keep->GetRecord(), nullptr);
}

// A record that removes itself in EndFrame keeps its slot until the next tick's batches carry
// its removal, but runs nothing in that tick.
TEST_F(ServerTest, ARecordRemovedInEndFrameRunsNothingMore)
{
    ServerProbe* gone = Make("probe", "gone");
    Make("probe", "keep");
    EntityHandle old;
    old.SetFromRecord(gone);
    slots[0].mStarted = 1;
    gone->mRemoveAtEndFrame = true;
    gServerLog.clear();
    // In tick 1 the probe runs and removes itself after sending. Tick 2 sends the removal and
    // destroys it without running it, and tick 3 shows that nothing follows.
    for (int tick = 1; tick <= 3; ++tick) {
        TickAt(0.1f * float(tick));
        if (tick == 1) {
            EXPECT_NE(old.ResolveIn(server->mAllEntities), nullptr) << "kept until its removal is sent";
        }
    }

    struct Count {
        const char* entry;
        long expected;
    };
    const Count counts[] = {
        {"update:gone", 1}, {"beginframe:gone", 1}, {"endframe:gone", 1}, {"destroyed:gone", 1},
        {"update:keep", 3}, {"beginframe:keep", 3}, {"endframe:keep", 3},
    };
    // Exact counts are needed, since IndexOf would find the first entry and miss an unwanted
    // second one. The log is not cleared between the ticks, so "keep" reaches 3.
    for (const Count& c : counts)
        EXPECT_EQ(std::count(gServerLog.begin(), gServerLog.end(), c.entry), c.expected) << c.entry;
    EXPECT_EQ(old.ResolveIn(server->mAllEntities), nullptr);
    int removals = 0;
    for (const SentRecord& r : toClient.Records())
        removals += r.type == kNetMsg_Entity && r.messageId == kEntityMsg_Remove && r.entityIndex == old.mIndex;
    EXPECT_EQ(removals, 1);
}

TEST_F(ServerTest, EntitiesRemovedDuringStartAreReleasedBeforeItEnds)
{
    ServerProbe* gone = Make("probe", "gone");
    const int index = gone->GetRecord()->mIndex;
    server->RemoveEntity(gone->GetRecord());
    server->Start();
    // No tick has run: Start itself has to release what was removed before or during it.
    EXPECT_EQ(server->mAllEntities.GetAt(index), nullptr);
    EXPECT_GE(IndexOf(gServerLog, "destroyed:gone"), 0);
}

// ------------------------------------------------------------------------------------------------
// Spawning and lookups

TEST_F(ServerTest, SpawnEntityIgnoresUnknownClasses)
{
    ParamList params;
    params.Add("classname", "nosuchclass");
    EXPECT_EQ(server->SpawnEntity(0, 0, params), nullptr);
    ParamList none;
    EXPECT_EQ(server->SpawnEntity(0, 0, none), nullptr);
    // Neither failed spawn may leave a record without an entity in the list.
    EXPECT_EQ(server->mAllEntities.GetCount(), 0);
}

TEST_F(ServerTest, SpawnEntityTakesTheSerialAsMagicAndSortsCells)
{
    // Read before spawning, because the spawn uses up this serial as the record's magic and moves
    // on to the next.
    const uint32_t serial = server->GetEntitySerial();
    ParamList params;
    params.Add("classname", "testcell");
    params.Add("TargetName", "room");
    params.Add("handle", "4");
    EntityRecord* cell = server->SpawnEntity(0, 0, params);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mMagic, serial);
    EXPECT_EQ(server->GetEntitySerial(), serial + 1);
    EXPECT_STREQ(cell->mName, "room");
    // A record is sorted by its class: a cell goes into mCells and must not appear among the
    // actors as well.
    EXPECT_GE(server->mCells.Find(cell), 0);
    EXPECT_EQ(server->mActors.Find(cell), -1);
    EXPECT_EQ(server->FindCellEntity(4), cell->mEntity);
    EXPECT_EQ(server->FindCellEntity(5), nullptr);
    EXPECT_EQ(server->FindCellEntity(0), nullptr);
    EXPECT_EQ(server->FindCellByScene(nullptr), nullptr);
    server->RemoveEntity(cell);
    // The cell leaves the lookup list immediately, although no tick has sent its removal yet, so
    // nobody can find it in between.
    EXPECT_EQ(server->mCells.Find(cell), -1);
    EXPECT_EQ(server->FindCellEntity(4), nullptr);
}

TEST_F(ServerTest, ClientEntityIsNullWithoutAPlayer)
{
    EXPECT_EQ(server->GetClientEntity(0), nullptr);
    // -1 and 8 lie just outside the slots 0 to 7 and have to be answered without reading a slot.
    EXPECT_EQ(server->GetClientEntity(-1), nullptr);
    EXPECT_EQ(server->GetClientEntity(8), nullptr);
}

// ------------------------------------------------------------------------------------------------
// Client messages

TEST_F(ServerTest, AClientWritesOnlyItsOwnCharactersClientMembers)
{
    ServerProbe* mine = Make("probe", "mine");
    ServerProbe* other = Make("probe", "other");
    slots[0].mEntityIndex = mine->GetRecord()->mIndex;

    // Lets the probe's own member write its network form, so the message matches the format that
    // the server reads. The value is set back to 0 afterwards, so a 9 seen later can only have
    // come from the message.
    auto message = [](ServerProbe* p, int32_t value) {
        std::vector<uint8_t> out(EntityMessageHeader::kSize);
        p->GetRecord()->WriteMessageHeader(out.data(), kEntityMsg_PropertyUpdate);
        p->mInput.Set(value);
        uint8_t record[64];
        const int n = p->mInput.NetWrite(record);
        out.insert(out.end(), record, record + n);
        out.push_back(0xFF);
        out.push_back(0xFF);  // end marker
        p->mInput.Set(0);
        return out;
    };
    std::vector<uint8_t> toMine = message(mine, 9);
    std::vector<uint8_t> toOther = message(other, 9);
    Queue(0, kNetMsg_Entity, toMine.data(), uint32_t(toMine.size()));
    Queue(0, kNetMsg_Entity, toOther.data(), uint32_t(toOther.size()));
    Queue(42, kNetMsg_Entity, toMine.data(), uint32_t(toMine.size()));  // no slot: nothing
    TickAt(0.1f);
    EXPECT_EQ(mine->mInput.Get(), 9);
    EXPECT_EQ(other->mInput.Get(), 0);

    // In the first tick the valid message from slot 0 hid what sender 42 had done. The member is
    // therefore reset and the message sent again from 42 alone.
    mine->mInput.Set(0);
    Queue(42, kNetMsg_Entity, toMine.data(), uint32_t(toMine.size()));
    TickAt(0.2f);
    EXPECT_EQ(mine->mInput.Get(), 0);
}

TEST_F(ServerTest, PingRepliesSetTheRoundTripTime)
{
    clock.now = 5000;
    const uint32_t then = 4880;  // the server's clock when it sent the ping
    // The time in four bytes, low byte first: 4880 is 0x1310 and becomes 10 13 00 00.
    uint8_t bytes[4] = {uint8_t(then), uint8_t(then >> 8), uint8_t(then >> 16), uint8_t(then >> 24)};
    Queue(0, kNetMsg_PingReply, bytes, 4);
    // A slot known by its client id takes the reply even without a transport.
    slots[3].mClientId = 3;
    Queue(3, kNetMsg_PingReply, bytes, 4);
    TickAt(0.1f);
    // The reply returns the server's own clock value, so the round trip is a plain difference,
    // 5000 - 4880 = 120, and needs no clock from the client.
    EXPECT_EQ(slots[0].mRoundTripTime, 120);
    EXPECT_EQ(slots[3].mRoundTripTime, 120);
}

// ------------------------------------------------------------------------------------------------
// Services

TEST_F(ServerTest, GameEventsAreQueuedSentAndClearedAtTheEndOfTheFrame)
{
    server->Start();
    GameEventSender* events = server->GetGameEventSender();
    ASSERT_NE(events, nullptr);
    slots[0].mStarted = 1;
    events->Send(7);
    // One number carries several parts: the low byte is 7 again, the next byte 255 and the one
    // above it 3. It has to count as an event of its own next to the plain 7.
    events->Send(7 + (3 << 16) + (255 << 8));
    EXPECT_EQ(events->GetNumQueued(), 2);
    EXPECT_EQ(events->GetEvent(0), 7);
    TickAt(0.1f);
    // The events are cleared only after the batch has gone out. Clearing them earlier would send
    // empty entries, and keeping them would repeat the events in the next tick.
    EXPECT_EQ(events->GetNumQueued(), 0);
    EXPECT_EQ(events->GetEvent(0), 0);
    EXPECT_EQ(events->GetEvent(1), 0);
    bool sent = false;
    for (const SentRecord& r : toClient.Records())
        sent |= r.type == kNetMsg_Entity && r.entityIndex == uint32_t(events->GetRecord()->mIndex) &&
                r.reliable == 1;
    EXPECT_TRUE(sent);

    // The "event" command queues by name.
    server->ForwardEntityCommand("GameEventSender event Secured");
    // The name is translated to its number, and the queue starts again at index 0 after the
    // clearing.
    EXPECT_EQ(events->GetEvent(0), 7);
    server->ForwardEntityCommand("GameEventSender event");
    // The command without a name adds nothing, so the count stays at the one event from before.
    EXPECT_EQ(events->GetNumQueued(), 1);
}

TEST_F(ServerTest, TheHundredFirstEventOfAFrameIsDroppedAndPopEventTakesThemInOrder)
{
    server->Start();
    GameEventSender* events = server->GetGameEventSender();
    ASSERT_NE(events, nullptr);
    for (int i = 1; i <= 101; ++i)
        events->Send(uint32_t(i));
    EXPECT_EQ(events->GetNumQueued(), 100);
    // Event 100 fills the last place, index 99. With the queue full the newest event is dropped
    // and the older ones keep their places.
    EXPECT_EQ(events->GetEvent(99), 100);
    EXPECT_EQ(events->PopEvent(), 1u);
    EXPECT_EQ(events->PopEvent(), 2u);
    // Taking events out does not move the others up, or index 0 would now hold 3. The place is
    // marked with -1 instead, unlike the clearing at the end of a frame, which leaves 0.
    EXPECT_EQ(events->GetEvent(0), -1);
}

}  // namespace
