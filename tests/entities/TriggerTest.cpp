/*
 * Drives triggers through their states Ready, Triggered, Fired and Disabled by touches, use,
 * toolkit, shots and commands, and checks what they send. Setting off and firing are separate
 * steps: Trigger or a matching touch only moves the state to Triggered, and a later tick or a
 * direct Fire sends the targets. The witness notes those commands; Seen hands them over and
 * empties the record, so a check covers the time since the last call. The switch, random and
 * device variants differ in which of Target and Target2 a firing sends.
 */
#include "entities/MapLogicFixture.h"

#include "entities/Trigger.h"
#include "entities/TriggerVariants.h"
#include "game/WorldTrace.h"

namespace {

using State = trigger::TriggerState;

class TriggerTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        witness = MakeRecorder("witness");
        // A fatal assertion in SetUp makes gtest skip the test body, so the tests may use witness
        // without a check.
        ASSERT_NE(witness, nullptr);
    }
    // A trigger at the hall's middle whose Target makes the witness note "killed" and whose
    // Target2 (for the variants) notes "downed".
    template <class T = trigger>
    T* MakeTrigger(const char* className, std::initializer_list<std::string> extra)
    {
        // The first pair of a key wins.
        std::vector<std::string> pairs(extra);
        // These follow the caller's pairs and so act as defaults: a test that passes its own
        // Target or TargetName keeps it, as the loop test at the end does.
        for (const char* fallback : {"Origin=776 50 160", "Target=witness=killed", "Target2=witness=downed"})
            pairs.push_back(fallback);
        pairs.push_back("TargetName=t" + std::to_string(++mCount));
        std::vector<const char*> texts;
        for (const std::string& p : pairs)
            texts.push_back(p.c_str());
        return static_cast<T*>(CreateEntity(className, texts.data(), int(texts.size())));
    }
    trigger* Plain(std::initializer_list<std::string> extra) { return MakeTrigger("trigger", extra); }
    std::vector<std::string> Seen()
    {
        std::vector<std::string> seen;
        seen.swap(witness->mCommands);
        return seen;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    CommandRecorder* witness = nullptr;
    int mCount = 0;
};

using Commands = std::vector<std::string>;

// The touch bits are 1 for the player, 2 for the officer made with TRV, 4 for the suspect, 128 for
// the civilian and 256 for the hostage. 0x187 is 256 + 128 + 4 + 2 + 1, all of them together, and
// still neither the plain officer nor the crate sets the trigger off.
TEST_F(TriggerTest, TouchFlagsPerKindOfCharacter)
{
    Char* player = MakeChar("player", 0, 1, 1);
    Char* officer = MakeChar("officer", 8, 1, 0, "TRV");
    Char* plainOfficer = MakeChar("other_officer", 9, 1);
    Char* civilian = MakeChar("civilian", 20, 2);
    Char* suspect = MakeChar("suspect", 21, 3);
    Char* hostage = MakeChar("hostage", 22, 4);
    actor* crate = Make<actor>("actor", {"TargetName=box"});
    struct Case {
        int flags;
        actor* toucher;
        bool setsOff;
    };
    const Case cases[] = {
        {1, player, true},       {1, officer, false},     {1, suspect, false},    {1, hostage, false},
        {2, officer, true},      {2, player, false},      {2, plainOfficer, false}, {4, suspect, true},
        {4, civilian, false},    {128, civilian, true},   {128, hostage, false},  {256, hostage, true},
        {256, suspect, false},   {0x187, plainOfficer, false}, {0x187, crate, false}, {0x187, player, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + c.toucher->GetName());
        trigger* t = Plain({"spawnflags=" + std::to_string(c.flags), "TriggerDelay=0.3"});
        sTraces.clear();
        t->OnTouch(c.toucher);
        // The touch is traced even when the flags do not match; only the state tells whether it
        // counted.
        EXPECT_TRUE(Traced(std::string("Touched by ") + c.toucher->GetName()));
        EXPECT_EQ(t->mState.Get(), c.setsOff ? State::kTriggerState_Triggered : State::kTriggerState_Ready);
    }
    // Only a Ready trigger notices touches.
    trigger* busy = Plain({"spawnflags=1", "State=2", "ResetDelay=10"});
    sTraces.clear();
    busy->OnTouch(player);
    EXPECT_TRUE(sTraces.empty());
    EXPECT_EQ(busy->mState.Get(), State::kTriggerState_Fired);
}

TEST_F(TriggerTest, DelaysOfSettingOffFiringAndRearming)
{
    // TriggerDelay 0: the firing waits for the first timer check after being set off.
    trigger* now = Plain({"TriggerDelay=0", "ResetDelay=0.5"});
    now->Trigger();
    EXPECT_EQ(now->mState.Get(), State::kTriggerState_Triggered);
    EXPECT_TRUE(Seen().empty());
    Tick();
    EXPECT_EQ(now->mState.Get(), State::kTriggerState_Fired);
    EXPECT_EQ(Seen(), Commands{"killed"});
    Ticks(5);
    EXPECT_EQ(now->mState.Get(), State::kTriggerState_Ready);

    struct Case {
        const char* delay;
        float seconds;  // until the firing; negative: never
    };
    for (const Case& c : {Case{"0", 0.0f}, Case{"2", 2.0f}, Case{"-1", -1.0f}}) {
        SCOPED_TRACE(c.delay);
        // State=1 spawns the trigger already set off, so the delay runs from creation. With delay
        // 2 it still waits after 19 ticks (1.9 s) and has fired after 21 (2.1 s); with -1 it has
        // sent nothing even after 51. ResetDelay 100 keeps a reset from hiding the Fired state.
        trigger* t = Plain({"State=1", std::string("TriggerDelay=") + c.delay, "ResetDelay=100"});
        if (c.seconds == 0.0f) {
            EXPECT_EQ(t->mState.Get(), State::kTriggerState_Fired) << "fired during post-spawn";
            EXPECT_EQ(Seen(), Commands{"killed"});
            continue;
        }
        Ticks(19);
        EXPECT_EQ(t->mState.Get(), State::kTriggerState_Triggered);
        Ticks(2);
        EXPECT_EQ(t->mState.Get(), c.seconds > 0 ? State::kTriggerState_Fired : State::kTriggerState_Triggered);
        Ticks(30);
        EXPECT_EQ(Seen().size(), c.seconds > 0 ? 1u : 0u);
    }

    // ResetDelay -1 fires once and stays Disabled until "Enable".
    trigger* once = Plain({"ResetDelay=-1", "spawnflags=16"});
    once->UseGeneric();
    Tick();
    EXPECT_EQ(once->mState.Get(), State::kTriggerState_Disabled);
    EXPECT_TRUE(Traced("Disabled"));
    // Neither use nor command sets off a Disabled trigger; the single "killed" below is from the
    // firing before, as Seen was not called in between.
    once->UseGeneric();
    once->ExecuteCommandString("trigger", nullptr);
    Ticks(3);
    EXPECT_EQ(Seen(), Commands{"killed"});
    EXPECT_EQ(once->ExecuteCommandString("Enable", nullptr), 1);
    EXPECT_EQ(once->mState.Get(), State::kTriggerState_Ready);
    EXPECT_EQ(once->CanUseGeneric(), 1);
}

TEST_F(TriggerTest, ToolkitUseTimeAndFiringAtOnce)
{
    struct Case {
        const char* delay;
        float useTime;
    };
    // The use time is the larger of 5 s and TriggerDelay: 0 gives 5, 8 gives 8.
    for (const Case& c : {Case{"0", 5.0f}, Case{"5", 5.0f}, Case{"8", 8.0f}}) {
        trigger* t = Plain({"spawnflags=32", std::string("TriggerDelay=") + c.delay});
        float useTime = 0.0f;
        EXPECT_EQ(t->CanUseToolkit(&useTime), 1);
        EXPECT_FLOAT_EQ(useTime, c.useTime) << c.delay;
        EXPECT_EQ(t->CanUseGeneric(), 0);
        // UseToolkit skips the Triggered wait: the state is Fired on return, without a tick and
        // even with delay 8, which has shown up as use time instead.
        t->UseToolkit();
        EXPECT_EQ(t->mState.Get(), State::kTriggerState_Fired);
        EXPECT_EQ(t->CanUseToolkit(nullptr), 0);
        EXPECT_EQ(Seen(), Commands{"killed"}) << "the toolkit fires at once";
    }
    trigger* noToolkit = Plain({"spawnflags=16"});
    noToolkit->UseToolkit();
    EXPECT_EQ(noToolkit->mState.Get(), State::kTriggerState_Ready);
}

TEST_F(TriggerTest, RaysSeeATriggerOnlyForItsPurposesWhileReady)
{
    trigger* box = AsTrigger(FindEntity("trigger", "hall_alarm"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->mRender.Get(), actor::kRender_Solid);
    const Vector3 west{880, 50, 160}, east{990, 50, 160};
    struct Case {
        int flags;
        int state;
        uint32_t purpose;
        bool seen;
    };
    // Purpose 1 needs flag 8, purpose 2 accepts 16 or 32, purpose 3 needs 32, and purpose 0 finds
    // nothing even with flag 8. States 2 and 3 hide the trigger although the flag fits.
    const Case cases[] = {
        {8, 0, 1, true},   {8, 0, 0, false},  {8, 0, 2, false}, {16, 0, 2, true}, {32, 0, 2, true},
        {32, 0, 3, true},  {16, 0, 3, false}, {16, 0, 1, false}, {8, 3, 1, false}, {16, 3, 2, false},
        {32, 2, 3, false}, {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " state " + std::to_string(c.state) + " purpose " +
                     std::to_string(c.purpose));
        box->mFlags = static_cast<int16_t>(c.flags);
        box->mState = static_cast<uint8_t>(c.state);
        const TraceResult r = WorldTrace(west, east, nullptr, 0x2000FF, c.purpose);
        EXPECT_EQ(r.mHitEntity == box, c.seen);
        float entry = 0, exit = 0;
        EXPECT_EQ(box->TraceBoundingSphere(west, east, 0x200000, c.purpose, &entry, &exit) != 0, c.seen);
    }
    // A shot sets off a shootable trigger; the command "Shot" too.
    box->mFlags = 8;
    box->mState = 0;
    box->OnShot(nullptr, nullptr);
    EXPECT_EQ(box->mState.Get(), State::kTriggerState_Triggered);
    trigger* t = Plain({"spawnflags=8"});
    t->ExecuteCommandString("Shot", nullptr);
    EXPECT_EQ(t->mState.Get(), State::kTriggerState_Triggered);
}

TEST_F(TriggerTest, TheTutorialTextReachesThePlayerEachTimeAndNoPlayerStopsNothing)
{
    // Has to be set before the triggers are made, as the texts are read at creation and only with
    // this bit.
    app->mMapFlags |= 2;
    trigger* lonely = Plain({"spawnflags=16", "TutorialMsg=Use the door", "ResetDelay=0"});
    lonely->UseGeneric();
    Tick();
    EXPECT_EQ(lonely->mState.Get(), State::kTriggerState_Fired) << "no player: the firing goes on";
    EXPECT_EQ(Seen(), Commands{"killed"});

    Char* player = MakeChar("player", 0, 1, 1);
    trigger* t = Plain({"spawnflags=16", "TutorialMsg=Use the door", "TutorialMsgDynamic=AI text", "ResetDelay=0"});
    Tick();
    auto* copy = static_cast<Char*>(ClientCopyOf(player));
    ASSERT_NE(copy, nullptr);
    // Round two needs the text sent again although the player's own field was not cleared and
    // holds the same string. The copy was cleared, so only a new sending can fill it. The three
    // ticks cover the firing, the reset and the sending.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t->UseGeneric();
        Ticks(3);
        EXPECT_STREQ(player->mTutorialMsg.Get(), "Use the door");
        EXPECT_STREQ(copy->mTutorialMsg.Get(), "Use the door");
        copy->mTutorialMsg.Set("");  // the HUD shows and clears it
    }
    // Without the map flag the texts are not even read.
    app->mMapFlags &= ~2;
    trigger* quiet = Plain({"TutorialMsg=Not shown"});
    EXPECT_STREQ(quiet->mSTutMsg.Get(), "");
}

TEST_F(TriggerTest, DialogEffectsAndSoundGoOutOnFiring)
{
    // Both dialog keys are wrapped into the name=command form of a Target, here for DialogPlayer;
    // an absent key stays empty and is not wrapped.
    trigger* t = Plain({"Dialog=GREET HELLO PLAYER", "DynamicDialog=X Y Z"});
    EXPECT_STREQ(t->mSDialog.Get(), "DialogPlayer=(dialog GREET HELLO PLAYER)");
    EXPECT_STREQ(t->mDDialog.Get(), "DialogPlayer=(dialog X Y Z)");
    trigger* bare = Plain({});
    EXPECT_STREQ(bare->mSDialog.Get(), "");
    t->Trigger();
    Tick();
    EXPECT_TRUE(Traced("Triggered entity witness=killed (1 found)"));
}

TEST_F(TriggerTest, SwitchAlternatesItsTargetsOnlyWhenItFires)
{
    // A firing flips mSwitch and sends Target when the new value is 1, Target2 when it is 0.
    // Starting at 1, the first firing turns it to 0 and sends "downed"; the next turns it to 1 and
    // sends "killed".
    auto* s = MakeTrigger<trigger_switch>("trigger_switch", {"Switch=1"});
    s->Trigger();
    Tick();
    EXPECT_EQ(Seen(), Commands{"downed"}) << "spawned on, the first firing switches off";
    EXPECT_EQ(s->mSwitch.Get(), 0);
    EXPECT_STREQ(s->mTarget.Get(), "witness=killed");
    s->ExecuteCommandString("Reset", nullptr);
    s->ExecuteCommandString("Fire", nullptr);  // a stray Fire: not Triggered
    EXPECT_EQ(s->mSwitch.Get(), 0);
    EXPECT_TRUE(Seen().empty());
    // On and Off compare with the current switch first: a match is traced and the trigger stays as
    // it is. A difference sets it off, but only from Ready.
    s->ExecuteCommandString("Off", nullptr);
    EXPECT_TRUE(Traced("Off: switch already off."));
    EXPECT_EQ(s->mState.Get(), State::kTriggerState_Ready);
    s->ExecuteCommandString("On", nullptr);
    EXPECT_EQ(s->mState.Get(), State::kTriggerState_Triggered);
    EXPECT_EQ(s->mSwitch.Get(), 0) << "the switch changes when it fires";
    Tick();
    EXPECT_EQ(Seen(), Commands{"killed"});
    EXPECT_EQ(s->mSwitch.Get(), 1);
    sTraces.clear();
    s->ExecuteCommandString("On", nullptr);
    EXPECT_TRUE(Traced("On: switch already on."));
    s->ExecuteCommandString("Off", nullptr);  // on, but not Ready: nothing
    EXPECT_EQ(s->mState.Get(), State::kTriggerState_Fired);
    EXPECT_EQ(s->mSwitch.Get(), 1);
}

TEST_F(TriggerTest, RandomTriggersByChanceAndInAGroup)
{
    struct Case {
        const char* chance;
        const char* expected;
    };
    // Chance 1 gives the primary target in all 20 rounds and 101 the second one, so both ends can
    // be tested without a fixed seed.
    for (const Case& c : {Case{"1", "killed"}, Case{"101", "downed"}}) {
        auto* r = MakeTrigger<trigger_random>("trigger_random", {std::string("Chance=") + c.chance, "Randomize=2"});
        for (int i = 0; i < 20; ++i) {
            r->Trigger();
            Tick();
            r->Reset();
        }
        EXPECT_EQ(Seen(), Commands(20, c.expected)) << c.chance;
    }
    auto* fixed = MakeTrigger<trigger_random>("trigger_random", {"Randomize=1", "Chance=101"});
    EXPECT_EQ(fixed->mSelection.Get(), 0);
    EXPECT_TRUE(Traced("Trigger does not randomize at startup; using primary target"));
    // With Chance 101 a choice would set mSelection to 1, so a 0 shows that none was made.
    fixed->Fire();  // a stray Fire chooses nothing
    EXPECT_EQ(fixed->mSelection.Get(), 0);
    EXPECT_EQ(MakeTrigger<trigger_random>("trigger_random", {})->mChance.Get(), 50);

    auto* alone = MakeTrigger<trigger_random>("trigger_random", {"Group=solo"});
    EXPECT_EQ(alone->mSelection.Get(), 0);
    EXPECT_TRUE(Traced("Group solo has only one member -- using primary target"));

    std::vector<trigger_random*> group;
    for (int i = 0; i < 3; ++i)
        group.push_back(MakeTrigger<trigger_random>("trigger_random", {"Group=Crew", "Randomize=2", "ResetDelay=0"}));
    // Made one by one, each member's start chose anew; a choice made while all three exist:
    group[0]->PickTarget();
    auto primaries = [&] {
        int n = 0;
        for (trigger_random* m : group)
            n += m->mSelection.Get() == 0;
        return n;
    };
    EXPECT_EQ(primaries(), 1);
    // With exactly one primary among the three, group[1] is secondary whenever group[0] is the
    // primary.
    trigger_random* secondary = group[0]->mSelection.Get() ? group[0] : group[1];
    std::vector<uint8_t> before;
    for (trigger_random* m : group)
        before.push_back(m->mSelection.Get());
    secondary->Trigger();
    Tick();
    EXPECT_EQ(Seen(), Commands{"downed"});
    for (size_t i = 0; i < group.size(); ++i)
        EXPECT_EQ(group[i]->mSelection.Get(), before[i]) << "a secondary member's firing chooses nothing";
    for (int round = 0; round < 5; ++round) {
        trigger_random* chosen = nullptr;
        for (trigger_random* m : group)
            if (m->mSelection.Get() == 0)
                chosen = m;
        ASSERT_NE(chosen, nullptr);
        // ResetDelay 0 still needs ticks to make a fired member Ready, and the group may choose
        // one that has just fired.
        Ticks(2);
        chosen->Trigger();
        Tick();
        EXPECT_EQ(Seen(), Commands{"killed"});
        EXPECT_EQ(primaries(), 1) << "the group chose its next primary";
    }
}

TEST_F(TriggerTest, DeviceFiresTarget2ByToolkitAndTargetOtherwise)
{
    Char* player = MakeChar("player", 0, 1, 1);
    // 33 is 32 + 1: toolkit use and touch by the player.
    auto* d = MakeTrigger<trigger_device>("trigger_device", {"spawnflags=33", "ResetDelay=0"});
    d->UseToolkit();
    EXPECT_EQ(Seen(), Commands{"downed"});
    EXPECT_STREQ(d->mTarget.Get(), "witness=killed");
    Tick();
    d->OnTouch(player);
    Tick();
    EXPECT_EQ(Seen(), Commands{"killed"});
    auto* info = MakeTrigger<Info_Trigger>("Info_Trigger", {"spawnflags=16"});
    info->UseGeneric();
    Tick();
    EXPECT_EQ(Seen(), Commands{"killed"});
    EXPECT_TRUE(info->IsKindOf("trigger"));
}

TEST_F(TriggerTest, TargetsThatReachTheirOwnTriggerEnd)
{
    // State=1 with a delay makes the trigger Triggered but not yet fired, so the direct Fire
    // counts. It is Fired before its commands go out, so the Fire that comes back to it is
    // ignored; otherwise the loop would not end.
    trigger* self = Plain({"TargetName=loop", "Target=loop=Fire, witness=killed", "State=1", "TriggerDelay=1"});
    self->Fire();
    EXPECT_EQ(self->mState.Get(), State::kTriggerState_Fired);
    EXPECT_EQ(Seen(), Commands{"killed"});

    trigger* a = Plain({"TargetName=ping", "Target=pong=Fire, witness=killed", "State=1", "TriggerDelay=1"});
    trigger* b = Plain({"TargetName=pong", "Target=ping=Fire, witness=downed", "State=1", "TriggerDelay=1"});
    // Commands run nested and in order: a turns Fired and reaches b, b's Fire back to a is
    // ignored, b sends "downed", and only then does a go on to its "killed".
    a->Fire();
    EXPECT_EQ(a->mState.Get(), State::kTriggerState_Fired);
    EXPECT_EQ(b->mState.Get(), State::kTriggerState_Fired);
    // The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(Seen(), (Commands{"downed", "killed"}));
}

}  // namespace
