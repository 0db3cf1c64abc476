// The screen stack over recording screens, with the real object registry and the fake input's
// cursor: what the top screen and the windows behind the stack see, and in which order.

#include "ui/ScreenStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "platform/FakePlatform.h"
#include "support/RecordingScreen.h"
#include "ui/WindowList.h"

namespace {

using Log = std::vector<std::string>;

// A screen stack sits in a window list between a cursor and a hud, and the recording screens all
// write to one log, so a test can compare the exact calls and their order. Events and updates run
// through the list from the cursor to the hud, while drawing runs the other way, which leaves the
// cursor on top. Tests clear the log just before the step they judge, since opening a screen
// writes to it too.
class ScreenStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mObjectRegistry = &registry;
        list.AddWindow(&cursor);
        list.AddWindow(stack);
        list.AddWindow(&hud);
    }
    void TearDown() override
    {
        delete stack;
        EngineGlobals::mObjectRegistry = nullptr;
    }
    // The screen pushed as the game application pushes it: the stack shown after.
    RecordingScreen* Open(const char* name, int takes = 0)
    {
        // Push hands the screen over: the stack deletes it on Pop or in its own destructor, so
        // callers must not delete it.
        auto* screen = new RecordingScreen(name, log, takes);
        stack->Push(screen);
        stack->Show();
        return screen;
    }

    FakePlatform platform;
    ObjectRegistry registry;
    // Declared before the cursor and the hud so that it is destroyed after them; a recording
    // screen writes to it even while being deleted.
    Log log;
    RecordingScreen cursor{"cursor", log};
    // Held by pointer because one test deletes the stack itself to watch what happens to its
    // screens.
    ScreenStack* stack = new ScreenStack;
    // The 1 makes the hud take whatever reaches it, so an event that gets past the stack shows in
    // both the answer and the log.
    RecordingScreen hud{"hud", log, 1};
    WindowList list;
};

// Each input event of the window table, sent through the list as the application sends it.
struct InputEvent {
    const char* name;
    int (*send)(WindowList&);
};
// Each entry sends 4, as the x coordinate or as the key code, so the expected log text is the
// event's name followed by " 4".
const InputEvent kInputs[] = {
    {"ldown", [](WindowList& l) { return l.DispatchLButtonDown({4, 0}); }},
    {"mdown", [](WindowList& l) { return l.DispatchMButtonDown({4, 0}); }},
    {"rdown", [](WindowList& l) { return l.DispatchRButtonDown({4, 0}); }},
    {"move", [](WindowList& l) { return l.DispatchMouseMove({4, 0}); }},
    {"lup", [](WindowList& l) { return l.DispatchLButtonUp({4, 0}); }},
    {"mup", [](WindowList& l) { return l.DispatchMButtonUp({4, 0}); }},
    {"rup", [](WindowList& l) { return l.DispatchRButtonUp({4, 0}); }},
    {"keydown", [](WindowList& l) { return l.DispatchKeyDown(4, 0); }},
    {"keyup", [](WindowList& l) { return l.DispatchKeyUp(4, 0); }},
    {"char", [](WindowList& l) { return l.DispatchChar(4, 0); }},
};

TEST_F(ScreenStackTest, APromptTakesEveryEventAndTheHudBehindItGetsNone)
{
    for (const InputEvent& e : kInputs) {
        log.clear();
        // The 1 comes from the hud here, as the stack let the event through.
        EXPECT_EQ(e.send(list), 1) << e.name;
        const std::string what = std::string(" ") + e.name + " 4";
        EXPECT_EQ(log, (Log{"cursor" + what, "hud" + what})) << "an empty hidden stack takes nothing";
    }
    Open("prompt", 0); // a prompt that ignores everything
    for (const InputEvent& e : kInputs) {
        log.clear();
        // Now the 1 comes from the stack itself: the prompt answers 0, yet the hud is never asked.
        EXPECT_EQ(e.send(list), 1) << e.name;
        const std::string what = std::string(" ") + e.name + " 4";
        EXPECT_EQ(log, (Log{"cursor" + what, "prompt" + what})) << e.name;
    }
    // Hidden with its screen, the stack forwards nothing and answers nothing.
    stack->Hide();
    log.clear();
    EXPECT_EQ(stack->OnLButtonDown({1, 1}), 0);
    EXPECT_EQ(stack->OnChar('a', 0), 0);
    EXPECT_EQ(stack->HandleMessage(3, nullptr, 0), 0);
    stack->Update();
    stack->Draw();
    EXPECT_TRUE(log.empty());
    stack->Show();
    // Messages differ from input: the screen receives this one, but its 0 is passed back instead
    // of being turned into 1.
    EXPECT_EQ(stack->HandleMessage(3, nullptr, 0), 0);
    // One entry only: the message sent while hidden was lost rather than kept for later, and
    // showing the stack does not show its screen again.
    EXPECT_EQ(log, (Log{"prompt message 3"}));
}

TEST_F(ScreenStackTest, OnlyTheTopScreenIsUpdatedAndDrawnAndTheCoveredOneIsToldBothWays)
{
    // The steps build on each other, so their order matters. Opening shows the new screen,
    // deactivates the covered one and then activates the new one; popping deletes the top screen
    // before activating the one beneath. The last pop meets an empty stack and does nothing.
    const struct {
        const char* step;
        Log expected;
    } steps[] = {
        {"open first", {"first show", "first activate"}},
        {"open second", {"second show", "first deactivate", "second activate"}},
        {"frame", {"cursor update", "second update", "hud update", "hud draw", "second draw", "cursor draw"}},
        {"position", {"second position 9"}},
        {"pop", {"second deleted", "first activate"}},
        {"frame", {"cursor update", "first update", "hud update", "hud draw", "first draw", "cursor draw"}},
        {"pop", {"first deleted"}},
        {"frame", {"cursor update", "hud update", "hud draw", "cursor draw"}},
        {"pop", {}},
    };
    for (const auto& s : steps) {
        log.clear();
        const std::string step = s.step;
        if (step == "open first")
            Open("first");
        else if (step == "open second")
            Open("second");
        else if (step == "frame")
            list.UpdateAll(), list.DrawAll();
        else if (step == "position")
            stack->SetPosition({9, 9});
        else
            stack->Pop();
        EXPECT_EQ(log, s.expected) << s.step;
    }
    EXPECT_EQ(stack->GetCount(), 0);
    EXPECT_TRUE(stack->IsVisible()) << "showing and hiding are the application's";
}

TEST_F(ScreenStackTest, TheSystemCursorIsRememberedAtTheFirstPushOnly)
{
    platform.input.cursor = {120, 80};
    Open("first");
    // The cursor moves between the pushes, so a second save would replace (120, 80) with (300,
    // 200).
    platform.input.cursor = {300, 200};
    Open("second");
    EXPECT_EQ(stack->GetSavedCursor().x, 120);
    EXPECT_EQ(stack->GetSavedCursor().y, 80);
    stack->Pop();
    stack->Pop();
    EXPECT_TRUE(platform.input.cursorMoves.empty()) << "no game is running";
}

TEST_F(ScreenStackTest, DeletingTheStackDeletesItsScreens)
{
    Open("first");
    Open("second");
    log.clear();
    // The stack leaves the list before it is deleted, so the list keeps no pointer to it.
    list.RemoveWindow(stack);
    delete stack;
    // TearDown deletes this pointer again, which is harmless only when it is null.
    stack = nullptr;
    // Screens go from the bottom up, and none is activated on the way, unlike with Pop.
    EXPECT_EQ(log, (Log{"first deleted", "second deleted"}));
}

} // namespace
