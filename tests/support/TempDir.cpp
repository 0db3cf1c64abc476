/*
 * Creates a uniquely named directory, lets a test write files into it, and reads any file back as
 * raw bytes.
 */
#include "support/TempDir.h"

#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::random_device random;
    for (;;) {
        fs::path candidate = fs::temp_directory_path() / ("TrovTmp_" + std::to_string(random()));
        // False means the directory already exists, so the loop draws another number; an existing
        // directory is never adopted and later deleted.
        if (fs::create_directory(candidate)) {
            mPath = candidate;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // The overload taking an error code reports failure there instead of throwing a filesystem
    // error out of the destructor.
    std::error_code error;
    fs::remove_all(mPath, error);
}

std::string TempDir::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    fs::path path = mPath / relative;
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string TempDir::Write(const std::string& relative, const std::string& text) const
{
    return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
