/*
 * Turns a name into an ini file path once, at construction, and hands that path to the platform's
 * ini reader on each read. An empty path marks the object as invalid.
 */
#include "engine/IniFile.h"

#include "engine/TextUtils.h"
#include "platform/FileSystem.h"
#include "platform/IniReader.h"

#include <cstring>
#include <string>

namespace {

// The program path with the extension after its last "." (in the file name) replaced by "ini".
std::string ProgramIniPath()
{
    std::string path = PlatformExecutablePath();
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/opt/app.d/game" becomes
    // "/opt/app.d/game.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".ini";
    return path.substr(0, dot + 1) + "ini";
}

std::string BuildPath(const char* name)
{
    if (!name)
        return ProgramIniPath();
    if (std::strpbrk(name, "/\\:"))
        return name;
    std::string directory = PlatformCurrentDirectory();
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory + name;
}

}

IniFile::IniFile(const char* name)
{
    std::string path = BuildPath(name);
    // A path of 260 characters leaves no room for the terminator, and a truncated one could name
    // another file.
    if (path.size() >= static_cast<size_t>(kPathSize))
        path.clear();
    StrCopyN(mPath, path.c_str(), kPathSize);
}

int IniFile::ReadString(const char* section, const char* key, const char* defaultText, char* out, int size) const
{
    return PlatformReadIniString(IsValid() ? mPath : nullptr, section, key, defaultText, out, size);
}
