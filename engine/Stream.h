#pragma once

#include <cstdint>
#include <cstdio>

class PlatformMappedFile;

// Open modes of a stream.
enum StreamMode : uint32_t {
    kStreamMode_Closed = 0,
    kStreamMode_Read = 1,
    kStreamMode_Write = 2,
    kStreamMode_ReadWrite = 3,
};

// Abstract byte stream with a 32-bit bit accumulator for packing values narrower than a byte.
// Whoever creates a stream deletes it; deleting closes it.
class Stream {
public:
    Stream() = default;
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Stores the mode. Returns true.
    virtual bool SetMode(uint32_t mode);
    // Flushes pending bits (write modes), releases what the stream holds, zeroes the mode.
    // Closing a closed stream does nothing.
    virtual void Close();
    // Current position; 0 without data.
    virtual uint32_t Tell() = 0;
    // Absolute seek. Returns false (position unchanged) when it cannot be done.
    virtual bool Seek(uint32_t position) = 0;
    // Returns the number of bytes read (0 at the end or without data).
    virtual uint32_t Read(void* buffer, uint32_t n) = 0;
    // Returns the number of bytes written.
    virtual uint32_t Write(const void* buffer, uint32_t n) = 0;
    // Total size in bytes; 0 without data.
    virtual uint32_t Size() = 0;

    // Reads one text line into `buffer`, which holds at least max + 1 characters: at most max
    // bytes, ending after a line feed, a carriage return or the pair CR LF (delivered as one line
    // feed). Returns false when nothing is left (the buffer is then empty). The base reads byte
    // by byte through Read, Tell and Seek.
    virtual bool ReadTextLine(char* buffer, uint32_t max);

    uint32_t GetMode() const { return mMode; }
    uint32_t GetBitCount() const { return mBitCount; }

    // Appends the low n bits of value (1 <= n <= 32) to the accumulator; each full word is
    // written through Write as 4 bytes, the first value in its lowest bits. Returns false when a
    // full word could not be written (the accumulator is then kept) or n is out of range.
    bool WriteBits(uint32_t value, int n);

    // Copies n bytes from this stream's position to the destination's position in chunks of
    // kCopyChunkSize. Returns the total of the chunks the destination took whole.
    uint32_t CopyBytes(Stream* destination, uint32_t n);

    static constexpr uint32_t kCopyChunkSize = 4096;

protected:
    // Writes the pending bits as one word, padded with zero bits above; write modes only.
    void FlushBits();
    // Zeroes accumulator, bit count and mode.
    void ResetState();

    uint32_t mBitAccumulator = 0;
    uint32_t mBitCount = 0;
    uint32_t mMode = kStreamMode_Closed;
};

// A stream over a C-library file. The path is found without regard to case; backslashes are
// separators.
class StdioStream : public Stream {
public:
    StdioStream() = default;
    ~StdioStream() override;

    void Close() override;
    uint32_t Tell() override;
    bool Seek(uint32_t position) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Size() override;

    // Closes an open file first (without the bit flush). Mode 2 opens "wb", 3 "w+b", anything
    // else "rb". Returns false and stays closed on failure; on success stores the mode.
    bool Open(const char* path, uint32_t mode);
    // Creates the file for reading and writing (mode 3) only when nothing of that name exists: an
    // existing file, link or folder is left untouched and the result is false.
    bool CreateNew(const char* path);

    bool IsOpen() const { return mFile != nullptr; }

private:
    bool OpenWith(const char* path, const char* how, uint32_t mode);

    std::FILE* mFile = nullptr;
};

// A stream over a memory buffer that never grows; reads and writes are clipped at its size.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    ~MemoryStream() override;

    // Flushes, then frees owned data (data and size become 0).
    void Close() override;
    uint32_t Tell() override;
    // Fails past the size; the size itself (the end) is a valid position.
    bool Seek(uint32_t position) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    uint32_t Write(const void* buffer, uint32_t n) override;
    uint32_t Size() override;

    // Allocates n owned bytes (size n, position 0) and reads n bytes from the source's position.
    // Returns true and sets mode 1 when exactly n bytes arrived; else false (the buffer stays
    // allocated and owned, the mode unchanged).
    bool Load(Stream* source, uint32_t n);

    // Uses the buffer as it is, owning it when `owns` is set (it must then come from new[]);
    // with a null buffer allocates `size` bytes and owns them. Position 0. Returns true.
    bool SetBuffer(uint8_t* buffer, uint32_t size, bool owns, uint32_t mode);

    // Reads one line into `buffer`, which holds at least max + 1 characters: up to and
    // including the first carriage return among the next min(max, remaining) bytes. The return
    // is delivered as a line feed, and a line feed right after it in the data is skipped; a bare
    // line feed stays inside the line. Returns false when closed or nothing is left (the buffer
    // is then empty).
    bool ReadLine(char* buffer, uint32_t max);

    // Also closed streams read nothing.
    bool ReadTextLine(char* buffer, uint32_t max) override;

    const uint8_t* GetData() const { return mData; }
    uint8_t* GetData() { return mData; }
    bool OwnsData() const { return mOwns; }

protected:
    // Points the stream at bytes it does not own: position 0, the given mode.
    void Attach(uint8_t* data, uint32_t size, uint32_t mode);

    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mPosition = 0;
    bool mOwns = false;

private:
    bool ReadLineUntil(char* buffer, uint32_t max, bool endAtLineFeed);
};

// A read-only memory stream over a memory-mapped window of a file.
class MappedFileStream : public MemoryStream {
public:
    MappedFileStream() = default;
    ~MappedFileStream() override;

    // Unmaps the view, closes the file when this stream opened it, then as MemoryStream.
    void Close() override;
    // Mapped bytes are read-only: always 0.
    uint32_t Write(const void* buffer, uint32_t n) override;

    // Maps `size` bytes at `offset` of the file that another open mapped stream holds, without
    // owning it; that stream must stay open while this one is used. The offset is rounded down
    // to the allocation granularity for the view. A window that does not lie inside the file
    // fails. Returns false (and closes) on failure; on success mode 1.
    bool MapWindow(MappedFileStream* other, uint32_t offset, uint32_t size);

    // Opens the file for reading (found without regard to case) and maps the whole of it.
    // Returns false when it cannot be opened or mapped (an empty file cannot be mapped).
    bool Open(const char* path);

    // The address the mapping returned; GetData() lies (offset - rounded offset) bytes past it.
    const uint8_t* GetViewBase() const { return mViewBase; }

private:
    bool MapView(uint32_t offset, uint32_t size);

    PlatformMappedFile* mFile = nullptr;
    bool mOwnsHandles = false;
    uint8_t* mViewBase = nullptr;
    uint64_t mViewSize = 0;
};
