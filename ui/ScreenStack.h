#pragma once

#include "ui/UIWindow.h"

// A screen that lives on the screen stack (a prompt, a movie, the briefing). Past the window
// table it is told when it has been opened, when it became the top and when another covered it.
class StackScreen : public UIWindow {
public:
    explicit StackScreen(WindowPoint position = {}, int modal = 0) : UIWindow(position), mModal(modal) {}

    // Called by GameApp::OpenScreen once the screen is pushed; its answer is OpenScreen's.
    virtual int OnOpened() { return 1; }
    // Became the top screen.
    virtual void OnActivate() {}
    // Covered by a screen pushed over it.
    virtual void OnDeactivate() {}

    // Non-zero: opening it pauses the game until it closes.
    int IsModal() const { return mModal; }

protected:
    int32_t mModal = 0;
};

// The window that holds the open screens, the top one last; only the top one is updated, drawn
// and fed. While visible the stack takes every input event (answering 1 whatever the top screen
// answered), so the windows behind it get none; hidden it takes none. It owns its screens:
// popping a screen deletes it. Showing or hiding the stack leaves its screens as they are.
class ScreenStack : public UIWindow {
public:
    static constexpr int kGrowBy = 20;

    ScreenStack();
    ~ScreenStack() override;

    int HandleMessage(int code, void* data, int size) override;
    int OnLButtonDown(WindowPoint point) override;
    int OnMButtonDown(WindowPoint point) override;
    int OnRButtonDown(WindowPoint point) override;
    int OnMouseMove(WindowPoint point) override;
    int OnLButtonUp(WindowPoint point) override;
    int OnMButtonUp(WindowPoint point) override;
    int OnRButtonUp(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    int OnKeyUp(int key, int keyData) override;
    int OnChar(int code, int keyData) override;
    void Update() override;
    void SetPosition(WindowPoint point) override;
    void Draw() override;

    // Shows the screen, tells the old top it is covered (or, on an empty stack, remembers the
    // system cursor's position), puts the screen on top and tells it so. The stack owns it.
    void Push(StackScreen* screen);
    // Deletes the top screen; then tells the new top it is on top, or on an empty stack during a
    // game (application screen 6) puts the system cursor back where the first push found it.
    // An empty stack does nothing.
    void Pop();
    int GetCount() const { return mScreens.GetCount(); }
    // The top screen, or null when the stack is empty.
    StackScreen* GetTop() const;
    WindowPoint GetSavedCursor() const { return mSavedCursor; }

private:
    // The top screen while the stack is visible, else null.
    StackScreen* Fed() const;
    int Forward(WindowPoint point, MouseOperation operation);
    int Forward(int code, int keyData, int (UIWindow::*operation)(int, int));

    PtrArrayOf<StackScreen> mScreens{kGrowBy};
    WindowPoint mSavedCursor;
};
