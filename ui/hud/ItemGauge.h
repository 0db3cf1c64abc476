#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Sprite.h"
#include "ui/hud/HudElement.h"
#include "world/RenderObject.h"

// A screen rectangle handed to the world render: a sprite's part blitted, or a filled rectangle.
class HudPicture : public RenderObject {
public:
    HudPicture();
    const char* TypeName() const override { return "hudpicture"; }

    void Render(Frustum* view, RenderObject** objects, int count) override;
    void UpdateBounds() override {}

    PolySprite mSprite;
};

// The weapon-status icon of an item, the second base of every gauge: three frames side by side
// (normal, selected, unavailable) on a coloured rectangle, with the item's count printed into the
// first two frames of the icon sprite itself.
class HudItemIcon {
public:
    enum State : int32_t { kState_Normal = 0, kState_Selected = 1, kState_Unavailable = 2 };
    static constexpr int kFrames = 3;
    static constexpr int kBlinkFrames = 4;
    // Counts above this are not printed.
    static constexpr int kMaxPrintedCount = 999;
    // The count's baseline offset from the frame's bottom.
    static constexpr int kCountRise = 13;
    // Windows colour words (0x00BBGGRR); the erase colour is the sprite's colour key.
    static constexpr uint32_t kEraseColour = 0xFF00FF;
    static constexpr uint32_t kNormalCountColour = 0xFFB763;
    static constexpr uint32_t kSelectedCountColour = 0x32B4FF;
    // Background colours (ARGB) of the states; an icon without a key always has the last.
    static constexpr uint32_t kBackgrounds[kFrames] = {0x7F4673A0, 0x7FDA9E4C, 0x7F4A4A4A};

    HudItemIcon() = default;
    virtual ~HudItemIcon() = default;
    HudItemIcon(const HudItemIcon&) = delete;
    HudItemIcon& operator=(const HudItemIcon&) = delete;

    // The icon sprite, its offset from the screen centre, the game button that selects the item
    // (-1 none), the inventory index whose count shows (0 none), whether the count shows, the state.
    virtual void Init(const char* icon, int offsetX, int offsetY, int key, int item, int showsCount, int state);
    // Places the icon by the screen centre.
    virtual void OnWindowResize();
    // One frame less of blinking.
    virtual void TickBlink();
    // The icon's key pressed on an icon that is not unavailable: selected, blinking. Answers 0.
    virtual int OnKey(int button, int pressed);
    // The background and the picture of the state's frame: 2 objects, or 0 without a sprite or
    // with room for fewer.
    virtual int CollectDrawables(RenderObject** out, int capacity);
    // Prints the count into the sprite when it shows counts and the count is 0 to 999, wiping
    // out the count printed before; a count of 0 makes the icon unavailable.
    virtual void SetCount(int count);
    // The picture alone straight onto the back buffer, for a render that cannot show blits.
    void DrawPicture() { mPicture.mSprite.Draw(nullptr); }

    void SetState(int state) { mState = state; }
    int GetKey() const { return mKey; }
    int GetItem() const { return mItem; }
    int GetState() const { return mState; }
    int GetBlink() const { return mBlink; }
    int GetLastCount() const { return mLastCount; }
    int GetFrameWidth() const { return mFrameWidth; }
    int GetFrameHeight() const { return mFrameHeight; }
    ResourceHandle GetIconSprite() const { return mPicture.mSprite.mSprite; }
    const HudPicture& GetBackground() const { return mBackground; }
    const HudPicture& GetPicture() const { return mPicture; }
    // Pixels from a frame's right edge to where a count starts.
    static int CountInset(int count);

private:
    void PrintCount(int count, uint32_t normal, uint32_t selected);

    int32_t mIconOffsetX = 0;
    int32_t mIconOffsetY = 0;
    int32_t mIconX = 0;
    int32_t mIconY = 0;
    int32_t mState = kState_Unavailable;
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    HudPicture mBackground;
    HudPicture mPicture;
    int32_t mBlink = 0;
    int32_t mKey = -1;
    int32_t mItem = 0;
    int32_t mShowsCount = 0;
    int32_t mLastCount = 0;
    // What the sprite's frames now carry, -1 for nothing; a count that is not printed leaves it.
    int32_t mPrintedCount = -1;
};

// The reticle of the shown item in panel 0, drawn in the middle of the screen: dim while the
// inventory is busy, lit while the use test answers lit, with the tick while a use target is in
// reach; it enables the HUD's exit button while the target is an exit.
class HudReticle : public HudElement {
public:
    static constexpr int kTickFrames = 2;
    static constexpr float kTickFrameTime = 0.5f;

    // The three reticle sprites; the dim one may be null or "" (none).
    HudReticle(const char* normal, const char* lit, const char* dim);
    ~HudReticle() override;

    void OnWindowResize() override;
    void Draw() override;
    int HandleCommand(int, int) override { return 0; }
    void SetDimmed(int dimmed) override { mDimmed = dimmed; }
    int CollectDrawables(RenderObject**, int) override { return 0; }

    int IsDimmed() const { return mDimmed; }
    // The sprite drawn last, 0 before the first draw.
    ResourceHandle GetDrawnSprite() const { return mDrawnSprite; }
    int GetReticleX() const { return mReticleX; }
    int GetReticleY() const { return mReticleY; }

protected:
    ResourceHandle mNormal = 0;
    ResourceHandle mLit = 0;
    ResourceHandle mDim = 0;
    int32_t mReticleX = 0;
    int32_t mReticleY = 0;
    HudSpriteStrip* mTick = nullptr;
    int32_t mDimmed = 0;
    ResourceHandle mDrawnSprite = 0;
};

// The gauge of a used item: while the left mouse button is held on the client, the pending action
// word gets the itemuse bit, so a gun fires and a tool works for as long as it is held.
class ItemGauge : public HudReticle, public HudItemIcon {
public:
    static constexpr uint32_t kItemUseBit = 0x200000;
    static constexpr int kUseButton = 1; // lmouse

    ItemGauge(const char* normal, const char* lit, const char* dim) : HudReticle(normal, lit, dim) {}

    void Update() override;
};

// The gauge of a thrown item: holding the left button winds the throw strength up by 2 a frame
// to 100, shown on the slider; letting go throws with that strength.
class ThrowGauge : public HudReticle, public HudItemIcon {
public:
    static constexpr int kUseButton = 1; // lmouse
    static constexpr int kStrengthStep = 2;
    static constexpr int kMaxStrength = 100;

    ThrowGauge(const char* normal, const char* lit, const char* dim) : HudReticle(normal, lit, dim) {}

    void Draw() override;
    void Update() override;
    // Takes only lmouse; its release sets the player's use strength and the itemuse bit.
    int HandleCommand(int button, int pressed) override;

    int GetThrowStrength() const { return mThrowStrength; }

private:
    int32_t mThrowStrength = 0;
};

// Frame 0 to 9 of "UI_SLIDER_STRIP" under the screen centre (frames out of range are clamped).
void DrawHudSlider(int frame);
