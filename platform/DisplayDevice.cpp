#include "platform/DisplayDevice.h"

// The picture goes to the window itself, so the desktop's mode never changes and the system's
// surface is always the one on show.
DisplayDevice::DisplayDevice() = default;
DisplayDevice::~DisplayDevice() = default;

void DisplayDevice::RestoreDisplayMode() {}

void DisplayDevice::FlipToGDISurface() {}
