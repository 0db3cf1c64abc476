/*
 * Gives files, memory blocks and mapped file windows one interface for reading, writing and
 * seeking. The base class builds bit packing, chunked copying and line reading on the virtual
 * Read, Write, Tell and Seek. MappedFileStream only sets up a view and points the inherited memory
 * reader at it. Each derived destructor calls its own Close, since pending bits must go out
 * through the derived Write while the file or buffer still exists. The mode decides whether those
 * bits are flushed, so it is reset last.
 */
#include "engine/Stream.h"

#include "engine/ByteOrder.h"
#include "engine/SystemInfo.h"
#include "platform/FileSystem.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <cstring>

// ---- Stream

bool Stream::SetMode(uint32_t mode)
{
    mMode = mode;
    return true;
}

void Stream::Close()
{
    FlushBits();
    ResetState();
}

void Stream::FlushBits()
{
    // Padding with exactly the missing bits completes one word: with 5 bits pending, 27 zeros are
    // added. The count stays between 0 and 31, so the argument is in WriteBits' range.
    if (mBitCount > 0 && (mMode == kStreamMode_Write || mMode == kStreamMode_ReadWrite))
        WriteBits(0, static_cast<int>(32 - mBitCount));
}

void Stream::ResetState()
{
    mBitAccumulator = 0;
    mBitCount = 0;
    mMode = kStreamMode_Closed;
}

// Pending bits sit at the top of the accumulator and move down as later ones arrive. Writing 5 in
// 3 bits gives 0xA0000000; then 1 in 2 bits gives 0x68000000, whose top five bits are 01101, the
// first value lowest.
bool Stream::WriteBits(uint32_t value, int n)
{
    if (n < 1 || n > 32)
        return false;
    uint32_t count = static_cast<uint32_t>(n);
    uint32_t free = 32 - mBitCount;
    // Shifts by 32 are undefined in C++; a full-width shift yields 0 here.
    auto shl = [](uint32_t v, uint32_t s) { return s >= 32 ? 0u : v << s; };
    auto shr = [](uint32_t v, uint32_t s) { return s >= 32 ? 0u : v >> s; };
    if (count < free) {
        mBitAccumulator = shl(value, 32 - count) | shr(mBitAccumulator, count);
        mBitCount += count;
        return true;
    }
    // A value that does not fit is split: its upper bits complete this word and its lower ones
    // open the next. With 28 bits pending, 0xAB in 8 bits puts 0xA at the top of the word and
    // leaves 0xB0000000 with a count of 4. A reader has to join the halves in the same way.
    uint32_t extra = count - free;
    uint32_t high = shr(value, extra);
    uint32_t word = shl(high, 32 - free) | shr(mBitAccumulator, free);
    uint8_t bytes[4];
    PutU32(bytes, word);
    if (Write(bytes, 4) == 0)
        return false;
    mBitAccumulator = extra == 0 ? 0 : shl(value - shl(high, extra), 32 - extra);
    mBitCount = extra;
    return true;
}

uint32_t Stream::CopyBytes(Stream* destination, uint32_t n)
{
    uint8_t chunk[kCopyChunkSize];
    uint32_t total = 0;
    while (n > 0) {
        uint32_t got = Read(chunk, std::min(n, kCopyChunkSize));
        uint32_t put = got > 0 ? destination->Write(chunk, got) : 0;
        // The source has already moved past a chunk that the destination did not take whole, so
        // its position can be ahead of the returned total.
        if (put < got)
            break;
        total += put;
        n -= got;
        // A short read means the source has ended or this was the last piece: 10000 bytes go as
        // 4096, 4096 and 1808.
        if (got < kCopyChunkSize)
            break;
    }
    return total;
}

bool Stream::ReadTextLine(char* buffer, uint32_t max)
{
    uint32_t length = 0;
    while (length < max) {
        char c;
        if (Read(&c, 1) != 1)
            break;
        if (c == '\r') {
            buffer[length++] = '\n';
            // The byte after a carriage return has to be read to see whether it is a line feed;
            // anything else is given back by seeking to this saved position, so it starts the next
            // line.
            uint32_t after = Tell();
            char next;
            if (Read(&next, 1) == 1 && next != '\n')
                Seek(after);
            break;
        }
        buffer[length++] = c;
        if (c == '\n')
            break;
    }
    buffer[length] = '\0';
    return length > 0;
}

// ---- StdioStream

StdioStream::~StdioStream() { StdioStream::Close(); }

void StdioStream::Close()
{
    if (mFile) {
        // Must precede fclose, because the bits go out through Write, which does nothing once
        // mFile is null.
        FlushBits();
        std::fclose(mFile);
        mFile = nullptr;
    }
    ResetState();
}

uint32_t StdioStream::Tell()
{
    if (!mFile)
        return 0;
    long position = std::ftell(mFile);
    return position < 0 ? 0 : static_cast<uint32_t>(position);
}

bool StdioStream::Seek(uint32_t position)
{
    return mFile && std::fseek(mFile, static_cast<long>(position), SEEK_SET) == 0;
}

uint32_t StdioStream::Read(void* buffer, uint32_t n)
{
    if (!mFile || n == 0)
        return 0;
    return static_cast<uint32_t>(std::fread(buffer, 1, n, mFile));
}

uint32_t StdioStream::Write(const void* buffer, uint32_t n)
{
    if (!mFile || n == 0)
        return 0;
    return static_cast<uint32_t>(std::fwrite(buffer, 1, n, mFile));
}

uint32_t StdioStream::Size()
{
    if (!mFile)
        return 0;
    // The size is found by seeking to the end, so the caller's position is saved here and restored
    // afterwards. Sizes beyond 32 bits are reported as 0xFFFFFFFF.
    long position = std::ftell(mFile);
    if (position < 0 || std::fseek(mFile, 0, SEEK_END) != 0)
        return 0;
    long size = std::ftell(mFile);
    std::fseek(mFile, position, SEEK_SET);
    if (size < 0)
        return 0;
    return size > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

bool StdioStream::Open(const char* path, uint32_t mode)
{
    // Both writing modes empty an existing file; CreateNew is the way to keep one from being
    // overwritten.
    const char* how = mode == kStreamMode_Write ? "wb" : mode == kStreamMode_ReadWrite ? "w+b" : "rb";
    return OpenWith(path, how, mode);
}

// "x": the C library's exclusive creation.
bool StdioStream::CreateNew(const char* path) { return OpenWith(path, "w+bx", kStreamMode_ReadWrite); }

bool StdioStream::OpenWith(const char* path, const char* how, uint32_t mode)
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
        // Drops the old file's pending bits and mode, so a failed open leaves the stream closed
        // and a successful one starts with an empty accumulator.
        ResetState();
    }
    mFile = PlatformOpenFile(path, how);
    if (!mFile)
        return false;
    mMode = mode;
    return true;
}

// ---- MemoryStream

MemoryStream::~MemoryStream() { MemoryStream::Close(); }

void MemoryStream::Close()
{
    // Comes before the data is released, since the last word is written into this very buffer.
    FlushBits();
    if (mOwns)
        delete[] mData;
    mData = nullptr;
    mSize = 0;
    mPosition = 0;
    mOwns = false;
    ResetState();
}

uint32_t MemoryStream::Tell() { return mData ? mPosition : 0; }

bool MemoryStream::Seek(uint32_t position)
{
    // Keeps mPosition at or below mSize. Read, Write and ReadLineUntil subtract the two as
    // unsigned numbers and would get a huge count otherwise.
    if (!mData || position > mSize)
        return false;
    mPosition = position;
    return true;
}

uint32_t MemoryStream::Read(void* buffer, uint32_t n)
{
    if (!mData)
        return 0;
    // Clips at the end: with size 10 and position 8, a request for 4 bytes delivers 2.
    uint32_t count = std::min(n, mSize - mPosition);
    if (count > 0)
        std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return count;
}

uint32_t MemoryStream::Write(const void* buffer, uint32_t n)
{
    if (!mData)
        return 0;
    uint32_t count = std::min(n, mSize - mPosition);
    if (count > 0)
        std::memcpy(mData + mPosition, buffer, count);
    mPosition += count;
    return count;
}

uint32_t MemoryStream::Size() { return mSize; }

bool MemoryStream::Load(Stream* source, uint32_t n)
{
    // Close zeroes the mode, so it is saved and put back; it changes to reading only once all the
    // bytes have arrived.
    uint32_t mode = mMode;
    Close();
    mMode = mode;
    // Not value-initialised: every byte is read over at once.
    mData = new uint8_t[n > 0 ? n : 1];
    mSize = n;
    mOwns = true;
    if (source->Read(mData, n) != n)
        return false;
    mMode = kStreamMode_Read;
    return true;
}

bool MemoryStream::SetBuffer(uint8_t* buffer, uint32_t size, bool owns, uint32_t mode)
{
    Close();
    if (buffer) {
        mData = buffer;
        mOwns = owns;
    } else {
        // At least one byte is allocated, and the new bytes are not cleared.
        mData = new uint8_t[size > 0 ? size : 1];
        mOwns = true;
    }
    mSize = size;
    mPosition = 0;
    mMode = mode;
    return true;
}

// Replaces the pointer without freeing or flushing anything, so the stream must have been closed
// before.
void MemoryStream::Attach(uint8_t* data, uint32_t size, uint32_t mode)
{
    mData = data;
    mSize = size;
    mPosition = 0;
    mOwns = false;
    mMode = mode;
}

// Shared by both line readers; the flag decides whether a bare line feed ends the line. For "a",
// LF, "b", CR, LF, ReadLine delivers "a", LF, "b", LF at once, while ReadTextLine stops after the
// first LF. A line longer than max is cut, and the next call goes on with the rest.
bool MemoryStream::ReadLineUntil(char* buffer, uint32_t max, bool endAtLineFeed)
{
    buffer[0] = '\0';
    if (mMode == kStreamMode_Closed || !mData)
        return false;
    uint32_t available = std::min(max, mSize - mPosition);
    if (available == 0)
        return false;
    const uint8_t* start = mData + mPosition;
    uint32_t length = 0;
    bool endedAtReturn = false;
    while (length < available) {
        uint8_t c = start[length++];
        if (c == '\r') {
            endedAtReturn = true;
            break;
        }
        if (c == '\n' && endAtLineFeed)
            break;
    }
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    mPosition += length;
    if (endedAtReturn) {
        buffer[length - 1] = '\n';
        // Looks in the data itself, not within max, so a pair cut by the limit does not leave its
        // line feed behind as an extra line.
        if (mPosition < mSize && mData[mPosition] == '\n')
            ++mPosition;
    }
    return true;
}

bool MemoryStream::ReadLine(char* buffer, uint32_t max) { return ReadLineUntil(buffer, max, false); }

bool MemoryStream::ReadTextLine(char* buffer, uint32_t max) { return ReadLineUntil(buffer, max, true); }

// ---- MappedFileStream

MappedFileStream::~MappedFileStream() { MappedFileStream::Close(); }

void MappedFileStream::Close()
{
    PlatformMappedFile::Unmap(mViewBase, mViewSize);
    mViewBase = nullptr;
    mViewSize = 0;
    // A window made by MapWindow borrows the file of another stream, and only the stream that
    // opened it may delete it.
    if (mOwnsHandles)
        delete mFile;
    mFile = nullptr;
    mOwnsHandles = false;
    mData = nullptr;
    MemoryStream::Close();
}

uint32_t MappedFileStream::Write(const void*, uint32_t) { return 0; }

bool MappedFileStream::Open(const char* path)
{
    Close();
    mFile = PlatformMappedFile::Open(path);
    if (!mFile)
        return false;
    // Set before the size check, so that Close also deletes the file when it is refused for not
    // fitting 32-bit positions.
    mOwnsHandles = true;
    if (mFile->GetSize() > 0xFFFFFFFFull) {
        Close();
        return false;
    }
    return MapView(0, static_cast<uint32_t>(mFile->GetSize()));
}

bool MappedFileStream::MapWindow(MappedFileStream* other, uint32_t offset, uint32_t size)
{
    Close();
    // Checked after Close, so passing the stream itself fails: its own mFile has just been
    // cleared.
    if (!other || !other->mFile)
        return false;
    mFile = other->mFile;
    mOwnsHandles = false;
    return MapView(offset, size);
}

bool MappedFileStream::MapView(uint32_t offset, uint32_t size)
{
    uint32_t granularity = GetAllocationGranularity();
    // A view has to start at a multiple of the granularity, so it begins earlier and grows by the
    // difference. With granularity 65536, offset 70000 and size 100, the base is 65536, the view
    // 4564 bytes long and the data 4464 bytes into it. The sum is 64-bit so that it cannot wrap.
    uint32_t base = offset - offset % granularity;
    uint64_t viewSize = static_cast<uint64_t>(size) + (offset - base);
    uint8_t* view = mFile->Map(base, viewSize);
    if (!view) {
        Close();
        return false;
    }
    mViewBase = view;
    mViewSize = viewSize;
    Attach(view + (offset - base), size, kStreamMode_Read);
    return true;
}
