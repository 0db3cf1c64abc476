#pragma once

class GEngine;

// The program's entry: makes this process the only running copy (a second copy asks the first
// to come to the front and returns 0 at once), reads the display switches of the command line and
// runs the engine's runner with CreateGameApp. Returns the exit code.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// The display switches the entry reads, with the command line split at blanks, commas and tabs
// (at most kEntryCommandLineSize - 1 characters are looked at): the requested client size becomes
// 800 x 600 and full screen on, "-window" / "-fullscreen" set full screen off / on, and
// "-screensize" W H sets GameApp's default 3D resolution when W >= 320 and H >= 240 (a W of 0
// reads no H). Null reads as empty.
void ReadEntrySwitches(const char* commandLine);
constexpr int kEntryCommandLineSize = 2048;

// Creates the game application over the runner's argument vector.
GEngine* CreateGameApp(char** arguments, int count);
