#pragma once

#include <cstdint>

#include "engine/String.h"
#include "ui/UIWindow.h"

// The target of the console's logging commands: it keeps a log file name and a logging flag.
// Logging is never switched on in this build, so nothing is written to the file; it can only be
// deleted. Draws nothing and takes no input.
class LogWindow : public UIWindow {
public:
    // The application's log file, a plain name in the working directory: the game keeps its files
    // beside its data rather than at the root of a drive.
    static constexpr const char* kDefaultFileName = "trovlog.txt";

    // Registers the window; copies the name, no file open, logging off.
    explicit LogWindow(const char* fileName);
    ~LogWindow() override;

    // Switches logging off when it is on (traced); otherwise nothing.
    void Disable();

    // Deletes the file of the log name from the file system; a missing file is no error.
    void ClearLogFile();

    const char* GetFileName() const { return mFileName.Text(); }
    bool IsLogging() const { return mLogging != 0; }

private:
    String mFileName;
    int32_t mFile = -1;    // no file is ever opened
    int32_t mLogging = 0;
};
