/*
 * Keeps windows as records in memory, so that window code can run and be examined without a
 * desktop. CreateNativeWindow adds a record and hands out the address of the handle inside it; the
 * other window calls find the record again by that address. With an unknown handle, changes do
 * nothing and queries return a plain default. Polling and waiting run the test's hooks.
 */
#include "platform/FakeWindowSystem.h"

FakeWindowSystem::FakeWindowSystem() = default;

FakeWindowSystem::~FakeWindowSystem() = default;

FakeWindowSystem::FakeWindow* FakeWindowSystem::Find(WindowHandle window)
{
    // Handles are compared by address, not by id. Destroyed windows are still found, since their
    // records stay in the list.
    for (auto& fake : mWindows)
        if (&fake->handle == window)
            return fake.get();
    return nullptr;
}

void FakeWindowSystem::SetWindowIcon(WindowHandle window, IconHandle icon)
{
    if (FakeWindow* fake = Find(window))
        fake->icon = icon;
}

void FakeWindowSystem::SetWindowTitle(WindowHandle window, const char* title)
{
    if (FakeWindow* fake = Find(window))
        fake->titles.emplace_back(title ? title : "");
}

void FakeWindowSystem::ShowWindowNormal(WindowHandle window)
{
    if (FakeWindow* fake = Find(window)) {
        fake->visible = true;
        fake->minimized = false;
        ++fake->showCount;
    }
}

void FakeWindowSystem::MinimizeWindow(WindowHandle window)
{
    if (FakeWindow* fake = Find(window)) {
        // The visible flag is left as it was; ShowWindowNormal is what clears minimized again.
        fake->minimized = true;
        ++fake->minimizeCount;
    }
}

void FakeWindowSystem::SetFocus(WindowHandle window)
{
    if (FakeWindow* fake = Find(window))
        ++fake->focusCount;
}

void FakeWindowSystem::RaiseWindow(WindowHandle window)
{
    if (FakeWindow* fake = Find(window))
        ++fake->raiseCount;
}

void FakeWindowSystem::MakeTopmost(WindowHandle window)
{
    if (FakeWindow* fake = Find(window)) {
        fake->topmost = true;
        ++fake->topmostCount;
    }
}

void FakeWindowSystem::ResizeWindow(WindowHandle window, int width, int height)
{
    if (FakeWindow* fake = Find(window)) {
        fake->params.width = width;
        fake->params.height = height;
    }
}

void FakeWindowSystem::ValidateWindow(WindowHandle window)
{
    if (FakeWindow* fake = Find(window))
        ++fake->validateCount;
}

WindowPoint FakeWindowSystem::ScreenToClient(WindowHandle window, WindowPoint point)
{
    FakeWindow* fake = Find(window);
    if (!fake)
        return point;
    // With a client origin of (4, 23), screen point (10, 30) becomes (6, 7). ClientToScreen adds
    // the same origin back.
    return {point.x - fake->clientOrigin.x, point.y - fake->clientOrigin.y};
}

WindowPoint FakeWindowSystem::ClientToScreen(WindowHandle window, WindowPoint point)
{
    FakeWindow* fake = Find(window);
    if (!fake)
        return point;
    return {point.x + fake->clientOrigin.x, point.y + fake->clientOrigin.y};
}

WindowRect FakeWindowSystem::GetWindowRect(WindowHandle window)
{
    FakeWindow* fake = Find(window);
    if (!fake)
        return {};
    // A default position counts as (0, 0), as it does in CreateNativeWindow, so the outer
    // rectangle and the client origin agree.
    int x = fake->params.useDefaultPosition ? 0 : fake->params.x;
    int y = fake->params.useDefaultPosition ? 0 : fake->params.y;
    return {x, y, x + fake->params.width, y + fake->params.height};
}

WindowRect FakeWindowSystem::GetClientRect(WindowHandle window)
{
    FakeWindow* fake = Find(window);
    if (!fake)
        return {};
    return {0, 0, fake->clientWidth, fake->clientHeight};
}

WindowHandle FakeWindowSystem::CreateNativeWindow(const WindowCreateParams& params, const WindowClass&)
{
    if (failWindowCreation)
        return nullptr;
    auto fake = std::make_unique<FakeWindow>();
    // Ids start at 1 and do not repeat, because destroying a window leaves its record in the list.
    fake->handle.id = static_cast<uint32_t>(mWindows.size() + 1);
    fake->handle.native = fake.get();
    fake->params = params;
    int x = params.useDefaultPosition ? 0 : params.x;
    int y = params.useDefaultPosition ? 0 : params.y;
    fake->clientWidth = params.width;
    fake->clientHeight = params.height;
    // The given size is the outer one, so the frame is taken off it. With a sizing frame of 4 by 4
    // and a caption of 19, a 640 by 480 window at (0, 0) gets its client area at (4, 23), sized
    // 632 by 453.
    if (params.style & kWindowStyle_Overlapped) {
        x += frame.sizingFrameWidth;
        y += frame.sizingFrameHeight + frame.captionHeight;
        fake->clientWidth -= 2 * frame.sizingFrameWidth;
        fake->clientHeight -= 2 * frame.sizingFrameHeight + frame.captionHeight;
    }
    fake->clientOrigin = {x, y};
    mWindows.push_back(std::move(fake));
    // The handle lives inside the separately allocated record, so its address stays good when the
    // list grows.
    return &mWindows.back()->handle;
}

void FakeWindowSystem::DestroyNativeWindow(WindowHandle window)
{
    if (FakeWindow* fake = Find(window))
        fake->destroyed = true;
}

void FakeWindowSystem::PollSystemMessages()
{
    if (onPoll)
        onPoll();
}

void FakeWindowSystem::WaitSystemMessage()
{
    // Counted before the hook runs, so the hook sees its own wait included. Without a hook the
    // call returns at once instead of blocking.
    ++waitCount;
    if (onWait)
        onWait();
}
