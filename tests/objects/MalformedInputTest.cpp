/*
 * Feeds truncated, mislabelled and random bytes to the code that reads property lists and entity
 * messages, on the server and on the client. The fixture runs both worlds, and the tests enter at
 * different depths: some call the property list directly, others queue a raw message and let
 * ServerTick take it through batch and entity parsing. Rejected input shows as members that keep
 * their value, so most tests compare mActions and mHealth afterwards. Where a test also sends a
 * valid list the same way, it proves that the earlier refusal came from the damage.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "objects/EntityRecord.h"
#include "objects/MessageBatch.h"
#include "support/FatalCapture.h"
#include "support/TwoWorlds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A started client whose slot controls `player`; inputs are cut to exact-size buffers so that the
// sanitizer sees any read past their end.
class MalformedInputTest : public ::testing::Test {
protected:
    // The crate becomes the player's before the client starts, and the round afterwards gives the
    // client its own copy, which the server-list test looks up.
    void SetUp() override
    {
        player = worlds.SpawnAs<TestCrate>();
        worlds.SetPlayer(player->GetRecord());
        worlds.StartClient();
        worlds.Round();
        slot = &worlds.mSlots[0];
    }

    // Returns the number of bytes consumed. An empty list still gets a one-byte buffer, so the
    // reader is handed a real pointer together with length 0.
    int ReadFromClient(const Bytes& list)
    {
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[list.size() ? list.size() : 1]);
        std::copy(list.begin(), list.end(), exact.get());
        return player->GetRecord()->mPropertyList.ReadFromClient(
            exact.get(), int(list.size()), slot, player->GetRecord()->mIndex);
    }

    // Queues one raw message for the server, as a collector would.
    void QueueForServer(uint32_t type, const Bytes& payload)
    {
        // Session and sender are those of slot 0, so the envelope is in order and only the payload
        // can be the reason for a refusal.
        NetMessage m;
        m.Set(1, slot->mSession, kPeer_Server, 0, type, payload.data(), uint32_t(payload.size()));
        worlds.mToServer.Send(&m, 1);
    }

    // Puts the record's own valid header before the body, so index and magic match until a test
    // damages them.
    Bytes EntityRecordBytes(const Bytes& body)
    {
        uint8_t header[EntityMessageHeader::kSize];
        player->GetRecord()->WriteMessageHeader(header, kEntityMsg_PropertyUpdate);
        Bytes out(header, header + sizeof header);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    // Type and length are written as four little-endian bytes each. The length is passed
    // separately from the data so that a test can state a wrong one.
    static Bytes BatchRecordBytes(uint32_t type, const Bytes& data, uint32_t statedLength)
    {
        Bytes out(8);
        for (int i = 0; i < 4; ++i) {
            out[size_t(i)] = uint8_t(type >> (8 * i));
            out[size_t(4 + i)] = uint8_t(statedLength >> (8 * i));
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    TwoWorlds worlds;
    TestCrate* player = nullptr;
    ClientSlot* slot = nullptr;
};

TEST_F(MalformedInputTest, ClientListsAreCutAtTheFirstRecordTheClientMayNotWrite)
{
    // A list entry is a two-byte little-endian member index, a type id byte and the value; index
    // 0xFFFF ends the list. {2, 0, 2, 9, 0, 0, 0} thus writes 9 to member 2, mActions. The first
    // bad entry ends the reading: good entries behind it are lost, those before it stay applied.
    struct Case {
        const char* name;
        Bytes list;
        int32_t actionsAfter;
    };
    const Case cases[] = {
        {"whole", {2, 0, 2, 9, 0, 0, 0, 0xFF, 0xFF}, 9},
        {"unknown index first", {40, 0, 2, 9, 0, 0, 0, 2, 0, 2, 8, 0, 0, 0}, 0},
        {"index 0xFFFE", {0xFE, 0xFF, 2, 1, 0, 0, 0}, 0},
        {"wrong type id", {2, 0, 3, 9, 0, 0, 0}, 0},
        {"unknown type id", {2, 0, 200, 9, 0, 0, 0}, 0},
        {"server-to-client member", {0, 0, 3, 0, 0, 0x80, 0x3F, 2, 0, 2, 9, 0, 0, 0}, 0},
        {"local member", {5, 0, 0, 1, 2, 0, 2, 9, 0, 0, 0}, 0},
        {"good then bad", {2, 0, 2, 9, 0, 0, 0, 7, 0, 2}, 9},
        {"value cut short", {2, 0, 2, 9, 0}, 0},
        {"header cut short", {2, 0}, 0},
        {"one byte", {2}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        // Without the reset, the 9 of an accepted row would still stand when the next row is
        // checked.
        player->mActions = 0;
        ReadFromClient(c.list);
        EXPECT_EQ(player->mActions.Get(), c.actionsAfter) << c.name;
        // Member 0 is mHealth, which only the server may set; the 1.0f sent for it in one row
        // would show here.
        EXPECT_EQ(player->mHealth.Get(), 0.0f) << c.name;
        EXPECT_EQ(player->mFlags.Get(), 0) << c.name;
    }
}

TEST_F(MalformedInputTest, ListsOfAnotherSlotOrForAnotherEntityAreDropped)
{
    const Bytes list = {2, 0, 2, 9, 0, 0, 0, 0xFF, 0xFF};
    EntityRecord& record = *player->GetRecord();
    ClientSlot stranger;
    // The player belongs to client 0, so this slot has no right to it, and neither has a null
    // slot. The same ten bytes are accepted from the real slot at the end.
    stranger.mClientId = 1;
    EXPECT_EQ(record.mPropertyList.ReadFromClient(list.data(), int(list.size()), &stranger,
                                                  record.mIndex),
              0);
    EXPECT_EQ(record.mPropertyList.ReadFromClient(list.data(), int(list.size()), nullptr,
                                                  record.mIndex),
              0);
    EXPECT_EQ(player->mActions.Get(), 0);
    EXPECT_EQ(ReadFromClient(list), int(list.size()));
    EXPECT_EQ(player->mActions.Get(), 9);
}

TEST_F(MalformedInputTest, ServerListsCutShortStopWithoutReadingPastTheEnd)
{
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    ASSERT_NE(copy, nullptr);
    // Seven bytes set mHealth to 1.0f, fifteen set mPosition to (1, 2, 3) and two end the list, 24
    // in all.
    const Bytes whole = {0, 0, 3, 0, 0, 0x80, 0x3F, 4, 0, 6, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40,
                         0, 0, 0x40, 0x40, 0xFF, 0xFF};
    // Runs up to and including the full length, so the last pass applies the whole list and the
    // final checks see its values.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[cut ? cut : 1]);
        std::copy(whole.begin(), whole.begin() + long(cut), exact.get());
        const std::string fatal = CaptureFatal([&] {
            const int used = copy->GetRecord()->mPropertyList.ReadAll(exact.get(), int(cut));
            EXPECT_LE(used, int(cut));
        });
        // A cut value leaves its bytes to be taken as the next header, which may then name a
        // member that does not exist: the fatal check, never a read past the end.
        if (!fatal.empty()) {
            EXPECT_EQ(fatal, "Client/server variable types out of sync.") << cut;
        }
    }
    EXPECT_EQ(copy->mHealth.Get(), 1.0f);
    EXPECT_EQ(copy->mPosition.Get().z, 3.0f);
}

TEST_F(MalformedInputTest, DamagedBatchesReachingTheServerAreDropped)
{
    const Bytes good = EntityRecordBytes({2, 0, 2, 5, 0, 0, 0, 0xFF, 0xFF});
    Bytes wrongMagic = good;
    // Byte 4 is the lowest byte of the magic, behind the four-byte index. XOR with a nonzero value
    // is certain to change it.
    wrongMagic[4] ^= 0x55;
    // In order: one byte less than an entity header, a length one too large, a length that would
    // overflow 32 bits when added to an offset, a magic that doesn't match, and a batch that ends
    // within its first record header.
    const Bytes payloads[] = {
        BatchRecordBytes(kNetMsg_Entity, Bytes(good.begin(), good.begin() + 11), 11),
        BatchRecordBytes(kNetMsg_Entity, good, uint32_t(good.size()) + 1),
        BatchRecordBytes(kNetMsg_Entity, good, 0xFFFFFFF0u),
        BatchRecordBytes(kNetMsg_Entity, wrongMagic, uint32_t(wrongMagic.size())),
        Bytes{7, 0, 0, 0, 20},
    };
    for (const Bytes& p : payloads) QueueForServer(kNetMsg_Batch, p);
    QueueForServer(kNetMsg_Entity, Bytes(good.begin(), good.begin() + 5));
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 0);

    // The undamaged record takes the same route and arrives, so the 0 above wasn't caused by the
    // route.
    QueueForServer(kNetMsg_Batch, BatchRecordBytes(kNetMsg_Entity, good, uint32_t(good.size())));
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 5);
}

TEST_F(MalformedInputTest, RandomBytesFromAClientNeverCrashTheServer)
{
    // The fixed seed gives the same inputs on each run, so a reported round can be repeated.
    std::mt19937 random(1234);
    // Even the unedited list holds an entry for member 0, which a client may not write, hence the
    // mHealth check in each round that gets that far.
    const Bytes valid = EntityRecordBytes({2, 0, 2, 5, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 0xFF, 0xFF});
    for (int round = 0; round < 2000; ++round) {
        Bytes data = valid;
        // Flip, cut or extend the valid record at random places.
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 3) {
            case 0: data[random() % data.size()] = uint8_t(random()); break;
            case 1: data.resize(random() % (data.size() + 1)); break;
            default: data.push_back(uint8_t(random())); break;
            }
            // A cut can leave nothing, and the next edit would then take a remainder by zero.
            if (data.empty()) data.push_back(0);
        }
        // Keep the handle so that most inputs reach the property reader.
        if (data.size() >= 8 && random() % 4) std::copy(valid.begin(), valid.begin() + 8, data.begin());
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size()]);
        std::copy(data.begin(), data.end(), exact.get());
        EntityMessageHeader header;
        // Read refuses fewer than twelve bytes, so the body length computed below can't become
        // negative.
        if (!header.Read(exact.get(), int(data.size()))) continue;
        EntityHandle handle;
        handle.Set(header.index, header.magic);
        EntityRecord* record = handle.ResolveIn(worlds.mServer.mAllEntities);
        if (!record) continue;
        const std::string fatal = CaptureFatal([&] {
            record->OnServerMessage(header.messageId, exact.get() + EntityMessageHeader::kSize,
                                    int(data.size()) - EntityMessageHeader::kSize, slot);
        });
        // Bytes from a client must not even set off the fatal check that a bad server list may
        // cause on the client.
        EXPECT_EQ(fatal, "") << round;
        EXPECT_EQ(player->mHealth.Get(), 0.0f);
    }
}

}  // namespace
