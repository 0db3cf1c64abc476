#include "ui/ScreenStack.h"

ScreenStack::ScreenStack() = default;

ScreenStack::~ScreenStack() = default;

void ScreenStack::Push(UIWindow* screen)
{
    screen->Show();
    mChildren.Add(screen);
}

void ScreenStack::Pop()
{
    int count = mChildren.GetCount();
    if (count == 0)
        return;
    UIWindow* top = mChildren.Get(count - 1);
    mChildren.RemoveAt(count - 1);
    delete top;
}

UIWindow* ScreenStack::GetTop() const
{
    int count = mChildren.GetCount();
    return count ? mChildren.Get(count - 1) : nullptr;
}
