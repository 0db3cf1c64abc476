/*
 * Pins down the exact bytes and texts of property members, and the marks that decide what is sent
 * to which peer. A member built while SetUnderConstruction names a record joins that record's
 * property list, and its place there becomes its index. On the wire a member is a two-byte index,
 * a type byte and the value, low byte first, and 0xFFFF closes a list. WriteDirty produces such a
 * list for one peer and ReadAll applies it to another record, whose members must have been
 * registered in the same order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Stream.h"
#include "objects/EntityHandleProperty.h"
#include "objects/EntityRecord.h"
#include "objects/MatrixProperty.h"
#include "objects/NotifyProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"
#include "support/FatalCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One member of every wire and non-wire family, registered in this order (indices 0 to 8).
struct Members {
    // Reordering these lines changes the indices and with them the expected bytes below. The
    // second argument is the reliability; only i has 1, so it travels in a list of its own.
    ByteProperty b{kPropertyMode_ServerToClient, 0};
    ShortProperty s{kPropertyMode_ServerToClient, 0};
    IntProperty i{kPropertyMode_ServerToClient, 1};
    FloatProperty f{kPropertyMode_ServerToClient, 0};
    VectorProperty v{kPropertyMode_ServerToClient, 0};
    BBoxProperty box{kPropertyMode_ServerToClient, 0};
    MatrixProperty m{kPropertyMode_ServerToClient, 0};
    EntityHandleProperty h{kPropertyMode_ServerToClient, 0};
    NotifyProperty n{kPropertyMode_ServerToClient, 0};

    PropertyValue* ByIndex(int index)
    {
        // Must follow the declaration order above, since callers expect position and member index
        // to agree.
        PropertyValue* all[] = {&b, &s, &i, &f, &v, &box, &m, &h, &n};
        return all[index];
    }
};

// A client-side record (stores queue nothing) whose property list holds the members.
struct Entity {
    // Declared before the members so that it is destroyed after them, as they refer to it.
    EntityRecord record;
    std::unique_ptr<Members> members;

    Entity()
    {
        EntityRecord::SetUnderConstruction(&record);
        // The members are made on the heap here because plain ones would be constructed before
        // this body runs, when no record has been announced yet. The record is withdrawn again
        // afterwards so that members built later on their own do not join it.
        members = std::make_unique<Members>();
        EntityRecord::SetUnderConstruction(nullptr);
    }

    void SetValues()
    {
        // The box, matrix and notify members are left as constructed, so the tests also see their
        // defaults.
        members->b = 200;
        members->s = int16_t(-2);
        members->i = 0x12345678;
        members->f = 1.5f;
        members->v.Set(1.0f, 2.0f, -1.0f);
        EntityHandle handle;
        handle.Set(12, 345);
        members->h = handle;
    }
};

Bytes Write(PropertyValue& member)
{
    uint8_t buffer[64];
    // NetWrite returns the bytes it used, header included. The longest record here is the box with
    // 3 + 24 = 27, well within the buffer.
    const int n = member.NetWrite(buffer);
    return Bytes(buffer, buffer + n);
}

std::string Text(PropertyValue& member)
{
    char buffer[200];
    member.ToString(buffer, sizeof buffer);
    return buffer;
}

// A new box is inside out: its first three floats are 100000000 and its last three the negative of
// that, which changes only the top byte, 4C to CC.
const Bytes kBoxEmpty = {0x20, 0xBC, 0xBE, 0x4C, 0x20, 0xBC, 0xBE, 0x4C, 0x20, 0xBC, 0xBE, 0x4C,
                         0x20, 0xBC, 0xBE, 0xCC, 0x20, 0xBC, 0xBE, 0xCC, 0x20, 0xBC, 0xBE, 0xCC};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PropertyWireTest, EachTypesRecordTextAndTypeId)
{
    Entity e;
    e.SetValues();
    struct Case {
        int index;
        int typeId;
        Bytes record;
        const char* text;
    };
    // Read the short as index 1, 0, then type 1, then FE FF for -2. The type id is not the index:
    // the vector is member 4 with type 6. Matrix and notify members write no bytes and no text,
    // yet still take up indices 6 and 8.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 200}, "200"},
        {1, 1, {1, 0, 1, 0xFE, 0xFF}, "-2"},
        {2, 2, {2, 0, 2, 0x78, 0x56, 0x34, 0x12}, "305419896"},
        {3, 3, {3, 0, 3, 0x00, 0x00, 0xC0, 0x3F}, "1.500000"},
        {4, 6, {4, 0, 6, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF},
         "1.000000 2.000000 -1.000000"},
        {5, 20, Concat({{5, 0, 20}, kBoxEmpty}),
         "100000000.000000 100000000.000000 100000000.000000 "
         "-100000000.000000 -100000000.000000 -100000000.000000"},
        {6, 12, {}, ""},
        {7, 16, {7, 0, 16, 12, 0, 0, 0, 0x59, 0x01, 0, 0}, "index=12, magic=345"},
        {8, 17, {}, ""},
    };
    for (const Case& c : cases) {
        PropertyValue& member = *e.members->ByIndex(c.index);
        EXPECT_EQ(member.GetIndex(), c.index);
        EXPECT_EQ(member.GetTypeId(), c.typeId);
        EXPECT_EQ(Write(member), c.record) << c.index;
        // NetSize counts the three header bytes too, so the byte member needs 4 and members that
        // write nothing need 0.
        EXPECT_EQ(member.NetSize(), int(c.record.size())) << c.index;
        EXPECT_EQ(Text(member), c.text) << c.index;
    }
}

TEST(PropertyWireTest, RecordListHoldsTheMarkedMembersOfOneModeAndReliability)
{
    Entity e;
    e.SetValues();
    PropertyList& list = e.record.mPropertyList;
    uint8_t buffer[512];

    // The int is missing because it is reliable, the matrix and notify members because they write
    // nothing. The box was never stored to and is still listed, as new members start out marked as
    // changed.
    const Bytes unreliable = Concat({{0, 0, 0, 200},
                                     {1, 0, 1, 0xFE, 0xFF},
                                     {3, 0, 3, 0x00, 0x00, 0xC0, 0x3F},
                                     {4, 0, 6, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF},
                                     Concat({{5, 0, 20}, kBoxEmpty}),
                                     {7, 0, 16, 12, 0, 0, 0, 0x59, 0x01, 0, 0},
                                     {0xFF, 0xFF}});
    const Bytes reliable = {2, 0, 2, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF};

    // The first argument is the peer. Writing a member clears its mark for that peer alone, which
    // is why the same call for peer 0 gives nothing further down.
    int n = list.WriteDirty(0, buffer, sizeof buffer, kPropertyMode_ServerToClient, 0);
    EXPECT_EQ(Bytes(buffer, buffer + n), unreliable);
    n = list.WriteDirty(0, buffer, sizeof buffer, kPropertyMode_ServerToClient, 1);
    EXPECT_EQ(Bytes(buffer, buffer + n), reliable);

    // Peer 0 has them now; peer 3 still does not; mode 3 has no members.
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_EQ(list.WriteDirty(0, buffer, sizeof buffer, kPropertyMode_ServerToClient, 0), 0);
    EXPECT_EQ(list.WriteDirty(3, buffer, sizeof buffer, kPropertyMode_ClientToServer, 0), 0);
    EXPECT_EQ(buffer[0], 0xAB);  // an empty list is zero bytes
    n = list.WriteDirty(3, buffer, sizeof buffer, kPropertyMode_ServerToClient, 0);
    EXPECT_EQ(Bytes(buffer, buffer + n), unreliable);
}

TEST(PropertyWireTest, MemberThatDoesNotFitKeepsItsMarkForTheNextWrite)
{
    Entity e;
    e.SetValues();
    PropertyList& list = e.record.mPropertyList;
    uint8_t buffer[64];
    // Room for the byte and short records and the marker, not for the 7-byte float.
    int n = list.WriteDirty(0, buffer, 4 + 5 + 2 + 6, kPropertyMode_ServerToClient, 0);
    // The room is 17 bytes. Byte and short take 4 + 5 = 9, and the float would bring that to 16,
    // but the closing marker needs 2 more, 18 in total. So the list ends after the short, at 11
    // bytes.
    EXPECT_EQ(Bytes(buffer, buffer + n), (Bytes{0, 0, 0, 200, 1, 0, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(e.members->f.IsChangedFor(0), 1);
    EXPECT_EQ(e.members->b.IsChangedFor(0), 0);
    // The float is still waiting for peer 0, but two bytes hold only the marker, so nothing is
    // written.
    EXPECT_EQ(list.WriteDirty(0, buffer, 2, kPropertyMode_ServerToClient, 0), 0);
}

TEST(PropertyWireTest, ReadAllAppliesAListAndSetsTheShadows)
{
    Entity server;
    server.SetValues();
    uint8_t buffer[512];
    const int n =
        server.record.mPropertyList.WriteDirty(0, buffer, sizeof buffer, kPropertyMode_ServerToClient, 0);

    Entity client;
    // ReadAll answers the bytes it consumed, including the closing marker, so a full read gives
    // back the length that was written.
    EXPECT_EQ(client.record.mPropertyList.ReadAll(buffer, n), n);
    EXPECT_EQ(client.members->b.Get(), 200);
    EXPECT_EQ(client.members->s.Get(), -2);
    EXPECT_EQ(client.members->i.Get(), 0);  // reliable: not in this list
    EXPECT_EQ(client.members->f.Get(), 1.5f);
    EXPECT_EQ(client.members->v.Get().z, -1.0f);
    EXPECT_EQ(client.members->h.Get().mMagic, 345u);
    // A received value is never reported as a local change.
    for (PropertyValue* m : {(PropertyValue*)&client.members->b, (PropertyValue*)&client.members->f,
                             (PropertyValue*)&client.members->v, (PropertyValue*)&client.members->box})
        EXPECT_EQ(m->CheckChanged(), 0);
    // An empty buffer is valid input, matching a WriteDirty that had nothing to send; it is not
    // treated as a missing marker.
    EXPECT_EQ(client.record.mPropertyList.ReadAll(buffer, 0), 0);
}

TEST(PropertyWireTest, ReadAllFromTheServerIsFatalOnIndexOrTypeMismatch)
{
    Entity client;
    // In the last case the index is valid, but type 2 meets a member of type 0. Without the type
    // check the following bytes would be read with the wrong length.
    const Bytes cases[] = {
        {9, 0, 0, 1, 0xFF, 0xFF},     // index past the members
        {0xFE, 0xFF, 0, 1},           // index 0xFFFE
        {0, 0, 2, 1, 2, 3, 4},        // the byte member sent as an int
    };
    for (const Bytes& c : cases) {
        const std::string text =
            CaptureFatal([&] { client.record.mPropertyList.ReadAll(c.data(), int(c.size())); });
        EXPECT_EQ(text, "Client/server variable types out of sync.");
    }
}

TEST(PropertyChangeTest, ThresholdsOfTheFloatTypes)
{
    struct Case {
        const char* name;
        float from;
        float to;
        int changed;
    };
    // The middle case works at the edge: as a float, 1.001 minus 1 comes out slightly above 0.001,
    // so it counts as a change.
    const Case floats[] = {
        {"below 0.001", 1.0f, 1.0005f, 0},
        {"0.001", 1.0f, 1.001f, 1},
        {"same", 2.0f, 2.0f, 0},
    };
    for (const Case& c : floats) {
        FloatProperty f;
        f = c.from;
        // This call brings the shadow up to the starting value, so that the next one measures only
        // the step from there.
        f.CheckChanged();
        f = c.to;
        EXPECT_EQ(f.CheckChanged(), c.changed) << c.name;
    }

    struct VectorCase {
        Vector3 delta;
        int changed;
    };
    // Each component is judged alone and by its absolute size. Three steps of 0.0009 do not add up
    // to a change, while a single one of -0.0015 is enough.
    const VectorCase vectors[] = {
        {{0.0005f, 0.0f, 0.002f}, 1},
        {{0.0009f, 0.0009f, 0.0009f}, 0},
        {{0.0f, -0.0015f, 0.0f}, 1},
    };
    for (const VectorCase& c : vectors) {
        VectorProperty v;
        v.Set(10.0f, 20.0f, 30.0f);
        v.CheckChanged();
        v.Set(10.0f + c.delta.x, 20.0f + c.delta.y, 30.0f + c.delta.z);
        EXPECT_EQ(v.CheckChanged(), c.changed) << c.delta.x << " " << c.delta.y << " " << c.delta.z;
    }

    // The shadow moves only when a change is reported, so steps below the threshold are sent
    // once their sum since the last report reaches it.
    VectorProperty creep;
    // At 0.0004 and 0.0008 nothing is reported; 0.0012 is reported and becomes the shadow. The
    // next two are 0.0004 and 0.0008 away from it, and 0.0024 is 0.0012 away, so the third and
    // sixth steps report.
    std::vector<int> reports;
    for (int i = 1; i <= 6; ++i) {
        creep.Set(0.0004f * float(i), 0.0f, 0.0f);
        reports.push_back(creep.CheckChanged());
    }
    EXPECT_EQ(reports, (std::vector<int>{0, 0, 1, 0, 0, 1}));

    BBoxProperty box;
    BBox b;
    b.min.Set(0, 0, 0);
    b.max.Set(1, 1, 1);
    box = b;
    // The first store is a change because the shadow still holds the inside-out default.
    EXPECT_EQ(box.CheckChanged(), 1);
    b.max.y = 1.0009f;
    box = b;
    EXPECT_EQ(box.CheckChanged(), 0);
    // Corners are compared with the last reported box, so max.y, still 0.0009 off, does not
    // matter; min.z has moved by 0.001 and does.
    b.min.z = -0.001f;
    box = b;
    EXPECT_EQ(box.CheckChanged(), 1);
}

TEST(PropertyTextTest, ParsingTable)
{
    struct Case {
        const char* name;
        std::unique_ptr<PropertyValue> member;
        const char* text;
        int accepted;
        const char* after;
    };
    // Filled by push_back because a case owns its member through a unique_ptr and cannot be
    // copied, as an initializer list would require.
    std::vector<Case> cases;
    auto add = [&](const char* name, PropertyValue* m, const char* text, int accepted,
                   const char* after) {
        cases.push_back({name, std::unique_ptr<PropertyValue>(m), text, accepted, after});
    };
    // 300 is 256 + 44, so 44 remains. The next two show the sign: the byte reads -1 as 255, the
    // short reads 65535 as -1.
    add("byte keeps the low 8 bits", new ByteProperty, "300", 1, "44");
    add("byte prints unsigned", new ByteProperty, "-1", 1, "255");
    add("short prints signed", new ShortProperty, "65535", 1, "-1");
    add("int", new IntProperty, "-70000", 1, "-70000");
    add("int refuses words", new IntProperty, "abc", 0, "0");
    add("float", new FloatProperty, "0.25", 1, "0.250000");
    add("vector", new VectorProperty, "1 2 3", 1, "1.000000 2.000000 3.000000");
    // A refused text can still change the vector: 4 and 5 are stored before the third number is
    // found missing. The box below behaves differently and keeps its default unless six numbers
    // are read.
    add("vector keeps what it read", new VectorProperty, "4 5", 0, "4.000000 5.000000 0.000000");
    add("box needs six numbers", new BBoxProperty, "1 2 3 4 5", 0,
        "100000000.000000 100000000.000000 100000000.000000 "
        "-100000000.000000 -100000000.000000 -100000000.000000");
    add("box", new BBoxProperty, "-1 -2 -3 1 2 3", 1,
        "-1.000000 -2.000000 -3.000000 1.000000 2.000000 3.000000");
    add("handle has no text form", new EntityHandleProperty, "1:2", 0, "index=0, magic=0");
    add("matrix has no text form", new MatrixProperty, "1", 0, "");
    for (Case& c : cases) {
        // The text afterwards is checked for refused input too, since what remains in the member
        // differs by type.
        EXPECT_EQ(c.member->FromString(c.text), c.accepted) << c.name;
        EXPECT_EQ(Text(*c.member), c.after) << c.name;
    }
}

TEST(PropertyNetReadTest, ShortValuesAreRefusedAndChangeNothing)
{
    // 24 bytes are enough for the box, the largest value here; those not listed are zero.
    const uint8_t data[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        std::unique_ptr<PropertyValue> member;
        // The size of the value alone. NetRead is given the bytes after the index and type, so the
        // three header bytes are not counted.
        int need;
    };
    Case cases[] = {
        {std::make_unique<ByteProperty>(), 1},       {std::make_unique<ShortProperty>(), 2},
        {std::make_unique<IntProperty>(), 4},        {std::make_unique<FloatProperty>(), 4},
        {std::make_unique<VectorProperty>(), 12},    {std::make_unique<BBoxProperty>(), 24},
        {std::make_unique<EntityHandleProperty>(), 8},
    };
    for (Case& c : cases) {
        const std::string before = Text(*c.member);
        // One byte too few must be noticed before anything is stored: the text stays the same, and
        // CheckChanged shows that value and shadow still agree.
        EXPECT_EQ(c.member->NetRead(data, c.need - 1), 0) << c.member->GetTypeId();
        EXPECT_EQ(Text(*c.member), before);
        EXPECT_EQ(c.member->CheckChanged(), 0);
        EXPECT_EQ(c.member->NetRead(data, c.need), c.need);
    }
}

TEST(PropertySavedFormTest, ValueThenShadowLittleEndian)
{
    IntProperty i;
    // CheckChanged is not called after this store, so the shadow is still 0 and the two halves of
    // the saved form can be told apart.
    i = 0x01020304;
    MemoryStream out;
    out.SetBuffer(nullptr, 8, true, kStreamMode_Write);
    EXPECT_EQ(i.Save(&out), 1);
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + 8), (Bytes{4, 3, 2, 1, 0, 0, 0, 0}));

    MemoryStream in;
    in.SetBuffer(out.GetData(), 8, false, kStreamMode_Read);
    IntProperty back;
    EXPECT_EQ(back.Load(&in), 1);
    EXPECT_EQ(back.Get(), 0x01020304);

    VectorProperty v;
    v.Set(1, 2, 3);
    MemoryStream small;
    small.SetBuffer(nullptr, 8, true, kStreamMode_Write);
    // Three floats need 12 bytes and the stream holds 8. The answer is the count that fitted,
    // unlike the int's Save, which answers 1, so callers cannot treat the two alike.
    EXPECT_EQ(v.Save(&small), 8);  // the vector answers its byte count
}

TEST(PropertyRegistrationTest, ModesGiveIndexAndOwner)
{
    EntityRecord record;
    EntityRecord::SetUnderConstruction(&record);
    // An unregistered member takes no index, so the local one after it gets 0 and the list counts
    // three.
    IntProperty none(kPropertyMode_Unregistered, 0);
    IntProperty local(kPropertyMode_Local, 0);
    IntProperty toClient(kPropertyMode_ServerToClient, 1);
    IntProperty toServer(kPropertyMode_ClientToServer, 0);
    EntityRecord::SetUnderConstruction(nullptr);

    EXPECT_EQ(none.GetIndex(), kPropertyIndex_None);
    EXPECT_EQ(none.GetFlags(), 0x0FFF);
    EXPECT_EQ(local.GetIndex(), 0);
    // A local member has a place in the list but no owner, unlike the members that are sent.
    EXPECT_EQ(local.GetOwner(), nullptr);
    EXPECT_EQ(toClient.GetIndex(), 1);
    EXPECT_EQ(toClient.GetOwner(), &record);
    EXPECT_EQ(toClient.GetFlags(), 0x6FFF);
    EXPECT_EQ(toServer.GetFlags(), 0x3FFF);
    EXPECT_EQ(record.mPropertyList.Count(), 3);
}

TEST(PropertyRegistrationTest, StoresQueueOncePerTickOnlyOnTheSideThatSends)
{
    EntityRecord server;
    // Side 1 is the server's, so stores to members sent to clients are queued here.
    server.mSide = 1;
    EntityRecord::SetUnderConstruction(&server);
    IntProperty toClient(kPropertyMode_ServerToClient, 0);
    IntProperty toServer(kPropertyMode_ClientToServer, 0);
    EntityRecord::SetUnderConstruction(nullptr);

    // Two stores within one tick leave a single queue entry; the queued flag keeps the second from
    // adding another.
    toClient = 5;
    toClient = 6;
    toServer = 7;  // a client's member stored on the server is not echoed back
    EXPECT_EQ(server.mChangedList.Count(), 1);
    EXPECT_EQ(toClient.IsQueued(), 1);
    EXPECT_EQ(toServer.IsQueued(), 0);

    // Queuing sets no change bit; only a real change does.
    for (int peer = 0; peer < 12; ++peer) toClient.ClearChangedFor(peer);
    // MarkChanged goes through the queued members and compares each with its shadow. The value is
    // 6 and the shadow still 0, so the bit for the peer is set.
    server.MarkChanged();
    EXPECT_EQ(toClient.IsChangedFor(0), 1);
    // The queued flags are reset while the list still names its members; after Clear there would
    // be none left to reach.
    server.mChangedList.ClearQueued();
    server.mChangedList.Clear();
    for (int peer = 0; peer < 12; ++peer) toClient.ClearChangedFor(peer);
    // Storing the same value again does not set the bit: the shadow took over 6 when the last
    // change was marked.
    toClient = 6;
    server.MarkChanged();
    EXPECT_EQ(toClient.IsChangedFor(0), 0);
}

TEST(VectorPropertyTest, AddTowardStopsAtTheTarget)
{
    VectorProperty v;
    v.Set(0, 5, 1);
    Vector3 step, target;
    step.Set(2, -2, 0);
    target.Set(3, 4, 9);
    // Each component moves by its own step and stops at the target: x goes to 2, y would reach 3
    // but stops at 4, and z has step 0, so it stays at 1 although its target is 9.
    v.AddToward(step, target);
    EXPECT_EQ(Text(v), "2.000000 4.000000 1.000000");
    // x would now reach 4 and is held at 3; y is already at its target and stays there.
    v.AddToward(step, target);
    EXPECT_EQ(Text(v), "3.000000 4.000000 1.000000");
    // x and y have arrived, but z is still 8 away, far beyond the tolerance of 0.5, so the vectors
    // do not count as nearly equal.
    EXPECT_EQ(VectorProperty::NearlyEqual(v.Get(), target, 0.5f), 0);
}

}  // namespace
