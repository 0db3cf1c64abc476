// What the AI, the move goal and the items post to a character: each poster's notice rule with and
// without a row for its event, the side effects of the rows taken, and the action word's events,
// on the real game with the demo office.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharFace.h"
#include "characters/CharHandlerTable.h"
#include "entities/GameEventSender.h"
#include "entities/MapLogicFixture.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "objects/Server.h"

namespace {

// Every event a poster posts has a row that runs a handler while standing and a row that runs
// none while crouching (so no default row takes it). The handler keeps the machine's traces on,
// so the events taken can be read.
const char* const kPostedEvents[] = {"comply",     "uncomply", "secure",     "flashbanged", "gassed",
                                     "unhide",     "itemdrop", "itemtrans",  "itemuse",     "genericuse",
                                     "itemreload", "dialog",   "move",       "stand",       "crouch",
                                     "nolean",     "llean",    "rlean",      "stop",        "aim",
                                     "flashlight"};

std::string KindFile()
{
    std::string text = "Animation\n{\nStandIdle_0 StandIdle_0 full 0 0 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n}\n"
                       "Transition\n{\n}\nInventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\nStateTable\n{\n";
    for (const char* event : kPostedEvents)
        text += std::string("standing ") + event + " Debug(on)\n";
    for (const char* event : kPostedEvents)
        text += std::string("crouching ") + event + " DoNothing\n";
    return text + "}\n";
}

class CharEventTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        WriteSource("BG2_data.dat", KindFile());
        mChar = MakeChar("posted", 20, 3, 0, "BG2");
        mRecorder = MakeRecorder("director");
        ASSERT_TRUE(mChar && mRecorder);
        RecordEvents(mChar);
    }
    // Into the state, with no handler run.
    void Enter(const char* state)
    {
        mChar->mStateMachine->SetState(mChar->mStateMachine->GetStateTable().FindState(state));
    }
    // A fresh notice to the recorder about the character.
    NotifyProperty* Notice()
    {
        NotifyProperty fresh(mRecorder, mChar);
        mNotice.Assign(&fresh);
        return &mNotice;
    }
    // The codes the recorder was answered with once the server's queue has run.
    std::vector<int> Answers()
    {
        Tick();
        std::vector<int> codes;
        codes.swap(mRecorder->mNotices);
        return codes;
    }
    // A goal far across the map, running.
    void Walk()
    {
        mChar->mMoveGoal.Set(Plus(mChar->mPos.Get(), Vector3{400, 0, 0}), 1, 0, nullptr, 0, nullptr, 0, 0);
        ASSERT_EQ(mChar->mMoveGoal.GetState(), CharMoveGoal::kState_Moving);
    }
    // The game events the server queued since the last call (event numbers with their words).
    std::vector<uint32_t> TakeGameEvents()
    {
        std::vector<uint32_t> events;
        GameEventSender* sender = app->mServer->GetGameEventSender();
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            events.push_back(uint32_t(sender->GetEvent(i)));
        sender->EndFrame();
        return events;
    }

    Char* mChar = nullptr;
    CommandRecorder* mRecorder = nullptr;
    NotifyProperty mNotice;
};

constexpr int kNoAnswer = 1;  // the notice waits for whatever the event started

struct PosterCase {
    const char* name;
    std::function<int(Char*, NotifyProperty*)> post;
    const char* event;  // posted, or null when the poster posts nothing
    bool stored;        // the notice waits in mCmdNotify after the call
    int taken;          // the answer with a row that runs a handler
    int refused;        // the answer without one
};

const PosterCase kPosters[] = {
    {"PostComply", [](Char* c, NotifyProperty* n) { return c->PostComply(n); }, "comply", true, kNoAnswer, -1},
    {"PostUncomply", [](Char* c, NotifyProperty* n) { return c->PostUncomply(n); }, "uncomply", true, kNoAnswer, -1},
    {"PostSecure", [](Char* c, NotifyProperty* n) { return c->PostSecure(n); }, "secure", true, kNoAnswer, -1},
    {"PostFlashbanged", [](Char* c, NotifyProperty* n) { return c->PostFlashbanged(n); }, "flashbanged", true,
     kNoAnswer, -1},
    {"PostGassed", [](Char* c, NotifyProperty* n) { return c->PostGassed(n); }, "gassed", true, kNoAnswer, -1},
    {"PostUnhide", [](Char* c, NotifyProperty* n) { return c->PostUnhide(n); }, "unhide", true, kNoAnswer, -1},
    {"PostItemDrop", [](Char* c, NotifyProperty* n) { return c->PostItemDrop(n); }, "itemdrop", false, 0, 0},
    {"PostItemTrans", [](Char* c, NotifyProperty* n) { return c->PostItemTrans("None", n); }, "itemtrans", true,
     kNoAnswer, -1},
    {"PostItemUse", [](Char* c, NotifyProperty* n) { return c->PostItemUse(40, nullptr, n); }, "itemuse", true,
     kNoAnswer, -1},
    {"PostGenericUse", [](Char* c, NotifyProperty* n) { return c->PostGenericUse(5, nullptr, n); }, "genericuse",
     true, kNoAnswer, -1},
    {"PostItemReloadArg", [](Char* c, NotifyProperty* n) { return c->PostItemReloadArg(n); }, "itemreload", true,
     kNoAnswer, -1},
    // No item the inventory holds is a gun: nothing at all happens.
    {"PostItemReload", [](Char* c, NotifyProperty* n) { return c->PostItemReload(n); }, nullptr, false, kNoAnswer,
     kNoAnswer},
    {"PostDialogFromTrigger", [](Char* c, NotifyProperty* n) { return c->PostDialogFromTrigger(0, 1, 0, n); },
     "dialog", false, kNoAnswer, -1},
    {"SendEvacDone",
     [](Char* c, NotifyProperty* n) {
         c->SendEvacDone(n);
         return 0;
     },
     nullptr, false, 0, 0},
    {"Escape",
     [](Char* c, NotifyProperty* n) {
         c->Escape(n);
         return 0;
     },
     nullptr, false, 0, 0},
};

TEST_F(CharEventTest, EachPosterAnswersItsNoticeByItsRuleWithAndWithoutARow)
{
    for (const PosterCase& k : kPosters) {
        for (const char* state : {"standing", "crouching"}) {
            SCOPED_TRACE(std::string(k.name) + " while " + state);
            const bool row = std::string(state) == "standing";
            mChar->mVisible = 1;
            Enter(state);
            mChar->mCmdNotify.Assign(nullptr);
            PostedEvents();
            const int result = k.post(mChar, Notice());
            // A line the face took answers when it ends (the face's own tests); the cases here
            // are the posters' rules.
            mChar->mBody.GetFace().mNotify.Assign(nullptr);
            // A row without a handler leaves no trace.
            const std::vector<std::string> posted = k.event && row ? std::vector<std::string>{k.event}
                                                                   : std::vector<std::string>{};
            EXPECT_EQ(PostedEvents(), posted);
            if (k.event) {
                EXPECT_EQ(result, row ? 1 : 0);
            }
            const int expected = row ? k.taken : k.refused;
            // Kept while the action runs; a refusal's answer takes it (a notice is answered once).
            EXPECT_EQ(mChar->mCmdNotify.mSerial, k.stored && expected == kNoAnswer ? mNotice.mSerial : 0u);
            EXPECT_EQ(Answers(), expected == kNoAnswer ? std::vector<int>{} : std::vector<int>{expected});
        }
    }
}

TEST_F(CharEventTest, APosterWithoutANoticeClearsTheStoredOneAndAnswersNothing)
{
    NotifyProperty* waiting = Notice();
    mChar->mCmdNotify.Assign(waiting);
    Enter("crouching");
    EXPECT_EQ(mChar->PostGassed(nullptr), 0);
    EXPECT_EQ(mChar->mCmdNotify.mSerial, 0u);
    EXPECT_EQ(mChar->mCmdNotify.mTarget.mMagic, 0u);
    EXPECT_EQ(Answers(), std::vector<int>{});
}

TEST_F(CharEventTest, ComplyAndSecureTakenChangeTheCharacterRefusedTheyChangeNothing)
{
    for (const char* state : {"crouching", "standing"}) {
        SCOPED_TRACE(state);
        const bool row = std::string(state) == "standing";
        Enter(state);
        mChar->mComplianceTime = 0.0f;
        mChar->mCollideActors = 1;
        mChar->mCollideWorld = 1;
        mChar->mSecured = 0;
        TakeGameEvents();
        GameApp::mGameTime = 42.5f;
        const int stillWalking = row ? CharMoveGoal::kState_Idle : CharMoveGoal::kState_Moving;

        Walk();
        mChar->PostComply(nullptr);
        EXPECT_FLOAT_EQ(mChar->mComplianceTime.Get(), row ? 42.5f : 0.0f);
        EXPECT_EQ(mChar->mMoveGoal.GetState(), stillWalking);

        Walk();
        mChar->PostSecure(nullptr);
        EXPECT_EQ(mChar->mMoveGoal.GetState(), stillWalking);
        EXPECT_EQ(mChar->mCollideActors.Get(), row ? 0 : 1);
        EXPECT_EQ(mChar->mCollideWorld.Get(), row ? 0 : 1);
        EXPECT_EQ(mChar->mSecured.Get(), row ? 1 : 0);
        const std::vector<uint32_t> secured{MakeGameEventCode(GetGameEventId("Secured"), mChar, nullptr)};
        EXPECT_EQ(TakeGameEvents(), row ? secured : std::vector<uint32_t>{});
    }
    EXPECT_EQ(GetGameEventId("Secured"), 7);
}

TEST_F(CharEventTest, EscapeHidesTheCharacterStopsItsCollisionsAndReportsIt)
{
    Enter("crouching");
    TakeGameEvents();
    mChar->mVisible = 1;
    Walk();
    mChar->Escape(Notice());
    EXPECT_EQ(mChar->mMoveGoal.GetState(), CharMoveGoal::kState_Idle);
    EXPECT_EQ(mChar->mVisible.Get(), 0);
    EXPECT_EQ(mChar->mCollideActors.Get(), 0);
    EXPECT_EQ(mChar->mCollideWorld.Get(), 0);
    EXPECT_EQ(TakeGameEvents(),
              std::vector<uint32_t>{MakeGameEventCode(GetGameEventId("Escaped"), mChar, nullptr)});
    EXPECT_EQ(GetGameEventId("Escaped"), 8);
    EXPECT_EQ(Answers(), std::vector<int>{0});
    // The AI calls it without a notice.
    mChar->Escape(nullptr);
    EXPECT_EQ(Answers(), std::vector<int>{});
}

TEST_F(CharEventTest, AnItemTransferNoRowTakesLeavesNoNextItem)
{
    Enter("crouching");
    mChar->mNextItem = 3;
    EXPECT_EQ(mChar->PostItemTrans("None", Notice()), 0);
    EXPECT_EQ(mChar->mNextItem.Get(), 255);
    EXPECT_EQ(Answers(), std::vector<int>{-1});
}

TEST_F(CharEventTest, AnItemUseHandsItsStrengthAndTargetOnAndLeavesNoAimLine)
{
    auto* door = static_cast<actor*>(FindEntity("door", "door1"));
    ASSERT_NE(door, nullptr);
    EntityHandleProperty target;
    target.SetFromRecord(door);
    const Vector3 from{1, 2, 3}, to{4, 5, 6};
    for (const char* state : {"standing", "crouching"}) {
        SCOPED_TRACE(state);
        Enter(state);
        mChar->PostItemUse(60, &target, nullptr, &from, &to);
        EXPECT_EQ(mChar->mUseStrength.Get(), 60);
        EXPECT_EQ(mChar->mUseTarget.ResolveServer(), door);
        EXPECT_EQ(mChar->mAimLineFrom, nullptr);
        EXPECT_EQ(mChar->mAimLineTo, nullptr);
        mChar->PostGenericUse(5, nullptr, nullptr);
        EXPECT_EQ(mChar->mUseStrength.Get(), 5);
        EXPECT_EQ(mChar->mUseTarget.ResolveServer(), nullptr);
    }
}

TEST_F(CharEventTest, TheActionWordBecomesMoveThenTheSingleBitsInTheTablesOrder)
{
    const struct {
        uint32_t word;
        std::vector<std::string> events;
    } cases[] = {
        {Char::kAction_Forward | Char::kAction_ItemUse, {"move", "itemuse"}},
        {1u << 7, {}},  // a bit without a row is dropped
        {Char::kAction_Fast, {"move"}},
        {Char::kAction_Left | Char::kAction_Right | Char::kAction_DoubleSpeed, {"move"}},
        {0xFFFFFFFFu,
         {"move", "stand", "crouch", "nolean", "llean", "rlean", "itemuse", "genericuse", "stop", "aim", "itemreload",
          "itemtrans", "flashlight"}},
        {Char::kAction_Flashlight | Char::kAction_Stand | Char::kAction_Aim, {"stand", "aim", "flashlight"}},
        {0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.word);
        PostedEvents();
        mChar->mActions = static_cast<int32_t>(k.word);
        mChar->PostMove();
        EXPECT_EQ(PostedEvents(), k.events);
        EXPECT_EQ(mChar->mActions.Get(), 0);
    }
}

TEST_F(CharEventTest, AClientsCopyWithoutAMachineStillClearsItsActionWord)
{
    delete mChar->mStateMachine;
    mChar->mStateMachine = nullptr;
    mChar->mActions = static_cast<int32_t>(Char::kAction_Forward | Char::kAction_Stop);
    mChar->PostMove();
    EXPECT_EQ(mChar->mActions.Get(), 0);
    mChar->SetAimAngles(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(mChar->mAimHeading.Get(), 1.0f);
}

}  // namespace
