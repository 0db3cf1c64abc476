#pragma once

// The program's own resources: its string table, icons and accelerator tables. The program
// registers its strings before it starts the runner; there are no icon or accelerator tables in
// this build.

struct PlatformIcon;
using IconHandle = const PlatformIcon*;
struct PlatformAccelerators;
using AcceleratorHandle = const PlatformAccelerators*;

// Adds or replaces the text of a string resource.
void SetStringResource(int id, const char* text);

// Copies the string resource into the buffer of size characters, cut to size - 1 characters and
// terminated. Returns the number of characters copied; 0 (and an empty buffer) when there is no
// such string. A size of 0 or less writes nothing.
int LoadStringResource(int id, char* buffer, int size);

// The icon of the id; id 0 answers the system's application icon. Null when there is no such icon.
IconHandle LoadIconResource(int id);

// The accelerator table of the id, or null when there is none.
AcceleratorHandle LoadAcceleratorResource(int id);

struct WindowMessage;
// True when the table turned the message into a command (it is then done). Null table: false.
bool TranslateAcceleratorMessage(AcceleratorHandle table, const WindowMessage& message);
