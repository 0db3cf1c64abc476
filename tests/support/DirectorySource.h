/*
 * Serves files by reading each one whole into memory, so the disk file need not stay open behind
 * the returned stream.
 */
#pragma once

#include <filesystem>
#include <utility>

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
        // The caller receives the new stream; it is deleted here only when loading fails.
        auto* memory = new MemoryStream;
        if (!memory->Load(&file, file.Size())) {
            delete memory;
            return nullptr;
        }
        return memory;
    }

    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool) override
    {
        // The stream holds just this file, hence offset 0 and its full size. On failure both
        // outputs stay untouched.
        MemoryStream* memory = Open(name);
        if (memory) {
            *offset = 0;
            *size = memory->Size();
        }
        return memory;
    }

    bool Exists(const char* name, char*, int) override { return std::filesystem::exists(mDir / name); }

private:
    std::filesystem::path mDir;
};
