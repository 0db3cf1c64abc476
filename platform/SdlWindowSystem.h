#pragma once

#include <memory>
#include <vector>

#include "platform/MessageTranslation.h"
#include "platform/WindowSystem.h"

struct SDL_Window;
union SDL_Event;

// The window system on SDL: OpenGL-capable windows (a borderless desktop-sized window for full
// screen), SDL's events translated into window messages. SDL's quit event (the last window
// closed, or SIGINT/SIGTERM) arrives as the close message, so the program ends through its
// usual close path.
class SdlWindowSystem final : public WindowSystem {
public:
    static SdlWindowSystem& Instance();

    // The longest a wait for events blocks before the pump looks around again.
    static constexpr int kWaitSliceMs = 250;

    ~SdlWindowSystem() override;

    // The SDL window behind a window of this system, for the display's OpenGL context; null
    // for other handles.
    SDL_Window* NativeWindow(WindowHandle window) const;

    ScreenSize GetScreenSize() override;
    FrameMetrics GetFrameMetrics() override;
    void SetWindowIcon(WindowHandle window, IconHandle icon) override;
    void SetWindowTitle(WindowHandle window, const char* title) override;
    void ShowWindowNormal(WindowHandle window) override;
    void MinimizeWindow(WindowHandle window) override;
    void UpdateWindow(WindowHandle window) override;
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
    SdlWindowSystem() = default;

    WindowHandle FindByWindowId(uint32_t windowId) const;
    void Translate(const SDL_Event& event);
    void TranslateWindowEvent(const SDL_Event& event);
    void Post(const std::vector<WindowMessage>& messages);

    std::vector<std::unique_ptr<PlatformWindow>> mNative;
    MessageTranslator mTranslator;
};
