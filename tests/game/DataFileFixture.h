#pragma once

// Data files for table tests: written into a fresh temporary directory and served through the
// engine's file manager list, so tables are read the way the game reads them.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"

// A source serving the files of one directory by their plain names.
class DirectorySource : public FileManager {
public:
    explicit DirectorySource(std::filesystem::path dir) : mDir(std::move(dir)) {}

    MemoryStream* Open(const char* name) override
    {
        StdioStream file;
        if (!file.Open((mDir / name).string().c_str(), kStreamMode_Read))
            return nullptr;
        auto* memory = new MemoryStream;
        if (!memory->Load(&file, file.Size())) {
            delete memory;
            return nullptr;
        }
        return memory;
    }

    Stream* OpenRaw(const char*, uint32_t*, uint32_t*, bool) override { return nullptr; }

    bool Exists(const char* name, char*, int) override { return std::filesystem::exists(mDir / name); }

private:
    std::filesystem::path mDir;
};

class DataFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        std::random_device random;
        mDir = std::filesystem::temp_directory_path() /
               ("tables-" + std::to_string(random()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(mDir);
        mFiles.Add(new DirectorySource(mDir));
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
    }

    void TearDown() override
    {
        EngineGlobals::mFileManagers = mPrevious;
        std::filesystem::remove_all(mDir);
    }

    // Writes the file byte for byte (no line-end translation).
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream out(mDir / name, std::ios::binary);
        out << text;
    }

    std::filesystem::path mDir;
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
};
