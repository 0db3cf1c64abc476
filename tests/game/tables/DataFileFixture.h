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
#include "support/DirectorySource.h"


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
