// The rat on the running demo game with its characters: spawning on the floor, the senses
// and alertness, the flee rays, a shot (blood and death), the mad rat's leaps and bites, and
// malformed keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/MathUtils.h"
#include "entities/EffectSender.h"
#include "entities/Rat.h"
#include "entities/SoundSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "ActorFixture.h"
#include "MapLogicFixture.h"
#include "objects/EntityRecord.h"

namespace {

// Runs rats in the full game and steers them by writing their timers, state and points directly,
// then ticking or calling Attack. Effects and sounds are read from the server's senders, so those
// checks must come right after the shot and before the next tick.
class RatTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        // The demo's own rats stay out of the way.
        for (const char* name : {"rat1", "rat2"})
            if (GameEntity* demo = FindEntity("rat", name))
                demo->Remove();
        // Lets the removal of the demo's rats go through before the generator is seeded, so that
        // nothing drawn in this tick shifts the sequence the tests start from.
        Tick();
        // The rat's timers and scans draw from the game's own generator.
        SeedRandom(7);
        // The flag word is global and some tests set it; it is cleared here and in TearDown so
        // that mad rats or heavy blood don't carry over into another test.
        SetDebugFlagWord(0);
        app->mPreferences.mBlood = 1;
    }
    void TearDown() override
    {
        SetDebugFlagWord(0);
        MapLogicTest::TearDown();
    }

    // A rat that removes itself while spawning is still returned. Tests that go on past a tick
    // with such a rat must hold a handle, since the pointer may then be stale.
    rat* MakeRat(const std::string& origin, const std::string& name = "r")
    {
        return Make<rat>("rat", {"TargetName=" + name, "Origin=" + origin});
    }
    // Removed, or already deleted.
    static bool Gone(const EntityHandle& handle)
    {
        GameEntity* entity = handle.ResolveServer();
        // A removed entity still resolves until a later tick deletes it, so the record's mark has
        // to be looked at as well.
        return !entity || entity->GetRecord()->mRemoved;
    }
    static EntityHandle HandleOf(GameEntity* entity)
    {
        EntityHandle h;
        h.SetFromRecord(entity);
        return h;
    }
    // Ticks of `ms` until the rat reaches the state; how many seconds that took, or -1.
    float SecondsUntil(rat* r, int state, float limit, uint32_t ms = 100)
    {
        for (float t = 0.0f; t < limit; t += ms * 0.001f) {
            if (r->mState.Get() == state)
                return t;
            TickAfter(ms);
        }
        return -1.0f;
    }
    // The named sounds in the sound sender's slots this frame.
    int SoundsSent(const char* name) const
    {
        int index = 0;
        GetSoundData(name, &index);
        int count = 0;
        // A slot holds the sound's index plus one, so the sound with index 0 is looked for as 1.
        // The effect slots below count the same way.
        for (int i = 0; i < SoundSender::kSlots; ++i)
            count += app->mServer->GetSoundSender()->GetSlot(i) == index + 1 ? 1 : 0;
        return count;
    }
    // The named effect in the effect sender's slots this frame.
    int EffectsSent(const char* name) const
    {
        int index = 0;
        GetEffectData(name, &index);
        int count = 0;
        for (const EffectRecord& slot : app->mServer->GetEffectSender()->mSlots)
            count += slot.mIndex.Get() == index + 1 ? 1 : 0;
        return count;
    }
    // Counts the waiting effects and the backlog together, so an effect is counted wherever it
    // ended up. Tests compare the difference before and after a shot, as earlier effects may still
    // be waiting.
    int EffectsQueued() const
    {
        const EffectSender* sender = app->mServer->GetEffectSender();
        return sender->GetNumQueued() + sender->GetBacklog();
    }
    // Hands the rat a finished hit, without a ray and without a shooter. This tests the reaction
    // alone; whether a ray finds the rat at all is up to TraceRay, which has its own test.
    void Shoot(rat* r)
    {
        TraceResult hit;
        hit.mPoint = r->mPos.Get();
        hit.mDistance = 100.0f;
        hit.mHitEntity = r;
        r->OnShot(&hit, nullptr);
    }
};

// Above the floor the rat is set down to 7, from 50 as from 120, while one that starts at 3 stays
// at 3. A start in a solid region traces the position and removes the rat.
TEST_F(RatTest, SpawnPutsTheRatOnTheFloorOrRemovesIt)
{
    const struct {
        const char* origin;
        bool stays;
        float y;
        const char* trace;
    } cases[] = {
        {"100 50 160", true, 7.0f, nullptr},
        {"100 3 160", true, 3.0f, nullptr},
        {"100 120 160", true, 7.0f, nullptr},
        {"388 50 60", false, 0.0f, "Rat at 388.000000 50.000000 60.000000 is in a solid region"},
        {"1300 2400 300", false, 0.0f, "Rat at 1300.000000 2400.000000 300.000000 is in a solid region"},
    };
    for (const auto& c : cases) {
        sTraces.clear();
        rat* r = MakeRat(c.origin);
        ASSERT_NE(r, nullptr) << c.origin;
        // Taken before any tick, while the record is sure to exist, so that Gone can be asked
        // afterwards.
        const EntityHandle h = HandleOf(r);
        if (c.stays) {
            EXPECT_FALSE(Gone(h)) << c.origin;
            EXPECT_NEAR(r->mPos.Get().y, c.y, 1e-3f) << c.origin;
            EXPECT_EQ(r->mState.Get(), rat::kRat_Scan);
            EXPECT_EQ(r->mCollideActors.Get(), 0);
            EXPECT_EQ(r->mRender.Get(), actor::kRender_Skin);
            EXPECT_NE(r->GetSkinIndex(0), actor::kNoSkin) << "the demo has the skin";
            EXPECT_LE(r->mUpdateTime.Get(), 1.0f);
            r->Remove();
        } else {
            EXPECT_TRUE(Gone(h)) << c.origin;
            EXPECT_TRUE(Traced(c.trace)) << c.origin;
        }
        Tick();
    }
}

// Without world geometry below, a rat has no floor.
class RatWithoutWorldTest : public ActorWorlds {};

TEST_F(RatWithoutWorldTest, ARatOverNoFloorFallsOutOfTheMap)
{
    static std::vector<std::string> traces;
    traces.clear();
    const DebugTraceHook previous = SetDebugTraceHook([](const char* text) { traces.emplace_back(text); });
    rat* r = Spawn<rat>("rat", {{"Origin", "10 20 30"}});
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would keep the hook installed. The hook is a plain function pointer and its lambda captures
    // nothing, which is why the trace list is static.
    SetDebugTraceHook(previous);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetRecord()->mRemoved, 1);
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Rat at 10.000000 20.000000 30.000000 fell out of map."),
              traces.end());
}

// Alertness builds up faster the nearer the character is: after 2.5 s it is about 9.5 at 300 units
// and 3.5 at 500. The rat flees once it has reached kFleeAlertness, and it never passes
// kAlertnessCap.
TEST_F(RatTest, AHealthyCharacterAt300FrightensTheRatSoonerThanAt500)
{
    // Across the yard; the rat is held in place (no move axes) so the distance stays.
    const struct {
        float distance;
        float alertnessAt2_5;
        float earliest;
        float latest;
    } cases[] = {{300.0f, 9.5f, 2.0f, 6.5f}, {500.0f, 3.5f, 5.5f, 14.9f}};
    for (const auto& c : cases) {
        rat* r = Make<rat>("rat", {"TargetName=r", "Origin=1400 7 20", "MoveAxes=0 0 0"});
        // With the sense timer at 0 the rat looks on its next update instead of waiting out a
        // delay drawn from the generator.
        r->mSenseTime = 0.0f;
        Char* person = MakeChar("watcher", 3, 3, 0, "BG1", "1400 7 " + std::to_string(20.0f + c.distance));
        float peak = 0.0f;
        float fled = -1.0f;
        // Up to 150 ticks of 0.1 s, so 15 s at most. A rat that never flees leaves fled at -1,
        // which then fails the check against the earliest time.
        for (int tick = 1; tick <= 150 && fled < 0.0f; ++tick) {
            Tick();
            peak = std::max(peak, r->mAlertness.Get());
            if (tick == 25) {
                EXPECT_NEAR(r->mAlertness.Get(), c.alertnessAt2_5, 0.3f) << c.distance;
            }
            if (r->mState.Get() == rat::kRat_Flee)
                fled = tick * 0.1f;
        }
        EXPECT_GE(fled, c.earliest) << c.distance;
        EXPECT_LE(fled, c.latest) << c.distance;
        EXPECT_GE(peak, rat::kFleeAlertness) << c.distance;
        EXPECT_LE(peak, rat::kAlertnessCap) << c.distance;
        EXPECT_EQ(r->mFleeChar.ResolveServer(), person);
        r->Remove();
        person->Remove();
        Tick();
    }
}

// One look is enough to tell: a character in view raises the alertness above 0 and becomes the
// flee character in the same tick, and a hidden one does neither.
TEST_F(RatTest, WallsAndTheClosedFrontDoorHideACharacter)
{
    // The lobby's front door stands closed in its doorway to the hall (z 136 to 184).
    const struct {
        const char* what;
        const char* rat;
        const char* person;
        bool seen;
    } cases[] = {
        {"across the lobby", "Origin=100 7 60", "200 7 60", true},
        {"through the lobby's east wall", "Origin=350 7 60", "450 7 150", false},
        {"through the closed door", "Origin=300 7 160", "480 7 160", false},
        {"along the hall", "Origin=420 7 160", "700 7 160", true},
    };
    for (const auto& c : cases) {
        rat* r = Make<rat>("rat", {"TargetName=r", c.rat, "MoveAxes=0 0 0"});
        Char* person = MakeChar("watched", 3, 3, 0, "BG1", c.person);
        r->mSenseTime = 0.0f;
        Tick();
        EXPECT_EQ(r->mAlertness.Get() > 0.0f, c.seen) << c.what;
        EXPECT_EQ(r->mFleeChar.ResolveServer() == person, c.seen) << c.what;
        r->Remove();
        person->Remove();
        Tick();
    }
}

TEST_F(RatTest, ADownedCharacterAndAnotherRatDoNotMakeARatFlee)
{
    // The two rats stand in view of each other, which raises their alertness a little. Over 20 s
    // it must stay within 0 and 0.5 and never lead to fleeing, and the character at health 15
    // counts as down and adds no threat.
    rat* a = MakeRat("100 7 100", "a");
    rat* b = MakeRat("200 7 200", "b");
    Char* downed = Make<Char>("BG1", {"TargetName=down", "health=15", "Origin=150 7 60"});
    float peak = 0.0f;
    bool fled = false;
    for (int i = 0; i < 200; ++i) {
        Tick();
        peak = std::max({peak, a->mAlertness.Get(), b->mAlertness.Get()});
        fled = fled || a->mState.Get() == rat::kRat_Flee || b->mState.Get() == rat::kRat_Flee;
    }
    EXPECT_FALSE(fled);
    EXPECT_LE(peak, 0.5f);
    EXPECT_GE(std::min(a->mAlertness.Get(), b->mAlertness.Get()), 0.0f);
    EXPECT_GT(peak, 0.0f) << "they saw each other";
    EXPECT_EQ(a->mFleeChar.ResolveServer(), nullptr);
    (void)downed;

    // A rat nearer than the flee point becomes the flee point.
    a->mFleePos = Vector3{5000.0f, 7.0f, 5000.0f};
    a->mSenseTime = 0.0f;
    Tick();
    // Only the distance on the floor plane counts. The far point at 5000 must have been replaced
    // by one less than 3 units from the other rat, hence 9 for the square.
    const Vector3 d{a->mFleePos.Get().x - b->mPos.Get().x, 0.0f, a->mFleePos.Get().z - b->mPos.Get().z};
    EXPECT_LT(d.LengthSquared(), 9.0f);
}

TEST_F(RatTest, AFleeCharacterReplacesTheFleePointAndAGoneOneIsForgotten)
{
    rat* r = Make<rat>("rat", {"TargetName=r", "Origin=150 7 150", "MoveAxes=0 0 0"});
    Char* first = MakeChar("first", 3, 3, 0, "BG1", "250 7 150");
    r->mState = rat::kRat_Flee;
    // A long state time keeps the rat fleeing through the ticks below, so that only the flee
    // character and the nav point decide what happens.
    r->mUpdateTime = 100.0f;
    r->mFleeChar.SetFromRecord(first);
    r->mFleePos = Vector3{100.0f, 7.0f, 60.0f};
    // Standing on its nav point, the rat counts as arrived, and that makes Attack plan a new run.
    // Without this it would keep its old target and leave the flee point alone.
    r->mNavPoint = r->mPos.Get();
    r->Attack(0.01f);
    const Vector3 from = r->mFleePos.Get();
    EXPECT_NEAR(std::hypot(from.x - 250.0f, from.z - 150.0f), 8.0f, 0.01f) << "about the character";

    // Gone: no target to re-plan by, and the next look takes the other one.
    first->Remove();
    Tick();
    EXPECT_EQ(r->mFleeChar.ResolveServer(), nullptr);
    r->mNavPoint = r->mPos.Get();
    r->Attack(0.01f);
    EXPECT_EQ(r->mFleePos.Get().x, from.x) << "the flee point stays";
    Char* second = MakeChar("second", 4, 3, 0, "BG1", "150 7 250");
    r->mSenseTime = 0.0f;
    Tick();
    EXPECT_EQ(r->mFleeChar.ResolveServer(), second);
}

// The rat runs away from the flee point and stops 2 units short of a wall: from 50, away from 0,
// it heads for 384 - 2 = 382. With the wall only 100 ahead it turns round and runs 200 units back,
// from 284 to 84. In the corner the straight way out is blocked by both walls, so the new target
// lies back across the room.
TEST_F(RatTest, FleeRaysRunAlongAWallAndOutOfACorner)
{
    // The lobby's inner walls stand at x 384 and z 320; the rat runs at 7 above the floor.
    const struct {
        const char* what;
        Vector3 at;
        Vector3 from;
        Vector3 nav;
    } cases[] = {
        {"open run", {50, 7, 60}, {0, 7, 60}, {382, 7, 60}},
        {"wall 100 ahead", {284, 7, 60}, {184, 7, 60}, {84, 7, 60}},
        {"corner", {373, 7, 310}, {363, 7, 300}, {99.88f, 7, 223.35f}},
    };
    for (const auto& c : cases) {
        rat* r = MakeRat(std::to_string(c.at.x) + " 7 " + std::to_string(c.at.z));
        ASSERT_NEAR(r->mPos.Get().y, 7.0f, 1e-3f);
        r->mState = rat::kRat_Flee;
        r->mNavPoint = r->mPos.Get();
        r->mFleePos = c.from;
        r->Attack(0.01f);
        EXPECT_NEAR(r->mNavPoint.Get().x, c.nav.x, 0.05f) << c.what;
        EXPECT_NEAR(r->mNavPoint.Get().z, c.nav.z, 0.05f) << c.what;
        // Compares squares of the horizontal velocity, so the check holds for whichever direction
        // was chosen.
        EXPECT_NEAR(r->mPosVel.Get().x * r->mPosVel.Get().x + r->mPosVel.Get().z * r->mPosVel.Get().z,
                    rat::kRunSpeed * rat::kRunSpeed, 1.0f)
            << c.what;
        r->Remove();
        Tick();
    }
    // Starting inside a wall leaves the target alone.
    rat* walled = MakeRat("100 7 160");
    // The position is written after spawning, because a rat that spawns inside this wall would
    // remove itself.
    walled->mPos = Vector3{388.0f, 7.0f, 60.0f};
    walled->mNavPoint = Vector3{388.0f, 7.0f, 60.0f};
    walled->mFleePos = Vector3{300.0f, 7.0f, 60.0f};
    walled->Attack(0.01f);
    EXPECT_FLOAT_EQ(walled->mNavPoint.Get().x, 388.0f);
}

// The blood setting and the heavy blood flag choose the effects: 9 with the little spray, 1
// plaster puff without blood, and 31 with none of the three named sprays. One tick after the shot
// the dead rat is invisible but still there, and the tick after that removes it.
TEST_F(RatTest, ACalmRatShotBleedsDiesHidesAndLeaves)
{
    const struct {
        int blood;
        uint32_t debugWord;
        const char* spray;
        int queued;
    } cases[] = {
        {1, 0, "blood_spray_little", 9},
        {0, 0, "bullet_plaster", 1},
        {1, rat::kDebugFlag_HeavyBlood, nullptr, 31},
    };
    for (const auto& c : cases) {
        app->mPreferences.mBlood = c.blood;
        SetDebugFlagWord(c.debugWord);
        rat* r = MakeRat("150 7 150");
        const EntityHandle h = HandleOf(r);
        Tick();
        const int before = EffectsQueued();
        Shoot(r);
        EXPECT_EQ(r->mState.Get(), rat::kRat_Dead) << c.blood;
        EXPECT_EQ(EffectsQueued() - before, c.queued) << c.blood << " " << c.debugWord;
        if (c.spray) {
            EXPECT_EQ(EffectsSent(c.spray), 1) << c.spray;
        }
        EXPECT_EQ(EffectsSent("blood_spray_lots") + EffectsSent("blood_spray_little") + EffectsSent("bullet_plaster"),
                  c.spray ? 1 : 0);
        // Dead rats take no more shots.
        Shoot(r);
        EXPECT_EQ(EffectsQueued() - before, c.queued);
        TraceResult missed;
        // The ray passes just above the rat's position with purpose 1, the one that reaches a
        // living rat even while it does not collide.
        r->TraceRay(Vector3{150, 30, 130}, Vector3{150, -10, 170}, 0x1310088, missed, 1);
        EXPECT_EQ(missed.mHitEntity, nullptr);
        Tick();
        EXPECT_EQ(r->mVisible.Get(), 0);
        EXPECT_FALSE(Gone(h));
        Tick();
        EXPECT_TRUE(Gone(h));
        Tick();
    }
}

// Both ends lie 20 above and below the rat, so the ray's middle is exactly its position and each
// miss is due to the flags. Purpose 1 needs only a visible rat, while purpose 0 also needs
// mCollideActors set.
TEST_F(RatTest, OnlyShotsReachALivingVisibleRat)
{
    rat* r = MakeRat("150 7 150");
    const Vector3 above{150, 27, 130};
    const Vector3 below{150, -13, 170};
    const struct {
        uint32_t purpose;
        int visible;
        int collide;
        bool hit;
    } cases[] = {
        {1, 1, 0, true}, {0, 1, 0, false}, {2, 1, 0, false}, {1, 0, 0, false}, {0, 1, 1, true},
    };
    for (const auto& c : cases) {
        r->mVisible = static_cast<uint8_t>(c.visible);
        r->mCollideActors = static_cast<uint8_t>(c.collide);
        TraceResult result;
        r->TraceRay(above, below, 0x1310088, result, c.purpose);
        EXPECT_EQ(result.mHitEntity == r, c.hit) << c.purpose << " " << c.visible << " " << c.collide;
        // TraceRay must leave the flag as it found it, whether it hit or not; otherwise a shot
        // would turn the rat into something that other traces run into.
        EXPECT_EQ(r->mCollideActors.Get(), c.collide) << "restored";
    }
}

// Each shot raises mMad by one, but a pain sound needs some time since the last sound. The second
// shot comes 1 s after the first and is silent, the third 2.5 s after it and is heard. The sixth
// kills the rat and plays its own sound only 0.5 s after the fifth.
TEST_F(RatTest, UnderDebugFlag80ShotsMakeTheRatMadUntilTheSixth)
{
    SetDebugFlagWord(rat::kDebugFlag_MadRats);
    rat* r = MakeRat("150 7 150");
    const struct {
        float wait;
        const char* sound;
        int mad;
        int state;
    } shots[] = {
        {0.0f, "mr_sight", 1, rat::kRat_Scan}, {1.0f, nullptr, 2, rat::kRat_Scan},
        {1.5f, "mr_pain1", 3, rat::kRat_Scan}, {1.0f, nullptr, 4, rat::kRat_Scan},
        {1.5f, "mr_pain1", 5, rat::kRat_Scan}, {0.5f, "mr_pain2", 6, rat::kRat_Dead},
    };
    r->mState = rat::kRat_Scan;
    // Both timers are set far beyond the 5.5 s that the waits add up to, so the rat neither
    // changes state nor makes sounds of its own in between.
    r->mUpdateTime = 100.0f;
    r->mSoundTime = 100.0f;
    const char* const names[] = {"mr_sight", "mr_pain1", "mr_pain2", "Rat", "mr_srch"};
    for (const auto& s : shots) {
        Seconds(s.wait);
        Shoot(r);
        for (const char* name : names)
            EXPECT_EQ(SoundsSent(name), s.sound && std::string(name) == s.sound ? 1 : 0) << s.mad << " " << name;
        EXPECT_EQ(r->mMad.Get(), s.mad);
        EXPECT_EQ(r->mState.Get(), s.state) << s.mad;
        // This holds for the killing shot too: the rat is hidden by a later tick, not by the shot.
        EXPECT_EQ(r->mVisible.Get(), 1);
    }
}

TEST_F(RatTest, AMadRatLeapsAtAHealthyCharacterAndBitesItDown)
{
    SetDebugFlagWord(rat::kDebugFlag_MadRats);
    rat* r = MakeRat("150 7 150");
    Shoot(r);
    ASSERT_EQ(r->mMad.Get(), 1);
    // One point above 15, so a single bite brings the character down and a second one would show
    // as 14.
    Char* victim = Make<Char>("BG1", {"TargetName=victim", "health=16", "Origin=180 7 150"});
    RecordEvents(victim);
    r->mSenseTime = 0.0f;
    float highest = -100.0f;
    int leaps = 0;
    bool bitten = false;
    float last = r->mMadDir.Get();
    for (int i = 0; i < 300 && !bitten; ++i) {
        TickAfter(20);
        // A leap starts when the vertical speed jumps to kLeapSpeed from zero or from falling.
        // Comparing with the value of the tick before keeps one leap from being counted twice.
        if (last <= 0.001f && r->mMadDir.Get() == rat::kLeapSpeed)
            ++leaps;
        last = r->mMadDir.Get();
        highest = std::max(highest, r->mRenderOffset.Get().y);
        if (r->mRenderOffset.Get().y >= rat::kHighestOffset) {
            EXPECT_LE(r->mMadDir.Get(), 0.1f) << "held at the top until it turns";
        }
        bitten = victim->mHealth.Get() < 16;
    }
    ASSERT_TRUE(bitten);
    // The bite reaches the client as "ShotNonThreat" on the victim.
    std::vector<uint32_t> events;
    // The event needs a moment to cross to the client, so the queue is emptied now and after each
    // of two further ticks. Popping returns 0 when nothing is left.
    for (int i = 0; i < 3; ++i) {
        while (uint32_t code = PopClientGameEvent())
            events.push_back(code);
        if (i < 2)
            TickAfter(20);
    }
    EXPECT_NE(std::find(events.begin(), events.end(), MakeGameEventCode(2, victim, nullptr)), events.end());
    // A leap whose top is not over the target bites nothing; the rat leaps again.
    EXPECT_GE(leaps, 1);
    EXPECT_EQ(victim->mHealth.Get(), 15);
    // PostedEvents drops what it returns, so the later call reports only what was posted after the
    // bite.
    std::vector<std::string> posted = PostedEvents();
    const int downed = int(std::count(posted.begin(), posted.end(), "downed"));
    EXPECT_EQ(downed, 1);
    EXPECT_FLOAT_EQ(highest, rat::kHighestOffset) << "the leap is capped";

    // The prey is down: the rat calms and comes back to the ground; no second bite.
    TickAfter(20);
    EXPECT_EQ(r->mFleeChar.ResolveServer(), nullptr);
    EXPECT_LT(r->mMadDir.Get(), 0.0f);
    // Two seconds of small ticks, enough for the rat to fall back to kLowestOffset, where its
    // vertical speed must end at 0.
    for (int i = 0; i < 100; ++i)
        TickAfter(20);
    EXPECT_FLOAT_EQ(r->mRenderOffset.Get().y, rat::kLowestOffset);
    EXPECT_EQ(r->mMadDir.Get(), 0.0f);
    EXPECT_EQ(victim->mHealth.Get(), 15);
    posted = PostedEvents();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "downed"), 0);
}

TEST_F(RatTest, MalformedKeysNeitherCrashNorHang)
{
    const std::vector<std::vector<std::string>> keys = {
        {"TargetName=m1"},
        {"TargetName=m2", "Origin=x y z"},
        {"TargetName=m3", "Origin=nan 7 160"},
        {"TargetName=m4", "Origin=1e30 1e30 1e30"},
        {"TargetName=m5", "Origin=100 7 160", "Angle=inf", "BoundRadius=-5", "Mass=nan"},
        {"TargetName=m6", "Origin=100 7 160", "PosVel=1e30 0 1e30", "HeightOffGround=-1"},
        {"TargetName=m7", "Origin=-inf 7 160", "CollideActors=9", "Visible=0"},
        {"TargetName=m8", "Origin=100 7 160", "State=200", "RenderOffset=nan nan nan"},
    };
    // Handles instead of pointers, since some of these rats may remove themselves at spawning and
    // be deleted in the first ticks.
    std::vector<EntityHandle> rats;
    for (const auto& k : keys) {
        std::vector<const char*> texts;
        for (const std::string& s : k)
            texts.push_back(s.c_str());
        rats.push_back(HandleOf(CreateEntity("rat", texts.data(), static_cast<int>(texts.size()))));
    }
    Char* near = MakeChar("near", 2, 3, 0, "BG1", "120 7 160");
    SetDebugFlagWord(rat::kDebugFlag_MadRats | rat::kDebugFlag_HeavyBlood);
    // The rats are shot at ticks 0, 10, 20, 30 and 40. Five shots are one short of the sixth that
    // kills a mad rat, so those that stay keep running with their odd values to the end.
    for (int i = 0; i < 50; ++i) {
        Tick();
        for (const EntityHandle& h : rats)
            if (!Gone(h) && i % 10 == 0)
                Shoot(static_cast<rat*>(h.ResolveServer()));
    }
    // However many mad rats are about, a character that is down must not be bitten any further, so
    // its health never drops below 15.
    EXPECT_GE(near->mHealth.Get(), 15);
}

} // namespace
