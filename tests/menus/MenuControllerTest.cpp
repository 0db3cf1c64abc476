// The menu controller over a menu file on the real object registry: screens made on demand and
// switched by name, the click's two delivery passes, the way back to the first screen, the menu
// music and the voice-over table, and input only while shown.

#include "menus/MenuController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Sound.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "menus/MenuDataFixture.h"

namespace {

// Runs a MenuController on the fixture's small menu file and checks which screen, button, music
// and voice-over result from each message or input. SetUp builds the controller and shows it, so a
// test begins on "Main" with the announcements of that first show perhaps still queued. Send and
// Voice make messages that go straight to HandleMessage and act at once, while what buttons post
// waits in the registry until Deliver. Voice-over delays pass by advancing the fake clock and
// calling Update.
class MenuControllerTest : public MenuDataFixture {
protected:
    void SetUp() override
    {
        MenuDataFixture::SetUp();
        menus = std::make_unique<MenuController>(kMenuFile);
        menus->Show();
    }
    void TearDown() override
    {
        // The controller goes first, while the application and its menu table still exist; only
        // then is the table unloaded and the application torn down.
        menus.reset();
        app->mDataTables.Unload("ControlDataTable", kMenuFile);
        MenuDataFixture::TearDown();
    }
    void Send(const char* action, int type, int code = 0)
    {
        // The message lives on the stack, so it must stay without the flag that makes the
        // controller free it.
        MenuMessage m("Test", action, type);
        menus->HandleMessage(code, &m, 4);
    }
    MenuMessage Voice(const char* noun, const char* verb, const char* lineCase, int stop, int delay)
    {
        MenuMessage m("Main", "None", MenuMessage::kType_VoiceOver);
        m.mNoun = noun;
        m.mVerb = verb;
        m.mCase = lineCase;
        m.mStopOnChange = static_cast<uint8_t>(stop);
        m.mDelay = delay;
        return m;
    }
    std::string Current() { return menus->GetCurrentScreen() ? menus->GetCurrentScreen()->GetName() : "none"; }

    std::unique_ptr<MenuController> menus;
};

TEST_F(MenuControllerTest, ScreensAreMadeOnDemandAndSwitchedByName)
{
    EXPECT_EQ(Current(), "Main") << "the file's first screen";
    EXPECT_EQ(menus->GetScreen(1), nullptr) << "not made before it is asked for";
    const struct {
        const char* action;
        int type;
        const char* current;
        const char* why;
    } steps[] = {
        {"second", MenuMessage::kType_GoTo, "Second", "by name without case"},
        {"PageC", MenuMessage::kType_GoTo, "Second", "a page of the current screen"},
        {"Nowhere", MenuMessage::kType_GoTo, "Second", "a name of nothing"},
        {"None", MenuMessage::kType_Normal, "Main", "type 8: back to the first screen"},
        {"Second", MenuMessage::kType_GoTo, "Second", "back again"},
    };
    // Filled after the first go-to has made the screen; the later steps compare against this
    // pointer, so a screen made anew would be noticed.
    MenuScreen* second = nullptr;
    for (const auto& s : steps) {
        Send(s.action, s.type);
        EXPECT_EQ(Current(), s.current) << s.why;
        if (!second)
            second = menus->GetScreen(1);
        EXPECT_EQ(menus->GetScreen(1), second) << "made once";
        EXPECT_EQ(menus->GetScreen(0)->IsVisible(), Current() == "Main") << s.why;
        EXPECT_EQ(second->IsVisible(), Current() == "Second") << s.why;
    }
    EXPECT_EQ(Page(second, kSlot_PageC)->IsVisible(), true) << "the screen kept its overlay page";
    // Nothing in this test calls Deliver, so posted messages pile up and the difference counts
    // exactly what showing the screen again posts.
    const int queued = EngineGlobals::mObjectRegistry->GetQueueCount();
    Send("Second", MenuMessage::kType_GoTo);
    EXPECT_EQ(Current(), "Second");
    EXPECT_EQ(EngineGlobals::mObjectRegistry->GetQueueCount(), queued + 3)
        << "the current screen shown again: its base and overlay pages' and its own announcements";
}

TEST_F(MenuControllerTest, AClickTakesTwoPassesOfOneDelivery)
{
    // Empties the queue of what the first show posted, so the later delivery concerns the click.
    Deliver();
    MenuScreen* main = menus->GetCurrentScreen();
    MenuButton* go = Button(main, kMain_Go);
    MenuButton* hint = Button(main, kMain_Hint);
    // Called on the widget itself, so that hint has a rollover state to lose when the click lands
    // on go.
    hint->OnMouseMove(Centre(hint));
    ASSERT_EQ(hint->GetState(), MenuButton::kState_Rollover);
    EXPECT_EQ(menus->OnMouseMove(Centre(go)), 1);
    EXPECT_EQ(menus->OnLButtonDown(Centre(go)), 1);
    EXPECT_EQ(Current(), "Main") << "nothing before the delivery";
    // One call covers both passes: the selection activates go, go then posts its go-to, and that
    // is delivered before the call returns.
    Deliver();
    EXPECT_EQ(Current(), "Second") << "the selection activated the button, whose target went in a second pass";
    EXPECT_EQ(hint->GetState(), MenuButton::kState_Normal) << "the other buttons fell back";
    // No release was sent, so go stays pressed although its screen is now hidden.
    EXPECT_EQ(go->GetState(), MenuButton::kState_Pressed);
    EXPECT_FALSE(main->IsVisible());
}

TEST_F(MenuControllerTest, InputReachesTheScreenOnlyWhileShown)
{
    MenuButton* go = Button(menus->GetCurrentScreen(), kMain_Go);
    menus->Hide();
    EXPECT_EQ(menus->OnMouseMove(Centre(go)), 0);
    EXPECT_EQ(menus->OnLButtonDown(Centre(go)), 0);
    EXPECT_EQ(menus->OnKeyDown(32, 0), 0);
    EXPECT_EQ(go->GetState(), MenuButton::kState_Normal);
    menus->Show();
    // The two kinds of input differ: a shown controller takes every mouse move tried here, but
    // passes on a key that no widget wants.
    EXPECT_EQ(menus->OnMouseMove({1, 1}), 1) << "taken even where no widget is";
    EXPECT_EQ(menus->OnKeyDown(32, 0), 0) << "a key no widget takes goes on to the key bindings";
    menus->OnMouseMove(Centre(go));
    EXPECT_EQ(go->GetState(), MenuButton::kState_Rollover);
}

TEST_F(MenuControllerTest, MusicLoopsInItsGroupAndTheSameNameGoesOn)
{
    Send("Heat_Cue", MenuMessage::kType_Music);
    const ResourceHandle music = menus->GetMusicSound();
    ASSERT_NE(music, 0u);
    Sound* sound = app->GetSound(music);
    EXPECT_EQ(sound->GetGroup(), MenuController::kSoundGroup_Music);
    EXPECT_STREQ(menus->GetMusicName(), "Heat_Cue");
    // Names are compared without case, and the unchanged handle shows that the music was not
    // started afresh.
    Send("HEAT_CUE", MenuMessage::kType_Music);
    EXPECT_EQ(menus->GetMusicSound(), music) << "the name again changes nothing";
    Send("medalmusic", MenuMessage::kType_Music);
    EXPECT_NE(menus->GetMusicSound(), music);
    EXPECT_STREQ(menus->GetMusicName(), "medalmusic");
}

TEST_F(MenuControllerTest, VoiceOversComeFromTheDialogTableOnceEachAfterTheirDelay)
{
    int later = -1;
    DialogMessage* brief = GetDialogLine("DISPATCHER", "BRIEF", "START", &later);
    ASSERT_NE(brief, nullptr);
    ASSERT_GT(later, 0);
    // The expected sample is read from the table itself, so the test does not depend on the name
    // the data gives it.
    const std::string sample = brief->lines.front()->soundName.Text();

    // Words of no line find the table's entry 0, which is no line either.
    MenuMessage missing = Voice("NOBODY", "SAYS", "THIS", 1, 0);
    menus->HandleMessage(0, &missing, 4);
    EXPECT_FALSE(menus->IsVoiceScheduled());

    // Lower-case words must find the same line that was looked up in capitals above.
    MenuMessage line = Voice("dispatcher", "brief", "start", 1, 300);
    menus->HandleMessage(0, &line, 4);
    EXPECT_TRUE(menus->IsVoiceScheduled());
    EXPECT_EQ(menus->GetPendingVoice(), sample);
    platform.clock.Advance(200);
    menus->Update();
    EXPECT_EQ(menus->GetVoiceSound(), 0u) << "not before its delay";
    // Brings the total to 301 ms, past the line's 300; at 200 there was no sound yet.
    platform.clock.Advance(101);
    menus->Update();
    ASSERT_NE(menus->GetVoiceSound(), 0u);
    EXPECT_FALSE(menus->IsVoiceScheduled());
    Sound* voice = app->GetSound(menus->GetVoiceSound());
    // The sound carries the controller's fixed voice name, while the sample's name is what
    // GetPendingVoice returns.
    EXPECT_STREQ(voice->GetName(), MenuController::kVoiceSound);
    EXPECT_EQ(voice->GetGroup(), MenuController::kSoundGroup_Dialogue);

    // Playing ended the schedule but kept the line's name, and that name is what turns the repeat
    // away until something resets it to "None".
    menus->HandleMessage(0, &line, 4);
    EXPECT_FALSE(menus->IsVoiceScheduled()) << "the pending line is not scheduled again";
    menus->OnKeyDown(32, 0);
    EXPECT_STREQ(menus->GetPendingVoice(), "None") << "a key forgets it";
    menus->HandleMessage(0, &line, 4);
    EXPECT_TRUE(menus->IsVoiceScheduled()) << "so it can come again";

    Send("Second", MenuMessage::kType_GoTo);
    EXPECT_STREQ(menus->GetPendingVoice(), "None") << "its stop flag ends it with the screen";
    // Stop flag 0 is the contrast to the line above: the change to Main leaves it pending, and
    // only the explicit stop message clears it.
    MenuMessage stays = Voice("DISPATCHER", "BRIEF", "START", 0, 0);
    menus->HandleMessage(0, &stays, 4);
    Send("Main", MenuMessage::kType_GoTo);
    EXPECT_EQ(menus->GetPendingVoice(), sample) << "without the flag it goes on";
    Send("None", MenuMessage::kType_StopVoiceOver);
    EXPECT_STREQ(menus->GetPendingVoice(), "None");
}

TEST_F(MenuControllerTest, FlaggedMessagesAreFreedWhateverTheirType)
{
    // Run under the leak checker: each message is freed by the controller.
    for (int type : std::initializer_list<int>{MenuMessage::kType_GoTo, MenuMessage::kType_Refresh, MenuMessage::kType_Normal,
                     MenuMessage::kType_StopVoiceOver, MenuMessage::kType_Music, 99}) {
        // The last argument, 1, is the flag that hands the message over, so m must not be used
        // after the call. Music gets a tune's name for its action, the other types a screen's.
        auto* m = new MenuMessage("App", type == MenuMessage::kType_Music ? "Heat_Cue" : "Second", type, 0, 1);
        menus->HandleMessage(0, m, 4);
    }
    // The order of the list matters: the go-to leads to Second, type 8 returns to Main, and the
    // types after it leave the screen alone.
    EXPECT_EQ(Current(), "Main") << "type 8 came after the go-to";
}

} // namespace
