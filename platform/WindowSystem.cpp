/*
 * Keeps the registered window classes, the live windows and one message queue, and leaves the
 * native work to the backend's virtual calls. A window joins the live list once the backend has
 * created it, and from then on its procedure is looked up by handle whenever a message is sent.
 * Posted messages wait in the queue until a peek takes them out and DispatchMessage turns them
 * into a direct call of the procedure. Alt+F4 runs through the default procedure as nested sends:
 * system key, close command, close, destroy.
 */
#include "platform/WindowSystem.h"

#include "platform/SdlWindowSystem.h"
#include "platform/SingleInstance.h"
#include "platform/VirtualKeys.h"

namespace {
WindowSystem* gInstalledWindowSystem = nullptr;
}

WindowSystem::~WindowSystem() = default;

bool WindowSystem::RegisterWindowClass(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || !windowClass.procedure)
        return false;
    for (const WindowClass& known : mClasses)
        if (known.name == windowClass.name)
            return false;
    mClasses.push_back(windowClass);
    return true;
}

WindowHandle WindowSystem::CreateAppWindow(const WindowCreateParams& params)
{
    for (const WindowClass& windowClass : mClasses) {
        if (windowClass.name != params.className)
            continue;
        // The window is not in the live list until this returns, so a message sent to its handle
        // during creation reaches no procedure and answers 0.
        WindowHandle window = CreateNativeWindow(params, windowClass);
        if (window)
            mWindows.push_back({window, windowClass.procedure, windowClass.name});
        return window;
    }
    return nullptr;
}

// The result points into mWindows, so it holds only until a window is created or destroyed.
const WindowSystem::LiveWindow* WindowSystem::FindWindow(WindowHandle window) const
{
    for (const LiveWindow& live : mWindows)
        if (live.handle == window)
            return &live;
    return nullptr;
}

void WindowSystem::DestroyWindow(WindowHandle window)
{
    if (!FindWindow(window))
        return;
    // Sent while the window is still live, so the procedure can still use the handle.
    SendWindowMessage(window, kWindowMessage_Destroy, 0, 0);
    // The procedure may have destroyed the window itself meanwhile.
    for (auto it = mWindows.begin(); it != mWindows.end(); ++it) {
        if (it->handle == window) {
            // Leaves the list before the native window goes, so a message sent during the native
            // destruction finds no live window.
            mWindows.erase(it);
            DestroyNativeWindow(window);
            break;
        }
    }
    // Messages still queued for the dead handle are dropped; those of other windows keep their
    // order.
    std::erase_if(mQueue, [window](const WindowMessage& m) { return m.window == window; });
}

bool WindowSystem::IsWindow(WindowHandle window) const { return window && FindWindow(window); }

WindowHandle WindowSystem::FindWindowOfClass(const std::string& className) const
{
    for (const LiveWindow& live : mWindows)
        if (live.className == className)
            return live.handle;
    return nullptr;
}

MessageResult WindowSystem::SendWindowMessage(WindowHandle window, uint32_t message, WParam wParam,
                                              LParam lParam)
{
    const LiveWindow* live = FindWindow(window);
    if (!live)
        return 0;
    // The procedure may create or destroy windows and so move the list; live must not be read
    // after this call.
    return live->procedure(window, message, wParam, lParam);
}

MessageResult WindowSystem::DispatchMessage(const WindowMessage& message)
{
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

MessageResult WindowSystem::DefaultWindowProcedure(WindowHandle window, uint32_t message,
                                                   WParam wParam, LParam lParam)
{
    switch (message) {
    case kWindowMessage_Close:
        DestroyWindow(window);
        return 0;
    case kWindowMessage_SysKeyDown:
        if (wParam == kVirtualKey_F4 && (static_cast<uint32_t>(lParam) & kKeyData_AltDown))
            SendWindowMessage(window, kWindowMessage_SysCommand, kSysCommand_Close, 0);
        return 0;
    case kWindowMessage_SysCommand:
        // Bits outside the mask are ignored, so a close command that carries extra bits there
        // still closes.
        if ((wParam & kSysCommand_Mask) == kSysCommand_Close)
            SendWindowMessage(window, kWindowMessage_Close, 0, 0);
        return 0;
    case kWindowMessage_NcHitTest:
        return HitTest(window, WindowPoint{PointX(lParam), PointY(lParam)});
    default:
        return 0;
    }
}

MessageResult WindowSystem::HitTest(WindowHandle window, WindowPoint point)
{
    WindowRect outer = GetWindowRect(window);
    WindowRect client = GetClientRect(window);
    WindowPoint origin = ClientToScreen(window, WindowPoint{0, 0});
    if (point.x < outer.left || point.x >= outer.right || point.y < outer.top || point.y >= outer.bottom)
        return kHitTest_Nowhere;
    if (point.x >= origin.x && point.x < origin.x + client.right && point.y >= origin.y &&
        point.y < origin.y + client.bottom)
        return kHitTest_Client;
    FrameMetrics frame = GetFrameMetrics();
    // The far edges are exclusive. With an outer rectangle from 100 to 500 and a frame width of 8,
    // x 107 is on the left edge and 108 is not, while 492 is on the right edge and 491 is not.
    bool left = point.x < outer.left + frame.sizingFrameWidth;
    bool right = point.x >= outer.right - frame.sizingFrameWidth;
    bool top = point.y < outer.top + frame.sizingFrameHeight;
    bool bottom = point.y >= outer.bottom - frame.sizingFrameHeight;
    // Top and bottom go before the sides, since they also sort out the corners.
    if (top)
        return left ? kHitTest_TopLeft : right ? kHitTest_TopRight : kHitTest_Top;
    if (bottom)
        return left ? kHitTest_BottomLeft : right ? kHitTest_BottomRight : kHitTest_Bottom;
    if (left)
        return kHitTest_Left;
    if (right)
        return kHitTest_Right;
    // Whatever remains inside the outer rectangle, a menu row included, counts as caption.
    return kHitTest_Caption;
}

void WindowSystem::PostWindowMessage(const WindowMessage& message) { mQueue.push_back(message); }

void WindowSystem::PostQuitMessage(int exitCode)
{
    // Quit is a flag, not a queue entry: a second call before delivery replaces the exit code and
    // still yields one quit message.
    mQuitPosted = true;
    mQuitCode = exitCode;
}

bool WindowSystem::PeekMessage(WindowMessage& message)
{
    if (mQueue.empty()) {
        PollSystemMessages();
        AnswerActivationRequests(*this);
    }
    if (!mQueue.empty()) {
        message = mQueue.front();
        mQueue.pop_front();
        return true;
    }
    if (mQuitPosted) {
        mQuitPosted = false;
        message = WindowMessage{nullptr, kWindowMessage_Quit, static_cast<WParam>(mQuitCode), 0};
        return true;
    }
    return false;
}

bool WindowSystem::PeekMessageOfType(WindowMessage& message, uint32_t type)
{
    // Polls even when messages are waiting, unlike PeekMessage. A posted quit is not found here,
    // because it never enters the queue.
    PollSystemMessages();
    AnswerActivationRequests(*this);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        if (it->message == type) {
            message = *it;
            mQueue.erase(it);
            return true;
        }
    }
    return false;
}

void WindowSystem::WaitMessage()
{
    if (mQueue.empty()) {
        PollSystemMessages();
        AnswerActivationRequests(*this);
    }
    // A pending quit must not block, or the pump would sleep instead of delivering it.
    if (mQueue.empty() && !mQuitPosted)
        WaitSystemMessage();
}

WindowSystem& GetWindowSystem()
{
    if (gInstalledWindowSystem)
        return *gInstalledWindowSystem;
    return SdlWindowSystem::Instance();
}

WindowSystem* SetWindowSystem(WindowSystem* system)
{
    WindowSystem* previous = gInstalledWindowSystem;
    gInstalledWindowSystem = system;
    return previous;
}
