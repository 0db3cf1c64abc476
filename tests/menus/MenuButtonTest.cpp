// The menu button on the fake display: the frame each state draws, its state machine, the hit
// test on frame 0's area with the colour key, the messages it posts and when, arrows, the
// animation, availability, and its rollover and click sounds through SDL's disk audio driver.

#include "menus/MenuButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MenuWidgetFixture.h"
#include "support/SoundCapture.h"
#include "tools/lib/SoundWriter.h"

namespace {

// Drives a MenuButton directly through mouse calls and messages, then checks the pixels drawn, its
// state, what it posted and what was heard. Strips and wave files are written before a button is
// built, since it finds them by name. Posted messages wait in the registry's queue until Deliver,
// so the logs see nothing before that. No controller answers here, so a test that needs a pressed
// button activates it by hand after, or instead of, the press. Timed tests advance the fake clock
// and then call Update.
constexpr int kW = 40, kH = 20;
constexpr uint32_t kColour = 0x3080C0;
const WindowPoint kAt{100, 200};
// The panel's centre, (120, 210). kOutside keeps the same x and drops to row 225, past the last
// row 219, so the two points differ only in being over the button.
const WindowPoint kInside{kAt.x + kW / 2, kAt.y + kH / 2};
const WindowPoint kOutside{kAt.x + kW / 2, kAt.y + kH + 5};

class MenuButtonTest : public MenuWidgetFixture {
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        // Four frames serve the four plain states; the strips of five and six add one and two
        // animation frames.
        for (int frames : {4, 5, 6})
            WriteStrip(("strip" + std::to_string(frames)).c_str(), kW, kH, frames, kColour);
        // The two sounds differ in pitch and length, so the capture shows which one played and not
        // merely that something did.
        dir.Write("Rollover.wav", sound_writer::MakeWav(sound_writer::Tone(1760.0, 0.2, 12000)));
        dir.Write("knock.wav", sound_writer::MakeWav(sound_writer::Tone(660.0, 0.25, 12000)));
    }
    // A message as screens send them: only the type and the state field matter to a button.
    static MenuMessage Message(int type, int state = MenuMessage::kState_Keep)
    {
        MenuMessage m("None", "None", type);
        m.mState = state;
        return m;
    }
    // The message is a local copy that is gone when the call returns, so a button must be done
    // with it by then.
    static void Send(MenuButton& button, MenuMessage m) { button.HandleMessage(0, &m, 4); }
    void Deliver() { registry.DispatchMessages(); }
    uint32_t Centre() { return Screen()->GetPixel(kInside.x, kInside.y); }
    // Each frame of a strip has its own colour, so one centre pixel tells which frame was drawn;
    // frames must be the strip's own count.
    uint32_t FrameOnScreen(int frame, int frames) { return OnScreen(menu_art::FrameColour(kColour, frame, frames)); }
};

TEST_F(MenuButtonTest, EachStateDrawsItsFrameOfTheStripWithTheCornersKeyedOut)
{
    MenuButton button("strip4", kAt, 4, "None", 0);
    button.Show();
    // State 2 in a message activates the button; without an animation it shows the pressed frame.
    const struct {
        int state;
        int frame;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}};
    // State 7 lies past the strip's four frames and is expected to fall back to frame 0.
    for (const auto& c : cases) {
        Send(button, Message(MenuMessage::kType_ToSlot, c.state));
        // A cleared screen makes 0 mean "not drawn", which the corner and neighbour checks below
        // depend on.
        ClearScreen();
        button.Draw();
        EXPECT_EQ(Centre(), FrameOnScreen(c.frame, 4)) << "state " << c.state;
        EXPECT_EQ(Screen()->GetPixel(kAt.x, kAt.y), 0u) << "the keyed corner draws nothing";
        // Column 140 is the first one right of the 40-pixel frame; a colour there would be the
        // strip's next frame leaking in.
        EXPECT_EQ(Screen()->GetPixel(kAt.x + kW, kAt.y + kH / 2), 0u) << "one frame only";
    }
    button.Hide();
    ClearScreen();
    button.Draw();
    EXPECT_EQ(Centre(), 0u) << "hidden";
}

TEST_F(MenuButtonTest, TheStateMachine)
{
    // One button goes through all the steps, so each row starts from the state the row before
    // left. Type 8 shows it: after the lock the state stays 3, after an activation it drops to 0.
    MenuButton button("strip4", kAt, 4, "None", 0);
    button.Show();
    enum Step { kEnter, kLeave, kLock, kNormal, kActivate, kRelease, kPress, kReleaseOutside };
    const struct {
        Step step;
        int state;
        const char* why;
    } steps[] = {
        {kEnter, 1, "entering shows the rollover"},
        {kEnter, 1, "moving over it stays"},
        {kLeave, 0, "leaving returns to normal"},
        {kLock, 3, "a message's state field sets the state"},
        {kNormal, 3, "type 8 leaves a locked button locked"},
        {kEnter, 3, "entering a locked button keeps it locked"},
        {kLeave, 0, "leaving a locked button returns it to normal"},
        {kPress, 0, "the press itself only selects"},
        {kActivate, 2, "type 4 with state 2 activates: pressed"},
        {kReleaseOutside, 2, "a release elsewhere keeps it"},
        {kNormal, 0, "type 8 returns it to normal"},
        {kActivate, 2, "activated again"},
        {kRelease, 0, "a release over it returns to normal"},
    };
    for (const auto& s : steps) {
        switch (s.step) {
        case kEnter: button.OnMouseMove(kInside); break;
        case kLeave: button.OnMouseMove(kOutside); break;
        case kLock: Send(button, Message(MenuMessage::kType_ToSlot, MenuButton::kState_Locked)); break;
        case kNormal: Send(button, Message(MenuMessage::kType_Normal)); break;
        case kActivate: Send(button, Message(MenuMessage::kType_ToSlot, MenuMessage::kState_Activate)); break;
        case kRelease: EXPECT_EQ(button.OnLButtonUp(kInside), 1) << s.why; break;
        case kReleaseOutside: EXPECT_EQ(button.OnLButtonUp(kOutside), 0) << s.why; break;
        // The button has no entries, so the press posts nothing and no reply can activate it: it
        // is taken, yet the state stays 0.
        case kPress: EXPECT_EQ(button.OnLButtonDown(kInside), 1) << s.why; break;
        }
        EXPECT_EQ(button.GetState(), s.state) << s.why;
    }
}

TEST_F(MenuButtonTest, TheHitTestUsesFrameZerosAreaAndTheColourKey)
{
    MenuButton button("strip4", kAt, 4, "None", 0);
    const struct {
        // Window coordinates: the frame covers x 100 to 139 and y 200 to 219, so the right edge
        // case is x 139 and row 220 is already below. The point at x 145 is still within the
        // strip's 160 pixels but outside the one frame.
        WindowPoint point;
        int taken;
        const char* why;
    } cases[] = {
        {kInside, 1, "the panel"},
        {{kAt.x, kAt.y + kH / 2}, 1, "frame 0's left edge"},
        {{kAt.x + kW - 1, kAt.y + kH / 2}, 1, "frame 0's right edge"},
        {{kAt.x + 1, kAt.y + 1}, 0, "the keyed corner"},
        {{kAt.x + kW - 2, kAt.y + kH - 2}, 0, "the opposite corner"},
        {{kAt.x + kW + 5, kAt.y + kH / 2}, 0, "frame 1's area"},
        {{kAt.x - 1, kAt.y + kH / 2}, 0, "left of it"},
        {{kAt.x + 10, kAt.y + kH}, 0, "below it"},
    };
    // The button has not been shown yet, so even the points on its panel must be refused.
    for (const auto& c : cases)
        EXPECT_EQ(button.OnLButtonDown(c.point), 0) << "hidden: " << c.why;
    button.Show();
    for (const auto& c : cases)
        EXPECT_EQ(button.OnLButtonDown(c.point), c.taken) << c.why;
}

TEST_F(MenuButtonTest, ThePressPostsTheSelectionAndActivationTheRest)
{
    // The logs are declared before the button so that they are destroyed after it; its entries
    // hold pointers to them.
    MessageLog controller;
    MessageLog handler;
    MenuButton button("strip4", kAt, 4, "None", 0);
    // The controller gets two button entries that differ in type: the press posts the select one,
    // and the go-to waits for the activation together with the action entry.
    button.AddButtonEntry(new ButtonEntry(&controller, 7, MenuMessage("Main", "Main", MenuMessage::kType_Select)));
    button.AddButtonEntry(new ButtonEntry(&controller, 7, MenuMessage("Main", "Mission", MenuMessage::kType_GoTo)));
    button.AddHoverEntry(new ButtonEntry(&controller, 7, MenuMessage("Main", "Tip", MenuMessage::kType_ShowTransient)));
    button.AddActionEntry(new ButtonEntry(&handler, 7, MenuMessage("Main", "StartGame", MenuMessage::kType_GoTo)));
    button.Show();
    ASSERT_EQ(button.OnLButtonDown(kInside), 1);
    Deliver();
    // A line reads code, type, action: "7:3:Main" is the entry's code 7, type 3 (select) and the
    // action Main.
    EXPECT_EQ(controller.Lines(), (std::vector<std::string>{"7:3:Main"}));
    EXPECT_TRUE(handler.arrivals.empty());

    Send(button, Message(MenuMessage::kType_ToSlot, MenuMessage::kState_Activate));
    Deliver();
    EXPECT_EQ(controller.Lines(), (std::vector<std::string>{"7:3:Main", "7:1:Mission"}));
    EXPECT_EQ(handler.Lines(), (std::vector<std::string>{"7:1:StartGame"}));

    // Two moves over the button post one hover message each and the move away posts none, taking
    // the controller's log from 2 to 4.
    button.OnMouseMove(kInside);
    button.OnMouseMove(kInside);
    button.OnMouseMove(kOutside);
    Deliver();
    ASSERT_EQ(controller.arrivals.size(), 4u) << "a hover entry on every move over it";
    EXPECT_EQ(controller.Lines()[3], "7:2:Tip");
    EXPECT_EQ(controller.arrivals[2].message, controller.arrivals[3].message) << "the same message each time";
    EXPECT_EQ(controller.arrivals[3].size, 4);
}

TEST_F(MenuButtonTest, ArrowsAreNamedSoHaveNoClickSoundAndRepeatTheSelectionWhileHeld)
{
    // "barrel" contains "arr" and is still no arrow, while the three names that match have those
    // letters after an underscore, in either case. The last two rows show that an explicit mode
    // outranks the name.
    const struct {
        const char* sprite;
        int mode;
        bool arrow;
    } names[] = {
        {"btn_arrow_up", MenuButton::kArrow_FromName, true}, {"Scroll_ARROW", MenuButton::kArrow_FromName, true},
        {"list_Arr", MenuButton::kArrow_FromName, true},     {"barrel", MenuButton::kArrow_FromName, false},
        {"strip4", MenuButton::kArrow_FromName, false},      {"strip4", MenuButton::kArrow_Yes, true},
        {"btn_arrow_up", 0, false},
    };
    for (const auto& n : names) {
        // The strip must exist before the button is built from its name; for strip4 this only
        // writes the same art again.
        WriteStrip(n.sprite, kW, kH, 4, kColour);
        MenuButton button(n.sprite, kAt, 4, "knock", n.mode);
        EXPECT_EQ(button.IsArrow(), n.arrow) << n.sprite;
        EXPECT_EQ(button.GetClickSound() != 0, !n.arrow) << n.sprite << ": arrows have no click sound";
    }
    for (bool arrow : {true, false}) {
        MessageLog log;
        MenuButton button("strip4", kAt, 4, "None", arrow ? MenuButton::kArrow_Yes : 0);
        button.AddButtonEntry(new ButtonEntry(&log, 2, MenuMessage("Main", "Main", MenuMessage::kType_Select)));
        button.Show();
        button.OnLButtonDown(kInside);
        // Stands in for the controller's answer to the selection, putting the button in the
        // pressed state that counts as held.
        Send(button, Message(MenuMessage::kType_ToSlot, MenuMessage::kState_Activate));
        std::vector<std::size_t> posted;
        // A repeat needs more than 150 ms since the last one. At 150 the count is still the
        // press's own 1, at 151 it is 2; another 150 adds nothing, 1 more gives 3, and a single
        // step of 151 gives 4.
        for (uint32_t step : {150u, 1u, 150u, 1u, 151u}) {
            platform.clock.Advance(step);
            button.Update();
            Deliver();
            posted.push_back(log.arrivals.size());
        }
        // The release ends the hold, so the long wait after it must leave the total unchanged.
        button.OnLButtonUp(kInside);
        platform.clock.Advance(500);
        button.Update();
        Deliver();
        posted.push_back(log.arrivals.size());
        const std::vector<std::size_t> expected =
            arrow ? std::vector<std::size_t>{1, 2, 2, 3, 4, 4} : std::vector<std::size_t>{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(posted, expected) << (arrow ? "arrow" : "plain button");
    }
}

TEST_F(MenuButtonTest, StripsOfFiveOrMoreFramesAnimateFromFrameFourWithoutRestarting)
{
    MenuButton five("strip5", kAt, 5, "None", 0);
    five.Show();
    five.Activate();
    EXPECT_EQ(five.GetState(), MenuButton::kState_Animating);
    // With five frames the animation has only frame 4 to show, so every 201 ms step wraps back to
    // it.
    for (int i = 0; i < 5; ++i) {
        platform.clock.Advance(201);
        five.Update();
        ClearScreen();
        five.Draw();
        EXPECT_EQ(Centre(), FrameOnScreen(4, 5)) << "one animation frame stays";
    }
    EXPECT_EQ(five.OnLButtonUp(kInside), 0) << "a release does not end an animation";
    EXPECT_EQ(five.GetState(), MenuButton::kState_Animating);
    five.OnMouseMove(kOutside);
    EXPECT_EQ(five.GetState(), MenuButton::kState_Animating) << "leaving does not end it either";

    MenuButton six("strip6", kAt, 6, "None", 0);
    six.Show();
    six.Activate();
    // A frame lasts until more than 200 ms have passed: 200 keeps frame 0 and 1 more gives frame
    // 1. Activating again then keeps frame 1 instead of going back to 0; 100 and 101 ms later it
    // wraps to 0, and 201 more gives 1.
    const struct {
        uint32_t advance;
        bool activateFirst;
        int frame;
    } steps[] = {{200, false, 0}, {1, false, 1}, {100, true, 1}, {101, false, 0}, {201, false, 1}};
    for (const auto& s : steps) {
        if (s.activateFirst)
            six.Activate();
        platform.clock.Advance(s.advance);
        six.Update();
        EXPECT_EQ(six.GetAnimFrame(), s.frame) << "+" << s.advance;
        ClearScreen();
        six.Draw();
        EXPECT_EQ(Centre(), FrameOnScreen(4 + s.frame, 6));
    }
}

TEST_F(MenuButtonTest, AButtonHiddenByMessageStaysHiddenUntilShownByMessage)
{
    MenuButton button("strip4", kAt, 4, "None", 0);
    button.Show();
    button.Hide();
    button.Show();
    EXPECT_TRUE(button.IsVisible()) << "a screen's hide keeps it available";
    // Unlike Hide, this message also makes the button unavailable, so the Show below has no effect
    // until the show message arrives.
    Send(button, Message(MenuMessage::kType_HideButton));
    EXPECT_FALSE(button.IsVisible());
    button.Show();
    EXPECT_FALSE(button.IsVisible()) << "unavailable";
    EXPECT_EQ(button.OnLButtonDown(kInside), 0);
    Send(button, Message(MenuMessage::kType_ShowButton));
    EXPECT_TRUE(button.IsVisible());
    EXPECT_TRUE(button.IsAvailable());
}

TEST_F(MenuButtonTest, AStripThatIsNotAWholeNumberOfFramesIsReportedAndCut)
{
    // Three frames of 41 pixels make 123, which four does not divide: 123 / 4 is cut to 30, and
    // the button is still built after the report.
    dir.Write("odd.bmp", EncodeBmp24(menu_art::DrawStrip(41, kH, 3, kColour)));
    MenuButton odd("odd", kAt, 4, "None", 0);
    EXPECT_EQ(odd.GetFrameWidth(), 30) << "123 pixels for four frames";
    ASSERT_FALSE(platform.messageBoxes.boxes.empty());
    EXPECT_EQ(platform.messageBoxes.boxes.back().text, "MenuButton sprite 'odd' width is incorrect");
    // A count of zero or less is taken as one frame, so the frame is the whole strip, 160 pixels.
    MenuButton none("strip4", kAt, 0, "None", 0);
    EXPECT_EQ(none.GetFrameWidth(), 4 * kW) << "no frames count as one";
    MenuButton negative("strip4", kAt, -3, "None", 0);
    EXPECT_EQ(negative.GetFrameWidth(), 4 * kW);
}

TEST_F(MenuButtonTest, EnteringPlaysTheRolloverOnceAndThePressItsClick)
{
    MenuButton button("strip4", kAt, 4, "knock", MenuButton::kArrow_FromName);
    button.Show();
    button.OnMouseMove(kInside);
    button.OnMouseMove(kInside);
    // Long enough for the 0.2 s rollover to end and leave silence before the click; otherwise the
    // two would merge into one burst.
    Listen(400);
    button.OnLButtonDown(kInside);
    Listen(500);
    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> bursts = Bursts(heard.left, 2000);
    ASSERT_EQ(bursts.size(), 2u) << "the rollover once, then the click";
    EXPECT_NEAR(bursts[0].Seconds(), 0.2, 0.03);
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[0]), 1760.0, 20.0);
    EXPECT_NEAR(bursts[1].Seconds(), 0.25, 0.03);
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[1]), 660.0, 10.0);
}

} // namespace
