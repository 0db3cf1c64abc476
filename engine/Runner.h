#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

class GEngine;

// The engine's main program: the window, the engine services, the application, the message pump
// and the frame loop, the exit screen and the shutdown. Everything runs on the main thread.

// Creates the application from the argument vector (count words and a terminating null).
using ApplicationFactory = GEngine* (*)(char** arguments, int count);

// The runner's copy of the command line holds at most kCommandLineSize - 1 characters; the
// argument vector at most kMaxArguments words and its terminating null. Further characters and
// words are ignored.
constexpr int kCommandLineSize = 1000;
constexpr int kMaxArguments = 19;
// The window title is loaded into a buffer of this size.
constexpr int kTitleLoadSize = 100;
// The exit screen shows for at least kSplashMinMs, then until a key or button is held or
// kSplashMaxExtraMs more have passed; it polls every kSplashPollMs.
constexpr uint32_t kSplashMinMs = 5000;
constexpr uint32_t kSplashMaxExtraMs = 30000;
constexpr uint32_t kSplashPollMs = 10;

// Runs the program: registers the window class (unless a previous instance is given), loads the
// title string, creates the engine services and the window (full screen or windowed after
// EngineGlobals), splits the command line, creates the application through the factory,
// initialises it, runs the loop until the quit message, shows the exit screen and deletes the
// application and the object registry. The instance, show command and icon have no effect here
// beyond their place; menu and accelerator ids of 0 mean none. Returns 0 in every case (also when
// the class or the window cannot be made). An exception from a message handler propagates after
// ShutdownApplication.
int RunApplication(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                   ApplicationFactory factory, int menuId, int acceleratorId, int titleStringId,
                   int iconId, const char* className);

// Creates the SystemInfo record and the ObjectRegistry and stores them in EngineGlobals.
void CreateEngineServices();

// Copies the command line (null reads as empty) into the runner's static buffer, cut to
// kCommandLineSize - 1 characters, and splits the copy at blanks and tabs into arguments
// (quotes have no meaning). Writes at most kMaxArguments pointers into the static copy and a
// terminating null to arguments, which holds kMaxArguments + 1 pointers, and returns the count.
// The words stay valid until the next call.
int SplitCommandLine(const char* commandLine, char** arguments);

// Turns a cursor position in screen coordinates into application coordinates: windowed, the
// client coordinates of the window; full screen, scaled by 5/4 when the screen is narrower than
// the requested client width, then clamped to 0 .. the requested client size, and when clamped
// at the far edge the system cursor is moved to the clamped point.
void ClampCursor(WindowHandle window, WindowPoint* point);

// The code that reaches the application for a key-down (character false) or character
// (character true) under the keyboard layout's language word; unchanged unless the layout's
// table lists it.
int RemapLayoutCode(uint16_t language, int code, bool character);

// The exit screen, when an application exists and no fatal error is in progress: the exit music
// and picture, then a wait of kSplashMinMs, then until space, escape, enter or a mouse button is
// held or kSplashMaxExtraMs more have passed. Messages are not pumped meanwhile.
void ExitSplash();

// When an application exists: deletes it and clears it in EngineGlobals, then destroys its window
// if that still exists. Without an application it does nothing.
void ShutdownApplication();

// The window procedure: turns window messages into the application's operations. An exception
// escaping a handler runs ShutdownApplication and continues to the caller.
MessageResult MainWndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
