/*
 * Walks the window slots to update, draw, show, hide or offer input, passing over the null slots
 * that removal leaves. Removal does not shift the other indices, so a window may be taken out
 * while a loop is running and no neighbour is skipped. Mouse and key events follow one rule: the
 * first non-zero answer ends the walk.
 */
#include "ui/WindowList.h"

namespace {

using KeyOperation = int (UIWindow::*)(int code, int keyData);

int DispatchKey(const WindowList& list, KeyOperation operation, int code, int keyData)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        UIWindow* window = list.Get(i);
        if (window && (window->*operation)(code, keyData)) {
            return 1;
        }
    }
    return 0;
}

} // namespace

int WindowList::AddWindow(UIWindow* window)
{
    // A window put into a freed slot inherits the old one's place in the input and drawing order.
    const int slot = Find(nullptr);
    if (slot < 0) {
        return Add(window);
    }
    SetAt(slot, window);
    return slot;
}

void WindowList::RemoveWindow(UIWindow* window)
{
    // Null is turned away first, since Find would match an empty slot.
    const int slot = window ? Find(window) : -1;
    if (slot >= 0) {
        SetAt(slot, nullptr);
    }
}

void WindowList::UpdateAll()
{
    // The count is read again on each pass, so a window appended by an Update is still updated in
    // this walk.
    for (int i = 0; i < GetCount(); ++i) {
        if (UIWindow* window = Get(i)) {
            window->Update();
        }
    }
}

void WindowList::DrawAll()
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (UIWindow* window = Get(i)) {
            window->Draw();
        }
    }
}

void WindowList::ShowAll()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (UIWindow* window = Get(i)) {
            window->Show();
        }
    }
}

void WindowList::HideAll()
{
    for (int i = 0; i < GetCount(); ++i) {
        if (UIWindow* window = Get(i)) {
            window->Hide();
        }
    }
}

int WindowList::DispatchFirst(WindowPoint point, MouseOperation operation)
{
    for (int i = 0; i < GetCount(); ++i) {
        UIWindow* window = Get(i);
        if (window && (window->*operation)(point)) {
            return 1;
        }
    }
    return 0;
}

int WindowList::DispatchKeyDown(int key, int keyData)
{
    return DispatchKey(*this, &UIWindow::OnKeyDown, key, keyData);
}

int WindowList::DispatchKeyUp(int key, int keyData)
{
    return DispatchKey(*this, &UIWindow::OnKeyUp, key, keyData);
}

int WindowList::DispatchChar(int code, int keyData)
{
    return DispatchKey(*this, &UIWindow::OnChar, code, keyData);
}
