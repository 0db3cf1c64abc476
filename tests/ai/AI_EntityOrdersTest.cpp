// The player's orders on a compiled three-room map with the real director, elements and sender:
// the element an order goes to, the hand-over between the halves, the handlers' element orders
// and last orders, the relay from the player's character with malformed handles and points, the
// shout, and the team's answers to reports (heard as the answering officer's dialog line).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "ai/CommandRecord.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharFace.h"
#include "entities/Actor.h"
#include "entities/CellEntity.h"
#include "entities/DialogPlayer.h"
#include "entities/Door.h"
#include "entities/GameEventSender.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/GameEvents.h"
#include "objects/Server.h"
#include "support/FatalCapture.h"

namespace {

// Rooms a, b and c in a row: a door between a and b, an open doorway between b and c, a device
// in b.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  496 0 0   736 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bc b c 120 64 96
solid leaf 242 0 88 246 96 152 texture=door_wood
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
entity cell
  TargetName c
  @cell c
end
entity door
  TargetName ab_door
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
entity trigger
  TargetName device
  Origin 400 40 200
end
entity waypointnode
  TargetName wa
  Origin 120 30 120
end
entity waypointnode
  TargetName wb
  Origin 360 30 120
end
entity waypointnode
  TargetName wc
  Origin 600 30 120
end
)";

// The answers the team may give, each a line of its own for both halves.
const char* const kAnswerKeys[] = {"SUS_NEUT_YES",    "CIVI_NEUT_YES", "HOST_NEUT_YES", "OFR_STANDING",
                                   "SUS_STANDING",    "CIVI_STANDING", "HOST_STANDING", "SUS_EVAC_NO",
                                   "CIVI_EVAC_NO",    "HOST_EVAC_NO",  "SUSPECT_NEUT_NO", "CIVI_NEUT_NO",
                                   "HOST_NEUT_NO"};

// Builds the dialog file from the same key list that Spoken searches, so a key added there gets
// its entries without further work here. Three speakers with thirteen keys give 39 entries, each
// with its own text, such as "RED_TEAM  OFR_STANDING.". The layout is what DialogDataTable::Load
// parses, so the line breaks and the indentation matter.
std::string AnswerDialog()
{
    std::string text = "KOL Message Editor   export\nProject\n-----\n";
    // An officer that has no order yet speaks for the whole element.
    for (const char* team : {"RED_TEAM", "BLUE_TEAM", "ELEMENT"})
        for (const char* key : kAnswerKeys)
            text += std::string(team) + "  ALL\n  " + key + "\n   1 " + team + "  " + key + ".\n   A 2000\n";
    return text;
}

// Indices into the director's arrays: the suspect is in mSuspects, while the hostage and the
// civilian share mHostages, in the order in which SetUp lists them.
constexpr int kSuspect = 0;
constexpr int kHostage = 0;
constexpr int kCivilian = 1;

// Fixture for all the tests below. Throughout it the elements are numbered 0 for red, 1 for blue
// and 2 for the whole, in mElements, in mCommandedElement and in the sender's last orders alike.
// SetUp leaves a map with the people placed, the answers loaded and no order given; a test that
// runs through a table of cases calls ResetElements itself when a case must start idle.
class AIOrders : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since StartWithPeople and MapDir rely on it. Officer 0 is
        // the player and stands in room a with the four officers in slots 8 to 11; the suspect is
        // in room b, and the hostage and the civilian are in room c.
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(0, 60, 60), AIOfficerAt(8, 60, 120), AIOfficerAt(9, 60, 180),
                               AIOfficerAt(10, 120, 60), AIOfficerAt(11, 120, 180), AISuspectAt(360, 60),
                               AIHostageAt(600, 60), {"FH1", Char::kCharType_Civilian, 20, 600, 180}});
        ASSERT_NE(ai, nullptr);
        ASSERT_NE(ai->mSender, nullptr);
        ai->mRunning = 0;
        // A fixed time that is not zero, so that a time stamp taken from the clock differs from an
        // untouched field.
        ai->mClock = 5.0f;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the directory is scanned again and the table loaded. A named stream
        // would still be open at that point and could hold back part of the text.
        std::ofstream(MapDir() / "answers.dat") << AnswerDialog();
        RescanMapDir();
        // An empty string from CaptureFatal means that the load raised no fatal error, so a
        // mistake in the generated text shows up here and not as missing answers in a later test.
        ASSERT_EQ(CaptureFatal([&] { mDialog.Load("answers.dat", 1); }), "");
        SetDialogTable(&mDialog);
        ResetElements();
    }
    void TearDown() override
    {
        // The table is a member of this fixture and was installed by address, so it is taken out
        // before the fixture goes away; otherwise the global pointer would outlive it.
        SetDialogTable(nullptr);
        AIPeopleFixture::TearDown();
    }

    // Every element idle with no order, the whole element commanded, the sender's last orders
    // empty.
    void ResetElements()
    {
        // Clears the action, the room, the point and the door. mBang, mSide and the cover fields
        // keep what an earlier case left in them, so a check on one of those needs a case that
        // writes it.
        for (TeamElement& e : ai->mElements) {
            e.mAction = TeamElement::kAction_None;
            e.mTargetCell = TeamElement::kNoCell;
            e.mTargetPoint.Clear();
            e.mDoor = EntityHandle{};
        }
        ai->mCommandedElement = AI_Entity::kWholeElement;
        // The sender holds one last order for each of the three elements, and empty handles with a
        // zero point stand for none.
        for (int element = 0; element < 3; ++element)
            ai->mSender->SetElementLast({}, {}, Vector3{}, element);
    }

    // Wraps an entity in the handle form that orders and relays carry. Null is a legal argument
    // here, because Issue passes its target and door through this function even when the order has
    // none.
    static EntityHandle HandleOf(GameEntity* entity)
    {
        EntityHandle h;
        h.SetFromRecord(entity);
        return h;
    }
    static GameEntity* Room(const char* name) { return FindEntity("cell", name); }
    static GameEntity* Door() { return FindEntity("door", "ab_door"); }
    static GameEntity* Device() { return FindEntity("trigger", "device"); }
    // Goes from the room's name to its entity and on to its cell number, narrowed to 16 bits to
    // compare directly with mTargetCell. The tests need this because orders name a room entity
    // while the elements store a cell.
    uint16_t CellOf(const char* room) const { return uint16_t(ai->mMap.FindCellOfRoom(Room(room))); }

    // Hands an order straight to the director, past the player's character and its relay, so codes
    // and targets reach IssueCommand as given. A null target or door becomes a handle made from
    // null. red and blue say who is addressed: one alone picks that half, both or neither the
    // whole element.
    void Issue(int code, GameEntity* target, GameEntity* door, const Vector3& point, int red, int blue)
    {
        CommandRecord item;
        item.mCode = code;
        item.mTarget = HandleOf(target);
        item.mDoor = HandleOf(door);
        item.mPoint = point;
        item.mAvailable = 1;
        ai->IssueCommand(item, red, blue);
    }
    void IssueWhole(int code, GameEntity* target, GameEntity* door, const Vector3& point)
    {
        Issue(code, target, door, point, 1, 1);
    }

    // A last order with its handles already resolved, so the tests can compare entity pointers;
    // room or door is null where the order published none.
    struct Last {
        GameEntity* room;
        GameEntity* door;
        Vector3 point;
    };
    // The sender keeps the last orders in separately named properties for each element. The three
    // arrays put them in the order red, blue, whole, which must stay the numbering SetElementLast
    // uses, or the checks would read another element's order.
    Last LastOf(int element) const
    {
        const AISender& s = *ai->mSender;
        const EntityHandleProperty* rooms[] = {&s.mRedLastCell, &s.mBlueLastCell, &s.mAllLastCell};
        const EntityHandleProperty* doors[] = {&s.mRedLastDoor, &s.mBlueLastDoor, &s.mAllLastDoor};
        const VectorProperty* points[] = {&s.mRedLastPoint, &s.mBlueLastPoint, &s.mAllLastPoint};
        return {rooms[element]->ResolveServer(), doors[element]->ResolveServer(), points[element]->Get()};
    }
    static void ExpectPoint(const Vector3& got, const Vector3& want)
    {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.z, want.z);
    }
    // Expected points take the same world conversion as the director's own, so IsSame can compare
    // them exactly without the tests knowing the units of AIPoint.
    static AIPoint AI(const Vector3& w)
    {
        AIPoint p;
        p.FromWorld(w.x, w.y, w.z);
        return p;
    }
    // The event's id is in the low byte of its code and the rest names the entities, so the mask
    // counts an event whoever it concerns. The queue is not emptied between orders, and callers
    // therefore compare the count before and after.
    int CountEvents(const char* name) const
    {
        GameEventSender* sender = app->mServer->GetGameEventSender();
        const int id = GetGameEventId(name);
        int n = 0;
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            n += (uint32_t(sender->GetEvent(i)) & 0xFF) == uint32_t(id) ? 1 : 0;
        return n;
    }
    // The key of the line a team officer says now ("" for none); the faces are emptied first
    // by Quiet.
    std::string Spoken()
    {
        for (int slot = AIOfficer::kFirstTeamSlot; slot <= AIOfficer::kLastTeamSlot; ++slot) {
            // The upper 16 bits of the word hold the dialog entry plus one, which leaves zero free
            // to mean silence. Entry 4 is stored as 5 in the upper half; shifting gives 5 and
            // subtracting one gives 4 again.
            const int word = ai->mOfficers[slot].mChar->mBody.GetFace().mLineWord.Get();
            if (word <= 0)
                continue;
            const int entry = (word >> 16) - 1;
            // The entry is turned back into its key by looking up every speaker and key until the
            // index matches. The speaker is dropped on purpose: which of the three names an
            // officer uses depends on his orders, and the tests are about the answer.
            for (const char* team : {"RED_TEAM", "BLUE_TEAM", "ELEMENT"})
                for (const char* key : kAnswerKeys) {
                    int index = 0;
                    mDialog.Lookup(team, key, "ALL", &index);
                    if (index == entry)
                        return key;
                }
            // A line is being spoken that is not one of the answers. This differs from "" so that
            // a stray line cannot pass for silence.
            return "?";
        }
        return "";
    }
    // Spoken reads a word that stays on the face until something replaces it, so without this call
    // the answer to one report would be taken for the answer to the next. The officer's speech
    // state is reset along with it.
    void Quiet()
    {
        for (int slot = AIOfficer::kFirstTeamSlot; slot <= AIOfficer::kLastTeamSlot; ++slot) {
            ai->mOfficers[slot].mSpeech.Reset();
            ai->mOfficers[slot].mChar->mBody.GetFace().mLineWord = 0;
        }
    }

    // The points coincide with the waypoints wb and wc, so they lie well inside rooms b and c.
    // Having one in each room lets a test tell an old order's point from a new one's.
    const Vector3 kInB{360, 30, 120};
    const Vector3 kInC{600, 30, 120};
    DialogDataTable mDialog;
};

// Any value other than zero counts as a chosen half, not just 1: 3 and 0 order red, 15 and 15 the
// whole element. The larger values matter because the relay's team byte can carry them, as 0xFF
// does.
TEST_F(AIOrders, OnlyRedOrOnlyBlueOrdersAHalfAndBothOrNeitherTheWholeElement)
{
    const struct {
        int red, blue, element;
    } cases[] = {{1, 0, 0}, {0, 1, 1}, {1, 1, 2}, {0, 0, 2}, {15, 15, 2}, {3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.red) + "," + std::to_string(c.blue));
        ResetElements();
        Issue(kOrder_FallIn, nullptr, nullptr, kInB, c.red, c.blue);
        // All three elements are looked at, so an order that also started a second one would fail,
        // not just an order that went to the wrong one.
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(ai->mElements[e].mAction, e == c.element ? TeamElement::kAction_Follow : TeamElement::kAction_None)
                << e;
        EXPECT_EQ(ai->mCommandedElement, c.element);
    }
}

// When one half is called away while the whole element is at work, the other half inherits that
// work together with its last order. Here red leaves for room c and blue goes on clearing b.
TEST_F(AIOrders, ARedSearchWhileTheWholeElementClearsHandsTheClearingToBlue)
{
    IssueWhole(kOrder_BangClear, Room("b"), Door(), kInB);
    const TeamElement& whole = ai->mElements[2];
    ASSERT_EQ(whole.mAction, TeamElement::kAction_MoveToClear);
    ASSERT_EQ(whole.mTargetCell, CellOf("b"));

    Issue(kOrder_SearchLeft, Room("c"), nullptr, kInC, 1, 0);
    const TeamElement& red = ai->mElements[0];
    const TeamElement& blue = ai->mElements[1];
    EXPECT_EQ(red.mAction, TeamElement::kAction_MoveToClear);
    EXPECT_EQ(red.mTargetCell, CellOf("c"));
    // A search to the left is stored as side -1.
    EXPECT_EQ(red.mSide, -1);
    EXPECT_EQ(blue.mAction, TeamElement::kAction_MoveToClear) << "blue takes over";
    EXPECT_EQ(blue.mTargetCell, CellOf("b"));
    EXPECT_TRUE(blue.mTargetPoint.IsSame(AI(kInB)));
    // The bang belongs to the first order, BangClear, and has to come across with the room and the
    // point; losing it would turn blue's task into a plain clear.
    EXPECT_EQ(blue.mBang, 1);
    EXPECT_EQ(whole.mAction, TeamElement::kAction_None);
    EXPECT_EQ(ai->mCommandedElement, 0);
    // Blue's last order is the whole element's, door included, while red's is the new one, which
    // named no door.
    EXPECT_EQ(LastOf(1).room, Room("b"));
    EXPECT_EQ(LastOf(1).door, Door());
    ExpectPoint(LastOf(1).point, kInB);
    EXPECT_EQ(LastOf(0).room, Room("c"));
    EXPECT_EQ(LastOf(0).door, nullptr);
}

TEST_F(AIOrders, AWholeElementOrderOverSplitHalvesStopsThemAndOverwritesTheirLastOrders)
{
    // Splits the element first, with a separate task for each half. The red order makes red the
    // commanded half, and the blue order that follows leaves it so.
    Issue(kOrder_Stack, Room("c"), nullptr, kInC, 1, 0);
    Issue(kOrder_DeployChemlite, nullptr, nullptr, kInB, 0, 1);
    ASSERT_NE(ai->mElements[0].mAction, TeamElement::kAction_None);
    ASSERT_NE(ai->mElements[1].mAction, TeamElement::kAction_None);
    ASSERT_EQ(ai->mCommandedElement, 0) << "blue's order does not change the commanded half";

    IssueWhole(kOrder_Clear, Room("b"), Door(), kInB);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_None);
    EXPECT_EQ(ai->mElements[1].mAction, TeamElement::kAction_None);
    EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_MoveToClear);
    // A plain clear uses no bang, unlike BangClear, although both start the same action.
    EXPECT_EQ(ai->mElements[2].mBang, 0);
    EXPECT_EQ(ai->mCommandedElement, 2);
    // The order is published for both halves as well as for the whole element, so red's earlier
    // order for room c must be gone.
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(LastOf(e).room, Room("b"));
        EXPECT_EQ(LastOf(e).door, Door());
        ExpectPoint(LastOf(e).point, kInB);
    }
}

// One row for each kind of order: what it is given, the action it starts, and what it publishes. A
// target that is a person or a device is not published as the last room, and a fall-in publishes a
// zero point even though it is given kInB.
TEST_F(AIOrders, EachElementOrderStartsItsActionAndPublishesItsLastOrder)
{
    // Read from the entity and not repeated from the map text, so the expectation follows the
    // device if the map is changed.
    const Vector3 deviceOrigin = AsActor(Device())->mPos.Get();
    const struct {
        int code;
        GameEntity* target;
        GameEntity* door;
        uint8_t action;
        GameEntity* lastRoom;
        GameEntity* lastDoor;
        bool zeroPoint;
    } cases[] = {
        {kOrder_BangClear, Room("b"), Door(), TeamElement::kAction_MoveToClear, Room("b"), Door(), false},
        {kOrder_SearchRight, Room("b"), nullptr, TeamElement::kAction_MoveToClear, Room("b"), nullptr, false},
        {kOrder_StealthSearchContinue, Room("c"), nullptr, TeamElement::kAction_MoveToClear, Room("c"), nullptr, false},
        {kOrder_StealthCover, ai->mSuspects[kSuspect].mChar, nullptr, TeamElement::kAction_MoveToCover, nullptr, nullptr, false},
        {kOrder_StealthFallIn, nullptr, nullptr, TeamElement::kAction_Follow, nullptr, nullptr, true},
        {kOrder_DeployC2, Room("b"), Door(), TeamElement::kAction_C2, Room("b"), Door(), false},
        {kOrder_DeployFlashbang, nullptr, nullptr, TeamElement::kAction_Flashbang, nullptr, nullptr, false},
        {kOrder_DeployGas, nullptr, nullptr, TeamElement::kAction_Gas, nullptr, nullptr, false},
        {kOrder_Deploy1oz, Room("b"), Door(), TeamElement::kAction_1oz, Room("b"), Door(), false},
        {kOrder_StealthDisable, Device(), nullptr, TeamElement::kAction_Disarm, nullptr, nullptr, false},
        {kOrder_StealthRestrain, ai->mHostages[kHostage].mChar, nullptr, TeamElement::kAction_Handcuff, nullptr, nullptr, false},
        {kOrder_Stack, Room("b"), Door(), TeamElement::kAction_MoveToPosition, Room("b"), Door(), false},
        {kOrder_TryDoor, Room("b"), Door(), TeamElement::kAction_MoveToOpen, Room("b"), Door(), false},
        {kOrder_PickLock, Room("b"), Door(), TeamElement::kAction_MoveToOpen, Room("b"), Door(), false},
        {kOrder_Mirror, Room("b"), Door(), TeamElement::kAction_OptiwandPositioning, Room("b"), Door(), false},
        {kOrder_StackClear, Room("b"), Door(), TeamElement::kAction_MoveToClear, Room("b"), Door(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ResetElements();
        IssueWhole(c.code, c.target, c.door, kInB);
        const TeamElement& whole = ai->mElements[2];
        EXPECT_EQ(whole.mAction, c.action);
        const Last last = LastOf(2);
        EXPECT_EQ(last.room, c.lastRoom);
        EXPECT_EQ(last.door, c.lastDoor);
        ExpectPoint(last.point, c.zeroPoint ? Vector3{} : kInB);
        // Disabling sends the officers to the device's own origin and not to the ordered point,
        // and keeps the device in mDoor. The published last point is still the ordered one, kInB.
        if (c.code == kOrder_StealthDisable) {
            EXPECT_EQ(whole.mDoor.ResolveServer(), Device());
            EXPECT_TRUE(whole.mTargetPoint.IsSame(AI(deviceOrigin))) << "the device stands in a cell";
        }
        if (c.code == kOrder_StealthRestrain) {
            EXPECT_EQ(whole.mCoverThreat, &ai->mHostages[kHostage]);
        }
        // A cover keeps its point in mCoverPoint and the person to watch in mCoverThreat, so the
        // checks go there and not to mTargetPoint.
        if (c.code == kOrder_StealthCover) {
            EXPECT_EQ(whole.mCoverThreat, &ai->mSuspects[kSuspect]);
            EXPECT_TRUE(whole.mCoverPoint.IsSame(AI(kInB)));
        }
    }
}

// An order to work through a room that already counts as cleared takes the mark away again, so the
// work starts over. Mirroring only looks inside and leaves the mark, and a room that was not
// cleared stays that way.
TEST_F(AIOrders, ARoomOrderStartsOverInAClearedRoomAndTheStealthClearResetsIt)
{
    CubeCell* b = ai->mMap.GetCell(CellOf("b"));
    ASSERT_NE(b, nullptr);
    const struct {
        int code;
        bool cleared;
        bool reset;
    } cases[] = {{kOrder_Clear, true, true},   {kOrder_StealthSearchLeft, true, true}, {kOrder_StackClear, true, true},
                 {kOrder_Mirror, true, false}, {kOrder_Stack, true, true},             {kOrder_Clear, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ResetElements();
        c.cleared ? b->FlagRooms() : b->ResetRooms();
        IssueWhole(c.code, Room("b"), Door(), kInB);
        // Read from the room entity, while the mark was set through the cell. Just the Mirror row
        // expects 1, since it alone starts cleared and is not reset.
        EXPECT_EQ(AsCell(Room("b"))->mCleared.Get(), c.cleared && !c.reset ? 1 : 0);
    }
}

// Covers orders lacking something they need, targets that are no room, and codes that are not
// element orders. Each must leave the element, the commanded half, the last order and the alarm as
// they were.
TEST_F(AIOrders, OrdersThatCannotBeCarriedOutChangeNothing)
{
    const struct {
        const char* what;
        int code;
        GameEntity* target;
        GameEntity* door;
    } cases[] = {
        {"C2 without a door", kOrder_DeployC2, Room("b"), nullptr},
        {"1oz without a door", kOrder_Deploy1oz, Room("b"), nullptr},
        {"a clear without a room", kOrder_Clear, nullptr, Door()},
        {"disable without a device", kOrder_Disable, nullptr, nullptr},
        {"restrain without a person", kOrder_Restrain, nullptr, nullptr},
        {"a room outside every cell", kOrder_Stack, Door(), nullptr},
        {"an unknown code", 39, Room("b"), Door()},
        {"code 200", 200, Room("b"), Door()},
        {"code 255", 255, Room("b"), Door()},
        {"a negative code", -1, Room("b"), Door()},
        {"the element selector", kOrder_Element, Room("b"), Door()},
        {"complete", kOrder_Complete, Room("b"), Door()},
    };
    // Room c, kInC and the action Move differ from anything the rows below ask for, so a partly
    // applied order is noticed. Nothing is reset between the rows, since no row may change this
    // state.
    ai->mSender->SetElementLast(HandleOf(Room("c")), {}, kInC, 2);
    ai->mElements[2].mAction = TeamElement::kAction_Move;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IssueWhole(c.code, c.target, c.door, kInB);
        // The same order for red alone checks that a refused order does not split the element
        // either: red stays idle and the whole element keeps its action.
        Issue(c.code, c.target, c.door, kInB, 1, 0);
        EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_Move);
        EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_None);
        EXPECT_EQ(ai->mCommandedElement, 2);
        EXPECT_EQ(LastOf(2).room, Room("c"));
        ExpectPoint(LastOf(2).point, kInC);
        EXPECT_EQ(ai->mAlarm, 0);
    }
}

TEST_F(AIOrders, CompromisedRaisesTheAlarm)
{
    // Moved on from the 5 of SetUp, so the alarm time is shown to come from the clock at the
    // moment of the order.
    ai->mClock = 7.0f;
    IssueWhole(kOrder_Compromised, nullptr, nullptr, kInB);
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_FLOAT_EQ(ai->mAlarmTime, 7.0f);
}

// The other half does not always get the same action: it restarts at the first step of the task.
// So 1 to 3 become 1, 6, 8 and 9 become 6, 14 to 19 become 16, and 29 and 30 become 30. Tasks
// bound to a room are not handed over without a cell, and some actions are not handed over at all.
TEST_F(AIOrders, TheHandOverStartsTheWholeElementsActionOnTheOtherHalf)
{
    AICharacter* threat = &ai->mSuspects[kSuspect];
    const EntityHandle door = HandleOf(Door());
    const AIPoint point = AI(kInB);
    const AIPoint cover = AI(kInC);
    // No row hands over this action, so finding it afterwards means that the receiving element was
    // not touched.
    constexpr uint8_t kUnchanged = 250;
    const struct {
        uint8_t action;
        bool cellSet;
        uint8_t expected;
    } cases[] = {
        {0, true, 0},    {1, true, 1},    {2, true, 1},    {3, true, 1},    {1, false, kUnchanged},
        {4, true, 4},    {5, true, 5},    {6, true, 6},    {8, true, 6},    {9, true, 6},
        {6, false, kUnchanged},           {7, true, 7},    {10, true, 1},   {11, true, 1},
        {10, false, kUnchanged},          {12, true, 12},  {13, true, kUnchanged},
        {14, true, 16},  {15, true, 16},  {16, true, 16},  {17, true, 16},  {18, true, 16},
        {19, true, 16},  {16, false, kUnchanged},          {20, true, 20},  {21, true, 21},
        {22, true, 22},  {23, true, 23},  {24, true, 24},  {25, true, 25},  {26, true, 26},
        {27, true, kUnchanged},           {28, true, kUnchanged},           {29, true, 30},
        {30, true, 30},  {29, false, kUnchanged},          {31, true, kUnchanged},
        {200, true, kUnchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + (c.cellSet ? "" : " without a cell"));
        ResetElements();
        TeamElement& whole = ai->mElements[2];
        TeamElement& blue = ai->mElements[1];
        // Every field an action might carry is filled in for each row, whether or not the action
        // uses it, so the checks below can tell which of them were handed over.
        whole.mAction = c.action;
        whole.mTargetCell = c.cellSet ? CellOf("b") : TeamElement::kNoCell;
        whole.mTargetPoint = point;
        whole.mCoverPoint = cover;
        whole.mCoverThreat = threat;
        whole.mDoor = door;
        whole.mBang = 1;
        whole.mSide = 1;
        blue.mAction = kUnchanged;
        ai->TransferElementOrder(2, 1);
        EXPECT_EQ(blue.mAction, c.expected);
        if (c.expected == kUnchanged || c.expected == 0)
            continue;
        // Chosen by the action the other half ends up with, as that decides which fields matter to
        // it. For example, action 8 arrives as 6 and falls to the default, where the point and
        // cell b are checked.
        switch (c.expected) {
        case 7:
            EXPECT_TRUE(blue.mCoverPoint.IsSame(cover));
            EXPECT_EQ(blue.mCoverThreat, threat);
            break;
        case 22:
        case 24: EXPECT_EQ(blue.mDoor.ResolveServer(), Door()); break;
        case 25: EXPECT_EQ(blue.mCoverThreat, threat); break;
        case 26:
            EXPECT_EQ(blue.mDoor.ResolveServer(), Door());
            EXPECT_TRUE(blue.mTargetPoint.IsSame(point));
            break;
        case 4:
        case 12: break;
        default:
            EXPECT_TRUE(blue.mTargetPoint.IsSame(point));
            // Bang and side are checked for the clearing actions 1 to 3 alone. Actions 10 and 11
            // also arrive as 1, but nothing is claimed here about their flags.
            if (c.action <= 3) {
                EXPECT_EQ(blue.mBang, 1);
                EXPECT_EQ(blue.mSide, 1);
            }
            if (c.action != 5 && c.action < 20) {
                EXPECT_EQ(blue.mTargetCell, CellOf("b"));
            }
        }
    }
}

TEST_F(AIOrders, SelectingAHalfOrTheWholeElementMovesTheLastOrders)
{
    // Changing the selection is an order to nobody, yet it splits or joins the element. Choosing
    // blue leaves red with the whole element's action and last order, while blue starts with none.
    ai->mSender->SetElementLast(HandleOf(Room("b")), HandleOf(Door()), kInB, 2);
    ai->mElements[2].mAction = TeamElement::kAction_Follow;
    ai->SelectElement(1);
    EXPECT_EQ(ai->mCommandedElement, 1);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_Follow) << "red follows in the whole element's stead";
    EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_None);
    EXPECT_EQ(LastOf(0).room, Room("b"));
    EXPECT_EQ(LastOf(1).room, nullptr);

    ai->SelectElement(0);
    EXPECT_EQ(ai->mCommandedElement, 1) << "one half to the other changes nothing";

    // Different actions for the halves show that joining them stops both, whatever each was doing.
    ai->mElements[0].mAction = TeamElement::kAction_Move;
    ai->mElements[1].mAction = TeamElement::kAction_Gas;
    ai->SelectElement(2);
    EXPECT_EQ(ai->mCommandedElement, 2);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_None);
    EXPECT_EQ(ai->mElements[1].mAction, TeamElement::kAction_None);
    // Blue had no last order after the split, so finding room b and the door here shows that
    // joining the element gave it one.
    EXPECT_EQ(LastOf(1).room, Room("b"));
    EXPECT_EQ(LastOf(1).door, Door());
}

// The player's character relays what the menu wrote into it; what a peer sends may name
// entities of the wrong kind, stale ones, or points no map holds.
TEST_F(AIOrders, TheRelayDropsWrongKindsStaleHandlesAndPointsOffTheWorld)
{
    Char* player = ai->mOfficers[0].mChar;
    // Still points at room b's slot but with another magic number, as a handle does once its
    // entity has been replaced. It must not resolve to the room.
    EntityHandle stale = HandleOf(Room("b"));
    stale.mMagic += 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Writes an order into the player's character and lets the server tick take it. The code is
    // stored plus one, so zero means that no order is waiting, and the relay must put it back to
    // zero even when it drops the order. In the team byte 0x10 addresses red and 0x01 blue; 0xFF
    // and 0 both mean the whole element.
    auto relay = [&](int code, const EntityHandle& target, const EntityHandle& door, const Vector3& point, int team) {
        player->mAICmd = uint8_t(code + 1);
        player->mAICmdEntity = target;
        player->mAICmdDoor = door;
        player->mAICmdPoint = point;
        player->mAICmdTeam = uint8_t(team);
        TickAfter(20);
        EXPECT_EQ(player->mAICmd.Get(), 0) << "the order is taken once";
    };

    // A good order goes first, so that the unchanged state after the bad ones is due to their
    // contents and not to a relay that carries nothing out.
    relay(kOrder_Clear, HandleOf(Room("b")), HandleOf(Door()), kInB, 0xFF);
    EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_MoveToClear) << "a well-formed relay is carried out";
    EXPECT_EQ(LastOf(2).room, Room("b"));

    const EntityHandle room = HandleOf(Room("b"));
    const EntityHandle door = HandleOf(Door());
    const EntityHandle device = HandleOf(Device());
    const EntityHandle person = HandleOf(ai->mSuspects[kSuspect].mChar);
    // The kinds are mixed up so that each handle resolves, or is stale, but does not suit its
    // order. The points include finite ones such as 1e30, which a test for NaN and infinity alone
    // would let through. Disable is listed with a far point too, although it walks to the device's
    // origin.
    const struct {
        const char* what;
        int code;
        EntityHandle target;
        EntityHandle door;
        Vector3 point;
    } dropped[] = {
        {"a clear at a door", kOrder_Clear, door, door, kInB},
        {"a clear at a device", kOrder_Clear, device, door, kInB},
        {"a clear at a person", kOrder_Clear, person, door, kInB},
        {"a stale room", kOrder_Stack, stale, door, kInB},
        {"C2 at a room for its door", kOrder_DeployC2, room, room, kInB},
        {"1oz at a person for its door", kOrder_Deploy1oz, room, person, kInB},
        {"disable at a door", kOrder_Disable, door, {}, kInB},
        {"disable at a person", kOrder_Disable, person, {}, kInB},
        {"restrain at a room", kOrder_Restrain, room, {}, kInB},
        {"restrain at a device", kOrder_Restrain, device, {}, kInB},
        {"a NaN point", kOrder_Clear, room, door, {nan, 0, 0}},
        {"an infinite point", kOrder_DeployGas, {}, {}, {0, inf, 0}},
        {"a point at minus infinity", kOrder_Cover, {}, {}, {0, 0, -inf}},
        {"a point far off", kOrder_StealthChemlite, {}, {}, {1e30f, 0, 0}},
        {"a far point to disable at", kOrder_Disable, device, {}, {0, 0, -1e30f}},
        {"a NaN point to restrain at", kOrder_Restrain, person, {}, {nan, nan, nan}},
        {"a NaN point for C2", kOrder_DeployC2, room, door, {nan, 0, 0}},
    };
    for (const auto& c : dropped) {
        SCOPED_TRACE(c.what);
        // Each row starts from the same marked state, an action and a last order for room c, so an
        // order that slips through is seen in its own row and does not spoil the next.
        ResetElements();
        ai->mElements[2].mAction = TeamElement::kAction_Move;
        ai->mSender->SetElementLast(HandleOf(Room("c")), {}, kInC, 2);
        relay(c.code, c.target, c.door, c.point, 0xFF);
        EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_Move);
        EXPECT_EQ(LastOf(2).room, Room("c"));
        ExpectPoint(LastOf(2).point, kInC);
    }

    ResetElements();
    // A wrong kind does not always cost the order. A cover can do without a threat, so the door is
    // ignored and red still goes to cover the point.
    relay(kOrder_Cover, door, {}, kInB, 0x10);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_MoveToCover) << "a cover with a door for a threat has none";
    EXPECT_EQ(ai->mElements[0].mCoverThreat, nullptr);
    ResetElements();
    relay(kOrder_FallIn, room, door, {nan, inf, 1e30f}, 0x01);
    EXPECT_EQ(ai->mElements[1].mAction, TeamElement::kAction_Follow) << "a fall-in has no use for the point";
    ExpectPoint(LastOf(1).point, Vector3{});
    ResetElements();
    // A clear can do without a door as well, so the device is left out and nothing is published
    // for it, whereas C2 and 1oz above are dropped when their door is wrong.
    relay(kOrder_Clear, room, device, kInB, 0);
    EXPECT_EQ(ai->mElements[2].mAction, TeamElement::kAction_MoveToClear) << "a device for the door is no door";
    EXPECT_EQ(LastOf(2).door, nullptr);
    // Reports and shouts about things that are not people, and rooms reported cleared with points
    // no map holds: 24 relays, each checked by the helper for being taken. None of the handles
    // names the suspect, so no contact may be noted for him.
    for (int code : {kOrder_Down, kOrder_Evacuate, kOrder_Neutralized, kOrder_Contact, kOrder_Cleared, kOrder_Compliance})
        for (const EntityHandle& target : {room, door, device, stale})
            relay(code, target, target, {nan, inf, -inf}, 0xFF);
    EXPECT_EQ(ai->mSuspects[kSuspect].mContact, 0);
}

TEST_F(AIOrders, ComplianceWarnsTheTargetAndEveryoneHearsTheShout)
{
    AICharacter& suspect = ai->mSuspects[kSuspect];
    AICharacter& hostage = ai->mHostages[kHostage];
    IssueWhole(kOrder_Compliance, suspect.mChar, nullptr, kInB);
    EXPECT_EQ(suspect.mWarningLevel, 1);
    // The warning keeps the slot of the officer who shouted, 0 for the player.
    EXPECT_EQ(suspect.mWarnedBy, 0);
    EXPECT_GT(suspect.mStress.Get(), 0) << "the shout stresses the target";
    // The shout leaves the squared distance to its target in the player's position. The first
    // factor is widened to 64 bits before multiplying, as the products may not fit in 32.
    const int64_t d2 = int64_t(suspect.mPosition.x - ai->mOfficers[0].mPosition.x) * (suspect.mPosition.x - ai->mOfficers[0].mPosition.x) +
                       int64_t(suspect.mPosition.y - ai->mOfficers[0].mPosition.y) * (suspect.mPosition.y - ai->mOfficers[0].mPosition.y) +
                       int64_t(suspect.mPosition.z - ai->mOfficers[0].mPosition.z) * (suspect.mPosition.z - ai->mOfficers[0].mPosition.z);
    EXPECT_EQ(ai->mOfficers[0].mPosition.mDistSq, d2);
    EXPECT_EQ(suspect.mHasSound, 1);
    EXPECT_EQ(suspect.mSoundKind, gAIParams.mYellAtSuspect);
    EXPECT_EQ(hostage.mWarningLevel, 0) << "nobody else is warned without knowing the player";

    // Cleared so that the second shout has to set it again. With a door as target nobody is
    // addressed: the shout is heard, but the warning level stays at 1.
    suspect.mHasSound = 0;
    IssueWhole(kOrder_Compliance, Door(), nullptr, kInB);
    EXPECT_EQ(suspect.mHasSound, 1) << "a shout without a person addressed is heard as well";
    EXPECT_EQ(suspect.mWarningLevel, 1);
}

// A report that fits the character's posture marks him in silence. One that does not is answered
// with the reason and counted as a DumbOrder, but it may still mark what is true: reporting a dead
// suspect as down marks him neutralized and for evacuation, and reporting a downed one as
// neutralized marks him down.
TEST_F(AIOrders, ReportsAreAnsweredByTheNearestTeamOfficerAndMarkTheCharacter)
{
    using P = uint8_t;
    enum Who { kSus, kHost, kCivi, kOfficer };
    const struct {
        int code;
        Who who;
        P posture;
        const char* answer;
        bool dumb;
        int down, evac, neutralized, reported;
    } cases[] = {
        {kOrder_Down, kSus, AICharacter::kPosture_Downed, "", false, 1, 0, 0, 1},
        {kOrder_Down, kSus, AICharacter::kPosture_Dead, "SUS_NEUT_YES", true, 0, 1, 1, 1},
        {kOrder_Down, kHost, AICharacter::kPosture_Dead, "HOST_NEUT_YES", true, 0, 1, 1, 1},
        {kOrder_Down, kCivi, AICharacter::kPosture_Dead, "CIVI_NEUT_YES", true, 0, 1, 1, 1},
        {kOrder_Down, kSus, AICharacter::kPosture_Standing, "SUS_STANDING", true, 0, 0, 0, 0},
        {kOrder_Down, kHost, AICharacter::kPosture_Secured, "HOST_STANDING", true, 0, 0, 0, 0},
        {kOrder_Down, kCivi, AICharacter::kPosture_Hiding, "CIVI_STANDING", true, 0, 0, 0, 0},
        {kOrder_Down, kOfficer, AICharacter::kPosture_Standing, "OFR_STANDING", true, 0, 0, 0, 0},
        {kOrder_Evacuate, kSus, AICharacter::kPosture_Secured, "", false, 0, 1, 0, 1},
        {kOrder_Evacuate, kHost, AICharacter::kPosture_Downed, "", false, 0, 1, 0, 1},
        {kOrder_Evacuate, kCivi, AICharacter::kPosture_Dead, "CIVI_NEUT_YES", true, 0, 0, 0, 0},
        {kOrder_Evacuate, kSus, AICharacter::kPosture_Complying, "SUS_EVAC_NO", true, 0, 0, 0, 0},
        {kOrder_Evacuate, kHost, AICharacter::kPosture_Standing, "HOST_EVAC_NO", true, 0, 0, 0, 0},
        {kOrder_Evacuate, kCivi, AICharacter::kPosture_Standing, "CIVI_EVAC_NO", true, 0, 0, 0, 0},
        {kOrder_Evacuate, kOfficer, AICharacter::kPosture_Standing, "OFR_STANDING", true, 0, 0, 0, 0},
        {kOrder_Neutralized, kSus, AICharacter::kPosture_Dead, "", false, 0, 1, 1, 1},
        {kOrder_Neutralized, kHost, AICharacter::kPosture_Standing, "HOST_STANDING", true, 0, 0, 0, 0},
        {kOrder_Neutralized, kCivi, AICharacter::kPosture_Complying, "CIVI_STANDING", true, 0, 0, 0, 0},
        {kOrder_Neutralized, kSus, AICharacter::kPosture_Downed, "SUSPECT_NEUT_NO", true, 1, 0, 0, 1},
        {kOrder_Neutralized, kHost, AICharacter::kPosture_Secured, "HOST_NEUT_NO", true, 0, 0, 0, 0},
        {kOrder_Neutralized, kCivi, AICharacter::kPosture_Hiding, "CIVI_NEUT_NO", true, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.who) + " posture " + std::to_string(c.posture));
        // The arrays hold different record types, so each branch is cast to the common base; the
        // conditional then yields a reference to the record itself and not a copy.
        AICharacter& record = c.who == kSus    ? static_cast<AICharacter&>(ai->mSuspects[kSuspect])
                              : c.who == kHost ? static_cast<AICharacter&>(ai->mHostages[kHostage])
                              : c.who == kCivi ? static_cast<AICharacter&>(ai->mHostages[kCivilian])
                                               : static_cast<AICharacter&>(ai->mOfficers[9]);
        Char& ch = *record.mChar;
        // The rows share the same few people, so the marks of an earlier row have to go first. The
        // row with a downed suspect expects no evacuation mark, for instance, though earlier rows
        // set one on him.
        ch.mMarkedDown = 0;
        ch.mMarkedToEvac = 0;
        ch.mMarkedNeutralized = 0;
        record.mReported = 0;
        record.mEvacuating = 0;
        // The posture is set on the character itself, where the director finds it when the report
        // comes in.
        ch.mState = c.posture;
        Quiet();
        const int dumbBefore = CountEvents("DumbOrder");
        IssueWhole(c.code, &ch, nullptr, kInB);
        EXPECT_EQ(Spoken(), c.answer);
        EXPECT_EQ(CountEvents("DumbOrder") - dumbBefore, c.dumb ? 1 : 0);
        EXPECT_EQ(ch.mMarkedDown.Get(), c.down);
        EXPECT_EQ(ch.mMarkedToEvac.Get(), c.evac);
        EXPECT_EQ(ch.mMarkedNeutralized.Get(), c.neutralized);
        EXPECT_EQ(record.mReported, c.reported);
        // Puts him back on his feet, so that a later row about someone else does not run with a
        // dead or downed character beside it. For officer 9 this also keeps him able to answer.
        ch.mState = AICharacter::kPosture_Standing;
    }
}

TEST_F(AIOrders, WithoutATeamOfficerAWrongReportIsCountedButNobodyAnswers)
{
    // Officers who are down cannot answer, which leaves the player without a team while the map
    // and the people stay the same.
    for (int slot = AIOfficer::kFirstTeamSlot; slot <= AIOfficer::kLastTeamSlot; ++slot)
        ai->mOfficers[slot].mChar->mState = AICharacter::kPosture_Downed;
    Quiet();
    const int before = CountEvents("DumbOrder");
    IssueWhole(kOrder_Down, ai->mSuspects[kSuspect].mChar, nullptr, kInB);
    EXPECT_EQ(CountEvents("DumbOrder") - before, 1);
    EXPECT_EQ(Spoken(), "");
    GameEventSender* sender = app->mServer->GetGameEventSender();
    // The count has just risen by one, so the newest event in the queue is the one to look at. Its
    // whole code is compared, which covers the subject as well as the id.
    const uint32_t code = uint32_t(sender->GetEvent(sender->GetNumQueued() - 1));
    EXPECT_EQ(code, MakeGameEventCode(GetGameEventId("DumbOrder"), ai->mOfficers[0].mChar, nullptr))
        << "the player's Char is its subject";
}

TEST_F(AIOrders, ClearedMarksTheRoomsAndContactTheCharacter)
{
    CubeCell* c = ai->mMap.GetCell(CellOf("c"));
    c->ResetRooms();
    // The point lies in room b on purpose: the room that gets marked is the one named by the
    // target, not the one that holds the point.
    IssueWhole(kOrder_Cleared, Room("c"), nullptr, kInB);
    EXPECT_EQ(AsCell(Room("c"))->mCleared.Get(), 1);
    EXPECT_EQ(AsCell(Room("b"))->mCleared.Get(), 0);

    // One person of each kind, since suspects and the two kinds in mHostages must all take the
    // contact mark.
    const struct {
        AICharacter* record;
    } cases[] = {{&ai->mSuspects[kSuspect]}, {&ai->mHostages[kHostage]}, {&ai->mHostages[kCivilian]}};
    for (const auto& k : cases) {
        IssueWhole(kOrder_Contact, k.record->mChar, nullptr, kInB);
        EXPECT_EQ(k.record->mContact, 1);
    }
    Quiet();
    EXPECT_EQ(Spoken(), "") << "nobody answers a contact";
}

}  // namespace
