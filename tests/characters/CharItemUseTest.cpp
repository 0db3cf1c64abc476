// The item base on the demo map: the use height, the generic use and its release, and the
// HUD's use-target test of each variant, with real characters, doors, triggers and world guns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "characters/AnimChannel.h"
#include "characters/CharItem.h"
#include "entities/Door.h"
#include "entities/GameEventSender.h"
#include "entities/Gun.h"
#include "entities/Trigger.h"
#include "entities/TriggerVariants.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/GameEvents.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/PluginRegistry.h"
#include "tests/entities/MapLogicFixture.h"
#include "game/WorldTrace.h"
#include "world/RenderObject.h"
#include "world/Skin.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// An item of the registered class, carried by the owner with its kind's row of that class.
std::unique_ptr<CharItem> NewItem(const char* className, Char* owner)
{
    std::unique_ptr<CharItem> item(PluginRegistry::Global().CreateAs<CharItem>(kPluginType_CharItem, className, 0));
    if (!item)
        return item;
    // The owner comes first because the table's file name is built from its class name: an owner
    // of class TRV reads TRV_data.dat. The row must be set before Init, and if there is no such
    // table the item goes on without one.
    item->SetOwner(owner);
    char file[64];
    std::snprintf(file, sizeof file, "%s_data.dat", owner->GetClassName());
    if (ItemDataTable* table = GetItemTable(file))
        item->SetDataRow(table->FindByName(className));
    // As the inventory's spawn does; a gun finds its row (its count is then its rounds).
    item->Init();
    return item;
}

// Items of no registered class, one per use-target variant that the test picks.
class VariantItem : public CharItem {
public:
    // kBase runs the inherited test, and the other two run FindTargetedUseTarget, with a trace
    // mask of 0 or with kRestraintTraceMask.
    enum Variant { kBase, kTargeted, kRestraint };
    VariantItem(Char* owner, Variant variant, int accepts) : mVariant(variant), mAccepts(accepts)
    {
        SetOwner(owner);
    }
    const char* GetName() override { return "VariantItem"; }
    int Use(int, const EntityHandleProperty*) override { return 0; }
    // Gives the same answer for whatever entity is asked about, so a case can choose acceptance
    // independently of what the trace meets.
    int CanUseOn(GameEntity*) override { return mAccepts; }
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override
    {
        switch (mVariant) {
        case kTargeted: return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
        case kRestraint: return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, kRestraintTraceMask);
        default: return CharItem::FindUseTarget(heading, pitch, genericAnswer, flags);
        }
    }

private:
    Variant mVariant;
    int mAccepts;
};

std::string Origin(float x, float y, float z)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g", x, y, z);
    return text;
}

// Kept at file level because AIReadyForTest takes no arguments and so has no other way to learn
// the current case's setting.
int gAIReady = 0;
int AIReadyForTest() { return gAIReady; }

class CharItemUseTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        gAIReady = 0;
        // The query is installed before the base set-up and removed after the base tear-down, so
        // that it answers for the whole life of the map.
        SetAIReadyQuery(&AIReadyForTest);
        MapLogicTest::SetUp();
    }
    void TearDown() override
    {
        MapLogicTest::TearDown();
        SetAIReadyQuery(nullptr);
    }
    // Compares index and magic directly instead of resolving the handle, so it needs no choice
    // between server and client lookup. Both parts must match.
    static bool Same(const EntityHandleProperty& handle, GameEntity* entity)
    {
        EntityHandle h;
        h.SetFromRecord(entity);
        return handle.Get().mIndex == h.mIndex && handle.Get().mMagic == h.mMagic;
    }
    std::string UpperAnim(Char* c) const
    {
        const AnimEntry* record = c->mBody.GetUpper().GetCurrentRecord();
        // "-" stands for an upper channel with no record, which keeps that case apart from a
        // record whose name is empty.
        return record ? record->name.Text() : "-";
    }
};

TEST_F(CharItemUseTest, TheUseHeightPicksTheGenericAnimation)
{
    const struct {
        const char* name;
        float above;  // the target's height over the owner's eye; NAN for no actor target
        int height;
        const char* played;
    } cases[] = {
        {"far below", -80.0f, 0, "Generic_Low"},
        {"just below the band", -24.01f, 0, "Generic_Low"},
        {"at the band's foot", -24.0f, 1, "Generic_Level"},
        {"at the eye", 0.0f, 1, "Generic_Level"},
        {"at the band's top", 24.0f, 1, "Generic_Level"},
        {"just above the band", 24.01f, 2, "Generic_High"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pair stands 40 units further along x, from 200 to 400, since the characters of
        // earlier cases stay on the map.
        const float x = 200.0f + 40.0f * float(n++);
        Char* officer = MakeChar("officer" + std::to_string(n), 8, 1, 0, "TRV", Origin(x, 0, 160));
        Char* target = MakeChar("target" + std::to_string(n), 20, 3, 0, "BG1", Origin(x, 0, 200));
        ASSERT_NE(officer, nullptr);
        ASSERT_NE(target, nullptr);
        // The eye height is read from the spawned officer, and the target is then moved relative
        // to it, so the cases do not depend on the figure's size. The band includes both ends: a
        // target 24 units above the eye is still level (1), and one at 24.01 is high (2).
        const float eye = officer->GetEyePosition().y;
        target->mPos.Set(Vector3{x, eye + c.above, 200.0f});
        auto item = NewItem("M4", officer);
        EntityHandleProperty handle;
        handle.SetFromRecord(target);
        EXPECT_EQ(item->UseHeight(&handle), c.height);
        EXPECT_EQ(item->GenericUse(0, &handle), 1);
        EXPECT_EQ(UpperAnim(officer), c.played);
        // A use that starts also records its target in the item, where GenericTrigger looks for it
        // at the release.
        EXPECT_TRUE(Same(item->mUseTarget, target));
    }
}

TEST_F(CharItemUseTest, AGenericUseNeedsATargetButNotAnActor)
{
    Char* officer = MakeChar("officer", 8, 1, 0, "TRV", "200 0 160");
    CommandRecorder* recorder = MakeRecorder("witness");
    auto item = NewItem("M4", officer);
    // Level is also the answer for no target at all, so UseHeight cannot tell whether there is
    // something to use; GenericUse checks that itself and returns 0.
    EXPECT_EQ(item->UseHeight(nullptr), 1);
    EXPECT_EQ(item->GenericUse(0, nullptr), 0);
    const EntityHandleProperty empty;
    EXPECT_EQ(item->GenericUse(0, &empty), 0);
    EXPECT_EQ(UpperAnim(officer), "-");
    EXPECT_EQ(item->mUseTarget.Get().mMagic, 0u);
    // An entity that is no actor, and one that has gone, count as level.
    EntityHandleProperty notActor;
    notActor.SetFromRecord(recorder);
    EXPECT_EQ(item->UseHeight(&notActor), 1);
    EXPECT_EQ(item->GenericUse(0, &notActor), 1);
    EXPECT_EQ(UpperAnim(officer), "Generic_Level");
    // A row without generic-use animations starts nothing.
    item->SetDataRow(nullptr);
    // A second character is needed because the first one's upper channel already plays
    // Generic_Level, which would hide whether this call started anything.
    Char* other = MakeChar("other", 9, 1, 0, "TRV", "240 0 160");
    item->SetOwner(other);
    EXPECT_EQ(item->GenericUse(0, &notActor), 0);
    EXPECT_EQ(UpperAnim(other), "-");
}

TEST_F(CharItemUseTest, RowFieldsAnswerTheirAnimationsWithTheirDefaults)
{
    // A 0 stands for a field left out. The M4 row also stops one field short, so its field 13 is
    // missing rather than 0, and both forms must lead to the default.
    WriteSource("BG2_data.dat", "InventoryItems\n{\n"
                                "None 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                "M4 Out Away Hold 0 Use 0 0 GLow 0 0 Rel\n"
                                "MP5 Out Away Hold Aim Use Use1 Use2 GLow GLevel GHigh Rel Empty\n"
                                "}\n");
    ItemDataTable* table = GetItemTable("BG2_data.dat");
    ASSERT_NE(table, nullptr);
    const struct {
        const char* row;
        // An omitted field takes the first field of its own group: 5 falls back to 4, 7 and 8 to
        // 6, 10 and 11 to 9, and 13 to 12. In the m4 row this turns "Hold 0" into hold, hold and
        // "GLow 0 0" into three times glow. When the first field is empty too, as in the none row,
        // the answer is an empty string.
        std::vector<std::string> fields;  // fields 2 to 13
    } cases[] = {
        {"none", {"", "", "", "", "", "", "", "", "", "", "", ""}},
        {"m4", {"out", "away", "hold", "hold", "use", "use", "use", "glow", "glow", "glow", "rel", "rel"}},
        {"mp5", {"out", "away", "hold", "aim", "use", "use1", "use2", "glow", "glevel", "ghigh", "rel", "empty"}},
    };
    // A single MP5 item is given the three rows in turn; the answers follow the row that is set,
    // not the item's class.
    auto item = PluginRegistry::Global().CreateAs<CharItem>(kPluginType_CharItem, "MP5", 0);
    std::unique_ptr<CharItem> owned(item);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        item->SetDataRow(table->FindByName(c.row));
        ASSERT_NE(item->GetDataRow(), nullptr);
        for (int field = 2; field <= 13; ++field)
            EXPECT_EQ(item->RowField(field), c.fields[field - 2]) << field;
        // The accessors are views on the same fields: the take-out is field 2, GetAnimName(0) and
        // (1) are fields 4 and 5, and GetUseAnim(0) to (2) are fields 6 to 8.
        EXPECT_EQ(item->GetTakeOutAnim(), c.fields[0]);
        EXPECT_EQ(item->GetAnimName(0), c.fields[2]);
        EXPECT_EQ(item->GetAnimName(1), c.fields[3]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(item->GetUseAnim(k), c.fields[4 + k]) << k;
    }
    // Field numbers on either side of 2 to 13 give an empty string, not a null pointer, so callers
    // can use the result without a check.
    EXPECT_STREQ(item->RowField(1), "");
    EXPECT_STREQ(item->RowField(14), "");
}

TEST_F(CharItemUseTest, ThePhasesPlayTheirRowsAnimations)
{
    enum Phase { kTakeOut, kPutAway, kReload };
    const struct {
        const char* name;
        Phase phase;
        int count;
        int linked;
        const char* field;  // the phase's field (the empty reload's for a count below 1)
        int started;        // StartReload's answer
        const char* played;
    } cases[] = {
        {"take-out", kTakeOut, 5, 0, "rifle_takeout", 0, "Rifle_TakeOut"},
        {"take-out the kind lacks", kTakeOut, 5, 0, "no_such_anim", 0, "-"},
        {"put-away while linked", kPutAway, 5, 1, "rifle_putaway", 0, "Rifle_PutAway"},
        {"put-away while not linked", kPutAway, 5, 0, "rifle_putaway", 0, "-"},
        {"reload with rounds", kReload, 5, 1, "rifle_reload", 1, "Rifle_Reload"},
        {"reload with one round", kReload, 1, 1, "rifle_reload", 1, "Rifle_Reload"},
        {"empty reload", kReload, 0, 1, "rifle_fire", 1, "Rifle_Fire"},
        {"reload without an animation", kReload, 5, 1, "", 0, "-"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        Char* officer = MakeChar("officer" + std::to_string(n), 8, 1, 0, "TRV", Origin(200.0f + 40.0f * float(n), 36, 160));
        ASSERT_NE(officer, nullptr);
        // Each phase's field holds the case's animation; the reload's other field a different one.
        ItemEntry row;
        // The empty reload is chosen by a count below 1, so one remaining round still plays the
        // normal reload.
        const int field = c.phase == kTakeOut   ? CharItem::kField_TakeOut
                          : c.phase == kPutAway ? CharItem::kField_PutAway
                          : c.count < 1         ? CharItem::kField_EmptyReload
                                                : CharItem::kField_Reload;
        if (c.phase == kReload)
            for (int f : {CharItem::kField_Reload, CharItem::kField_EmptyReload})
                row.animNames[f - 2] = "rifle_hold";
        // Written after the filler above, so that the field under test replaces "rifle_hold". If
        // StartReload read the wrong field, Rifle_Hold would play and the case would fail.
        row.animNames[field - 2] = c.field;
        // NewItem gives the item its kind's real row and runs Init on it; the hand-made row then
        // takes its place, and the count is set last.
        auto item = NewItem("M4", officer);
        item->SetDataRow(&row);
        item->SetCount(c.count);
        if (c.linked)
            item->Link();
        switch (c.phase) {
        case kTakeOut: item->StartTakeOut(); break;
        case kPutAway: item->StartPutAway(); break;
        case kReload: EXPECT_EQ(item->StartReload(), c.started); break;
        }
        EXPECT_EQ(UpperAnim(officer), c.played);
        // The row is a local of this loop pass, so the item lets go of it before the pass ends.
        item->SetDataRow(nullptr);
    }
}

// What a generic use's release did to each kind of target.
struct TriggerCase {
    bool officer;
    bool aiReady;
    const char* target;  // "door", "device", "evidence", "other"
};

TEST_F(CharItemUseTest, AGenericUseReleaseActsByUserAndTarget)
{
    CommandRecorder* witness = MakeRecorder("witness");
    ASSERT_NE(MakeLocalPlayer(Vector3{100, 0, 100}), nullptr);
    // The event code for secured evidence is built from this entity, the server's record of the
    // local player.
    GameEntity* server = app->mServer->GetClientEntity(0);
    auto* door1 = static_cast<door*>(FindEntity("door", "door1"));
    ASSERT_NE(door1, nullptr);
    // Two users, two AI states and four targets give 16 cases, enough to show which differences
    // come from the user and which from the AI.
    std::vector<TriggerCase> cases;
    for (bool officer : {true, false})
        for (bool ai : {false, true})
            for (const char* target : {"door", "device", "evidence", "other"})
                cases.push_back({officer, ai, target});
    int n = 0;
    for (const TriggerCase& c : cases) {
        const std::string label = std::string(c.officer ? "officer" : "suspect") + (c.aiReady ? ", AI" : ", no AI") +
                                  ", " + c.target;
        SCOPED_TRACE(label);
        ++n;
        gAIReady = c.aiReady ? 1 : 0;
        Char* user = c.officer ? MakeChar("user" + std::to_string(n), 8, 1, 0, "TRV", "584 0 190")
                               : MakeChar("user" + std::to_string(n), 20, 3, 0, "BG1", "584 0 190");
        ASSERT_NE(user, nullptr);
        const std::string name = "t" + std::to_string(n);
        GameEntity* target = nullptr;
        const std::string what = c.target;
        if (what == "door") {
            // All door cases share the map's one door, which the previous case has left opening,
            // so it is put back to closed first.
            door1->InitState();
            ASSERT_EQ(door1->mState.Get(), door::kDoorState_Closed);
            target = door1;
        } else if (what == "device") {
            // The two targets send different commands to the witness, which makes the device's
            // route visible: "killed" means it was triggered plainly, "downed" that it was used
            // the officer's way.
            target = Make("trigger_device", {"TargetName=" + name, "Origin=776 50 160", "spawnflags=32",
                                             "Target=witness=killed", "Target2=witness=downed", "ResetDelay=0"});
        } else if (what == "evidence") {
            target = Make("Gun", {"TargetName=" + name, "Origin=776 40 160", "weapon=1"});
        } else {
            target = Make("trigger", {"TargetName=" + name, "Origin=776 50 160", "Target=witness=killed"});
        }
        ASSERT_NE(target, nullptr);
        GameEventSender* events = app->mServer->GetGameEventSender();
        // Events, commands and traces from the set-up and from earlier cases are dropped here, so
        // the checks see what this release alone brings about.
        events->EndFrame();
        witness->mCommands.clear();
        sTraces.clear();

        auto item = NewItem("M4", user);
        item->mUseTarget.SetFromRecord(target);
        item->GenericTrigger();
        // The codes are copied before the ticks, so they show what GenericTrigger queued during
        // the call itself.
        std::vector<uint32_t> codes;
        for (int i = 0; i < events->GetNumQueued(); ++i)
            codes.push_back(uint32_t(events->GetEvent(i)));
        EXPECT_EQ(item->mUseTarget.Get().mMagic, 0u) << "the use target is cleared";
        const std::string sending = "Generic trigger: sending trigger to " + std::string(target->GetName());
        // A suspect's release sends a plain trigger to each kind of target. An officer's does so
        // for evidence and other entities, but handles doors and devices by another route that
        // leaves no such trace.
        const bool sends = !c.officer || (what != "door" && what != "device");
        EXPECT_EQ(Traced(sending), sends);
        // The door's state and the witness's commands are read two ticks later, which gives the
        // targets time to act.
        Tick();
        Tick();

        if (what == "door") {
            // Only an officer with the AI running opens it fast (the toggle).
            EXPECT_EQ(door1->mState.Get(), c.officer && c.aiReady ? door::kDoorState_OpeningFast
                                                                  : door::kDoorState_Opening);
        } else if (what == "device") {
            EXPECT_EQ(witness->mCommands, std::vector<std::string>{c.officer ? "downed" : "killed"});
        } else if (what == "evidence") {
            EXPECT_EQ(AsActor(target)->mVisible.Get(), 0) << "the world gun takes its trigger";
            const uint32_t secured = MakeGameEventCode(GetGameEventId("SecuredEvidence"), server, nullptr);
            // Taking the gun is the same for both users, but an officer's release also queues
            // exactly one SecuredEvidence event, while a suspect's queues none.
            EXPECT_EQ(codes, c.officer ? std::vector<uint32_t>{secured} : std::vector<uint32_t>{});
        } else {
            EXPECT_EQ(witness->mCommands, std::vector<std::string>{"killed"});
        }
    }
}

TEST_F(CharItemUseTest, AGenericUseReleaseOnAGoneTargetOnlyTraces)
{
    Char* officer = MakeChar("officer", 8, 1, 0, "TRV", "200 0 160");
    auto* gone = MakeRecorder("gone");
    auto item = NewItem("M4", officer);
    // The handle is filled while the entity still exists and the entity is removed afterwards, so
    // the item holds a handle that is set but no longer resolves.
    item->mUseTarget.SetFromRecord(gone);
    gone->Remove();
    Tick();
    item->GenericTrigger();
    EXPECT_TRUE(Traced("Generic trigger: (no entity set)"));
    EXPECT_EQ(item->mUseTarget.Get().mMagic, 0u);
    // A release with no target set at all must be harmless too, and it leaves the handle empty.
    item->GenericTrigger();
    EXPECT_EQ(item->mUseTarget.Get().mMagic, 0u);
}

TEST_F(CharItemUseTest, WhatAGenericUseAcceptsBecomesTheUseTarget)
{
    Char* officer = MakeChar("officer", 8, 1, 0, "TRV", "200 0 160");
    auto item = NewItem("M4", officer);
    auto* door1 = static_cast<door*>(FindEntity("door", "door1"));
    ASSERT_NE(door1, nullptr);
    GameEntity* gun = Make("Gun", {"TargetName=gun", "Origin=776 40 160", "weapon=1"});
    GameEntity* recorder = MakeRecorder("witness");
    auto trigger = [&](const std::string& flags, int state) {
        // The name joins flags and state, which keeps the five triggers apart: flags 16 give t160
        // in state 0 and t161 in state 1.
        GameEntity* t = Make("trigger", {"TargetName=t" + flags + std::to_string(state), "Origin=776 50 160",
                                         "spawnflags=" + flags, "State=" + std::to_string(state)});
        return t;
    };
    const struct {
        const char* name;
        GameEntity* entity;
        int doorFlags;  // -1 leaves the door's flags
        int visible;    // -1 leaves the visibility
        int accepted;
        // This output is independent of acceptance. Spawn flag 2048 sets it to 1 even when the
        // trigger is refused, and 2064 is 2048 plus 16, the flag that takes generic use, so that
        // trigger is both accepted and flagged.
        int flags;
    } cases[] = {
        {"a door", door1, 0, -1, 1, 0},
        {"a locked door", door1, door::kFlag_StartsLocked, -1, 1, 0},
        {"a door with flag 64", door1, 64, -1, 0, 0},
        {"a visible world gun", gun, -1, 1, 1, 0},
        {"a hidden world gun", gun, -1, 0, 0, 0},
        {"a ready trigger taking generic use", trigger("16", 0), -1, -1, 1, 0},
        {"the same with flag 2048", trigger("2064", 0), -1, -1, 1, 1},
        {"flag 2048 alone", trigger("2048", 0), -1, -1, 0, 1},
        {"a triggered trigger taking generic use", trigger("16", 1), -1, -1, 0, 0},
        {"a trigger taking the toolkit only", trigger("32", 0), -1, -1, 0, 0},
        {"no actor", recorder, -1, -1, 0, 0},
        {"an officer", officer, -1, -1, 0, 0},
        {"nothing", nullptr, -1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Door flags and gun visibility carry over from one case to the next, so the cases that
        // depend on them set their own values.
        if (c.doorFlags >= 0)
            door1->mFlags = c.doorFlags;
        if (c.visible >= 0)
            AsActor(gun)->mVisible = uint8_t(c.visible);
        // The recorder serves as a marker in the owner's use target. An accepted entity must
        // replace it and a refused one must leave it alone; note that CanGenericUseOn writes to
        // the character, not to the item's own mUseTarget.
        officer->mUseTarget.SetFromRecord(recorder);
        int flags = 0;
        EXPECT_EQ(item->CanGenericUseOn(c.entity, &flags), c.accepted);
        EXPECT_EQ(flags, c.flags);
        EXPECT_TRUE(Same(officer->mUseTarget, c.accepted ? c.entity : recorder));
        EXPECT_EQ(item->CanGenericUseOn(c.entity, nullptr), c.accepted) << "without a flags output";
    }
}

// Half a turn, which looks toward smaller z: the officer stands at z 270 and the door's near face
// is at 230. A negative pitch looks upward.
constexpr float kFacingTheDoor = 3.14159265f;
constexpr float kLevel = 0.0f;
constexpr float kCeiling = -1.4f;  // the trace meets only the ceiling

// The HUD's test on the client: an officer's copy in the back office 40 units from the closed
// office door, facing it (the hall's trigger box lies behind the door).
class UseTargetTest : public CharItemUseTest {
protected:
    void SetUp() override
    {
        CharItemUseTest::SetUp();
        mOfficer = MakeChar("officer", 8, 1, 0, "TRV", "584 36 270");
        mStale = MakeRecorder("stale");
        // The client copies looked up below exist only once the server's entities have reached the
        // client, hence the ticks before ClientCopyOf.
        Tick();
        Tick();
        mCopy = AsChar(ClientCopyOf(mOfficer));
        ASSERT_NE(mCopy, nullptr);
        mDoor = ClientCopyOf(FindEntity("door", "door1"));
        ASSERT_NE(mDoor, nullptr);
    }
    struct Answer {
        int result;
        int generic;
        GameEntity* target;
    };
    Answer Ask(CharItem& item, float pitch)
    {
        // The owner's target starts as mStale, so an answer that leaves it untouched can be told
        // from one that clears it. The -1 values do the same for the result and the generic
        // answer.
        mCopy->mUseTarget.SetFromRecord(mStale);
        Answer a{-1, -1, nullptr};
        int flags = 0;
        a.result = item.FindUseTarget(kFacingTheDoor, pitch, &a.generic, &flags);
        // mStale is a server entity, while the trace finds client copies. The handle is therefore
        // tried on the server first, and read as a client handle if it is no longer the marker.
        a.target = mCopy->mUseTarget.ResolveServer() == mStale ? mStale : mCopy->mUseTarget.ResolveClient();
        return a;
    }
    Char* mOfficer = nullptr;
    Char* mCopy = nullptr;
    GameEntity* mStale = nullptr;
    GameEntity* mDoor = nullptr;
};


TEST_F(UseTargetTest, EachVariantAnswersForItsItems)
{
    enum Target { kStale, kNone, kDoor };
    const struct {
        const char* name;
        const char* itemClass;  // null for the variant item below
        // The variant and the acceptance matter only for rows without an item class.
        VariantItem::Variant variant;
        int accepts;
        int count;
        float pitch;
        // The result and the generic answer are separate. An empty M4 at the door gives 0 and 1:
        // the gun itself cannot be used, but the door can. For the targeted variants the result
        // needs both acceptance and a count above 0, and the door becomes the target even when the
        // result is 0.
        int result;
        int generic;
        // kStale means the owner's target was not written, kNone that it was cleared. The plain
        // base leaves it alone, whereas guns, empty hands and the targeted variants store whatever
        // the trace met, including nothing.
        Target target;
    } cases[] = {
        {"base with a count", nullptr, VariantItem::kBase, 0, 3, kLevel, 1, 0, kStale},
        {"base without", nullptr, VariantItem::kBase, 0, 0, kLevel, 0, 0, kStale},
        {"aimed gun at the door", "M4", VariantItem::kBase, 0, 30, kLevel, 1, 1, kDoor},
        {"aimed empty gun at the door", "M4", VariantItem::kBase, 0, 0, kLevel, 0, 1, kDoor},
        {"aimed gun at the ceiling", "M4", VariantItem::kBase, 0, 30, kCeiling, 1, 0, kNone},
        {"empty hands at the door", "None", VariantItem::kBase, 0, 0, kLevel, 0, 1, kDoor},
        {"empty hands at the ceiling", "None", VariantItem::kBase, 0, 0, kCeiling, 0, 0, kNone},
        {"targeted, refused", nullptr, VariantItem::kTargeted, 0, 5, kLevel, 0, 1, kDoor},
        {"targeted, accepted", nullptr, VariantItem::kTargeted, 1, 5, kLevel, 1, 1, kDoor},
        {"targeted, accepted, none left", nullptr, VariantItem::kTargeted, 1, 0, kLevel, 0, 1, kDoor},
        {"targeted at the ceiling", nullptr, VariantItem::kTargeted, 1, 5, kCeiling, 0, 0, kNone},
        {"restraint at the door", nullptr, VariantItem::kRestraint, 1, 5, kLevel, 1, 1, kDoor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CharItem> item;
        if (c.itemClass)
            item = NewItem(c.itemClass, mCopy);
        else
            item = std::make_unique<VariantItem>(mCopy, c.variant, c.accepts);
        ASSERT_NE(item, nullptr);
        // Set after creation, so that the case's count replaces whatever NewItem left in the item.
        item->SetCount(c.count);
        const Answer a = Ask(*item, c.pitch);
        EXPECT_EQ(a.result, c.result);
        EXPECT_EQ(a.generic, c.generic);
        GameEntity* expected = c.target == kStale ? mStale : c.target == kDoor ? mDoor : nullptr;
        EXPECT_EQ(a.target, expected);
    }
}

TEST_F(UseTargetTest, OnlyTheRestraintTraceStopsAtAPerson)
{
    // The suspect stands at z 250, between the officer at 270 and the door at 230, so a trace that
    // regards people cannot reach the door.
    Char* suspect = Make<Char>("BG1", {"TargetName=suspect", "Type=3", "Origin=584 36 250", "Skin=bg1_jacket"});
    ASSERT_NE(suspect, nullptr);
    Tick();
    Tick();
    auto* suspectCopy = AsChar(ClientCopyOf(suspect));
    ASSERT_NE(suspectCopy, nullptr);
    // The figure posed where it stands, as a drawn frame leaves it.
    RenderObject* drawn[4];
    // No frame is drawn in this test, so the steps that pose the figure are made by hand before
    // the traces.
    ASSERT_GT(suspectCopy->GetRenderObjects(drawn, 4), 0);
    ASSERT_NE(suspectCopy->mSkins[0].GetSkin(), nullptr);
    suspectCopy->mSkins[0].GetSkin()->TransformVertices(1);
    const struct {
        const char* name;
        VariantItem::Variant variant;
        Char* target;
        int generic;
    } cases[] = {
        {"targeted passes the person to the door", VariantItem::kTargeted, nullptr, 1},
        {"restraint stops at the person", VariantItem::kRestraint, suspectCopy, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Acceptance and count are both 1, so the result is 1 for either variant and the
        // difference shows in the target and the generic answer: a door takes a generic use, a
        // person does not.
        VariantItem item(mCopy, c.variant, 1);
        item.SetCount(1);
        const Answer a = Ask(item, kLevel);
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.generic, c.generic);
        GameEntity* expected = c.target ? static_cast<GameEntity*>(c.target) : mDoor;
        EXPECT_EQ(a.target, expected);
        const uint32_t mask = c.variant == VariantItem::kRestraint ? CharItem::kRestraintTraceMask : 0;
        // Tracing directly with the variant's mask must find the same entity that FindUseTarget
        // stored in the owner.
        EXPECT_EQ(item.TraceUseTarget(kFacingTheDoor, kLevel, mask), expected);
    }
}

TEST_F(UseTargetTest, TheReachIsSixtyUnits)
{
    const struct {
        float z;
        bool reached;
    } cases[] = {{280.0f, true}, {300.0f, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        Char* officer = MakeChar("far" + std::to_string(++n), 9, 1, 0, "TRV", Origin(584, 36, c.z));
        Tick();
        Tick();
        auto* copy = AsChar(ClientCopyOf(officer));
        ASSERT_NE(copy, nullptr);
        VariantItem item(copy, VariantItem::kBase, 0);
        const float gap = copy->GetAimPosition().z - 230.0f;
        // The distance runs from the aim position, not from the origin, so this confirms that the
        // two places really fall on either side of kUseReach. By origin alone the gaps to the door
        // at 230 would be 50 and 70 units.
        ASSERT_EQ(gap < CharItem::kUseReach, c.reached) << gap;
        // The officer from the set-up stands at z 270 on the same line, but a mask of 0 passes
        // people, so the reach alone decides whether the door is found.
        EXPECT_EQ(item.TraceUseTarget(kFacingTheDoor, kLevel, 0), c.reached ? mDoor : nullptr);
    }
}

}  // namespace
