/*
 * Lets a test check which screens of a stack were reached, and in what order. Several screens can
 * share one log, where the name in front of each entry tells them apart. Input handlers pass on
 * what Note returns, the fixed answer given at construction, so a test chooses whether a screen
 * claims its input.
 */
#pragma once

#include <string>
#include <vector>

#include "ui/ScreenStack.h"

// A stack screen that writes every operation it receives into a shared log as "<name> <op>"
// (input with the point's x or the key code) and answers its input with `takes`.
class RecordingScreen : public StackScreen {
public:
    RecordingScreen(std::string name, std::vector<std::string>& log, int takes = 0, int modal = 0)
        : StackScreen({}, modal), mName(std::move(name)), mLog(log), mTakes(takes)
    {
    }
    // Destruction is logged too, so the log must outlive every screen that refers to it.
    ~RecordingScreen() override { Note("deleted"); }

    int HandleMessage(int code, void*, int) override { return Note("message", code); }
    int OnLButtonDown(WindowPoint p) override { return Note("ldown", p.x); }
    int OnMButtonDown(WindowPoint p) override { return Note("mdown", p.x); }
    int OnRButtonDown(WindowPoint p) override { return Note("rdown", p.x); }
    int OnMouseMove(WindowPoint p) override { return Note("move", p.x); }
    int OnLButtonUp(WindowPoint p) override { return Note("lup", p.x); }
    int OnMButtonUp(WindowPoint p) override { return Note("mup", p.x); }
    int OnRButtonUp(WindowPoint p) override { return Note("rup", p.x); }
    int OnKeyDown(int key, int) override { return Note("keydown", key); }
    int OnKeyUp(int key, int) override { return Note("keyup", key); }
    int OnChar(int code, int) override { return Note("char", code); }
    void Update() override { Note("update"); }
    void Hide() override
    {
        // Noted before the base class acts, so whatever that sets off is logged after this entry.
        Note("hide");
        StackScreen::Hide();
    }
    void Show() override
    {
        Note("show");
        StackScreen::Show();
    }
    void SetPosition(WindowPoint p) override
    {
        Note("position", p.x);
        StackScreen::SetPosition(p);
    }
    void Draw() override { Note("draw"); }
    // A result OpenScreen must hand back.
    int OnOpened() override
    {
        Note("opened");
        return 7;
    }
    void OnActivate() override { Note("activate"); }
    void OnDeactivate() override { Note("deactivate"); }

private:
    int Note(const char* what, int value = -1)
    {
        // A negative value is left out of the entry: a move to x 12 gives "a move 12", one to x -3
        // just "a move".
        mLog.push_back(mName + " " + what + (value >= 0 ? " " + std::to_string(value) : ""));
        return mTakes;
    }

    std::string mName;
    std::vector<std::string>& mLog;
    int mTakes;
};
