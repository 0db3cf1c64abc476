#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Files and directories as the engine expects them: names are found without regard to case,
// component by component; backslashes are separators like slashes; a drive-root path such as
// "c:\data" maps to a writable directory of the user (PlatformDriveRoot).

// Resolves a path on disk. Each component that exists with another spelling is replaced by the
// spelling on disk; from the first component that exists in no spelling on, the rest is kept as
// given (so a file can be created). *exists (when given) tells whether the whole path exists.
std::string PlatformResolvePath(const char* path, bool* exists = nullptr);

// fopen of the resolved path; null on failure, and for a directory (which cannot be read as a
// file).
std::FILE* PlatformOpenFile(const char* path, const char* mode);

// The directory that drive letter `drive` maps to (created on first use), without a final "/".
std::string PlatformDriveRoot(char drive);

// The process's current directory and its own executable file, "" when unknown.
std::string PlatformCurrentDirectory();
std::string PlatformExecutablePath();

struct PlatformDirEntry {
    std::string name;
    bool isDirectory = false;
};

// Lists the entries of a directory (without "." and ".."), sorted by name so that every run sees
// the same order. Returns false when the path does not name a directory that can be entered.
bool PlatformListDirectory(const char* path, std::vector<PlatformDirEntry>& entries);

// What a directory is on disk, whichever path (links included) reaches it.
struct PlatformDirectoryId {
    uint64_t device = 0;
    uint64_t inode = 0;
    auto operator<=>(const PlatformDirectoryId&) const = default;
};

// The identity of the directory the path names (links followed). False when it names none.
bool PlatformGetDirectoryId(const char* path, PlatformDirectoryId& id);
