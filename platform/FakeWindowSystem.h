#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

// A window system for tests: no real windows. The test sets the screen and frame sizes, posts the
// messages the system would deliver (at once, or from the poll and wait handlers when the pump
// asks for them) and reads back what was done to each window.
class FakeWindowSystem final : public WindowSystem {
public:
    struct FakeWindow {
        PlatformWindow handle;
        WindowCreateParams params;
        WindowPoint clientOrigin;   // screen position of the client area
        int clientWidth = 0;
        int clientHeight = 0;
        IconHandle icon = nullptr;
        // Every title set, in order.
        std::vector<std::string> titles;
        bool destroyed = false;
        bool visible = false;
        bool minimized = false;
        bool topmost = false;
        int showCount = 0;
        int minimizeCount = 0;
        int focusCount = 0;
        int raiseCount = 0;
        int topmostCount = 0;
        int validateCount = 0;
    };

    FakeWindowSystem();
    ~FakeWindowSystem() override;

    ScreenSize screen{1024, 768};
    FrameMetrics frame{4, 4, 19, 19};
    bool failWindowCreation = false;

    // Called each time the pump looks for system messages (before a peek finds the queue empty).
    std::function<void()> onPoll;
    // Called when the pump blocks with nothing waiting; it should post something. Without a
    // handler the wait returns at once.
    std::function<void()> onWait;
    int waitCount = 0;

    // The windows created so far, in creation order (destroyed ones stay, marked).
    const std::vector<std::unique_ptr<FakeWindow>>& Windows() const { return mWindows; }
    // The window of a handle, or null.
    FakeWindow* Find(WindowHandle window);

    ScreenSize GetScreenSize() override { return screen; }
    FrameMetrics GetFrameMetrics() override { return frame; }
    void SetWindowIcon(WindowHandle window, IconHandle icon) override;
    void SetWindowTitle(WindowHandle window, const char* title) override;
    void ShowWindowNormal(WindowHandle window) override;
    void MinimizeWindow(WindowHandle window) override;
    void UpdateWindow(WindowHandle) override {}
    void SetFocus(WindowHandle window) override;
    void RaiseWindow(WindowHandle window) override;
    void MakeTopmost(WindowHandle window) override;
    void ResizeWindow(WindowHandle window, int width, int height) override;
    void ValidateWindow(WindowHandle window) override;
    WindowPoint ScreenToClient(WindowHandle window, WindowPoint point) override;
    WindowPoint ClientToScreen(WindowHandle window, WindowPoint point) override;
    WindowRect GetWindowRect(WindowHandle window) override;
    WindowRect GetClientRect(WindowHandle window) override;

protected:
    WindowHandle CreateNativeWindow(const WindowCreateParams& params, const WindowClass& windowClass) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void PollSystemMessages() override;
    void WaitSystemMessage() override;

private:
    std::vector<std::unique_ptr<FakeWindow>> mWindows;
};
