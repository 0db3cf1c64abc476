#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes ZIP archives the engine's reader takes: one local header per entry with the central
// record's name and no extra field (unless one is given), then the central directory and an end
// record without comment.
class ZipWriter {
public:
    // Extra fields of one entry; other writers put time stamps and owners there, often of another
    // length in the local header than in the central record.
    struct ExtraFields {
        std::vector<uint8_t> local;
        std::vector<uint8_t> central;
    };

    enum Method : uint16_t {
        kMethod_Stored = 0,
        kMethod_Deflated = 8,
    };

    // Adds an entry under the name as given (folders with "/"). Deflated entries are raw deflate
    // streams at the best compression.
    void Add(const std::string& name, const std::vector<uint8_t>& data, Method method,
             const ExtraFields& extra = {});
    void Add(const std::string& name, const std::string& text, Method method, const ExtraFields& extra = {});

    // The archive as bytes.
    std::vector<uint8_t> Build() const;

    // Writes the archive to a file. Returns false when the file cannot be written.
    bool WriteFile(const std::string& path) const;

    int GetEntryCount() const { return static_cast<int>(mEntries.size()); }

    // A raw deflate stream (no zlib header) of the data.
    static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data);

private:
    struct Entry {
        std::string name;
        Method method;
        uint32_t crc;
        uint32_t uncompressedSize;
        std::vector<uint8_t> stored; // the bytes as they go into the archive
        ExtraFields extra;
    };

    std::vector<Entry> mEntries;
};
