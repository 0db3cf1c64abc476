/*
 * Holds one log handle for the whole process. Open has to come before Write, whose texts are
 * dropped otherwise, and Close resets the handle for a later Open.
 */
#include "ai/navigation/AIDebugLog.h"

#include <cstdio>

#include "platform/FileSystem.h"

namespace {

std::FILE* sFile = nullptr;

}  // namespace

void AIDebugLog::Open()
{
    if (sFile == nullptr)
        sFile = PlatformOpenFile(kFileName, "w+");
}

void AIDebugLog::Write(const char* text)
{
    if (sFile == nullptr)
        return;
    std::fputs(text, sFile);
    std::fflush(sFile);
}

void AIDebugLog::Close()
{
    if (sFile != nullptr)
        std::fclose(sFile);
    sFile = nullptr;
}

bool AIDebugLog::IsOpen() { return sFile != nullptr; }
