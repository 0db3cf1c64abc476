#pragma once

#include <cstdint>

#include "ui/hud/HudElement.h"

class RenderObject;

// The weapon-status icon of an item: the second base of every gauge. This is its least form:
// it keeps its key, item, state and blink; it draws nothing and writes no render objects.
class HudItemIcon {
public:
    enum State : int32_t { kState_Normal = 0, kState_Selected = 1, kState_Unavailable = 2 };

    HudItemIcon() = default;
    virtual ~HudItemIcon() = default;
    HudItemIcon(const HudItemIcon&) = delete;
    HudItemIcon& operator=(const HudItemIcon&) = delete;

    // The icon sprite, its offset from the screen centre, the game button that selects the item
    // (-1 none), the inventory index whose count shows (0 none), whether the count shows, the state.
    virtual void Init(const char* icon, int offsetX, int offsetY, int key, int item, int showsCount, int state);
    virtual void OnWindowResize() {}
    // One frame less of blinking.
    virtual void TickBlink();
    // Answers 0 always.
    virtual int OnKey(int button, int pressed);
    // Writes at most `capacity` render objects; answers how many.
    virtual int CollectDrawables(RenderObject** out, int capacity);
    virtual void SetCount(int count);

    int GetKey() const { return mKey; }
    int GetItem() const { return mItem; }
    int GetState() const { return mState; }
    int GetBlink() const { return mBlink; }

protected:
    int32_t mIconOffsetX = 0;
    int32_t mIconOffsetY = 0;
    int32_t mState = kState_Unavailable;
    int32_t mBlink = 0;
    int32_t mKey = -1;
    int32_t mItem = 0;
    int32_t mShowsCount = 0;
    int32_t mLastCount = 0;
};

// The reticle of the shown item in panel 0. Least form: it keeps its dimmed flag and draws nothing.
class HudReticle : public HudElement {
public:
    HudReticle() = default;
    void SetDimmed(int dimmed) override { mDimmed = dimmed; }
    int IsDimmed() const { return mDimmed; }

protected:
    int32_t mDimmed = 0;
};

// The gauge of a used item: while the left mouse button is held on the client, the pending action
// word gets the itemuse bit, so a gun fires and a tool works for as long as it is held.
class ItemGauge : public HudReticle, public HudItemIcon {
public:
    static constexpr uint32_t kItemUseBit = 0x200000;
    static constexpr int kUseButton = 1; // lmouse

    void Update() override;
};

// The gauge of a thrown item. Least form: it throws nothing of its own yet.
class ThrowGauge : public HudReticle, public HudItemIcon {
public:
    int32_t mThrowStrength = 0;
};
