/*
 * Decodes binary fields by sending all reading through Bytes, which refuses to touch the stream
 * once an earlier read came up short. A caller can therefore issue a run of reads and test the
 * result of the last one. Remaining and Fits only ask the stream for its size and position, so
 * they leave the failure flag alone.
 */
#include "engine/StreamReader.h"

#include "engine/ByteOrder.h"
#include "engine/Stream.h"

bool StreamReader::Bytes(void* out, uint32_t count)
{
    if (!mOk)
        return false;
    if (count != 0 && mStream->Read(out, count) != count)
        mOk = false;
    return mOk;
}

bool StreamReader::U8(uint8_t& out) { return Bytes(&out, 1); }

bool StreamReader::U16(uint16_t& out)
{
    uint8_t b[2];
    if (!Bytes(b, 2))
        return false;
    out = GetU16(b);
    return true;
}

bool StreamReader::U32(uint32_t& out)
{
    uint8_t b[4];
    if (!Bytes(b, 4))
        return false;
    out = GetU32(b);
    return true;
}

bool StreamReader::F32(float& out)
{
    uint8_t b[4];
    if (!Bytes(b, 4))
        return false;
    out = GetF32(b);
    return true;
}

bool StreamReader::Floats(float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!F32(out[i]))
            return false;
    return true;
}

bool StreamReader::Skip(uint32_t count)
{
    uint8_t chunk[256];
    while (count > 0 && mOk) {
        uint32_t n = count < sizeof(chunk) ? count : static_cast<uint32_t>(sizeof(chunk));
        Bytes(chunk, n);
        count -= n;
    }
    return mOk;
}

bool StreamReader::Name(char* out, int size)
{
    out[0] = 0;
    uint16_t length = 0;
    if (!U16(length))
        return false;
    // With size 8 and length 10, 7 bytes are kept and Skip drops 3, so the stream ends up behind
    // the text whatever the buffer holds.
    uint32_t keep = length < static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
    if (!Bytes(out, keep))
        return false;
    out[keep] = 0;
    return Skip(length - keep);
}

uint32_t StreamReader::Remaining() const
{
    uint32_t size = mStream->Size();
    uint32_t position = mStream->Tell();
    return position < size ? size - position : 0;
}

bool StreamReader::Fits(uint32_t count, uint32_t recordSize) const
{
    // Multiplied in 64 bits: 65536 records of 65536 bytes would wrap to 0 in 32 bits and seem to
    // fit.
    return static_cast<uint64_t>(count) * recordSize <= Remaining();
}
