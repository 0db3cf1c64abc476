/*
 * Keeps a log file's name and a logging flag; an empty name deletes nothing, and the result of
 * deleting is ignored.
 */
#include "game/LogWindow.h"

#include <cstdio>

#include "game/DebugTrace.h"

LogWindow::LogWindow(const char* fileName) : mFileName(fileName) {}

LogWindow::~LogWindow() { mFileName.DestroyString(); }

void LogWindow::Disable()
{
    if (!mLogging)
        return;
    DebugTrace("Logging disabled");
    mLogging = 0;
}

void LogWindow::ClearLogFile()
{
    if (!mFileName.IsEmpty())
        std::remove(mFileName.Text());
}
