#pragma once

#include <cstdint>

class Stream;

// Reads the little-endian fields of a binary file from a stream. Every read reports whether all of
// its bytes arrived; after the first short read the reader stays failed and reads nothing more.
class StreamReader {
public:
    explicit StreamReader(Stream* stream) : mStream(stream) {}

    bool U8(uint8_t& out);
    bool U16(uint16_t& out);
    bool U32(uint32_t& out);
    bool F32(float& out);
    bool Floats(float* out, int count);
    bool Bytes(void* out, uint32_t count);
    bool Skip(uint32_t count);
    // A u16 length L and L bytes of text without terminator. The first size - 1 bytes are kept
    // and terminated in out (size at least 1); the rest is read and dropped.
    bool Name(char* out, int size);
    // Bytes left between the position and the end.
    uint32_t Remaining() const;
    // True when count records of recordSize bytes can still be read.
    bool Fits(uint32_t count, uint32_t recordSize) const;

    bool Ok() const { return mOk; }
    Stream* GetStream() const { return mStream; }

private:
    Stream* mStream;
    bool mOk = true;
};
