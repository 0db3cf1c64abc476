#pragma once

// SDL's video and event subsystems, started once for the window system, the input and the
// message boxes of the SDL backends.

// Starts them on first use; true when they run. A failure is written to standard error once.
bool StartSdlVideo();

// True when they run.
bool SdlVideoStarted();

// True when the video driver shows nothing (SDL's "offscreen" and "dummy" drivers, or no display
// at all when video has not been started).
bool SdlVideoIsHeadless();
