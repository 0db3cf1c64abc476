#pragma once

#include <cstdint>

#include "ui/hud/HudElement.h"
#include "ui/hud/HudViewport.h"

class Char;

// The helmet-camera view of one officer of the element, shown in panel 2. Least form: it keeps
// the officer it is pointed at and draws nothing.
class RemoteView : public HudElement {
public:
    // The officer may be null (no officer to show).
    explicit RemoteView(Char* officer);

    virtual void SetOfficer(Char* officer);
    // Stops the view's noise when it plays.
    virtual void StopSound() {}

    Char* GetOfficer() const { return mOfficer; }

private:
    Char* mOfficer = nullptr;
};

// The death camera that replaces the player view in the main panel once the player is down: a
// full-screen main view. Least form: it remembers that its sequence has started and holds the
// player's last view (where the player's eye is, the way the character aims).
class CameraView : public HudViewport {
public:
    explicit CameraView(Char* player);

    void Draw() override;

    // Starts the death sequence.
    virtual void Start();
    virtual void SetMode(int mode);

    int IsStarted() const { return mStarted; }
    int GetMode() const { return mMode; }

private:
    Char* mPlayer = nullptr;
    int32_t mStarted = 0;
    int32_t mMode = 0;
};
