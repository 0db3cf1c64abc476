// The demo office: Petrov's M4 rounds across the hall into guard0.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "characters/ShotRecorder.h"
#include "engine/EngineGlobals.h"
#include "entities/GameEventSender.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/OfficeGameFixture.h"
#include "objects/EntityHandle.h"

namespace {

constexpr float kM4Power = 38880.0f;
constexpr int kAmmo223 = 4;
// guard0's chest in the demo's figure, 52 units above the floor.
constexpr float kChestHeight = 52.0f;

class BulletRayOfficeTest : public OfficeGameFixture {
protected:
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        mPetrov = AsChar(FindEntity("Char", "Petrov"));
        mGuard = AsChar(FindEntity("Char", "guard0"));
        ASSERT_TRUE(mPetrov && mGuard);
        // Petrov at the hall's west end, guard0 armed and at full health 280 units on.
        mPetrov->SetPosition(Vector3{420.0f, 36.0f, 160.0f});
        mGuard->ExecuteCommandString("setitem UZI", nullptr);
        mGuard->mHealth = 100;
        Frames(3);
        recorder.TakeEffects(app->mServer);
        recorder.TakeSounds(app->mServer);
        TakeGameEvents();
    }
    // Frames of the program's loop: the count, then a tick.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++EngineGlobals::mFrameCounter;
            TickAfter(20);
        }
    }
    // One M4 round from Petrov's chest height at guard0's chest; Petrov's own body is not hit.
    BulletRay Shoot()
    {
        const Vector3 from{mPetrov->mPos.Get().x + 20.0f, kChestHeight, 160.0f};
        const Vector3 at{mGuard->mPos.Get().x, kChestHeight, 160.0f};
        GameEntity* own[] = {mPetrov};
        BulletRay ray(from, Normalized(Minus(at, from)), kM4Power, kAmmo223, own, 1, mPetrov, 1);
        ray.Trace();
        return ray;
    }
    std::vector<uint32_t> TakeGameEvents()
    {
        std::vector<uint32_t> events;
        GameEventSender* sender = app->mServer->GetGameEventSender();
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            events.push_back(uint32_t(sender->GetEvent(i)));
        sender->EndFrame();
        return events;
    }
    uint32_t Event(const char* name) { return MakeGameEventCode(GetGameEventId(name), mGuard, mPetrov); }

    Char* mPetrov = nullptr;
    Char* mGuard = nullptr;
    ShotRecorder recorder;
};

TEST_F(BulletRayOfficeTest, TwoRoundsInTheChestDownAndThenKillTheGuardWithTheEventsOfHisThreat)
{
    struct Case {
        const char* what;
        bool threat;
        const char* shot;
        const char* downed;
        const char* killed;
    } cases[] = {
        {"aiming at the officers", true, "ShotThreat", "DownedThreat", "KilledThreat"},
        {"not a threat", false, "ShotNonThreat", "DownedNonThreat", "KilledNonThreat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            // A second guard where guard0 stood.
            mGuard->Remove();
            const char* keys[] = {"TargetName=guard1", "Skin=bg1_jacket", "Type=3", "Position=21",
                                  "Origin=700 36 160", "Angle=180", "BoundHeightA=16", "BoundHeightB=20",
                                  "BoundRadius=18", "HeightOffGround=36", "RenderOffset=0 -35.5 0", "CharRadius=10",
                                  "Visible=1", "CollideActors=1"};
            mGuard = AsChar(CreateEntity("BG1", keys, int(std::size(keys))));
            ASSERT_NE(mGuard, nullptr);
            mGuard->ExecuteCommandString("setitem UZI", nullptr);
            Frames(3);
            recorder.TakeEffects(app->mServer);
            TakeGameEvents();
            recorder.TakeNotices();
        }
        mGuard->mHealth = 100;
        mGuard->mLastThreatTime = c.threat ? GameApp::mGameTime : GameApp::mGameTime - 100.0f;
        EXPECT_EQ(Event(c.shot) & 0xFF, c.threat ? 1u : 2u);

        // The chest's row takes 90 of each 100 points: downed at 10, he drops his gun.
        Shoot();
        EXPECT_EQ(mGuard->mHealth.Get(), 10);
        const uint32_t dropped = MakeGameEventCode(GetGameEventId("DroppedWeapon"), mGuard, nullptr);
        EXPECT_EQ(TakeGameEvents(), (std::vector<uint32_t>{dropped, Event(c.shot), Event(c.downed)}));
        const auto notices = recorder.TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].shot);
        EXPECT_EQ(notices[0].victim, mGuard);
        EXPECT_EQ(notices[0].healthBefore, 100);
        // The entry wound sticks on guard0.
        const auto decals = ShotRecorder::Named(recorder.TakeEffects(app->mServer), "decal");
        ASSERT_EQ(decals.size(), 1u);
        EntityHandle handle;
        handle.SetFromRecord(mGuard);
        EXPECT_EQ(decals[0].parameters, std::string("sprite=wound_in, depth=4, target=") + handle.ToText());
        Frames(2);
        EXPECT_EQ(mGuard->mState.Get(), 3) << "downed";

        mGuard->mLastThreatTime = c.threat ? GameApp::mGameTime : GameApp::mGameTime - 100.0f;
        Shoot();
        EXPECT_EQ(mGuard->mHealth.Get(), 0);
        EXPECT_EQ(TakeGameEvents(), (std::vector<uint32_t>{Event(c.shot), Event(c.killed)}));
        Frames(2);
        EXPECT_EQ(mGuard->mState.Get(), 4) << "dead";
        recorder.TakeNotices();
        recorder.TakeEffects(app->mServer);
        // The dead stop the next round unharmed, and the hall's far wall gets no hole.
        const BulletRay after = Shoot();
        EXPECT_EQ(after.mPower, 0.0f);
        EXPECT_TRUE(TakeGameEvents().empty());
        EXPECT_TRUE(ShotRecorder::Named(recorder.TakeEffects(app->mServer), "decal").empty());
    }
}

}  // namespace
