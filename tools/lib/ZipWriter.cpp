/*
 * Collects entries in memory and lays them out as a ZIP archive. Add does the costly work,
 * checksum and compression, so Build only has to write the local headers with their data, then the
 * central directory, then the end record. The directory points back to the local headers by
 * offset, which is why Build notes where each one starts. Sizes and offsets are plain 32-bit
 * fields and the entry count is 16-bit, with no ZIP64 records for larger archives.
 */
#include "tools/lib/ZipWriter.h"

#include "engine/ByteOrder.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// Version 2.0 of the format, the one that deflated entries call for.
constexpr uint16_t kVersionNeeded = 20;

void AppendU16(std::vector<uint8_t>& out, uint16_t v)
{
    uint8_t bytes[2];
    PutU16(bytes, v);
    out.insert(out.end(), bytes, bytes + 2);
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[4];
    PutU32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

}

// Compresses in a single call and throws std::runtime_error if zlib cannot start or does not reach
// the end of the stream.
std::vector<uint8_t> ZipWriter::Deflate(const std::vector<uint8_t>& data)
{
    z_stream deflater;
    // Zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&deflater, 0, sizeof deflater);
    // Negative window bits ask for a raw stream without zlib header or checksum, as ZIP expects;
    // the entry's CRC is stored separately.
    if (deflateInit2(&deflater, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound needs the initialised stream, as its answer depends on the settings. A buffer
    // of that size lets one Z_FINISH call complete, so no loop is needed.
    std::vector<uint8_t> out(deflateBound(&deflater, static_cast<uLong>(data.size())));
    deflater.next_in = const_cast<Bytef*>(data.data());
    deflater.avail_in = static_cast<uInt>(data.size());
    deflater.next_out = out.data();
    deflater.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&deflater, Z_FINISH);
    out.resize(deflater.total_out);
    // The state is released before the result is tested, so the throw below does not leak it.
    deflateEnd(&deflater);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// Names are not compared with earlier ones: adding the same name twice gives two entries. If
// compression throws, the entry has not been appended and the archive stays as it was.
void ZipWriter::Add(const std::string& name, const std::vector<uint8_t>& data, Method method,
                    const ExtraFields& extra)
{
    Entry entry;
    entry.name = name;
    entry.method = method;
    // The checksum covers the original bytes, not the compressed ones, since a reader checks it
    // after unpacking.
    entry.crc = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    entry.uncompressedSize = static_cast<uint32_t>(data.size());
    entry.stored = method == kMethod_Deflated ? Deflate(data) : data;
    entry.extra = extra;
    mEntries.push_back(std::move(entry));
}

void ZipWriter::Add(const std::string& name, const std::string& text, Method method, const ExtraFields& extra)
{
    Add(name, std::vector<uint8_t>(text.begin(), text.end()), method, extra);
}

// Changes nothing in the writer, so it can be called again after more entries are added. With zero
// time stamps throughout, the same entries give the same bytes.
std::vector<uint8_t> ZipWriter::Build() const
{
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const Entry& entry : mEntries) {
        // Taken before the signature is written, as the directory must point at the start of the
        // local header. That header is 30 bytes plus name and extra field: a first entry "a.txt"
        // with 10 stored bytes and no extra field puts the second at 45.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        AppendU32(out, kLocalSignature);
        AppendU16(out, kVersionNeeded);
        // Zero flags also mean that no data descriptor follows the data, so the checksum and both
        // sizes have to be right in this header.
        AppendU16(out, 0); // flags
        AppendU16(out, entry.method);
        AppendU32(out, 0); // time and date
        AppendU32(out, entry.crc);
        AppendU32(out, static_cast<uint32_t>(entry.stored.size()));
        AppendU32(out, entry.uncompressedSize);
        AppendU16(out, static_cast<uint16_t>(entry.name.size()));
        AppendU16(out, static_cast<uint16_t>(entry.extra.local.size()));
        AppendText(out, entry.name);
        out.insert(out.end(), entry.extra.local.begin(), entry.extra.local.end());
        out.insert(out.end(), entry.stored.begin(), entry.stored.end());
    }
    uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    // Directory records follow the order of the local headers, so offsets[i] belongs to
    // mEntries[i]. A record takes 46 bytes plus its name and its own extra field, which may differ
    // in length from the local one.
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const Entry& entry = mEntries[i];
        AppendU32(out, kCentralSignature);
        AppendU16(out, kVersionNeeded); // made by
        AppendU16(out, kVersionNeeded);
        AppendU16(out, 0);
        AppendU16(out, entry.method);
        AppendU32(out, 0);
        AppendU32(out, entry.crc);
        AppendU32(out, static_cast<uint32_t>(entry.stored.size()));
        AppendU32(out, entry.uncompressedSize);
        AppendU16(out, static_cast<uint16_t>(entry.name.size()));
        AppendU16(out, static_cast<uint16_t>(entry.extra.central.size()));
        AppendU16(out, 0); // comment
        AppendU16(out, 0); // disk
        AppendU16(out, 0); // internal attributes
        AppendU32(out, 0); // external attributes
        AppendU32(out, offsets[i]);
        AppendText(out, entry.name);
        out.insert(out.end(), entry.extra.central.begin(), entry.extra.central.end());
    }
    // Must be computed before the end record is appended, or it would count those bytes too.
    uint32_t directorySize = static_cast<uint32_t>(out.size()) - directoryOffset;
    AppendU32(out, kEndSignature);
    AppendU16(out, 0);
    AppendU16(out, 0);
    // The count appears twice, for this disk and for the whole archive; they are equal because the
    // archive is a single part.
    AppendU16(out, static_cast<uint16_t>(mEntries.size()));
    AppendU16(out, static_cast<uint16_t>(mEntries.size()));
    AppendU32(out, directorySize);
    AppendU32(out, directoryOffset);
    AppendU16(out, 0);
    return out;
}

bool ZipWriter::WriteFile(const std::string& path) const
{
    std::vector<uint8_t> bytes = Build();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
