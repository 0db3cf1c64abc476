// The HUD of the real game on the demo's office, the client's copy of Petrov as its player: what
// a hidden HUD refuses, what is drawn at which health (read back from the screen), the game
// events' dialogue and the career's share, the mission end's stages in game time, the voice
// queue's limit and the optiwand taking panel 2.

#include "ui/hud/HUD.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/BitmapSurface.h"
#include "engine/Sprite.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "menus/Career.h"
#include "menus/MissionRecord.h"
#include "ui/BriefingScreen.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"
#include "ui/hud/HeartMonitor.h"
#include "ui/hud/HudElement.h"
#include "ui/hud/HudState.h"
#include "ui/hud/RemoteView.h"
#include "ui/hud/UIOptiwand.h"
#include "ui/hud/VoiceQueue.h"

namespace {

class HUDTest : public OfficeGameFixture {
protected:
    // The fake 800 x 600 display, so that the HUD's art loads and draws, and the sound (no
    // output), so that the lines have their lengths.
    void BeforeStart() override
    {
        UseDisplay();
        app->InitSound();
        // As the application's start shows it.
        app->mCursor->Show();
    }
    // No one comes through the doors to shoot or speak over the lines the tests listen for.
    void AfterStart() override { Run("ent AI stop"); }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        // The flag word is shared by the whole program, so it is cleared before and after each
        // test; a flag left set would change how the next test's HUD behaves.
        SetDebugFlagWord(0);
        ASSERT_NE(app->mClient, nullptr);
        ASSERT_NE(hud(), nullptr) << "the client made no HUD for Petrov";
    }
    void TearDown() override
    {
        SetDebugFlagWord(0);
        OfficeGameFixture::TearDown();
    }
    // Looked up on each call and not kept, because the client lets its HUD go when the player's
    // character is deleted. A stored pointer would then dangle.
    HUD* hud() const { return app->mClient->GetHud(); }
    Char* player() const { return hud()->GetPlayer(); }
    Career& career() { return *app->mCareer; }

    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    void ClearScreen() { Screen()->FillRect(0, nullptr, 1.0f); }
    // Pixels of the rectangle that are not black.
    int Lit(int x0, int y0, int x1, int y1)
    {
        // The right and bottom edges, x1 and y1, are left out, so position plus size can be passed
        // as they are.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Screen()->GetPixel(x, y) != 0;
        return n;
    }
    int HeartMonitorLit()
    {
        const HeartMonitor* m = hud()->GetHeartMonitor();
        return Lit(m->GetX(), m->GetY(), m->GetX() + m->GetFrameWidth(), m->GetY() + m->GetFrameHeight());
    }
    // Samples a 10 by 10 square at the indicator's corner, which is enough to tell whether it was
    // drawn at all.
    int ModeIndicatorLit()
    {
        const WindowPoint at = hud()->GetModePosition();
        return Lit(at.x, at.y, at.x + 10, at.y + 10);
    }
    // One event sent by the server's game-event sender, a few frames to reach the client's HUD.
    void SendEvent(const std::string& words)
    {
        Run(("ent GameEventSender event " + words).c_str());
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
    }
    // The shot line is picked from three variants, so any of them will do. The null check keeps an
    // absent line from matching a lookup that found nothing.
    static bool IsShotLine(const DialogLine* line)
    {
        for (const char* c : {"RANDOM_1", "RANDOM_2", "RANDOM_3"})
            if (line && line == FindDialogLine("PLAYER", "SHOT", c))
                return true;
        return false;
    }
};

TEST_F(HUDTest, AHiddenHudNeitherUpdatesDrawsNorTakesInput)
{
    hud()->Hide();
    // Two different words tell the cases apart. Hidden, the character keeps 0x1234. Shown, Update
    // replaces it with 0x40000, not a mixture of both, and empties the pending word so that the
    // actions are not handed over twice.
    HudState::mPendingActions = 0x40000;
    player()->mActions.Set(0x1234);
    hud()->Update();
    EXPECT_EQ(player()->mActions.Get(), 0x1234u) << "the pending actions were handed over";

    // At a health of 40 the heart monitor is drawn on a visible HUD, so an empty rectangle here is
    // due to the hiding.
    player()->mHealth.Set(40);
    ClearScreen();
    hud()->Draw();
    EXPECT_EQ(HeartMonitorLit(), 0);
    EXPECT_EQ(hud()->OnKeyDown('W', 0), 0);
    EXPECT_EQ(hud()->OnLButtonDown({10, 10}), 0);
    EXPECT_EQ(hud()->OnMouseMove({10, 10}), 0);
    EXPECT_EQ(hud()->HandleCommand(HUD::kButton_IncViewSize, 1), 0);

    hud()->Show();
    hud()->Update();
    EXPECT_EQ(player()->mActions.Get(), 0x40000u) << "shown, the word goes to the character";
    EXPECT_EQ(HudState::mPendingActions, 0u);
    EXPECT_EQ(hud()->OnKeyDown('W', 0), 1);
    EXPECT_EQ(hud()->OnMouseMove({10, 10}), 1);
}

TEST_F(HUDTest, TheCursorIsHiddenWhileThePlayerHasAHud)
{
    EXPECT_FALSE(app->mCursor->IsVisible()) << "the mouse looks in play";
    Run("ent Petrov delete");
    // The server deletes the character, and the client needs some frames to hear of it and drop
    // the HUD.
    Seconds(0.3f);
    ASSERT_EQ(app->mClient->GetHud(), nullptr);
    EXPECT_TRUE(app->mCursor->IsVisible()) << "back once the HUD has gone";
}

TEST_F(HUDTest, ViewSizeButtonsAreTakenPressedAndReleased)
{
    const int size = app->mViewSize;
    // The rows build on one another: the first press takes 10 off the size and the third puts it
    // back. A release is taken too, but changes nothing.
    struct Case {
        int button, pressed, viewSize;
    } cases[] = {
        {HUD::kButton_DecViewSize, 1, size - 10},
        {HUD::kButton_DecViewSize, 0, size - 10},
        {HUD::kButton_IncViewSize, 1, size},
        {HUD::kButton_IncViewSize, 0, size},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hud()->HandleCommand(c.button, c.pressed), 1) << c.button << " " << c.pressed;
        EXPECT_EQ(app->mViewSize, c.viewSize) << c.button << " " << c.pressed;
    }
    EXPECT_EQ(hud()->HandleCommand(HUD::kButton_WeaponStatus, 1), 1);
    EXPECT_EQ(hud()->IsWeaponStatusShown(), 1);
    // Here the release is not taken, unlike those of the view size buttons, and the status stays
    // on because it changes on the press.
    EXPECT_EQ(hud()->HandleCommand(HUD::kButton_WeaponStatus, 0), 0);
    EXPECT_EQ(hud()->IsWeaponStatusShown(), 1);
}

TEST_F(HUDTest, WhatIsDrawnAtEachHealth)
{
    // The monitor appears somewhere between 100 and 60. The mode indicator's limit is exact: still
    // there at 16, gone at 15.
    struct Case {
        int health;
        bool heartMonitor;
        bool modeIndicator;
    } cases[] = {
        {100, false, true},
        {60, true, true},
        {16, true, true},
        {15, true, false},
    };
    for (const Case& c : cases) {
        player()->mHealth.Set(static_cast<uint8_t>(c.health));
        ClearScreen();
        hud()->Draw();
        EXPECT_EQ(HeartMonitorLit() > 0, c.heartMonitor) << "health " << c.health;
        EXPECT_EQ(ModeIndicatorLit() > 0, c.modeIndicator) << "health " << c.health;
    }
}

TEST_F(HUDTest, TheDownedPlayerGetsTheCameraViewAndNoMissionEndCheck)
{
    // Decided, but the player is down: the end is not looked at.
    SetDebugFlagWord(HUD::kDebugFlag_CheckMissionEnd);
    Run("ent GameEventSender event KilledNonThreat host0 guard0");
    // A health of 10 lies below the 15 at which the mode indicator goes.
    Run("ent Petrov set Health 10");
    Seconds(0.5f);
    ASSERT_EQ(player()->mHealth.Get(), 10);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Main), hud()->GetCameraView());
    EXPECT_EQ(hud()->GetCameraView()->IsStarted(), 1);
    EXPECT_EQ(hud()->GetEndStage(), HUD::kEnd_None);
    EXPECT_EQ(hud()->GetLastResult(), 0);
    // The heart monitor runs its death sequence.
    Seconds(1.0f);
    EXPECT_GE(hud()->GetHeartMonitor()->GetDeathStage(), 1) << "the red lines began";
}

TEST_F(HUDTest, GameEventsReachTheCareerAndTheDialogue)
{
    // The first name is the event's subject (the one shot), the second the other one.
    struct Case {
        // The shot line is heard when Petrov is the subject of a shot event and the flag is clear.
        // In the fourth row he is the second name, so the line stays silent. NoShotLine mutes the
        // line but not the count: the career still gains its event.
        const char* words;
        const char* subject;
        uint32_t debugFlags;
        int id;
        bool shotLine;
    } cases[] = {
        {"ShotThreat Petrov guard0", "Petrov", 0, kEvent_ShotThreat, true},
        {"ShotNonThreat Petrov guard0", "Petrov", 0, kEvent_ShotNonThreat, true},
        {"ShotThreat Petrov guard0", "Petrov", HUD::kDebugFlag_NoShotLine, kEvent_ShotThreat, false},
        {"ShotThreat guard0 Petrov", "guard0", 0, kEvent_ShotThreat, false},
        {"UsedFlashbang guard0", "guard0", 0, kEvent_UsedFlashbang, false},
        {"UsedCSGas Petrov", "Petrov", 0, kEvent_UsedCSGas, false},
    };
    for (const Case& c : cases) {
        SetDebugFlagWord(c.debugFlags);
        const MissionCharacter* subject = career().mRecord->FindNamedRecord(c.subject);
        ASSERT_NE(subject, nullptr);
        // Counted by event and subject, then compared with the count before, since the same event
        // comes up in more than one row.
        const int before = career().CountCharacterEvents(nullptr, c.id, subject->mCharId);
        // Whatever is being said is cut off, so that a line heard later was started by this event.
        hud()->GetVoiceQueue().Stop();
        SendEvent(c.words);
        Seconds(0.2f);
        EXPECT_EQ(career().CountCharacterEvents(nullptr, c.id, subject->mCharId), before + 1) << c.words;
        // The current line counts just while it plays; otherwise the one stopped above could pass
        // for a new one.
        const DialogLine* heard = hud()->GetVoiceQueue().GetCurrent();
        const bool fresh = hud()->GetVoiceQueue().IsPlaying();
        EXPECT_EQ(fresh && IsShotLine(heard), c.shotLine) << c.words;
        // Leaves time for a shot line to end before the next case.
        Seconds(3.0f);
    }
}

TEST_F(HUDTest, OnlyOutcomeEventsCount)
{
    struct Case {
        uint32_t word;
        int counted;
    } cases[] = {
        {kEvent_ShotThreat, 0},     {kEvent_DownedThreat, 1}, {kEvent_KilledNonThreat, 1},
        {kEvent_Evacuated, 1},      {kEvent_FiredShot, 0},    {kEvent_UsedFlashbang, 0},
        {kEvent_UsedSemtex, 0},     {kEvent_DefusedBomb, 1},  {18, 1},
        {21, 1},                    {255, 1},
    };
    // The bits above the low byte are all set, to show that the event's number is read from the
    // low byte alone: 18 goes in as 0xFFFF12 and still counts as 18.
    for (const Case& c : cases)
        EXPECT_EQ(hud()->OnGameEvent(c.word | 0xFFFF00), c.counted) << c.word;
}

TEST_F(HUDTest, ADecidedMissionOpensTheBriefingAfterTheDelayAndTheClosingLine)
{
    // The configured delay, or 15 s where the configuration has none; the steps below are built on
    // it so that either works.
    const float delay = GetConfigFloat("BriefingPromptDelay", 15.0f);
    const DialogLine* closing = FindDialogLine("TRIGGER", "COMPLETE", "FAILURE_1");
    ASSERT_NE(closing, nullptr);
    const float length = DialogLineLength(closing);
    // The closing line is looked for about half a second after the delay has run out, so a shorter
    // one would already be over by then.
    ASSERT_GT(length, 0.5f);

    SendEvent("KilledNonThreat host0 guard0");
    // Read after the frames that carried the event, so slightly later than the decision itself;
    // the 0.3 s tolerance on the deadline covers that.
    const float decided = GameApp::mGameTime;
    EXPECT_EQ(hud()->GetLastResult(), BriefingScreen::kResult_Failure);
    EXPECT_EQ(hud()->GetEndStage(), HUD::kEnd_Waiting);

    // With a delay of 15 s the first look is at 14 s, still waiting, and the second at 15.5 s,
    // with the closing line playing.
    Seconds(delay - 1.0f);
    EXPECT_EQ(hud()->GetEndStage(), HUD::kEnd_Waiting) << "before the delay";
    Seconds(1.5f);
    EXPECT_EQ(hud()->GetEndStage(), HUD::kEnd_Closing);
    EXPECT_EQ(hud()->GetVoiceQueue().GetCurrent(), closing) << "the closing line plays";
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    EXPECT_NEAR(hud()->GetEndDeadline(), decided + delay + length, 0.3f);

    // The clock stands half a second past the delay, so this brings it about one second past the
    // end of the line.
    Seconds(length + 0.5f);
    EXPECT_EQ(hud()->GetEndStage(), HUD::kEnd_Briefing);
    ASSERT_EQ(app->mScreenStack->GetCount(), 1);
    // The cast gives null if some other screen is on top, which the next check catches before the
    // result is read.
    auto* briefing = dynamic_cast<BriefingScreen*>(app->mScreenStack->GetTop());
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->GetResult(), BriefingScreen::kResult_Failure);
    EXPECT_FALSE(hud()->IsVisible()) << "the screen covers the game";
}

TEST_F(HUDTest, TheNinthQueuedLineIsDropped)
{
    // A queue of the test's own, so that no game event can add lines to it.
    VoiceQueue queue;
    const DialogLine* lines[3] = {FindDialogLine("PLAYER", "SHOT", "RANDOM_1"),
                                  FindDialogLine("PLAYER", "SHOT", "RANDOM_2"),
                                  FindDialogLine("PLAYER", "SHOT", "RANDOM_3")};
    // The three lines go round in turn, so the queue must accept repeats: the limit is on the
    // number waiting, not on which lines they are.
    for (int i = 0; i < VoiceQueue::kMaxQueued; ++i)
        EXPECT_EQ(queue.Enqueue(lines[i % 3]), 1) << i;
    EXPECT_EQ(queue.Enqueue(lines[0]), 0);
    EXPECT_EQ(queue.GetQueuedCount(), VoiceQueue::kMaxQueued);

    // One after another: the next starts once the one before has stopped.
    queue.Update();
    // The line that plays has left the queue and takes up no place, which is why one more fits
    // while it is heard.
    EXPECT_EQ(queue.GetCurrent(), lines[0]);
    EXPECT_EQ(queue.GetQueuedCount(), VoiceQueue::kMaxQueued - 1);
    EXPECT_EQ(queue.Enqueue(lines[0]), 1) << "room again";
    queue.Update();
    EXPECT_EQ(queue.GetCurrent(), lines[0]) << "the first still plays";
    EXPECT_TRUE(queue.IsPlaying());
    queue.Stop();
    EXPECT_FALSE(queue.IsPlaying());
    queue.Update();
    EXPECT_EQ(queue.GetCurrent(), lines[1]);
    EXPECT_EQ(queue.GetQueuedCount(), VoiceQueue::kMaxQueued - 1);
    // One place is free again after the second line has started. The first call fills it and the
    // second is turned away, so the limit holds for lines given by name as well.
    EXPECT_EQ(queue.EnqueueDialog("PLAYER", "SHOT", "RANDOM_1"), 1);
    EXPECT_EQ(queue.EnqueueDialog("PLAYER", "SHOT", "RANDOM_1"), 0);
}

TEST_F(HUDTest, TheOptiwandTakesPanelTwoFromTheRemoteView)
{
    Seconds(1.0f);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Small), nullptr);
    // The remote view is turned on first, so that the optiwand has something to take the panel
    // from.
    hud()->ToggleRemoteView();
    Seconds(0.2f);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Small), hud()->GetRemoteView());

    Run("ent Petrov transitem OptiWand");
    // Changing the item in hand takes game time, and the panel follows the selected item, so the
    // test waits before it looks.
    Seconds(3.0f);
    ASSERT_EQ(player()->GetSelectedItemIndex(), HUD::kOptiwandItem);
    EXPECT_EQ(hud()->IsOptiwandOn(), 1);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Small), hud()->GetOptiwandView());
    // Were the toggle obeyed here, the remote view would be off and could not return to the panel
    // once the optiwand is put away.
    hud()->ToggleRemoteView();
    EXPECT_EQ(hud()->IsRemoteViewOn(), 1) << "the toggle does nothing while the optiwand is on";

    Run("ent Petrov transitem None");
    Seconds(3.0f);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Small), hud()->GetRemoteView()) << "the remote view comes back";
    // With the optiwand gone the toggle works again, and the panel ends up empty as it began.
    hud()->ToggleRemoteView();
    Seconds(0.2f);
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Small), nullptr);
}

} // namespace
