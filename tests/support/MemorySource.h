#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"

// A source of data files held in memory, found by name without regard to case. Raw opens give
// a copy of the whole file at offset 0.
class MemorySource : public FileManager {
public:
    void Put(const std::string& name, std::vector<uint8_t> bytes) { mFiles[Lower(name)] = std::move(bytes); }

    MemoryStream* Open(const char* name) override
    {
        const std::vector<uint8_t>* file = Find(name);
        if (!file)
            return nullptr;
        auto* stream = new MemoryStream;
        stream->SetBuffer(nullptr, static_cast<uint32_t>(file->size()), true, kStreamMode_Read);
        std::copy(file->begin(), file->end(), stream->GetData());
        return stream;
    }

    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool) override
    {
        mRawAsked.push_back(name);
        MemoryStream* stream = Open(name);
        if (stream) {
            *offset = 0;
            *size = stream->Size();
        }
        return stream;
    }

    bool Exists(const char* name, char* path, int pathSize) override
    {
        bool found = Find(name) != nullptr;
        if (path && pathSize > 0)
            StrCopyN(path, found ? name : "", pathSize);
        return found;
    }

    // Every name a raw open asked for, in order.
    std::vector<std::string> mRawAsked;

private:
    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }
    const std::vector<uint8_t>* Find(const char* name) const
    {
        auto it = mFiles.find(Lower(name));
        return it == mFiles.end() ? nullptr : &it->second;
    }

    std::map<std::string, std::vector<uint8_t>> mFiles;
};
