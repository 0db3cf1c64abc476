// The window base: its defaults, the visible flag and the return convention, with the real
// object registry delivering posted messages.

#include "ui/UIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "support/RecordingScreen.h"
#include "ui/WindowList.h"

namespace {

// The base window is checked alone for its defaults and its visible flag, then through recording
// screens that log what reaches them. Messages pass through the registry, which holds them until
// they are dispatched, while input passes through a window list, which stops at the first window
// that answers 1. The fixture points the global registry at its own for each test and resets it
// afterwards. The log is shared by the screens of a test, so its order is the order of the calls.
class UIWindowTest : public ::testing::Test {
protected:
    void SetUp() override { EngineGlobals::mObjectRegistry = &registry; }
    void TearDown() override { EngineGlobals::mObjectRegistry = nullptr; }

    ObjectRegistry registry;
    std::vector<std::string> log;
};

TEST_F(UIWindowTest, AFreshWindowIsHiddenAtTheOriginAndTakesNothing)
{
    UIWindow window;
    EXPECT_FALSE(window.IsVisible());
    EXPECT_EQ(window.GetPosition().x, 0);
    EXPECT_EQ(window.GetPosition().y, 0);
    EXPECT_GE(window.mIndex, 0) << "registered";
    const WindowPoint p{3, 4};
    // The handlers run while this table is being filled, so all have been called before the loop
    // compares the first answer.
    const struct {
        const char* name;
        int answer;
    } answers[] = {
        {"OnLButtonDown", window.OnLButtonDown(p)}, {"OnMButtonDown", window.OnMButtonDown(p)},
        {"OnRButtonDown", window.OnRButtonDown(p)}, {"OnMouseMove", window.OnMouseMove(p)},
        {"OnLButtonUp", window.OnLButtonUp(p)},     {"OnMButtonUp", window.OnMButtonUp(p)},
        {"OnRButtonUp", window.OnRButtonUp(p)},     {"OnKeyDown", window.OnKeyDown('A', 1)},
        {"OnKeyUp", window.OnKeyUp('A', 1)},        {"OnChar", window.OnChar('a', 1)},
        {"HandleMessage", window.HandleMessage(1, nullptr, 0)}, {"Reserved", window.Reserved(1, 2)},
    };
    for (const auto& a : answers)
        EXPECT_EQ(a.answer, 0) << a.name;
    // Nothing is asserted on these two calls; they only have to return on a window that was never
    // shown.
    window.Update();
    window.Draw();
    EXPECT_EQ(window.GetInboundQueue(), nullptr);
    window.SetPosition({-5, 9});
    EXPECT_EQ(window.GetPosition().x, -5);
    EXPECT_EQ(window.GetPosition().y, 9);
}

TEST_F(UIWindowTest, TheVisibleFlagIsAFlagNotACount)
{
    const struct {
        const char* steps; // s show, h hide
        bool visible;
    } cases[] = {{"", false}, {"s", true}, {"ss", true}, {"ssh", false}, {"hs", true}, {"shh", false}, {"hhs", true}};
    // "ssh" and "hs" tell a flag from a count. A count would end at 2 - 1 = 1 and stay visible for
    // the first, and at -1 + 1 = 0 and stay hidden for the second.
    for (const auto& c : cases) {
        UIWindow window;
        for (const char* s = c.steps; *s; ++s)
            *s == 's' ? window.Show() : window.Hide();
        EXPECT_EQ(window.IsVisible(), c.visible) << c.steps;
    }
}

TEST_F(UIWindowTest, AMessageToAWindowDeletedBeforeTheFrameEndsIsDropped)
{
    auto* kept = new RecordingScreen("kept", log);
    auto* gone = new RecordingScreen("gone", log);
    registry.PostMessage(new UIEvent(*gone, 5));
    registry.PostMessage(new UIEvent(*kept, 6));
    // Both messages are still waiting at this point, so the registry has to cope with a target
    // that vanished after the post.
    delete gone;
    registry.DispatchMessages();
    // Message 5 is missing, and its loss does not hold up message 6 behind it.
    EXPECT_EQ(log, (std::vector<std::string>{"gone deleted", "kept message 6"}));
    // Deleted only after the comparison, as this writes a further "kept deleted" to the log.
    delete kept;
}

TEST_F(UIWindowTest, AWindowThatTakesAnEventHidesItFromTheWindowsAfterIt)
{
    // The last window would answer 1 as well, so the returned 1 alone cannot show who took the
    // event; its absence from the log does.
    RecordingScreen first("first", log, 0), taker("taker", log, 1), after("after", log, 1);
    WindowList list;
    list.AddWindow(&first);
    list.AddWindow(&taker);
    list.AddWindow(&after);
    // The 1 sent by each entry is the x coordinate or the key code and ends up as the " 1" in the
    // log.
    const struct {
        const char* event;
        int (*send)(WindowList&);
    } events[] = {
        {"ldown", [](WindowList& l) { return l.DispatchLButtonDown({1, 0}); }},
        {"mdown", [](WindowList& l) { return l.DispatchMButtonDown({1, 0}); }},
        {"rdown", [](WindowList& l) { return l.DispatchRButtonDown({1, 0}); }},
        {"move", [](WindowList& l) { return l.DispatchMouseMove({1, 0}); }},
        {"lup", [](WindowList& l) { return l.DispatchLButtonUp({1, 0}); }},
        {"mup", [](WindowList& l) { return l.DispatchMButtonUp({1, 0}); }},
        {"rup", [](WindowList& l) { return l.DispatchRButtonUp({1, 0}); }},
        {"keydown", [](WindowList& l) { return l.DispatchKeyDown(1, 0); }},
        {"keyup", [](WindowList& l) { return l.DispatchKeyUp(1, 0); }},
        {"char", [](WindowList& l) { return l.DispatchChar(1, 0); }},
    };
    for (const auto& e : events) {
        log.clear();
        EXPECT_EQ(e.send(list), 1) << e.event;
        const std::string suffix = std::string(" ") + e.event + " 1";
        EXPECT_EQ(log, (std::vector<std::string>{"first" + suffix, "taker" + suffix})) << e.event;
    }
    log.clear();
    // With both takers removed, only the window that answers 0 is left, so the dispatch runs off
    // the end of the list and returns 0.
    list.RemoveWindow(&taker);
    list.RemoveWindow(&after);
    EXPECT_EQ(list.DispatchChar(2, 0), 0) << "nobody took it";
    // Added again, the window goes to the end of the list, behind the first.
    list.AddWindow(&taker);
    log.clear();
    list.HideAll();
    list.ShowAll();
    // Hiding and showing both run in list order, and the removed third window hears of neither.
    EXPECT_EQ(log, (std::vector<std::string>{"first hide", "taker hide", "first show", "taker show"}));
}

} // namespace
