/*
 * Checks how a list of UI windows passes updates, drawing and input on to its windows, and what a
 * plain window does by default. Recording windows write their calls into a shared log, so a test
 * compares the log with the exact order of calls it expects. The list merely points at windows
 * that live elsewhere, while a parent window deletes the children added to it, and both sides of
 * that ownership are tested. Slot numbers matter as well: a removed window leaves an empty slot,
 * which the walks skip and a later add fills.
 */
#include "ui/WindowList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every call in a shared log and takes the events it is told to take.
class RecordingWindow : public UIWindow {
public:
    // The input handlers return takes as their answer: 0 lets the event go on to the next window,
    // 1 ends the dispatch. The log is held by reference, so it must outlive the window.
    RecordingWindow(std::string name, std::vector<std::string>& log, int takes = 0)
        : mName(std::move(name)), mLog(log), mTakes(takes)
    {
    }

    int OnLButtonDown(WindowPoint point) override { return Record("down", point); }
    int OnMouseMove(WindowPoint point) override { return Record("move", point); }
    // Keys and characters have no position, so the code goes in as x, the one coordinate that
    // Record writes: key 65 reaching a gives "keydown a 65".
    int OnKeyDown(int key, int) override { return Record("keydown", {key, 0}); }
    int OnKeyUp(int key, int) override { return Record("keyup", {key, 0}); }
    int OnChar(int code, int) override { return Record("char", {code, 0}); }
    void Update() override { mLog.push_back("update " + mName); }
    void Draw() override { mLog.push_back("draw " + mName); }

private:
    int Record(const char* what, WindowPoint point)
    {
        // Logged before the answer is given, so a window that declines an event still shows that
        // it was asked.
        mLog.push_back(std::string(what) + " " + mName + " " + std::to_string(point.x));
        return mTakes;
    }

    std::string mName;
    std::vector<std::string>& mLog;
    int mTakes;
};

class WindowListTest : public ::testing::Test {
protected:
    // a, null, b, c: the slot of a removed window stays empty.
    void SetUp() override
    {
        // The order of the adds fixes the slots: a gets 0, removed 1, b 2 and c 3.
        list.AddWindow(&a);
        list.AddWindow(&removed);
        list.AddWindow(&b);
        list.AddWindow(&c);
        list.RemoveWindow(&removed);
    }

    // The log must be declared before the windows that refer to it. The list comes last, so it is
    // destroyed first, while its windows still exist.
    std::vector<std::string> log;
    RecordingWindow a{"a", log};
    RecordingWindow removed{"removed", log};
    // Both b and c take events, so a dispatch that went on past the first taker would show up as a
    // line from c.
    RecordingWindow b{"b", log, 1};
    RecordingWindow c{"c", log, 1};
    WindowList list;
};

TEST_F(WindowListTest, RemovedWindowsLeaveNullSlotsThatAreReused)
{
    // The count includes the empty slot: three windows and one gap make 4.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.Get(1), nullptr);
    std::vector<std::string> otherLog;
    RecordingWindow late{"late", otherLog};
    // The gap at 1 is filled first. With no gap left the next window goes to the end, slot 4, and
    // the count becomes 5.
    EXPECT_EQ(list.AddWindow(&late), 1);
    EXPECT_EQ(list.AddWindow(&removed), 4);
    list.RemoveWindow(nullptr);
    EXPECT_EQ(list.GetCount(), 5);
}

TEST_F(WindowListTest, UpdateInListOrderDrawInReverseSkippingNulls)
{
    list.UpdateAll();
    list.DrawAll();
    const std::vector<std::string> expected = {"update a", "update b", "update c",
                                               "draw c",   "draw b",   "draw a"};
    EXPECT_EQ(log, expected);
}

TEST_F(WindowListTest, DispatchFirstStopsAtTheFirstTaker)
{
    // The handler is named through the base class, but a call through a member pointer is still
    // virtual, so the overrides run.
    EXPECT_EQ(list.DispatchFirst({7, 8}, &UIWindow::OnLButtonDown), 1);
    const std::vector<std::string> expected = {"down a 7", "down b 7"};
    EXPECT_EQ(log, expected);
}

TEST_F(WindowListTest, KeysAndCharactersStopAtTheFirstTaker)
{
    EXPECT_EQ(list.DispatchKeyDown(65, 0), 1);
    EXPECT_EQ(list.DispatchKeyUp(66, 0), 1);
    EXPECT_EQ(list.DispatchChar(67, 0), 1);
    const std::vector<std::string> expected = {"keydown a 65", "keydown b 65", "keyup a 66",
                                               "keyup b 66",   "char a 67",    "char b 67"};
    EXPECT_EQ(log, expected);
}

TEST(WindowList, NoTakerAnswersZero)
{
    std::vector<std::string> log;
    RecordingWindow a{"a", log};
    UIWindow plain;
    WindowList list;
    EXPECT_EQ(list.DispatchFirst({1, 1}, &UIWindow::OnMouseMove), 0);
    list.AddWindow(&a);
    list.AddWindow(&plain);
    EXPECT_EQ(list.DispatchFirst({1, 1}, &UIWindow::OnMouseMove), 0);
    EXPECT_EQ(list.DispatchKeyDown(1, 0), 0);
    EXPECT_EQ(list.DispatchChar(1, 0), 0);
    // The dispatch to the empty list logs nothing and the plain window keeps no log, so the three
    // lines are those of a, one for each later dispatch.
    EXPECT_EQ(log.size(), 3u);
}

TEST(WindowList, DestroyingTheListLeavesTheWindows)
{
    std::vector<std::string> log;
    RecordingWindow a{"a", log};
    {
        WindowList list;
        list.AddWindow(&a);
    }
    a.Update();
    EXPECT_EQ(log.back(), "update a");
}

TEST(UIWindow, BaseTakesNothingAndStartsHidden)
{
    UIWindow window({0, 0});
    EXPECT_FALSE(window.IsVisible());
    EXPECT_EQ(window.GetPosition().x, 0);
    EXPECT_EQ(window.HandleMessage(1, nullptr, 0), 0);
    const WindowPoint p{3, 4};
    using Op = int (UIWindow::*)(WindowPoint);
    for (Op op : {&UIWindow::OnLButtonDown, &UIWindow::OnMButtonDown, &UIWindow::OnRButtonDown,
                  &UIWindow::OnMouseMove, &UIWindow::OnLButtonUp, &UIWindow::OnMButtonUp,
                  &UIWindow::OnRButtonUp}) {
        EXPECT_EQ((window.*op)(p), 0);
    }
    EXPECT_EQ(window.OnKeyDown(13, 0), 0);
    EXPECT_EQ(window.OnKeyUp(13, 0), 0);
    EXPECT_EQ(window.OnChar('a', 0), 0);
}

TEST(UIWindow, ShowHideIsAFlagAndSetPositionMoves)
{
    UIWindow window({5, 6});
    EXPECT_EQ(window.GetPosition().x, 5);
    EXPECT_EQ(window.GetPosition().y, 6);
    // Two shows and one hide tell a flag from a counter: a counter would stand at 1 and leave the
    // window visible.
    window.Show();
    window.Show();
    window.Hide();
    EXPECT_FALSE(window.IsVisible());
    window.Show();
    EXPECT_TRUE(window.IsVisible());
    window.SetPosition({-2, 9});
    EXPECT_EQ(window.GetPosition().x, -2);
    EXPECT_EQ(window.GetPosition().y, 9);
}

// Counts its own destruction, to show the parent deletes each child once.
class CountedWindow : public UIWindow {
public:
    explicit CountedWindow(int& deaths) : mDeaths(deaths) {}
    ~CountedWindow() override { ++mDeaths; }

private:
    int& mDeaths;
};

TEST(UIWindow, DeletesItsChildren)
{
    // Declared outside the block, so that it can still be read after the parent and its children
    // are gone. The null child must be passed over, and a double delete would push the count
    // beyond 2.
    int deaths = 0;
    {
        UIWindow parent;
        parent.GetChildren().Add(new CountedWindow(deaths));
        parent.GetChildren().Add(nullptr);
        parent.GetChildren().Add(new CountedWindow(deaths));
    }
    EXPECT_EQ(deaths, 2);
}

} // namespace
