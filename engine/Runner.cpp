/*
 * Runs the program from window creation to shutdown. RunApplication builds the window, services
 * and application, then RunLoop alternates between draining messages and running a frame.
 * Dispatched messages reach MainWndProc, which answers a few itself and hands the rest to
 * HandleApplicationMessage, where they become calls on the application. The parts share their
 * state through EngineGlobals, above all mApplication, which a close message can delete and null
 * in the middle of the loop. Code that dispatches messages must therefore read that pointer again
 * afterwards.
 */
#include "engine/Runner.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/SystemInfo.h"
#include "engine/TextUtils.h"
#include "platform/Display.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/ModuleResources.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowSystem.h"

namespace {

// SplitCommandLine writes its terminators into this buffer, and the argument pointers point
// straight into it, so a second split changes the words handed out by the first.
char gCommandLine[kCommandLineSize];
// Null means no accelerator translation. RunApplication sets it after the application's Init and
// before the loop, so DrainMessages sees the final value from its first pass.
AcceleratorHandle gAccelerators = nullptr;

// One row turns a key code under one keyboard language into two results, because the key-down code
// and the character code can differ.
struct LayoutRemap {
    uint16_t language;
    uint8_t incoming;
    uint8_t keyDown;
    uint8_t character;
};

// A row applies when both language and incoming code match. Most rows give the same value twice,
// but German 0xBF becomes 0xC0 as a key-down and 0xD7 as a character, so the two columns can't be
// merged.
constexpr LayoutRemap kLayoutRemapTable[] = {
    {kKeyboardLanguage_German, 0xBA, 0xFC, 0xFC},
    {kKeyboardLanguage_German, 0xBF, 0xC0, 0xD7},
    {kKeyboardLanguage_German, 0xC0, 0xF6, 0xF6},
    {kKeyboardLanguage_German, 0xDB, 0xDF, 0xDF},
    {kKeyboardLanguage_German, 0xDE, 0xE4, 0xE4},
    {kKeyboardLanguage_Spanish, 0xBF, 0xC7, 0xC7},
    {kKeyboardLanguage_Spanish, 0xC0, 0xD1, 0xD1},
    {kKeyboardLanguage_Spanish, 0xDB, 0xDE, 0xDE},
    {kKeyboardLanguage_Spanish, 0xDD, 0xA1, 0xA1},
    {kKeyboardLanguage_French, 0xBA, 0xEF, 0xEF},
    {kKeyboardLanguage_French, 0xBB, 0xD9, 0xD9},
    {kKeyboardLanguage_French, 0xC0, 0xF9, 0xF9},
    {kKeyboardLanguage_French, 0xDB, 0xDA, 0xDA},
    {kKeyboardLanguage_French, 0xDC, 0x6A, 0x6A},
    {kKeyboardLanguage_French, 0xDF, 0xE3, 0xE3},
    {kKeyboardLanguage_Italian, 0xBA, 0xE8, 0xE8},
    {kKeyboardLanguage_Italian, 0xBF, 0xF9, 0xF9},
    {kKeyboardLanguage_Italian, 0xC0, 0xF2, 0xF2},
    {kKeyboardLanguage_Italian, 0xDB, 0xDE, 0xDE},
    {kKeyboardLanguage_Italian, 0xDD, 0xEC, 0xEC},
    {kKeyboardLanguage_Italian, 0xDE, 0xE0, 0xE0},
};

// The keys that end the exit screen once its minimum time has passed.
constexpr int kSplashKeys[] = {kVirtualKey_Space, kVirtualKey_Escape, kVirtualKey_Return,
                               kVirtualKey_LButton, kVirtualKey_RButton, kVirtualKey_MButton};

bool IsArgumentSeparator(char c) { return c == ' ' || c == '\t'; }

// Creates the window after EngineGlobals' full-screen flag and requested client size, and stores
// its size there. Null when it cannot be created.
WindowHandle CreateMainWindow(const char* className, int menuId)
{
    WindowSystem& windows = GetWindowSystem();
    ScreenSize screen = windows.GetScreenSize();
    WindowCreateParams params;
    params.className = className ? className : "";
    params.title = EngineGlobals::mWindowTitle;
    if (EngineGlobals::mFullScreen) {
        // Full screen covers the whole screen with a borderless topmost popup; a caption is added
        // only when there is a menu.
        params.style = kWindowStyle_Popup | kWindowStyle_Topmost | (menuId ? kWindowStyle_Caption : 0u);
        params.width = screen.width;
        params.height = screen.height;
    } else if (screen.width <= EngineGlobals::mClientWidth) {
        // A screen no wider than the requested client area leaves no room to centre a framed
        // window, so the size is passed without frame allowances and the system picks the
        // position.
        params.style = kWindowStyle_Overlapped;
        params.width = EngineGlobals::mClientWidth;
        params.height = EngineGlobals::mClientHeight;
        params.useDefaultPosition = true;
    } else {
        // The window size includes its frame, so borders, caption and menu are added to keep the
        // client area at the requested size. With a client width of 640 and a sizing frame of 4
        // the window is 648 wide, and on a 1024 screen it starts at 512 - 324 = 188.
        FrameMetrics frame = windows.GetFrameMetrics();
        params.style = kWindowStyle_Overlapped;
        params.width = EngineGlobals::mClientWidth + 2 * frame.sizingFrameWidth;
        params.height = EngineGlobals::mClientHeight + 2 * frame.sizingFrameHeight + frame.captionHeight +
                        (menuId ? frame.menuHeight : 0);
        params.x = screen.width / 2 - params.width / 2;
        params.y = screen.height / 2 - params.height / 2;
    }
    EngineGlobals::mWindowWidth = params.width;
    EngineGlobals::mWindowHeight = params.height;
    return windows.CreateAppWindow(params);
}

// Runs before the application exists, so the messages these calls cause meet a null mApplication
// in MainWndProc and get its early or default answers.
void ShowMainWindow(WindowHandle window, IconHandle icon)
{
    WindowSystem& windows = GetWindowSystem();
    if (icon)
        windows.SetWindowIcon(window, icon);
    windows.ShowWindowNormal(window);
    windows.UpdateWindow(window);
    windows.SetFocus(window);
    if (EngineGlobals::mFullScreen)
        windows.MakeTopmost(window);
}

// Takes every waiting message; true when the quit message was among them.
bool DrainMessages()
{
    WindowSystem& windows = GetWindowSystem();
    WindowMessage message;
    while (windows.PeekMessage(message)) {
        // Messages still waiting behind the quit message are left untaken.
        if (message.message == kWindowMessage_Quit)
            return true;
        // A message consumed as an accelerator must not be dispatched as well, or the key would
        // act twice.
        if (gAccelerators && TranslateAcceleratorMessage(gAccelerators, message))
            continue;
        windows.TranslateMessage(message);
        windows.DispatchMessage(message);
    }
    return false;
}

// The mouse position is polled once a frame here; mouse-move messages are swallowed in
// HandleApplicationMessage. The counters change after FrameTail, so a frame that ran with
// mFrameCounter at 7 leaves mPrevFrame at 7 and mFrameCounter at 8.
void RunFrame(GEngine* application, WindowHandle window)
{
    WindowPoint point = GetInput().GetCursorPos();
    ClampCursor(window, &point);
    application->OnMouseMove(point);
    application->FrameTail();
    EngineGlobals::mPrevFrame = EngineGlobals::mFrameCounter;
    ++EngineGlobals::mFrameCounter;
}

void RunLoop(WindowHandle window)
{
    bool quit = false;
    while (!quit) {
        quit = DrainMessages();
        // Read again after draining, because a close message handled there deletes the application
        // and a pointer kept from the pass before would dangle.
        GEngine* application = EngineGlobals::mApplication;
        if (!application)
            continue;
        // An inactive application sleeps until the next message instead of running frames; the
        // activation message that sets mActive again is what wakes it.
        if (!application->mActive) {
            // With the quit message seen there is nothing left to wait for.
            if (!quit)
                GetWindowSystem().WaitMessage();
        } else if (application->mPauseCount <= 0) {
            RunFrame(application, window);
        }
    }
}

// May be called repeatedly, since deleting null does nothing. The global is cleared only after the
// delete, so code run by the destructor still finds the application through it.
void DeleteApplication()
{
    GEngine* application = EngineGlobals::mApplication;
    delete application;
    EngineGlobals::mApplication = nullptr;
}

// Reads the keys' present state instead of key messages, which can't arrive while the exit screen
// isn't pumping. The top bit, 0x8000, is set while a key is down.
bool SplashKeyHeld()
{
    InputSystem& input = GetInput();
    for (int key : kSplashKeys)
        if (input.GetAsyncKeyState(key) & 0x8000)
            return true;
    return false;
}

// Waits until duration ms have passed since start or, when stopKeys is set, a splash key is held.
void SplashWait(uint32_t duration, bool stopKeys)
{
    Clock& clock = GetClock();
    uint32_t start = clock.GetTime();
    for (;;) {
        // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32
        // ms.
        uint32_t elapsed = clock.GetTime() - start;
        if (elapsed >= duration || (stopKeys && SplashKeyHeld()))
            return;
        uint32_t left = duration - elapsed;
        // The last sleep is cut to what is left, so at 4996 of 5000 ms it sleeps 4 ms and not a
        // full poll.
        clock.Sleep(left < kSplashPollMs ? left : kSplashPollMs);
    }
}

// Relies on the button messages being numbered directly after mouse move, up to the middle double
// click. Mouse move itself is excluded.
bool IsButtonMessage(uint32_t message)
{
    return message > kWindowMessage_MouseMove && message <= kWindowMessage_MButtonDoubleClick;
}

// A handler that answers 0 has not used the key, so the default procedure gets it and system
// shortcuts such as Alt+F4 keep working. Any other answer swallows it.
MessageResult SystemKeyResult(int handled, WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (handled == 0)
        return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
    return 0;
}

// The default procedure is asked first, so hits on the caption, menu or close box keep their
// meaning and only the contiguous range of sizing codes is replaced.
MessageResult HitTest(WindowHandle window, WParam wParam, LParam lParam)
{
    MessageResult answer = GetWindowSystem().DefaultWindowProcedure(window, kWindowMessage_NcHitTest, wParam, lParam);
    if (EngineGlobals::mFullScreen)
        return answer;
    // The window keeps its size: its sizing borders answer as a plain border.
    if (answer >= kHitTest_Left && answer <= kHitTest_BottomRight)
        return kHitTest_Border;
    return answer;
}

// Steps 4.3 and 4.4 of the window procedure: the application's operations by message.
MessageResult HandleApplicationMessage(GEngine* application, WindowHandle window, uint32_t message,
                                       WParam wParam, LParam lParam, WindowPoint point, uint16_t language)
{
    WindowSystem& windows = GetWindowSystem();
    // The application sees the message first. Only an answer of exactly 1 ends the handling; after
    // any other the switch below still runs.
    if (application->OnWindowMessage(message, wParam, lParam) == 1)
        return 0;
    int code = static_cast<int>(wParam);
    int keyData = static_cast<int>(static_cast<uint32_t>(lParam));
    switch (message) {
    case kWindowMessage_Move:
        application->OnWindowMoved();
        return 0;
    case kWindowMessage_ActivateApp:
        if (wParam) {
            windows.ShowWindowNormal(window);
            application->mActive = 1;
        } else {
            windows.MinimizeWindow(window);
            application->mActive = 0;
        }
        return 0;
    case kWindowMessage_Close:
        // The order matters: the exit screen needs the living application, and the window goes
        // last so that its destroy message posts the quit. With mApplication null by then, the
        // exit screen in RunApplication doesn't show a second time. The application parameter is
        // dangling from here on.
        ExitSplash();
        DeleteApplication();
        windows.DestroyWindow(window);
        return 0;
    case kWindowMessage_GetMinMaxInfo:
        return 0;
    case kWindowMessage_NcHitTest:
        return HitTest(window, wParam, lParam);
    case kWindowMessage_KeyDown:
        application->OnKeyDown(RemapLayoutCode(language, code, false), keyData);
        return 0;
    case kWindowMessage_KeyUp:
        application->OnKeyUp(code, keyData);
        return 0;
    case kWindowMessage_Char:
        application->OnChar(RemapLayoutCode(language, code, true), keyData);
        return 0;
    case kWindowMessage_SysKeyDown:
        // Windows reports F10 as a system key. It is routed to the ordinary key handlers and kept
        // from the default procedure, which would activate the menu.
        if (code == kVirtualKey_F10) {
            application->OnKeyDown(code, keyData);
            return 1;
        }
        return SystemKeyResult(application->OnSysKeyDown(code, keyData), window, message, wParam, lParam);
    case kWindowMessage_SysKeyUp:
        if (code == kVirtualKey_F10) {
            application->OnKeyUp(code, keyData);
            return 1;
        }
        return SystemKeyResult(application->OnSysKeyUp(code, keyData), window, message, wParam, lParam);
    case kWindowMessage_SysChar:
        return SystemKeyResult(application->OnSysChar(code, keyData), window, message, wParam, lParam);
    case kWindowMessage_SysCommand: {
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing.
        uint32_t command = static_cast<uint32_t>(wParam) & kSysCommand_Mask;
        // Answering without the default procedure keeps the screen saver and monitor power-down
        // from starting.
        if (command == kSysCommand_ScreenSave || command == kSysCommand_MonitorPower)
            return 0;
        return windows.DefaultWindowProcedure(window, message, wParam, lParam);
    }
    // Nothing to do, as RunFrame polls the cursor itself.
    case kWindowMessage_MouseMove:
        return 0;
    case kWindowMessage_LButtonDown:
        application->OnLButtonDown(point);
        return 0;
    case kWindowMessage_LButtonUp:
        application->OnLButtonUp(point);
        return 0;
    case kWindowMessage_MButtonDown:
        application->OnMButtonDown(point);
        return 0;
    case kWindowMessage_MButtonUp:
        application->OnMButtonUp(point);
        return 0;
    case kWindowMessage_RButtonDown:
        application->OnRButtonDown(point);
        return 0;
    case kWindowMessage_RButtonUp:
        application->OnRButtonUp(point);
        return 0;
    case kWindowMessage_Moving:
        // For this message lParam is the address of the proposed window rectangle, which the
        // application receives by pointer.
        if (lParam)
            application->KeepWindowOnScreen(reinterpret_cast<WindowRect*>(lParam));
        return 0;
    default:
        return windows.DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

} // namespace

// Call once: a second call would overwrite the stored pointers without deleting the first objects.
void CreateEngineServices()
{
    EngineGlobals::mSystemInfo = new SystemInfo;
    EngineGlobals::mObjectRegistry = new ObjectRegistry;
}

int SplitCommandLine(const char* commandLine, char** arguments)
{
    StrCopyN(gCommandLine, commandLine, kCommandLineSize);
    int count = 0;
    char* cursor = gCommandLine;
    while (*cursor && count < kMaxArguments) {
        // Each separator becomes a terminator, which also ends the word before it. For "  -w  map"
        // the words are "-w" and "map", the count is 2 and no empty word arises.
        while (IsArgumentSeparator(*cursor))
            *cursor++ = '\0';
        // Trailing blanks end here, before an empty argument could be recorded.
        if (!*cursor)
            break;
        arguments[count++] = cursor;
        while (*cursor && !IsArgumentSeparator(*cursor))
            ++cursor;
    }
    // The last word ends at the next separator, also when words beyond the limit follow.
    while (*cursor && !IsArgumentSeparator(*cursor))
        ++cursor;
    *cursor = '\0';
    // The loop stops at kMaxArguments words, so this index is at most the last slot of the
    // caller's array.
    arguments[count] = nullptr;
    return count;
}

void ClampCursor(WindowHandle window, WindowPoint* point)
{
    if (!EngineGlobals::mFullScreen) {
        *point = GetWindowSystem().ScreenToClient(window, *point);
        return;
    }
    if (GetWindowSystem().GetScreenSize().width < EngineGlobals::mClientWidth) {
        // Adds a quarter: x = 639 on a 640-wide screen becomes 639 + 159 = 798 for a client width
        // of 800.
        point->x += point->x >> 2;
        point->y += point->y >> 2;
    }
    if (point->x < 0)
        point->x = 0;
    if (point->y < 0)
        point->y = 0;
    // Set only at the far edges, so a point pulled up to 0 doesn't move the system cursor.
    bool clamped = false;
    if (point->x > EngineGlobals::mClientWidth) {
        point->x = EngineGlobals::mClientWidth;
        clamped = true;
    }
    if (point->y > EngineGlobals::mClientHeight) {
        point->y = EngineGlobals::mClientHeight;
        clamped = true;
    }
    if (clamped)
        GetInput().SetCursorPos(point->x, point->y);
}

int RemapLayoutCode(uint16_t language, int code, bool character)
{
    for (const LayoutRemap& row : kLayoutRemapTable)
        if (row.language == language && row.incoming == code)
            return character ? row.character : row.keyDown;
    return code;
}

// Needs the application alive, so both callers run it before DeleteApplication. A missing screen
// sprite skips only the picture; the music and the waits still happen.
void ExitSplash()
{
    GEngine* application = EngineGlobals::mApplication;
    if (!application || application->mInError)
        return;
    application->StopAllSounds();
    ResourceHandle music = application->LoadSoundRes("medalmusic", 0);
    ResourceHandle sound = application->LoadSound(music, "demosplash");
    application->PlaySound(sound, 1, nullptr);
    application->SetVideoMode(800, 600, 0, 0);
    ResourceHandle picture = application->LoadSprite("DemoSplash", 0);
    // The picture goes through the back buffer and is presented: a windowed primary surface is
    // addressed in screen coordinates, so a blit to its corner would miss the window.
    if (application->mScreenSprite) {
        application->BlitSprite(application->mScreenSprite, picture, nullptr, nullptr);
        application->Present();
    }
    // Keys are ignored in this first wait, so a key still held from leaving the game can't dismiss
    // the screen at once. Both waits together last at most 35 seconds.
    SplashWait(kSplashMinMs, false);
    SplashWait(kSplashMaxExtraMs, true);
}

void ShutdownApplication()
{
    GEngine* application = EngineGlobals::mApplication;
    if (!application)
        return;
    // Brings the surface that GDI draws on to the front, so ordinary windows can be seen. It uses
    // the application's DirectDraw object and so comes before the delete.
    if (EngineGlobals::mFullScreen && application->mDirectDraw)
        application->mDirectDraw->FlipToGDISurface();
    // Fetched before the delete, after which the application can't be asked for it.
    WindowHandle window = application->mWindow;
    DeleteApplication();
    WindowSystem& windows = GetWindowSystem();
    if (windows.IsWindow(window))
        windows.DestroyWindow(window);
}

MessageResult MainWndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    WindowSystem& windows = GetWindowSystem();
    // Handled ahead of the application checks, because on the close path the application is
    // already gone when this message arrives and the loop still needs its quit message.
    if (message == kWindowMessage_Destroy) {
        windows.PostQuitMessage(0);
        return 0;
    }
    if (EngineGlobals::mFullScreen && (message == kWindowMessage_Paint || message == kWindowMessage_EraseBackground ||
                                       message == kWindowMessage_NcPaint)) {
        // Frames draw the whole screen, so painting is only marked as done; an area left invalid
        // would bring the paint message back again and again.
        windows.ValidateWindow(window);
        return 1;
    }
    GEngine* application = EngineGlobals::mApplication;
    // Covers the time before the factory returns, during Init until the application reports ready,
    // and after its deletion.
    if (!application || !application->IsReady())
        return windows.DefaultWindowProcedure(window, message, wParam, lParam);
    try {
        WindowPoint point;
        if (IsButtonMessage(message)) {
            point = {PointX(lParam), PointY(lParam)};
            if (application->mActive) {
                // ClampCursor expects screen coordinates while button messages carry client
                // coordinates, hence the conversion first. Clicks then land in the same coordinate
                // system as the point RunFrame reports.
                point = windows.ClientToScreen(window, point);
                ClampCursor(window, &point);
            }
        }
        // Asked for with each message, so a layout switched while running applies from the next
        // key.
        uint16_t language = GetInput().GetKeyboardLanguage();
        return HandleApplicationMessage(application, window, message, wParam, lParam, point, language);
    } catch (...) {
        ShutdownApplication();
        throw;
    }
}

int RunApplication(void* instance, void* previousInstance, const char* commandLine, int /*showCommand*/,
                   ApplicationFactory factory, int menuId, int acceleratorId, int titleStringId,
                   int iconId, const char* className)
{
    IconHandle icon = LoadIconResource(iconId);
    WindowSystem& windows = GetWindowSystem();
    // With a previous instance given, the class counts as registered already.
    if (!previousInstance) {
        WindowClass windowClass;
        windowClass.name = className ? className : "";
        windowClass.procedure = &MainWndProc;
        windowClass.icon = icon;
        windowClass.menuId = menuId;
        if (!windows.RegisterWindowClass(windowClass))
            return 0;
    }
    char title[kTitleLoadSize];
    LoadStringResource(titleStringId, title, kTitleLoadSize);
    StrCopyN(EngineGlobals::mWindowTitle, title, EngineGlobals::kWindowTitleSize);
    CreateEngineServices();

    WindowHandle window = CreateMainWindow(className, menuId);
    if (!window)
        return 0;
    ShowMainWindow(window, icon);

    // Static, so the vector and the words it points to outlive the factory call.
    static char* arguments[kMaxArguments + 1];
    int count = SplitCommandLine(commandLine, arguments);
    // Stored globally before Init, so code and messages running during Init can find the
    // application.
    EngineGlobals::mApplication = factory ? factory(arguments, count) : nullptr;
    if (EngineGlobals::mApplication)
        EngineGlobals::mApplication->Init(window, instance);
    gAccelerators = acceleratorId ? LoadAcceleratorResource(acceleratorId) : nullptr;

    RunLoop(window);

    // If a close message already deleted the application, this and the next call do nothing.
    ExitSplash();
    DeleteApplication();
    // Deleted after the application, so the registry is still there while the application is torn
    // down.
    delete EngineGlobals::mObjectRegistry;
    EngineGlobals::mObjectRegistry = nullptr;
    return 0;
}
