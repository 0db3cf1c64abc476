#pragma once

// The display device of an adapter, our stand-in for its DirectDraw object. The engine creates
// one for the primary adapter when it sets up the display and deletes it on shutdown. It has no
// display modes or surfaces yet: there is no mode to leave and no system surface to go back to.
class DisplayDevice {
public:
    DisplayDevice();
    ~DisplayDevice();
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;

    // Puts the desktop's display mode back; the program's own mode ends here.
    void RestoreDisplayMode();
    // Shows the system's surface instead of the program's, so a message box can be seen.
    void FlipToGDISurface();
};
