#pragma once

#include "ui/UIWindow.h"

// A list of windows it does not own: destroying the list or taking a window out never deletes
// the window. A window taken out leaves a null slot, which every operation skips and AddWindow
// reuses. Index 0 is offered input first and drawn last, so it ends on top.
class WindowList : public PtrArrayOf<UIWindow> {
public:
    static constexpr int kGrowBy = 20;

    WindowList() : PtrArrayOf<UIWindow>(kGrowBy) {}

    // Puts the window into the first null slot, or appends it; returns its index.
    int AddWindow(UIWindow* window);
    // Empties the window's slot; a window not in the list changes nothing.
    void RemoveWindow(UIWindow* window);

    // Update of each window, index 0 upwards.
    void UpdateAll();
    // Draw of each window, last index down to 0.
    void DrawAll();
    // Show and Hide of each window, in index order.
    void ShowAll();
    void HideAll();
    // Offers a mouse event to each window in index order through operation until one takes it;
    // 1 when one did, else 0.
    int DispatchFirst(WindowPoint point, MouseOperation operation);
    // DispatchFirst fixed to each mouse operation.
    int DispatchMouseMove(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnMouseMove); }
    int DispatchLButtonDown(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnLButtonDown); }
    int DispatchLButtonUp(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnLButtonUp); }
    int DispatchMButtonDown(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnMButtonDown); }
    int DispatchMButtonUp(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnMButtonUp); }
    int DispatchRButtonDown(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnRButtonDown); }
    int DispatchRButtonUp(WindowPoint point) { return DispatchFirst(point, &UIWindow::OnRButtonUp); }
    // The same for the key and character operations.
    int DispatchKeyDown(int key, int keyData);
    int DispatchKeyUp(int key, int keyData);
    int DispatchChar(int code, int keyData);
};
