/*
 * Keeps the open screens in an array whose last element is the top, and passes input, updates and
 * drawing to that one alone. Fed() is the gate: it gives null while the stack is hidden or empty,
 * and the event is then not taken. Push() and Pop() change the top, tell the screens about it, and
 * save and restore the system cursor around the whole run of screens.
 */
#include "ui/ScreenStack.h"

#include "game/GameApp.h"
#include "platform/Input.h"

ScreenStack::ScreenStack() { mScreens.SetOwnsElements(1); }

ScreenStack::~ScreenStack() = default;

StackScreen* ScreenStack::GetTop() const
{
    const int count = mScreens.GetCount();
    return count ? mScreens.Get(count - 1) : nullptr;
}

StackScreen* ScreenStack::Fed() const { return mVisible ? GetTop() : nullptr; }

// The call through the member pointer is virtual, so the screen's own override runs. Its answer is
// dropped; the 1 only says that a screen was there.
int ScreenStack::Forward(WindowPoint point, MouseOperation operation)
{
    StackScreen* top = Fed();
    if (!top)
        return 0;
    (top->*operation)(point);
    return 1;
}

int ScreenStack::Forward(int code, int keyData, int (UIWindow::*operation)(int, int))
{
    StackScreen* top = Fed();
    if (!top)
        return 0;
    (top->*operation)(code, keyData);
    return 1;
}

// Unlike the input events, a message returns the top screen's own answer.
int ScreenStack::HandleMessage(int code, void* data, int size)
{
    StackScreen* top = Fed();
    return top ? top->HandleMessage(code, data, size) : 0;
}

int ScreenStack::OnLButtonDown(WindowPoint point) { return Forward(point, &UIWindow::OnLButtonDown); }
int ScreenStack::OnMButtonDown(WindowPoint point) { return Forward(point, &UIWindow::OnMButtonDown); }
int ScreenStack::OnRButtonDown(WindowPoint point) { return Forward(point, &UIWindow::OnRButtonDown); }
int ScreenStack::OnMouseMove(WindowPoint point) { return Forward(point, &UIWindow::OnMouseMove); }
int ScreenStack::OnLButtonUp(WindowPoint point) { return Forward(point, &UIWindow::OnLButtonUp); }
int ScreenStack::OnMButtonUp(WindowPoint point) { return Forward(point, &UIWindow::OnMButtonUp); }
int ScreenStack::OnRButtonUp(WindowPoint point) { return Forward(point, &UIWindow::OnRButtonUp); }
int ScreenStack::OnKeyDown(int key, int keyData) { return Forward(key, keyData, &UIWindow::OnKeyDown); }
int ScreenStack::OnKeyUp(int key, int keyData) { return Forward(key, keyData, &UIWindow::OnKeyUp); }
int ScreenStack::OnChar(int code, int keyData) { return Forward(code, keyData, &UIWindow::OnChar); }

void ScreenStack::Update()
{
    if (StackScreen* top = Fed())
        top->Update();
}

// Uses GetTop() and not Fed(), so the top screen can be moved while the stack is hidden.
void ScreenStack::SetPosition(WindowPoint point)
{
    if (StackScreen* top = GetTop())
        top->SetPosition(point);
}

void ScreenStack::Draw()
{
    if (StackScreen* top = Fed())
        top->Draw();
}

// The screen must not be null. It is shown before it joins the stack: a prompt copies the current
// screen in Show(), which has to happen while the old top is still the one on view.
void ScreenStack::Push(StackScreen* screen)
{
    screen->Show();
    if (StackScreen* top = GetTop())
        top->OnDeactivate();
    else
        mSavedCursor = GetInput().GetCursorPos();
    mScreens.Add(screen);
    screen->OnActivate();
}

// The screen is deleted at once, so one that is still running its own method must not touch its
// members after this returns.
void ScreenStack::Pop()
{
    StackScreen* top = GetTop();
    if (!top)
        return;
    // Removed before it is deleted, so GetTop() does not give a screen whose destructor is
    // running.
    mScreens.RemoveAt(mScreens.GetCount() - 1);
    delete top;
    if (StackScreen* next = GetTop())
        next->OnActivate();
    else if (gGameApp && gGameApp->mCurrentScreen == GameApp::kScreen_GameRunning)
        GetInput().SetCursorPos(mSavedCursor.x, mSavedCursor.y);
}
