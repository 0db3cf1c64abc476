#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. The name has mixed case, so case-insensitive lookups are exercised.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    // The path of a file below the directory, as text.
    std::string operator/(const std::string& relative) const { return (mPath / relative).string(); }

    // Writes a file below the directory, creating its folders. Returns its path.
    std::string Write(const std::string& relative, const std::string& text) const;
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path mPath;
};

// The whole content of a file ("" when it cannot be read).
std::vector<uint8_t> ReadWholeFile(const std::string& path);
