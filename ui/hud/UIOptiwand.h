#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "platform/WindowMessages.h"
#include "ui/hud/HudViewport.h"

class Char;

// The small framed view through the optiwand in the top-right corner, shown in panel 2 while the
// optiwand is in hand: its tip 50 units out along the player's aim (short of a wall), its look
// steered by the mouse while the left button is held, up to 89 degrees off the aim.
class UIOptiwand : public HudViewport {
public:
    static constexpr float kReach = 50.0f;
    static constexpr float kWallGap = 4.0f;
    static constexpr uint32_t kTraceMask = 0x1310088;
    static constexpr float kMaxOffset = 1.5533430f; // 89 degrees
    static constexpr int kEdgeGap = 10;
    static constexpr int kIconGap = 3;
    // Above this display width the 1024 frame art is used.
    static constexpr int kSmallArtWidth = 800;
    static constexpr int kButton_LMouse = 1;
    static constexpr int kButton_Optiwand = 25;

    // The player must outlive the view (null shows nothing).
    explicit UIOptiwand(Char* player);

    // Loads the frame art of the display's size and lays the frame, the view and the icon out.
    void OnWindowResize() override;
    void Draw() override;
    // The frame's lmouse starts and stops the steering; optiwand recentres it.
    int HandleCommand(int button, int pressed) override;
    // While steering: the cursor's offset from the centre turns the wand, then goes back; 1.
    int MouseStep() override;
    void SetDimmed(int) override {}

    // Both wand offsets back to 0.
    virtual int ResetAim();

    float GetHeadingOffset() const { return mHeadingOffset; }
    float GetPitchOffset() const { return mPitchOffset; }
    int IsSteering() const { return mSteering; }
    int IsLaidOut() const { return mLaidOut; }
    WindowPoint GetFramePosition(int piece) const { return piece >= 0 && piece < 4 ? mFramePositions[piece] : WindowPoint{}; }
    WindowPoint GetIconPosition() const { return mIconPosition; }
    // The tip of the wand's last draw, where its view was rendered from.
    const Vector3& GetTip() const { return mTip; }

private:
    enum Piece { kTop = 0, kLeft = 1, kRight = 2, kBottom = 3 };

    Char* mPlayer = nullptr;
    ResourceHandle mFrame[4] = {};
    WindowPoint mFramePositions[4] = {};
    ResourceHandle mIcon = 0;
    WindowPoint mIconPosition{};
    float mHeadingOffset = 0.0f;
    float mPitchOffset = 0.0f;
    int32_t mSteering = 0;
    float mHeadingScale = 0.005f;
    float mPitchScale = 0.005f;
    int32_t mLaidOut = 0;
    Vector3 mTip{};
};
