/*
 * Maps engine paths, with their drive letters, backslashes and loose letter case, onto a POSIX
 * file system. PlatformResolvePath is the core: opening, listing and identifying a directory pass
 * their path through it first and then work on the string it returns. A drive root is rebased onto
 * a per-user directory, which is created as a side effect of resolving. Nothing is cached, so a
 * call sees the disk as it is at that moment.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool PathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The colon must be followed by the end or a separator: "c:" and "c:\data" match, while "c:data"
// stays an ordinary relative name. The tests run left to right and stop early, so a short path is
// not read past its terminator.
bool IsDriveRoot(const char* path)
{
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\0' || IsSeparator(path[2]));
}

// Empty parts are dropped, so repeated and trailing separators vanish: "a//b\" gives "a" and "b".
std::vector<std::string> SplitComponents(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path; *p; ++p) {
        if (IsSeparator(*p)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string Join(const std::string& directory, const std::string& name)
{
    // An empty directory stands for the current one; adding a slash here would turn a relative
    // name into an absolute one.
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// The entry of the directory that matches the name without regard to case; "" when none does.
// Among several, the first in byte order, so the choice does not depend on the listing order.
std::string FindNoCase(const std::string& directory, const std::string& name)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return "";
    std::string best;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    ::closedir(dir);
    return best;
}

std::string UserDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/trov3demo";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/share/trov3demo";
    return "/tmp/trov3demo";
}

void MakeDirectories(const std::string& path)
{
    // Starts at 1 so the leading slash is not taken for a directory of its own. "/a/b" makes "/a",
    // then "/a/b"; results are ignored because parents that already exist make mkdir fail.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
    }
}

}

std::string PlatformDriveRoot(char drive)
{
    // Lower-casing the letter makes "C:" and "c:" share the directory "drive_c".
    std::string root = UserDataDirectory() + "/drive_" +
                       static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
    MakeDirectories(root);
    return root;
}

std::string PlatformResolvePath(const char* path, bool* exists)
{
    if (exists)
        *exists = false;
    if (!path || !*path)
        return "";
    std::string base;
    const char* rest = path;
    if (IsDriveRoot(path)) {
        base = PlatformDriveRoot(path[0]);
        rest = path + 2;
    } else if (IsSeparator(path[0])) {
        base = "/";
    }
    // The spelling as given is tried first, which spares the directory scans when it is right and
    // lets an exact match win over other spellings. "c:\data" becomes the root plus "//data"; the
    // doubled slash does not matter to the system.
    std::string direct = base.empty() || base == "/" ? std::string(path) : base + "/" + rest;
    std::replace(direct.begin(), direct.end(), '\\', '/');
    if (PathExists(direct)) {
        if (exists)
            *exists = true;
        return direct;
    }
    std::string resolved = base;
    bool found = true;
    for (const std::string& part : SplitComponents(rest)) {
        // Once a component has no match, found stays false and the remaining ones are appended
        // unsearched. With only "data" on disk, "Data/New/A.txt" resolves to "data/New/A.txt".
        if (found && part != "." && part != ".." && !PathExists(Join(resolved, part))) {
            std::string match = FindNoCase(resolved, part);
            if (match.empty()) {
                found = false;
            } else {
                resolved = Join(resolved, match);
                continue;
            }
        }
        resolved = Join(resolved, part);
    }
    // Components "." and ".." were joined without a check, so the finished path is tested once
    // more.
    if (exists)
        *exists = found && PathExists(resolved);
    return resolved;
}

std::FILE* PlatformOpenFile(const char* path, const char* mode)
{
    std::string resolved = PlatformResolvePath(path);
    if (resolved.empty())
        return nullptr;
    std::FILE* file = std::fopen(resolved.c_str(), mode);
    struct stat info;
    // On Linux a directory can be opened for reading and fails only when read, so the open file
    // itself is checked. errno is set after fclose, which could otherwise overwrite it.
    if (file && ::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool PlatformGetDirectoryId(const char* path, PlatformDirectoryId& id)
{
    bool exists = false;
    std::string resolved = PlatformResolvePath(path, &exists);
    struct stat info;
    if (!exists || ::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Inode numbers are unique only within one device, so both values are needed.
    id.device = static_cast<uint64_t>(info.st_dev);
    id.inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

std::string PlatformCurrentDirectory()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return "";
    return buffer;
}

std::string PlatformExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    buffer[n] = '\0';
    return buffer;
}

bool PlatformListDirectory(const char* path, std::vector<PlatformDirEntry>& entries)
{
    entries.clear();
    bool exists = false;
    std::string resolved = PlatformResolvePath(path, &exists);
    if (!exists)
        return false;
    DIR* dir = ::opendir(resolved.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // stat follows links: a link to a directory is listed as a directory, and a dangling link
        // is left out.
        if (::stat(Join(resolved, name).c_str(), &info) != 0)
            continue;
        entries.push_back({name, S_ISDIR(info.st_mode)});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const PlatformDirEntry& a, const PlatformDirEntry& b) { return a.name < b.name; });
    return true;
}
