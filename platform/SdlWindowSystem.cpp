/*
 * Keeps platform windows on top of SDL and turns SDL's events into window messages. mNative owns
 * one record per window; a handle is the address of such a record, and calls that take a handle
 * look it up there before they touch SDL. Events travel the other way: the poll and wait calls
 * pass them to Translate, which finds the window by its SDL id and posts the resulting messages.
 * Creating a window or asking for the screen size starts SDL video on demand, while polling and
 * waiting do nothing until it runs.
 */
#include "platform/SdlWindowSystem.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

#include "platform/SdlGlContext.h"
#include "platform/SdlVideo.h"

namespace {

// Creates the window hidden, so nothing appears until ShowWindowNormal. OpenGL is tried first and
// a plain window second; null means that both attempts failed.
SDL_Window* CreateSdlWindow(const WindowCreateParams& params, int x, int y, int width, int height,
                            const ScreenSize& screen)
{
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (params.style & kWindowStyle_Popup) {
        flags |= SDL_WINDOW_BORDERLESS;
        // Only a popup that covers the whole screen becomes fullscreen: on a 1920x1080 screen,
        // 1920x1080 at 0,0 does, while 800x600 stays a borderless window. SDL_WINDOWPOS_UNDEFINED
        // is a large positive number, so a popup left at the default position fails the x and y
        // tests.
        if (x <= 0 && y <= 0 && width >= screen.width && height >= screen.height)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (params.style & kWindowStyle_Topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // These must be set before SDL_CreateWindow, because the window's pixel format is chosen there
    // and cannot be changed later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow(params.title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
    if (!window) {
        // A driver without OpenGL (SDL's "dummy") still gets its window; the display finds out.
        std::fprintf(stderr, "SDL window with OpenGL: %s\n", SDL_GetError());
        window = SDL_CreateWindow(params.title.c_str(), x, y, width, height, flags);
    }
    return window;
}

// The window's background is black until the display draws into it.
void ClearToBlack(SDL_Window* window)
{
    // Windows from the fallback without OpenGL lack this flag and have no context to clear with.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) || !SdlGlMakeCurrent(window))
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window is double buffered, so the clear becomes visible only with the swap.
    SDL_GL_SwapWindow(window);
}

// Reads the buttons and modifiers SDL holds at the time of the call, not those stored in an event.
// The flags combine: the left button with Shift held gives kMouseKey_LButton | kMouseKey_Shift.
uint32_t HeldMouseFlags()
{
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    uint32_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= kMouseKey_LButton;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= kMouseKey_RButton;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= kMouseKey_MButton;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        flags |= kMouseKey_Shift;
    if (mod & KMOD_CTRL)
        flags |= kMouseKey_Control;
    return flags;
}

} // namespace

SdlWindowSystem& SdlWindowSystem::Instance()
{
    static SdlWindowSystem* instance = new SdlWindowSystem;  // lives until the process ends
    return *instance;
}

SdlWindowSystem::~SdlWindowSystem() = default;

// Compares addresses without dereferencing the handle, so a null or unknown handle gives nullptr
// and the callers skip their SDL call.
SDL_Window* SdlWindowSystem::NativeWindow(WindowHandle window) const
{
    for (const auto& native : mNative)
        if (native.get() == window)
            return static_cast<SDL_Window*>(native->native);
    return nullptr;
}

// SDL events name their window by number. An id that matches no record gives nullptr, which the
// event code treats as input for someone else.
WindowHandle SdlWindowSystem::FindByWindowId(uint32_t windowId) const
{
    for (const auto& native : mNative)
        if (native->id == windowId)
            return native.get();
    return nullptr;
}

ScreenSize SdlWindowSystem::GetScreenSize()
{
    SDL_DisplayMode mode;
    // The order matters: the display can be queried only once video runs, and mode is filled in
    // only when the query succeeds.
    if (!StartSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return {mode.w, mode.h};
}

// SDL sizes windows by their client area and the window manager adds its frame outside.
FrameMetrics SdlWindowSystem::GetFrameMetrics() { return {}; }

void SdlWindowSystem::SetWindowIcon(WindowHandle, IconHandle) {}

void SdlWindowSystem::SetWindowTitle(WindowHandle window, const char* title)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_SetWindowTitle(sdl, title ? title : "");
}

void SdlWindowSystem::ShowWindowNormal(WindowHandle window)
{
    // The lookup comes before window->shown is touched, so only a handle found in mNative is
    // dereferenced.
    SDL_Window* sdl = NativeWindow(window);
    if (!sdl)
        return;
    // Only the first show clears: later the display's own context draws into the window.
    bool firstShow = !window->shown;
    window->shown = true;
    SDL_ShowWindow(sdl);
    // Showing alone would leave a minimized or maximized window in that state.
    SDL_RestoreWindow(sdl);
    if (firstShow)
        ClearToBlack(sdl);
}

void SdlWindowSystem::MinimizeWindow(WindowHandle window)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_MinimizeWindow(sdl);
}

void SdlWindowSystem::UpdateWindow(WindowHandle) {}

void SdlWindowSystem::SetFocus(WindowHandle window)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_SetWindowInputFocus(sdl);
}

void SdlWindowSystem::RaiseWindow(WindowHandle window)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_RaiseWindow(sdl);
}

void SdlWindowSystem::MakeTopmost(WindowHandle window)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
}

void SdlWindowSystem::ResizeWindow(WindowHandle window, int width, int height)
{
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_SetWindowSize(sdl, width, height);
}

void SdlWindowSystem::ValidateWindow(WindowHandle) {}

// Subtracts the client area's origin: with the window at 100,50 the screen point 130,70 becomes
// 30,20. For an unknown handle the origin stays 0,0 and the point comes back unchanged.
WindowPoint SdlWindowSystem::ScreenToClient(WindowHandle window, WindowPoint point)
{
    int x = 0, y = 0;
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_GetWindowPosition(sdl, &x, &y);
    return {point.x - x, point.y - y};
}

WindowPoint SdlWindowSystem::ClientToScreen(WindowHandle window, WindowPoint point)
{
    int x = 0, y = 0;
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_GetWindowPosition(sdl, &x, &y);
    return {point.x + x, point.y + y};
}

WindowRect SdlWindowSystem::GetWindowRect(WindowHandle window)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (SDL_Window* sdl = NativeWindow(window)) {
        SDL_GetWindowPosition(sdl, &x, &y);
        SDL_GetWindowSize(sdl, &w, &h);
    }
    // Right and bottom lie one past the last pixel: 640x480 at 100,50 gives 100,50,740,530.
    return {x, y, x + w, y + h};
}

WindowRect SdlWindowSystem::GetClientRect(WindowHandle window)
{
    int w = 0, h = 0;
    if (SDL_Window* sdl = NativeWindow(window))
        SDL_GetWindowSize(sdl, &w, &h);
    return {0, 0, w, h};
}

// Returns a handle that mNative owns and that stays valid until DestroyNativeWindow, or null when
// video, the size or the SDL window fails.
WindowHandle SdlWindowSystem::CreateNativeWindow(const WindowCreateParams& params, const WindowClass&)
{
    if (!StartSdlVideo())
        return nullptr;
    FrameMetrics frame = GetFrameMetrics();
    int width = params.width;
    int height = params.height;
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    // The requested size of an overlapped window includes its frame, but SDL wants the client
    // area. A frame 4 wide would take 8 off the width, one for each side.
    if (params.style & kWindowStyle_Overlapped) {
        width -= 2 * frame.sizingFrameWidth;
        height -= 2 * frame.sizingFrameHeight + frame.captionHeight;
    }
    if (!params.useDefaultPosition) {
        x = params.x;
        y = params.y;
        // The client area starts inside the frame, so the position moves by one frame side, not
        // two.
        if (params.style & kWindowStyle_Overlapped) {
            x += frame.sizingFrameWidth;
            y += frame.sizingFrameHeight + frame.captionHeight;
        }
    }
    // Checked after the subtraction, since the frame can use up a small window's size.
    if (width <= 0 || height <= 0)
        return nullptr;
    SDL_Window* sdl = CreateSdlWindow(params, x, y, width, height, GetScreenSize());
    if (!sdl) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }
    // The record has its own heap allocation, so its address, which is the handle, does not change
    // when mNative grows.
    auto native = std::make_unique<PlatformWindow>();
    native->native = sdl;
    native->id = SDL_GetWindowID(sdl);
    mNative.push_back(std::move(native));
    return mNative.back().get();
}

void SdlWindowSystem::DestroyNativeWindow(WindowHandle window)
{
    for (auto it = mNative.begin(); it != mNative.end(); ++it) {
        if (it->get() == window) {
            // The context must go first, while the SDL window it belongs to still exists.
            SdlGlForget(static_cast<SDL_Window*>((*it)->native));
            SDL_DestroyWindow(static_cast<SDL_Window*>((*it)->native));
            // Frees the record, so the handle dangles from here on. The erase also invalidates the
            // iterator, hence the immediate return.
            mNative.erase(it);
            return;
        }
    }
}

void SdlWindowSystem::PollSystemMessages()
{
    if (!SdlVideoStarted())
        return;
    SDL_Event event;
    // Empties the queue, in the order the events arrived.
    while (SDL_PollEvent(&event))
        Translate(event);
}

void SdlWindowSystem::WaitSystemMessage()
{
    if (!SdlVideoStarted())
        return;
    // Wakes now and then, so that the pump also answers requests of another copy.
    SDL_Event event;
    // Handles at most one event; others stay queued for the next poll or wait. A timeout
    // translates nothing.
    if (SDL_WaitEventTimeout(&event, kWaitSliceMs))
        Translate(event);
}

void SdlWindowSystem::Post(const std::vector<WindowMessage>& messages)
{
    for (const WindowMessage& message : messages)
        PostWindowMessage(message);
}

void SdlWindowSystem::Translate(const SDL_Event& event)
{
    std::vector<WindowMessage> messages;
    switch (event.type) {
    case SDL_QUIT:
        // A quit request names no window, so the oldest one still open receives the close message.
        if (!mNative.empty())
            messages.push_back({mNative.front().get(), kWindowMessage_Close, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        // Posts its messages itself, so the local list stays empty for these events.
        TranslateWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent key;
        // The modifiers come from the event, so they match the moment of the key press even when
        // it is read later.
        SDL_Keymod mod = static_cast<SDL_Keymod>(event.key.keysym.mod);
        key.codes = TranslateSdlKey(event.key.keysym.sym, event.key.keysym.scancode, (mod & KMOD_NUM) != 0);
        key.down = event.type == SDL_KEYDOWN;
        key.repeat = event.key.repeat != 0;
        key.altHeld = (mod & KMOD_ALT) != 0;
        key.controlHeld = (mod & KMOD_CTRL) != 0;
        mTranslator.TranslateKey(FindByWindowId(event.key.windowID), key, messages);
        break;
    }
    // Typed characters arrive as separate events from the key presses, as UTF-8 that may hold more
    // than one character.
    case SDL_TEXTINPUT:
        mTranslator.TranslateText(FindByWindowId(event.text.windowID), event.text.text, messages);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        WindowMessage message;
        if (MessageTranslator::MouseButtonMessage(FindByWindowId(event.button.windowID), event.button.button,
                                                  event.type == SDL_MOUSEBUTTONDOWN, event.button.x,
                                                  event.button.y, HeldMouseFlags(), message))
            messages.push_back(message);
        break;
    }
    default:
        break;
    }
    // Input that names no window of ours (it went elsewhere) is dropped.
    std::erase_if(messages, [](const WindowMessage& m) { return m.window == nullptr; });
    Post(messages);
}

void SdlWindowSystem::TranslateWindowEvent(const SDL_Event& event)
{
    WindowHandle window = FindByWindowId(event.window.windowID);
    // Events may still be queued for a window that has since been destroyed; they end here.
    if (!window)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostWindowMessage({window, kWindowMessage_ActivateApp, 1, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostWindowMessage({window, kWindowMessage_ActivateApp, 0, 0});
        break;
    case SDL_WINDOWEVENT_MOVED:
        // For a move, data1 and data2 hold the new x and y, packed together into the message's
        // last parameter.
        PostWindowMessage({window, kWindowMessage_Move, 0, PackPoint(event.window.data1, event.window.data2)});
        break;
    default:
        break;
    }
}
