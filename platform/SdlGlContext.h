#pragma once

struct SDL_Window;

// The one OpenGL context of an SDL window, shared by the display's presentation and its 3D
// device: made on first use, kept until the window goes.

// Makes the window's context current, creating it first; false when the window has none.
bool SdlGlMakeCurrent(SDL_Window* window);
// Deletes the window's context; the window system calls it before destroying the window.
void SdlGlForget(SDL_Window* window);
