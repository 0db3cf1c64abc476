#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "engine/UIObject.h"
#include "platform/WindowMessages.h"

class InboundQueue;
class UIWindow;

// Owns its windows: deleting the array (with ownership set) deletes each window once.
using WindowArray = PtrArrayOf<UIWindow>;

// The base of everything drawn in screen space or taking input, and of the two worlds. The
// operations below form one fixed table of 19 with empty defaults (the destructor and
// HandleMessage first, the network entry third, the reserved slot last), so a container can
// forward any event without knowing the window's kind. Input operations answer non-zero when the
// window takes the event; a container offering it to several windows stops at the first taker.
// Every window tests its own visible flag before it draws, updates or takes input.
class UIWindow : public UIObject {
public:
    // Growth step of the child array.
    static constexpr int kChildGrowBy = 20;

    // Registers the window; it starts hidden at the given top-left corner with no children.
    explicit UIWindow(WindowPoint position = {});
    // Deletes the child windows and unregisters.
    ~UIWindow() override;

    // Posted messages; the base ignores them and answers 0.
    int HandleMessage(int code, void* data, int size) override;
    // Network messages; only the server and the client take them.
    virtual void OnMessage(uint32_t session, int32_t destination, int32_t sender, uint32_t type,
                           const void* data, uint32_t size);
    virtual int OnLButtonDown(WindowPoint point);
    virtual int OnMButtonDown(WindowPoint point);
    virtual int OnRButtonDown(WindowPoint point);
    virtual int OnMouseMove(WindowPoint point);
    virtual int OnLButtonUp(WindowPoint point);
    virtual int OnMButtonUp(WindowPoint point);
    virtual int OnRButtonUp(WindowPoint point);
    virtual int OnKeyDown(int key, int keyData);
    virtual int OnKeyUp(int key, int keyData);
    virtual int OnChar(int code, int keyData);

    // Once per frame; the base does nothing.
    virtual void Update();
    // The visible flag is a flag, not a count: one Hide undoes any number of Shows.
    virtual void Hide();
    virtual void Show();
    // Moves the top-left corner.
    virtual void SetPosition(WindowPoint point);
    // Once per frame; the base draws nothing.
    virtual void Draw();
    // The table's last slot, which no window overrides; answers 0.
    virtual int Reserved(int first, int second);

    // Past the table: the world's queue that the in-process transports fill; null (the base) for
    // every other window.
    virtual InboundQueue* GetInboundQueue() { return nullptr; }

    bool IsVisible() const { return mVisible != 0; }
    WindowPoint GetPosition() const { return {mX, mY}; }
    WindowArray& GetChildren() { return mChildren; }

protected:
    int32_t mVisible = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    WindowArray mChildren{kChildGrowBy};
};

// A mouse operation of the window table, as WindowList::DispatchFirst takes it.
using MouseOperation = int (UIWindow::*)(WindowPoint point);
