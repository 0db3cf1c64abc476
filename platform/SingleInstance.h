#pragma once

// The program's guard against a second running copy: an advisory lock on a file named after the
// copy's name in the user's runtime directory (XDG_RUNTIME_DIR, else a directory of the user
// under /tmp). The system drops the lock when the process ends, however it ends, so a copy that
// crashed never blocks the next one.

// Takes the lock of `name` for the rest of the process. Returns true when this process holds it
// now (also when the lock file cannot be made at all: the guard then guards nothing), false when
// another running process holds it.
bool AcquireSingleInstance(const char* name);

// Asks the copy holding the lock to bring its window to the front. Returns false when the
// platform offers no way to reach another process's window (the case with SDL).
bool ActivateRunningInstance(const char* name);
