#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/OfficeGameFixture.h"
#include "characters/CharInv.h"
#include "characters/CharItem.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "support/FatalCapture.h"
#include "support/MemorySource.h"

namespace {

// The demo officer Petrov on the running office map, his items (the demo's TRV list: None, M4,
// MP5, MP5S, Benelli, 1911, the throwables and the tools) moved through his real state table:
// the console's item requests, the animations' link, done and cancel events as the ticks play
// them.
class CharInvTest : public OfficeGameFixture {
public:
    // Petrov turns his back on the hostage before he fires: a killed hostage would decide the
    // mission, and the briefing that follows would pause the game. The AI stops, so that no one
    // walks in through the doors to shoot him or take up what he drops.
    void AfterStart() override
    {
        Run("ent AI stop");
        Run("ent Petrov aim 180 0");
    }
    Char& Petrov() { return *AsChar(FindEntity("TRV", "Petrov")); }
    CharInv& Inv() { return Petrov().mInventory; }
    int Index(const char* name) { return Inv().FindItemIndex(name); }
    CharItem* Item(const char* name) { return Inv().GetItem(Index(name)); }
    std::string HeldName() { return Inv().GetItem(Inv().GetCurrentItem())->GetName(); }
    // Petrov with empty hands, every item carried and every animation ended.
    void BackToEmptyHands()
    {
        Seconds(3.0f);
        Inv().ResetItems();
        Run("ent Petrov transitem None");
        Seconds(2.0f);
    }
    // The console line, then a tick of 20 ms.
    void Do(const char* line)
    {
        Run(line);
        TickAfter(20);
    }
    // Ticks of 20 ms while the inventory stays in the state, three seconds at most.
    void TickWhile(int state)
    {
        for (int i = 0; i < 150 && Inv().GetState() == state; ++i)
            TickAfter(20);
    }
    void TickWhileLinked(const char* name)
    {
        for (int i = 0; i < 150 && Item(name)->IsLinked(); ++i)
            TickAfter(20);
    }
    // The console lines, each followed by a 20 ms tick; "wait" runs two seconds instead.
    void Steps(const std::vector<const char*>& lines)
    {
        for (const char* line : lines) {
            if (std::string(line) == "wait")
                Seconds(2.0f);
            else {
                Run(line);
                TickAfter(20);
            }
        }
    }
};

struct Expected {
    int state;
    const char* held;
    const char* next;  // nullptr: none (255)
    int heldLinked;
};

struct TransitionCase {
    const char* what;
    std::vector<const char*> setUp;
    std::function<void(CharInvTest&)> operation;
    Expected after;
};

}  // namespace

TEST_F(CharInvTest, EveryRowOfTheTransitionTable)
{
    const char* const kDrawM4 = "ent Petrov transitem M4";
    // A magazine gun reloads only when another magazine holds more than the one in it.
    const char* const kFireOnce = "ent Petrov useitem 0";
    EntityHandleProperty door;
    door.SetFromRecord(FindEntity("door", "front_door"));
    const TransitionCase cases[] = {
        {"an index past the list", {kDrawM4, "wait"}, [](CharInvTest& t) { t.Inv().SelectItem(200); },
         {kItemState_Ready, "M4", nullptr, 1}},
        {"a dropped item", {kDrawM4, "wait", "ent Petrov drop", "wait"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("M4")); }, {kItemState_Ready, "None", nullptr, 1}},
        {"select while reloading", {kDrawM4, "wait", kFireOnce, "wait", "ent Petrov reload"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("MP5")); }, {kItemState_Reloading, "M4", nullptr, 1}},
        {"select while using", {"ent Petrov usegeneric front_door"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("M4")); }, {kItemState_Using, "None", nullptr, 1}},
        {"a second choice while putting away replaces the first", {kDrawM4, "wait", "ent Petrov transitem MP5"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("Benelli")); },
         {kItemState_PuttingAway, "M4", "Benelli", 1}},
        {"the held item again in READY", {kDrawM4, "wait"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("M4")); }, {kItemState_Ready, "M4", nullptr, 1}},
        {"the held item again while taking out", {kDrawM4},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("M4")); }, {kItemState_TakingOut, "M4", nullptr, 0}},
        {"another item in READY starts the put-away", {kDrawM4, "wait"},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("MP5")); }, {kItemState_PuttingAway, "M4", "MP5", 1}},
        // The take-out is cancelled (back to READY unlinked), the half-drawn gun goes at once
        // and the next one comes out.
        {"another item while taking out", {kDrawM4},
         [](CharInvTest& t) { t.Inv().SelectItem(t.Index("MP5")); }, {kItemState_TakingOut, "MP5", nullptr, 0}},
        {"the put-away ends", {kDrawM4, "wait", "ent Petrov transitem MP5"},
         [](CharInvTest& t) { t.TickWhile(kItemState_PuttingAway); }, {kItemState_TakingOut, "MP5", nullptr, 0}},
        {"the take-out ends", {kDrawM4}, [](CharInvTest& t) { t.TickWhile(kItemState_TakingOut); },
         {kItemState_Ready, "M4", nullptr, 1}},
        // The channel's cancel posts the record's cancel event, as a higher animation's start does.
        {"a cancelled take-out relinks", {kDrawM4}, [](CharInvTest& t) { t.Petrov().mBody.CancelUpper(); },
         {kItemState_Ready, "M4", nullptr, 1}},
        {"a cancelled put-away relinks", {kDrawM4, "wait", "ent Petrov transitem MP5"},
         [](CharInvTest& t) {
             t.TickWhileLinked("M4");
             EXPECT_EQ(t.Inv().GetState(), kItemState_PuttingAway) << "unlinked before the put-away ends";
             t.Petrov().mBody.CancelUpper();
         },
         {kItemState_Ready, "M4", "MP5", 1}},
        {"done, whatever the state", {kDrawM4, "wait", kFireOnce, "wait", "ent Petrov reload"}, [](CharInvTest& t) { t.Inv().OnItemDone(); },
         {kItemState_Ready, "M4", nullptr, 1}},
        {"cancelled, whatever the state", {"ent Petrov usegeneric front_door"},
         [](CharInvTest& t) { t.Inv().OnItemCanceled(); }, {kItemState_Ready, "None", nullptr, 1}},
        {"generic use in READY", {}, [&door](CharInvTest& t) { t.Inv().GenericUse(0, door); },
         {kItemState_Using, "None", nullptr, 1}},
        {"generic use with an unlinked item", {kDrawM4}, [&door](CharInvTest& t) { t.Inv().GenericUse(0, door); },
         {kItemState_TakingOut, "M4", nullptr, 0}},
        {"the generic use ends", {"ent Petrov usegeneric front_door"},
         [](CharInvTest& t) { t.TickWhile(kItemState_Using); }, {kItemState_Ready, "None", nullptr, 1}},
        {"the generic use is cancelled", {"ent Petrov usegeneric front_door"},
         [](CharInvTest& t) { t.Petrov().mBody.CancelUpper(); }, {kItemState_Ready, "None", nullptr, 1}},
        {"a reload in READY", {kDrawM4, "wait", kFireOnce, "wait"}, [](CharInvTest& t) { t.Inv().Reload(); },
         {kItemState_Reloading, "M4", nullptr, 1}},
        {"a reload while taking out", {kDrawM4}, [](CharInvTest& t) { t.Inv().Reload(); },
         {kItemState_TakingOut, "M4", nullptr, 0}},
        {"the reload is cancelled", {kDrawM4, "wait", kFireOnce, "wait", "ent Petrov reload"},
         [](CharInvTest& t) { t.Petrov().mBody.CancelUpper(); }, {kItemState_Ready, "M4", nullptr, 1}},
        {"the reload ends", {kDrawM4, "wait", kFireOnce, "wait", "ent Petrov reload"},
         [](CharInvTest& t) { t.TickWhile(kItemState_Reloading); }, {kItemState_Ready, "M4", nullptr, 1}},
    };
    for (const TransitionCase& c : cases) {
        BackToEmptyHands();
        ASSERT_EQ(Inv().GetState(), kItemState_Ready) << c.what;
        ASSERT_EQ(Inv().GetCurrentItem(), 0) << c.what;
        Steps(c.setUp);
        c.operation(*this);
        const Expected& e = c.after;
        EXPECT_STREQ(ItemStateName(Inv().GetState()), ItemStateName(e.state)) << c.what;
        EXPECT_EQ(Inv().GetCurrentItem(), Index(e.held)) << c.what;
        EXPECT_EQ(Inv().GetNextItem(), e.next ? Index(e.next) : CharInv::kNoItem) << c.what;
        EXPECT_EQ(Item(e.held)->IsLinked(), e.heldLinked) << c.what;
    }
}

// The whole change of hands as the animations play it, the flashlight's hold-off state with it.
TEST_F(CharInvTest, AChangeOfHandsRunsPutAwayTakeOutAndReadyOnTheAnimationsEvents)
{
    Do("ent Petrov transitem M4");
    EXPECT_EQ(Inv().GetState(), kItemState_TakingOut) << "empty hands have no put-away animation";
    EXPECT_EQ(Item("M4")->IsLinked(), 0);
    Seconds(2.0f);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(Item("M4")->IsLinked(), 1) << "the take-out's link event";
    Do("ent Petrov transitem MP5");
    EXPECT_EQ(Inv().GetState(), kItemState_PuttingAway);
    EXPECT_EQ(Inv().GetNextItem(), Index("MP5"));
    Seconds(2.0f);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(HeldName(), "MP5");
    EXPECT_EQ(Item("M4")->IsLinked(), 0) << "the put-away's unlink event";
    EXPECT_EQ(Item("MP5")->IsLinked(), 1);
    EXPECT_EQ(Inv().GetNextItem(), CharInv::kNoItem);

    // The same item chosen again during its put-away comes back out.
    Do("ent Petrov transitem M4");
    Do("ent Petrov transitem MP5");
    EXPECT_EQ(Inv().GetState(), kItemState_PuttingAway);
    Seconds(2.0f);
    EXPECT_EQ(HeldName(), "MP5");
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(Item("MP5")->IsLinked(), 1);
}

TEST_F(CharInvTest, AnItemWithoutAPutAwayThatIsNotLinkedGoesAtOnce)
{
    Do("ent Petrov transitem M4");
    ASSERT_EQ(Inv().GetState(), kItemState_TakingOut);
    // Mid take-out, before the link event: the draw is cancelled without a relink, and the
    // unlinked rifle needs no put-away, so the next one is being drawn in the same call.
    Do("ent Petrov transitem Benelli");
    EXPECT_EQ(Inv().GetState(), kItemState_TakingOut);
    EXPECT_EQ(HeldName(), "Benelli");
    EXPECT_EQ(Item("M4")->IsLinked(), 0);
    Seconds(2.0f);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(Item("Benelli")->IsLinked(), 1);
}

TEST_F(CharInvTest, DroppingTheHeldGunClearsItsSlotAndItCannotBeChosenAgain)
{
    Petrov().mPrimaryItem = static_cast<uint8_t>(Index("M4"));
    Petrov().mSecondaryItem = static_cast<uint8_t>(Index("1911"));
    Do("ent Petrov transitem M4");
    Seconds(2.0f);
    Do("ent Petrov drop");
    EXPECT_EQ(Inv().GetCurrentItem(), 0);
    EXPECT_EQ(Item("M4")->IsDropped(), 1);
    EXPECT_EQ(Petrov().mPrimaryItem.Get(), 0);
    EXPECT_EQ(Petrov().mSecondaryItem.Get(), Index("1911"));
    Do("ent Petrov transitem M4");
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(Inv().GetCurrentItem(), 0);

    // Dropping mid-draw ends the draw first and drops the item it links.
    Do("ent Petrov transitem 1911");
    ASSERT_EQ(Inv().GetState(), kItemState_TakingOut);
    Do("ent Petrov drop");
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    EXPECT_EQ(Inv().GetCurrentItem(), 0);
    EXPECT_EQ(Item("1911")->IsDropped(), 1);
    EXPECT_EQ(Petrov().mSecondaryItem.Get(), 0);
}

TEST_F(CharInvTest, FindingItemsByName)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"", 0}, {"None", 0}, {"none", 0}, {"m4", 4}, {"HANDCUFFS", 12}, {"Laser", -1}, {"M4 ", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Inv().FindItemIndex(c.name), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(Inv().FindItem(c.name), c.index) << c.name;
            EXPECT_EQ(Inv().FindItemByName(c.name), Inv().GetItem(c.index)) << c.name;
        }
    }
    EXPECT_EQ(CaptureFatal([&] { Inv().FindItem("Laser"); }), "Server entity 'Petrov': Item 'Laser' not found");
    EXPECT_EQ(CaptureFatal([&] { Inv().FindItemByName("M16"); }), "Server entity 'Petrov': Item 'M16' not found");
}

// "setitem" changes hands as a pick-up does: the gun it puts in hand is linked, the old item not.
TEST_F(CharInvTest, SetItemLinksTheNewItemAndUnlinksTheOld)
{
    Do("ent Petrov transitem MP5");
    Seconds(2.0f);
    ASSERT_EQ(Item("MP5")->IsLinked(), 1);
    std::string fatal = CaptureFatal([&] {
        Do("ent Petrov setitem M4");
        Seconds(1.0f);
    });
    EXPECT_EQ(fatal, "");
    EXPECT_EQ(HeldName(), "M4");
    EXPECT_EQ(Item("M4")->IsLinked(), 1);
    EXPECT_EQ(Item("MP5")->IsLinked(), 0);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);

    // An unlinked gun in hand while READY is the fatal error the mend avoids.
    Item("M4")->Unlink();
    fatal = CaptureFatal([&] { Inv().Update(0.1f); });
    EXPECT_EQ(fatal, "Petrov is holding M4, but not linked");
}

static std::vector<std::string> sTraces;

// An element officer (ids 8 to 11) does not shoot a complying or secured person; anyone else may.
TEST_F(CharInvTest, TheAIOfficerGuardRefusesAGunUseOnAComplyingOrSecuredCharacter)
{
    Char* host = AsChar(FindEntity("FH1", "host0"));
    ASSERT_NE(host, nullptr);
    EntityHandleProperty target;
    target.SetFromRecord(host);
    Do("ent Petrov transitem M4");
    Seconds(2.0f);
    ASSERT_EQ(Item("M4")->IsLinked(), 1);
    const struct {
        int id;
        int posture;
        int secured;
        bool refused;
    } cases[] = {{8, 1, 0, true}, {11, 2, 0, true}, {9, 0, 1, true}, {10, 0, 0, false},
                 {7, 1, 0, false}, {12, 2, 1, false}, {0, 1, 0, false}};
    const DebugTraceHook previous = SetDebugTraceHook([](const char* text) { sTraces.emplace_back(text); });
    for (const auto& c : cases) {
        Petrov().mCharID = static_cast<uint8_t>(c.id);
        host->mState = static_cast<uint8_t>(c.posture);
        host->mSecured = static_cast<uint8_t>(c.secured);
        sTraces.clear();
        Inv().UseItem(0, target);
        const bool traced =
            std::find(sTraces.begin(), sTraces.end(), "Preventing AI assassination: shooter=Petrov, target=host0") !=
            sTraces.end();
        EXPECT_EQ(traced, c.refused) << c.id;
        if (c.refused) {
            EXPECT_EQ(Inv().GetState(), kItemState_Ready) << c.id;
        }
        Seconds(1.0f);
    }
    SetDebugTraceHook(previous);
    host->mState = 0;
    host->mSecured = 0;
}

// Peer values the inventory indexes by: a current or next item past the list on the client
// counts as none, a next item of 254 or 255 asked of the server is refused, a use target
// that no longer resolves, a use strength of 255.
TEST_F(CharInvTest, MalformedPeerValuesChangeNothingAndReadNothingOutOfTheList)
{
    // The mission start has him take out his primary weapon.
    BackToEmptyHands();
    Char* copy = AsChar(ClientCopyOf(&Petrov()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mInventory.GetItemListCount(), Inv().GetItemListCount());

    for (int index : {254, 255}) {
        Petrov().mNextItem = static_cast<uint8_t>(index);
        Do("ent Petrov itemtrans");
        EXPECT_EQ(Inv().GetState(), kItemState_Ready) << index;
        EXPECT_EQ(Inv().GetCurrentItem(), 0) << index;
    }

    Inv().SetCurrentItem(200);
    TickAfter(20);
    TickAfter(20);
    EXPECT_EQ(copy->mInventory.GetCurrentItem(), 0);
    EXPECT_EQ(copy->mInventory.GetNextItem(), CharInv::kNoItem);
    RenderObject* out[8];
    copy->mInventory.RenderUpdate(0.02f);
    EXPECT_GE(copy->mInventory.CollectRenderObjects(out, 8), 0);
    int generic = -1;
    copy->mInventory.FindUseTarget(0.0f, 0.0f, &generic, nullptr);
    EXPECT_EQ(copy->GetSelectedItemIndex(), 0);
    EXPECT_EQ(copy->mInventory.GetItemCount(200), 0);
    Inv().SetCurrentItem(0);

    // A generic use whose target went away before its trigger: nothing happens to anyone.
    GameEntity* crate = FindEntity("actor", "crate");
    ASSERT_NE(crate, nullptr);
    EntityHandleProperty gone;
    gone.SetFromRecord(crate);
    Do("ent crate delete");
    ASSERT_EQ(gone.ResolveServer(), nullptr);
    Petrov().mUseTarget = gone.Get();
    Petrov().mUseStrength = 255;
    Do("ent Petrov genericuse");
    Seconds(2.0f);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
    Do("ent Petrov itemuse");
    Seconds(2.0f);
    EXPECT_EQ(Inv().GetState(), kItemState_Ready);
}

TEST_F(CharInvTest, GunInfoOfAnItemThatIsNoGun)
{
    for (int index : {0, Index("Flashbang"), 200, -1}) {
        CharInv::GunInfo info;
        Inv().GetGunInfo(index, &info);
        EXPECT_EQ(info.type[0], -1) << index;
        EXPECT_EQ(info.type[1], -1) << index;
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(info.inGun[k] + info.carried[k] + info.perLoad[k] + info.bestReload[k], 0) << index;
    }
}

TEST_F(CharInvTest, ItemStateNames)
{
    const char* const names[] = {"READY", "TAKING OUT", "PUTTING AWAY", "RELOADING", "USING", "CANCELLING", "INVALID"};
    for (int state = 0; state < 7; ++state)
        EXPECT_STREQ(ItemStateName(state), names[state]);
    EXPECT_STREQ(ItemStateName(-1), "INVALID");
}

// The sources the program had, asked after the test's own.
class Behind : public FileManager {
public:
    explicit Behind(FileManager* next) : mNext(next) {}
    MemoryStream* Open(const char* name) override { return mNext->Open(name); }
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override
    {
        return mNext->OpenRaw(name, offset, size, seek);
    }
    bool Exists(const char* name, char* path, int pathSize) override { return mNext->Exists(name, path, pathSize); }

private:
    FileManager* mNext;
};

// The list is made from the kind's "InventoryItems" rows; the two fatal texts of a bad list.
class CharInvListTest : public GameAppFixture {
protected:
    // Runs the action while "TRV_data.dat" holds these item rows, in front of the program's sources.
    void WithRows(const std::string& rows, const std::function<void()>& action)
    {
        const std::string text = "InventoryItems\n{\n" + rows + "}\n";
        auto* source = new MemorySource;
        source->Put("TRV_data.dat", std::vector<uint8_t>(text.begin(), text.end()));
        FileManagerList* previous = EngineGlobals::mFileManagers;
        FileManagerList files;
        files.Add(source);
        files.Add(new Behind(previous));
        EngineGlobals::mFileManagers = &files;
        app->mDataTables.Unload("ItemDataTable", "TRV_data.dat");
        action();
        app->mDataTables.Unload("ItemDataTable", "TRV_data.dat");
        EngineGlobals::mFileManagers = previous;
    }
    // The fatal text of making an officer of these rows ("" none); the item names in `names`.
    std::string Make(const std::string& rows)
    {
        std::string fatal;
        names.clear();
        WithRows(rows, [&] {
            fatal = CaptureFatal([&] {
                TRV officer;
                for (int i = 0; i < officer.mInventory.GetItemListCount(); ++i)
                    names.push_back(officer.mInventory.GetItem(i)->GetName());
            });
        });
        return fatal;
    }
    std::vector<std::string> names;
};

TEST_F(CharInvListTest, TheListFollowsTheRowsWithEmptyHandsFirst)
{
    const char* const kNone = "None 0 0 0 0 0 0 0 0 0 0 0 0\n";
    const struct {
        const char* what;
        std::string rows;
        std::string fatal;
        std::vector<std::string> names;
    } cases[] = {
        {"the rows in order", std::string(kNone) + "Flashbang 0 0 0 0 0 0 0 0 0 0 0 0\nm4 0 0 0 0 0 0 0 0 0 0 0\n",
         "", {"None", "Flashbang", "M4"}},
        {"empty hands in any case", "NONE 0 0 0 0 0 0 0 0 0 0 0 0\n", "", {"None"}},
        {"no rows", "", "", {}},
        {"a gun first", "M4 0 0 0 0 0 0 0 0 0 0 0 0\n" + std::string(kNone), "'None' inventory item must be first", {}},
        {"a class nobody makes", std::string(kNone) + "Laser 0 0 0 0 0 0 0 0 0 0 0 0\n",
         "Character item class 'laser' not found", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Make(c.rows), c.fatal) << c.what;
        if (c.fatal.empty()) {
            EXPECT_EQ(names, c.names) << c.what;
        }
    }
}

namespace {

// An item with a flashlight (the guns bring theirs), enough to switch the light.
class TestLamp : public CharItem {
public:
    const char* GetName() override { return "TestLamp"; }
    int Use(int, const EntityHandleProperty*) override { return 0; }
    int HasFlashlight() override { return 1; }
};
PluginRecord sLampRecord(kPluginType_CharItem, "TestLamp", 9901, &NewPlugin<CharItem, TestLamp>);

}  // namespace

// The flashlight switches only with an item that has one in hand, holds off while the hands
// change and comes back on with the next item that has one.
TEST_F(CharInvListTest, TheFlashlightSwitchesWithALampInHandAndHoldsOffWhileHandsChange)
{
    PluginRegistry::Global().Register(&sLampRecord);
    WithRows("None 0 0 0 0 0 0 0 0 0 0 0 0\nTestLamp 0 0 0 0 0 0 0 0 0 0 0 0\n", [&] {
        TRV officer;
        CharInv& inv = officer.mInventory;
        inv.ResetItems();
        EXPECT_EQ(inv.GetFlashlightState(), CharInv::kFlashlight_Clearing) << "after construction";
        inv.ToggleFlashlight();
        EXPECT_EQ(inv.GetFlashlightState(), CharInv::kFlashlight_Clearing) << "empty hands have no light";
        inv.SwitchToItem(1);
        const struct {
            const char* what;
            std::function<void()> act;
            int state;
        } steps[] = {
            {"on from 2", [&] { inv.ToggleFlashlight(); }, CharInv::kFlashlight_On},
            {"off", [&] { inv.ToggleFlashlight(); }, CharInv::kFlashlight_Clearing},
            {"on again", [&] { inv.ToggleFlashlight(); }, CharInv::kFlashlight_On},
            {"the software rasteriser draws no beam", [&] { inv.UpdateFlashlight(0.0f, 0.0f); },
             CharInv::kFlashlight_On},
            {"held off for empty hands", [&] { inv.SelectItem(0); }, CharInv::kFlashlight_Held},
            {"empty hands cannot switch it", [&] { inv.ToggleFlashlight(); }, CharInv::kFlashlight_Held},
            {"back on with the lamp", [&] { inv.SelectItem(1); }, CharInv::kFlashlight_On},
        };
        for (const auto& step : steps) {
            step.act();
            EXPECT_EQ(inv.GetFlashlightState(), step.state) << step.what;
            EXPECT_EQ(inv.GetState(), kItemState_Ready) << step.what;
        }
        EXPECT_STREQ(inv.GetItem(inv.GetCurrentItem())->GetName(), "TestLamp");
    });
}
