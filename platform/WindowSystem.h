#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/ModuleResources.h"
#include "platform/WindowMessages.h"

// The window system: window classes and windows, the message queue and pump, and the default
// window procedure. The current backend is reached through GetWindowSystem(); the program uses
// the SDL backend, tests install a FakeWindowSystem.

// What a backend keeps for one window; the handle points at it.
struct PlatformWindow {
    uint32_t id = 0;
    void* native = nullptr;  // the backend's own window object
    bool shown = false;      // shown at least once
};

using WindowProcedure = MessageResult (*)(WindowHandle window, uint32_t message, WParam wParam,
                                          LParam lParam);

struct WindowClass {
    std::string name;
    WindowProcedure procedure = nullptr;
    IconHandle icon = nullptr;
    int menuId = 0;
};

// Window styles.
constexpr uint32_t kWindowStyle_Popup = 0x01;
constexpr uint32_t kWindowStyle_Caption = 0x02;
constexpr uint32_t kWindowStyle_Overlapped = 0x04;  // caption, sizing frame, system menu
constexpr uint32_t kWindowStyle_Topmost = 0x08;

// Where and how a window is created. The size is the outer size; a window with the overlapped
// style has a client area smaller by its frame (FrameMetrics). With useDefaultPosition the system
// places the window and x, y are not read.
struct WindowCreateParams {
    std::string className;
    std::string title;
    uint32_t style = kWindowStyle_Overlapped;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool useDefaultPosition = false;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The decoration the system adds around the client area of an overlapped window.
struct FrameMetrics {
    int sizingFrameWidth = 0;
    int sizingFrameHeight = 0;
    int captionHeight = 0;
    int menuHeight = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem();

    // Registers a window class. False when the name is empty, has no procedure, or is taken.
    bool RegisterWindowClass(const WindowClass& windowClass);

    // Creates a hidden window of a registered class. Null when the class is unknown or the
    // system cannot create it. The window lives until DestroyWindow.
    WindowHandle CreateAppWindow(const WindowCreateParams& params);

    // Sends the destroy message to the window's procedure, then destroys the window. A handle
    // that is not a live window is ignored.
    void DestroyWindow(WindowHandle window);

    // True while the handle names a window that has not been destroyed.
    bool IsWindow(WindowHandle window) const;

    // The first live window of the class, or null.
    WindowHandle FindWindowOfClass(const std::string& className) const;

    // Calls the window's procedure with the message at once; 0 for a window that is not live.
    MessageResult SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

    // Delivers a message taken from the queue to its window's procedure.
    MessageResult DispatchMessage(const WindowMessage& message);

    // The system's own handling of a message: close destroys the window, Alt+F4 asks to close,
    // the close system command sends close, the hit test answers by where the point lies on the
    // window (client, caption, a sizing edge or corner); everything else answers 0.
    MessageResult DefaultWindowProcedure(WindowHandle window, uint32_t message, WParam wParam,
                                         LParam lParam);

    // Appends a message to the queue.
    void PostWindowMessage(const WindowMessage& message);

    // Asks the pump to deliver the quit message (wParam exitCode) once the queue is empty.
    void PostQuitMessage(int exitCode);

    // Takes the next waiting message: posted messages first, then what the system delivered,
    // then the quit message once one was posted. False when nothing is waiting. Requests of
    // another copy of the program to bring a window forward are answered on the way.
    bool PeekMessage(WindowMessage& message);

    // Takes the first waiting message of the type out of the queue, leaving the others in order.
    bool PeekMessageOfType(WindowMessage& message, uint32_t type);

    // Blocks until a message is waiting (it may return early; the caller then peeks again).
    void WaitMessage();

    // Nothing else is done with the message: characters come from the system's text input.
    void TranslateMessage(const WindowMessage&) {}

    virtual ScreenSize GetScreenSize() = 0;
    virtual FrameMetrics GetFrameMetrics() = 0;

    virtual void SetWindowIcon(WindowHandle window, IconHandle icon) = 0;
    virtual void SetWindowTitle(WindowHandle window, const char* title) = 0;
    // Shows the window restored to its normal size.
    virtual void ShowWindowNormal(WindowHandle window) = 0;
    virtual void MinimizeWindow(WindowHandle window) = 0;
    // Redraws what is invalid; nothing is drawn by the system, so this only flushes.
    virtual void UpdateWindow(WindowHandle window) = 0;
    // Gives the window the keyboard focus.
    virtual void SetFocus(WindowHandle window) = 0;
    // Brings the window above the others and makes it the foreground window.
    virtual void RaiseWindow(WindowHandle window) = 0;
    // Puts the window above all others, without moving or sizing it.
    virtual void MakeTopmost(WindowHandle window) = 0;
    // Resizes the outer window without moving it.
    virtual void ResizeWindow(WindowHandle window, int width, int height) = 0;
    // Marks the whole window as drawn.
    virtual void ValidateWindow(WindowHandle window) = 0;

    virtual WindowPoint ScreenToClient(WindowHandle window, WindowPoint point) = 0;
    virtual WindowPoint ClientToScreen(WindowHandle window, WindowPoint point) = 0;
    // The outer rectangle in screen coordinates.
    virtual WindowRect GetWindowRect(WindowHandle window) = 0;
    // The client rectangle: origin (0, 0) and the client size.
    virtual WindowRect GetClientRect(WindowHandle window) = 0;

protected:
    virtual WindowHandle CreateNativeWindow(const WindowCreateParams& params, const WindowClass& windowClass) = 0;
    virtual void DestroyNativeWindow(WindowHandle window) = 0;
    // Moves what the system delivered since the last call into the queue; never blocks.
    virtual void PollSystemMessages() = 0;
    // Blocks until the system has something to deliver, and moves it into the queue.
    virtual void WaitSystemMessage() = 0;

private:
    struct LiveWindow {
        WindowHandle handle;
        WindowProcedure procedure;
        std::string className;
    };

    const LiveWindow* FindWindow(WindowHandle window) const;
    MessageResult HitTest(WindowHandle window, WindowPoint point);

    std::vector<WindowClass> mClasses;
    std::vector<LiveWindow> mWindows;
    std::deque<WindowMessage> mQueue;
    bool mQuitPosted = false;
    int mQuitCode = 0;
};

// The current window system: the one installed last, else the SDL backend (created on first use).
WindowSystem& GetWindowSystem();

// Installs a window system (tests); null returns to the SDL backend. Returns the previous one
// (null when it was the SDL backend). The caller keeps ownership.
WindowSystem* SetWindowSystem(WindowSystem* system);
