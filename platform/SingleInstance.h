#pragma once

class WindowSystem;

// The program's guard against a second running copy: an advisory lock on a file named after the
// copy's name in the user's runtime directory (XDG_RUNTIME_DIR when the lock can be made and held
// there, else a directory of the user in TMPDIR or /tmp, made with mode 0700). The system drops the lock when the
// process ends, however it ends, so a copy that crashed never blocks the next one. The lock file
// names a Unix socket on which the holder takes requests to bring its window forward.

// Takes the lock of `name` for the rest of the process and starts listening for requests.
// Returns true when this process holds it now (also when no lock can be made at all: the guard
// then guards nothing, and standard error says so), false when another running process holds it.
bool AcquireSingleInstance(const char* name);

// Asks the copy holding the lock of `name` to bring its top-level window of the class forward.
// Returns false when no request could be delivered.
bool ActivateRunningInstance(const char* name, const char* className);

// Answers the requests that have arrived: the first window of the requested class is shown,
// brought to the top and given the focus. The window system's pump calls it; it never blocks for
// long. Returns the number of requests answered.
int AnswerActivationRequests(WindowSystem& windows);

// Gives the lock and the listener up (tests; the program keeps them until it ends).
void ReleaseSingleInstance();
